// The pictures a map shows (icons, contained and embedded images) as the model sees them: a shared
// picture with its pixel size, the named picture caches (the program's PNG resources and the
// image stores derive from one base), and the registry of stock icon sets.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/pictures/ImageSources.h"

namespace iw {

class TImageSurface;

// A decoded picture. The model reads its size; the painter draws its image surface.
class TMapPicture {
 public:
  virtual ~TMapPicture() = default;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  // Nil for a picture known only by its size.
  virtual const TImageSurface* GetImageSurface() const { return nullptr; }
};
// Shared by every cache and element that shows the picture; a cache drops a picture that only
// it still holds.
using TIconSurface = std::shared_ptr<const TMapPicture>;

// A picture known only by its size (placeholders and tests).
class TSizedPicture : public TMapPicture {
 public:
  TSizedPicture(int Width, int Height) : FWidth(Width), FHeight(Height) {}
  int GetWidth() const override { return FWidth; }
  int GetHeight() const override { return FHeight; }

 private:
  int FWidth, FHeight;
};
TIconSurface MakeSizedPicture(int Width, int Height);

// A cairo image surface as a map picture.
TIconSurface MakeSurfacePicture(const TImageSurface& Surface);
// Decodes PNG data; nil when the data is no PNG or the picture is larger than a raster the program
// makes (IsBitmapSizeAllowed).
TIconSurface LoadPngPicture(std::string_view Bytes);
// The bytes of the program's resource Path (below "/ideaweave/"); false when there is none.
bool ReadProgramResource(std::string_view Path, std::string& Bytes);
// The names of the files in a resource folder, sorted; empty for a missing folder.
std::vector<std::string> ListProgramResources(std::string_view Folder);
// The PNG picture resource Name ("icons/" + Name + ".png", else the same in "icons/stock" or
// "icons/v1"); nil when it is missing or no PNG.
TIconSurface LoadPngResourceSurface(std::string_view Name);
// Whether LoadPngResourceSurface finds a resource for Name, without reading or decoding it.
bool PictureResourceExists(std::string_view Name);

class TNamedPngSurfaceCache;
// What happened to a picture of a cache.
enum class TImageStoreChange : uint8_t { iscReplaced, iscRemoved };
using TImageStoreChangeEvent =
    std::function<void(TNamedPngSurfaceCache& Store, std::string_view Key, TImageStoreChange Change)>;

// Told when a picture of a cache is replaced (Change 0) or removed (Change 1). Freeing the
// observer unregisters it.
class TCustomImageStoreObserver {
 public:
  TCustomImageStoreObserver(TNamedPngSurfaceCache& Store, TImageStoreChangeEvent Callback);
  ~TCustomImageStoreObserver();
  TCustomImageStoreObserver(const TCustomImageStoreObserver&) = delete;
  TCustomImageStoreObserver& operator=(const TCustomImageStoreObserver&) = delete;

 private:
  friend class TNamedPngSurfaceCache;
  TNamedPngSurfaceCache* FStore;
  TImageStoreChangeEvent FCallback;
};

struct TSurfaceCacheItem {
  std::string Name;
  TIconSurface Surface;
};

// Pictures by name: each is decoded once (Load) and the same picture is handed out for every later
// request. Names compare exactly (case-sensitive); the items are kept sorted by name.
class TNamedPngSurfaceCache {
 public:
  TNamedPngSurfaceCache() = default;
  TNamedPngSurfaceCache(const TNamedPngSurfaceCache&) = delete;
  TNamedPngSurfaceCache& operator=(const TNamedPngSurfaceCache&) = delete;
  virtual ~TNamedPngSurfaceCache();

  // Decodes the picture of Name; nil when there is none. The base knows no pictures.
  virtual TIconSurface Load(std::string_view Name);
  // The cached picture, else the loaded one (then cached); nil when Load gives nothing.
  virtual TIconSurface GetSurface(std::string_view Name);

  bool FindItem(std::string_view Name, int& Index) const;
  const TSurfaceCacheItem& GetItem(int Index) const;
  int GetItemCount() const noexcept { return static_cast<int>(FItems.size()); }
  // A name already present is ignored.
  void AddItem(std::string_view Name, TIconSurface Surface);
  void DeleteItem(int Index);
  void ClearItems() { FItems.clear(); }
  // Adds the picture or replaces the one of that name.
  void SetSurface(std::string_view Name, TIconSurface Surface);
  // Drops every picture that nothing else holds.
  void ReleaseUnusedSurfaces();
  // Tells the observers.
  void NotifyChange(std::string_view Key, TImageStoreChange Change);

 private:
  friend class TCustomImageStoreObserver;
  std::vector<TSurfaceCacheItem> FItems;
  std::vector<TCustomImageStoreObserver*> FObservers;
};

// How many hold the item's picture, the cache included; 0 without picture.
long SurfaceReferenceCount(const TSurfaceCacheItem& Item) noexcept;
// ReleaseUnusedSurfaces of a cache that may be nil.
void ReleaseUnusedSurfaces(TNamedPngSurfaceCache* Cache);

// The PNG pictures carried as resources of the program; never purged.
class TPngResourceSurfaceCache : public TNamedPngSurfaceCache {
 public:
  TIconSurface Load(std::string_view Name) override { return LoadPngResourceSurface(Name); }
};
TPngResourceSurfaceCache& PngResourceSurfaces();
// A picture resource by name, matched ignoring case ("link_png" finds LINK_PNG): resource files are
// named in lower case.
TIconSurface FindPictureResource(std::string_view Name);

class TImageList;

// Which picture of a stock icon a name picks: the small (48 pixel) or the large (96 pixel) one.
enum class TStockIconSize : uint8_t { sisSmall, sisLarge };

// One set of stock icons.
class TStockIconStore {
 public:
  virtual ~TStockIconStore() = default;
  virtual int GetCount() = 0;
  // The set's icons in their built-in order, for icon pickers and menus.
  virtual TImageList& GetImageList() = 0;
  // Nil when the set does not have the icon.
  virtual TIconSurface FindIcon(std::string_view Name) = 0;
  // The built-in index of the icon shown at a display position of the user's order; a set that
  // keeps no order shows its built-in order.
  virtual int GetOrderedIndex(int Position) const { return Position; }
  // The name a map stores for the icon at a built-in index, naming the picture of that size; ""
  // for a set whose icons are not offered by name.
  virtual std::string GetIconName(int, TStockIconSize) const { return {}; }
  // Moves the icon at display position From to To (those between shift by one) and saves the
  // order at once; a set that keeps no order ignores it.
  virtual void MoveOrder(int, int) {}
};

// A stock icon set drawn from the PNG files of one folder of the program's resources.
class TResourceStockIconStore : public TStockIconStore {
 public:
  // Folder below "/ideaweave/", such as "icons/stock".
  explicit TResourceStockIconStore(std::string Folder);
  ~TResourceStockIconStore() override;
  int GetCount() override;
  // Made on first use: 28 pixels at 96 dpi scaled to the screen, at most 48; one icon per PNG of
  // the folder in the order of the file names.
  TImageList& GetImageList() override;
  TIconSurface FindIcon(std::string_view Name) override;

 private:
  class TCache : public TNamedPngSurfaceCache {
   public:
    explicit TCache(std::string Folder) : FFolder(std::move(Folder)) {}
    TIconSurface Load(std::string_view Name) override;

   private:
    std::string FFolder;
  };
  std::string FFolder;
  TCache FCache;
  std::unique_ptr<TImageList> FImageList;
};

// The registered stock icon sets, in registration order; not owned.
class TStockIconStores {
 public:
  void RegisterStore(TStockIconStore* Store);
  void UnregisterStore(TStockIconStore* Store);
  // Nil for an empty name; else the first set's picture that has the icon.
  TIconSurface FindIcon(std::string_view Name);
  // The set registered first (the one icon pickers offer); nil when none is.
  TStockIconStore* FirstStore() const noexcept { return FStores.empty() ? nullptr : FStores.front(); }

 private:
  std::vector<TStockIconStore*> FStores;
};
TStockIconStores& StockIconStores();
TIconSurface FindStockIcon(std::string_view Name);

}  // namespace iw
