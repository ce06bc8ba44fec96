// The pictures' program-wide services, owned by one object per run (platform/ServiceOwners.h).
#pragma once

#include <memory>

#include "platform/ServiceOwners.h"

namespace iw {

class TFileBasedImageStore;
class TImageSourceCache;
class TImageStoreOptions;

// Made in this order, freed in the reverse order. The model's owner (TModelServiceOwner) makes an
// owner of these when it is given the program's folders, and fills the stores' slots
// (MakeImageStores); the others are made on first use.
struct TPictureServices {
  TPictureServices();
  ~TPictureServices();
  TPictureServices(const TPictureServices&) = delete;
  TPictureServices& operator=(const TPictureServices&) = delete;

  // How pictures are sized and kept (ImageStoreOptions), kept by the settings.
  std::unique_ptr<TImageStoreOptions> StoreOptions;
  // The full-size pictures' sources (ImageSourceCache).
  std::unique_ptr<TImageSourceCache> SourceCache;
  // The stores of the folders (LocalImagesStore, CustomIconsStore, ClipboardImagesStore).
  std::unique_ptr<TFileBasedImageStore> LocalImages, CustomIcons, Clipboard;
};

using TPictureServiceOwner = TServiceOwner<TPictureServices>;

// The services of the newest pictures owner alive (or of the fallback, see TServiceOwner).
TPictureServices& PictureServices();

}  // namespace iw
