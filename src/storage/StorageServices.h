// The storage layer's program-wide services, owned by one object per run (platform/ServiceOwners.h).
#pragma once

#include <memory>

#include "platform/ServiceOwners.h"

namespace iw {

class TDocumentServices;
class TFavoritesStore;
class TMindMapProviders;
class TMindMapStore;
class TProviderListFile;
class TTemplatesManager;
class TThumbnailCache;

// Made in this order, freed in the reverse order. The start-up fills the thumbnails' slot; the
// others are made on first use.
struct TStorageServices {
  TStorageServices();
  ~TStorageServices();
  TStorageServices(const TStorageServices&) = delete;
  TStorageServices& operator=(const TStorageServices&) = delete;

  // The document thumbnails of the run (ThumbnailCache).
  std::unique_ptr<TThumbnailCache> ThumbnailCache;
  // The places documents are kept in (MindMapProviders), the provider registry of the run while
  // they live. Their folder watches' threads end when they go.
  std::unique_ptr<TMindMapProviders> Providers;
  // The store of the former version's maps (MindMapStore).
  std::unique_ptr<TMindMapStore> MindMapStore;
  // The document templates (GetTemplatesManager).
  std::unique_ptr<TTemplatesManager> Templates;
  // The recent documents and their services (GetDocumentServices).
  std::unique_ptr<TDocumentServices> DocumentServices;
  // The user's favourite places (FavoritesStore), read from the settings folder when made.
  std::unique_ptr<TFavoritesStore> Favorites;
  // The run's reading and writing of the folder provider list (ProviderListFile).
  std::unique_ptr<TProviderListFile> ProviderList;
};

using TStorageServiceOwner = TServiceOwner<TStorageServices>;

// The services of the newest storage owner alive (or of the fallback, see TServiceOwner).
TStorageServices& StorageServices();

}  // namespace iw
