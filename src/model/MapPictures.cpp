// Picture caches, picture resources and the stock icon registry of the model.
#include "model/MapPictures.h"

#include <algorithm>

#include "platform/SysUtils.h"

namespace iw {

// Keeps pictures by name, reports changes to them, and lets other code plug in a resource loader
// and stock icon finders. A cache and its observers hold raw pointers to each other, so each
// destructor clears the link on the other side and either may go first. The loader and the icon
// stores are program-wide statics created on first use.
TIconSurface MakeSizedPicture(int Width, int Height) {
  return std::make_shared<TSizedPicture>(Width, Height);
}

TCustomImageStoreObserver::TCustomImageStoreObserver(TNamedPngSurfaceCache& Store, TImageStoreChangeEvent Callback)
    : FStore(&Store), FCallback(std::move(Callback)) {
  Store.FObservers.push_back(this);
}

TCustomImageStoreObserver::~TCustomImageStoreObserver() {
  // Null when the cache was destroyed first; there is then no list left to leave.
  if (!FStore) return;
  auto& List = FStore->FObservers;
  List.erase(std::remove(List.begin(), List.end(), this), List.end());
}

TNamedPngSurfaceCache::~TNamedPngSurfaceCache() {
  for (TCustomImageStoreObserver* O : FObservers) O->FStore = nullptr;
}

TIconSurface TNamedPngSurfaceCache::GetSurface(std::string_view Key) {
  for (auto& [K, S] : FSurfaces)
    if (K == Key) return S;
  return nullptr;
}

// Tells no observer, even when it replaces a picture; that takes a separate NotifyChange call.
void TNamedPngSurfaceCache::SetSurface(std::string_view Key, TIconSurface Surface) {
  for (auto& [K, S] : FSurfaces)
    if (K == Key) {
      S = std::move(Surface);
      return;
    }
  FSurfaces.emplace_back(std::string(Key), std::move(Surface));
}

void TNamedPngSurfaceCache::ReleaseUnusedSurfaces() {
  // A count of 1 is the cache's own reference, so only pictures also held elsewhere stay; a null
  // entry counts 0 and goes too.
  std::erase_if(FSurfaces, [](const auto& Entry) { return Entry.second.use_count() <= 1; });
}

void TNamedPngSurfaceCache::NotifyChange(std::string_view Key, int Change) {
  // An observer may unregister others while it runs: walk a snapshot and skip the gone ones.
  const std::vector<TCustomImageStoreObserver*> Snapshot = FObservers;
  for (TCustomImageStoreObserver* O : Snapshot)
    if (std::find(FObservers.begin(), FObservers.end(), O) != FObservers.end() && O->FCallback)
      O->FCallback(*this, Key, Change);
}

void ReleaseUnusedSurfaces(TNamedPngSurfaceCache* Cache) {
  if (Cache) Cache->ReleaseUnusedSurfaces();
}

namespace {

TPictureResourceLoader& ResourceLoader() {
  static TPictureResourceLoader Loader;
  return Loader;
}

struct TStockStore {
  int Token;
  TStockIconFinder Finder;
};

std::vector<TStockStore>& StockStores() {
  static std::vector<TStockStore> Stores;
  return Stores;
}

}  // namespace

void SetPictureResourceLoader(TPictureResourceLoader Loader) {
  ResourceLoader() = std::move(Loader);
}

TIconSurface FindPictureResource(std::string_view Name) {
  const TPictureResourceLoader& Loader = ResourceLoader();
  // The loader receives lower-case names: LINK_PNG arrives as link_png.
  return Loader && !Name.empty() ? Loader(AsciiLowerCase(Name)) : nullptr;
}

int RegisterStockIconStore(TStockIconFinder Finder) {
  static int NextToken = 0;
  // Tokens count up from 1 and are not reused, so an old token cannot remove a later store.
  StockStores().push_back({++NextToken, std::move(Finder)});
  return NextToken;
}

void UnregisterStockIconStore(int Token) {
  std::erase_if(StockStores(), [Token](const TStockStore& S) { return S.Token == Token; });
}

TIconSurface FindStockIcon(std::string_view Name) {
  if (Name.empty()) return nullptr;
  // Stores are asked in registration order; a null answer passes the name on to the next.
  for (const TStockStore& S : StockStores())
    if (TIconSurface Surface = S.Finder(Name)) return Surface;
  return nullptr;
}

}  // namespace iw
