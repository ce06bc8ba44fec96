// The style editing layer's program-wide services.
#include "styles/StylesServices.h"

#include "styles/StylePresets.h"
#include "styles/StylePreviewCaches.h"

namespace iw {

TStylesServices::TStylesServices() = default;
TStylesServices::~TStylesServices() = default;

TStylesServices& StylesServices() {
  return TStylesServiceOwner::Services();
}

}  // namespace iw
