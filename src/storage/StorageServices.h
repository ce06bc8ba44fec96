// The storage layer's program-wide services, owned by one object per run (platform/ServiceOwners.h).
#pragma once

#include <memory>

#include "platform/ServiceOwners.h"

namespace iw {

class TThumbnailCache;

// Made in this order, freed in the reverse order. The start-up fills the slots as its stages come.
struct TStorageServices {
  TStorageServices();
  ~TStorageServices();
  TStorageServices(const TStorageServices&) = delete;
  TStorageServices& operator=(const TStorageServices&) = delete;

  // The document thumbnails of the run (ThumbnailCache).
  std::unique_ptr<TThumbnailCache> ThumbnailCache;
};

using TStorageServiceOwner = TServiceOwner<TStorageServices>;

// The services of the newest storage owner alive (or of the fallback, see TServiceOwner).
TStorageServices& StorageServices();

}  // namespace iw
