// The pictures a map shows (icons, contained and embedded images) as the model sees them: a
// shared picture with its pixel size, the named picture cache of a map with its change observers,
// the program's picture resources and the registry of stock icon sets.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

// A decoded picture. The model reads only its size; the painter draws it.
class TMapPicture {
 public:
  virtual ~TMapPicture() = default;
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
};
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

class TNamedPngSurfaceCache;
using TImageStoreChangeEvent = std::function<void(TNamedPngSurfaceCache& Store, std::string_view Key, int Change)>;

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

// The pictures of a map by key.
class TNamedPngSurfaceCache {
 public:
  TNamedPngSurfaceCache() = default;
  TNamedPngSurfaceCache(const TNamedPngSurfaceCache&) = delete;
  TNamedPngSurfaceCache& operator=(const TNamedPngSurfaceCache&) = delete;
  virtual ~TNamedPngSurfaceCache();

  // Nil when the cache has no picture for Key.
  virtual TIconSurface GetSurface(std::string_view Key);
  void SetSurface(std::string_view Key, TIconSurface Surface);
  // Drops every picture that nothing else holds.
  void ReleaseUnusedSurfaces();
  // Tells the observers (0 replaced, 1 removed).
  void NotifyChange(std::string_view Key, int Change);

 private:
  friend class TCustomImageStoreObserver;
  std::vector<std::pair<std::string, TIconSurface>> FSurfaces;
  std::vector<TCustomImageStoreObserver*> FObservers;
};

// Where a map picture came from, kept with the picture so that it can be cropped or redrawn.
class TImageSource {
 public:
  std::string SourceKey;
  std::string Kind;
  bool IsScribble = false;
  friend bool operator==(const TImageSource&, const TImageSource&) = default;
};

// ReleaseUnusedSurfaces of a cache that may be nil.
void ReleaseUnusedSurfaces(TNamedPngSurfaceCache* Cache);

// The program's picture resources by name, matched ignoring case ("link_png" finds LINK_PNG).
// The graphics binding installs the loader; nil when it has none or the name is unknown.
using TPictureResourceLoader = std::function<TIconSurface(std::string_view Name)>;
void SetPictureResourceLoader(TPictureResourceLoader Loader);
TIconSurface FindPictureResource(std::string_view Name);

// The stock icon sets register here; the first set that has a name answers.
using TStockIconFinder = std::function<TIconSurface(std::string_view Name)>;
int RegisterStockIconStore(TStockIconFinder Finder);
void UnregisterStockIconStore(int Token);
TIconSurface FindStockIcon(std::string_view Name);

}  // namespace iw
