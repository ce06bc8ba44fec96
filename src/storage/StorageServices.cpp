// The storage layer's program-wide services.
#include "storage/StorageServices.h"

#include "foundation/ProtocolUtils.h"
#include "storage/CloudFolders.h"
#include "storage/DocumentServices.h"
#include "storage/Favorites.h"
#include "storage/MindMapStores.h"
#include "storage/Providers.h"
#include "storage/Templates.h"
#include "storage/ThumbnailManagers.h"

namespace iw {

TStorageServices::TStorageServices() = default;

TStorageServices::~TStorageServices() {
  // The providers answer the foundation's protocol look-ups only while they live; then those of
  // the owner that is current again do, if it made any.
  if (Providers && ProviderRegistry() == Providers.get()) SetProviderRegistry(StorageServices().Providers.get());
}

TStorageServices& StorageServices() {
  return TStorageServiceOwner::Services();
}

}  // namespace iw
