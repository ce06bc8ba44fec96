// The foundation's program-wide services.
#include "foundation/FoundationServices.h"

#include "foundation/ClassEx.h"
#include "foundation/FeedbackCenters.h"
#include "foundation/IWImages.h"
#include "foundation/IWPaths.h"
#include "foundation/TB2Config.h"
#include "foundation/UIStyleControllers.h"

namespace iw {

// Builds the three services that exist from the start, and gives constructor and destructor a
// place where the types the header only declares are complete, as unique_ptr needs in order to
// delete them.
TFoundationServices::TFoundationServices()
    : ToolbarConfigs(std::make_unique<TToolbarConfigStore>()),
      UIStyle(std::make_unique<TUIStyleController>()),
      Feedback(std::make_unique<TFeedbackCenter>()) {}

TFoundationServices::~TFoundationServices() = default;

TFoundationServices& FoundationServices() {
  return TFoundationServiceOwner::Services();
}

}  // namespace iw
