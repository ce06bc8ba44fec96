// The foundation's program-wide services.
#include "foundation/FoundationServices.h"

#include "foundation/ClassEx.h"
#include "foundation/IWImages.h"
#include "foundation/IWPaths.h"

namespace iw {

TFoundationServices::TFoundationServices() = default;
TFoundationServices::~TFoundationServices() = default;

TFoundationServices& FoundationServices() {
  return TFoundationServiceOwner::Services();
}

}  // namespace iw
