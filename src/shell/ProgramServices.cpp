// The program's services.
#include "shell/ProgramServices.h"

#include "model/styles/IWStyleManager.h"
#include "model/styles/ModelServiceOwner.h"
#include "model/styles/PangoStyleData.h"

namespace iw {

TTextMeasureKeeping::TTextMeasureKeeping(const std::string& FileName, uint64_t Stamp) {
  KeepTextMeasuresIn(FileName, Stamp);
}

TTextMeasureKeeping::~TTextMeasureKeeping() {
  KeepTextMeasuresIn({}, 0);
}

TStyleAppearanceFollowing::TStyleAppearanceFollowing(std::unique_ptr<IStyleAppearanceSource> Source)
    : FSource(std::move(Source)) {
  StyleManager().ObserveUIAppearance(*FSource);
}

TStyleAppearanceFollowing::~TStyleAppearanceFollowing() {
  // The destructor body runs before FSource is freed, so the source still exists while the manager
  // stops observing it.
  StyleManager().StopObservingUIAppearance();
}

// Defined here because the header only forward-declares TModelServiceOwner, and the unique_ptr
// that holds it needs the complete type to delete it.
TProgramServices::TProgramServices() = default;
TProgramServices::~TProgramServices() = default;

}  // namespace iw
