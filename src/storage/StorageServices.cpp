// The storage layer's program-wide services.
#include "storage/StorageServices.h"

#include "storage/ThumbnailManagers.h"

namespace iw {

TStorageServices::TStorageServices() = default;
TStorageServices::~TStorageServices() = default;

TStorageServices& StorageServices() {
  return TStorageServiceOwner::Services();
}

}  // namespace iw
