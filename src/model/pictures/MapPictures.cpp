// Picture caches, picture resources and the stock icon registry of the model.
#include "model/pictures/MapPictures.h"

#include <gio/gio.h>

#include <algorithm>
#include <unordered_set>

#include "foundation/CairoImageLists.h"
#include "foundation/CairoSurfaces.h"
#include "foundation/ClassEx.h"
#include "platform/GLibMemory.h"
#include "platform/ImageLists.h"
#include "platform/MainLoop.h"
#include "platform/Screen.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

// Finds pictures by name, decodes them and hands out shared instances. A request enters
// GetSurface, which searches a sorted cache and on a miss calls the virtual Load; the overrides
// read bytes from the program's GResource data, decode them and wrap the surface as a TMapPicture.
// Stock icons take one more step: the registry asks its stores in turn, and a resource store
// answers from a cache of its own. Caches and observers point at each other without owning, and
// each destructor clears the other's side, so either may go first.
class TSurfacePicture : public TMapPicture {
 public:
  explicit TSurfacePicture(const TImageSurface& Surface) : FSurface(Surface) {}
  int GetWidth() const override { return FSurface.GetWidth(); }
  int GetHeight() const override { return FSurface.GetHeight(); }
  // The pointer leads into this object, so a caller must hold the TIconSurface for as long as it
  // draws from it.
  const TImageSurface* GetImageSurface() const override { return &FSurface; }

 private:
  TImageSurface FSurface;
};

// Path carries no leading slash: "icons/stock" becomes "/ideaweave/icons/stock".
std::string ResourcePath(std::string_view Path) {
  return "/ideaweave/" + std::string(Path);
}

}  // namespace

TIconSurface MakeSizedPicture(int Width, int Height) {
  return std::make_shared<TSizedPicture>(Width, Height);
}

TIconSurface MakeSurfacePicture(const TImageSurface& Surface) {
  return std::make_shared<TSurfacePicture>(Surface);
}

TIconSurface LoadPngPicture(std::string_view Bytes) {
  std::optional<TImageSurface> Surface = TImageSurface::TryCreateFromPNGData(Bytes);
  // The size is tested on the decoded surface, so an oversized picture ends as nil just like data
  // that does not decode.
  if (!Surface || !IsBitmapSizeAllowed(Surface->GetWidth(), Surface->GetHeight())) return nullptr;
  return MakeSurfacePicture(*Surface);
}

bool ReadProgramResource(std::string_view Path, std::string& Bytes) {
  // The lookup hands over a reference, which the unref below gives back. No error object is
  // requested: a null result is all that is needed to report a missing resource, and Bytes then
  // stays as it was.
  GBytes* Data = g_resources_lookup_data(ResourcePath(Path).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!Data) return false;
  gsize Size = 0;
  const auto* P = static_cast<const char*>(g_bytes_get_data(Data, &Size));
  // GLib may return a null pointer for empty data, and a string must not be assigned from null. An
  // empty resource thus gives an empty string and still counts as found.
  Bytes.assign(P ? P : "", P ? Size : 0);
  g_bytes_unref(Data);
  return true;
}

std::vector<std::string> ListProgramResources(std::string_view Folder) {
  std::vector<std::string> Names;
  const TGStrv Children(
      g_resources_enumerate_children(ResourcePath(Folder).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
  if (!Children) return Names;
  // The array ends with a null pointer. GLib marks a subfolder with a trailing slash, so listing
  // "icons" leaves out an entry such as "stock/".
  for (gchar** C = Children.get(); *C; ++C)
    if (!std::string_view(*C).ends_with('/')) Names.emplace_back(*C);
  // TResourceStockIconStore::GetImageList takes its icon order from this sort, so changing it
  // would renumber the icons there.
  std::sort(Names.begin(), Names.end());
  return Names;
}

namespace {

// The resources form one name space; the folders below "icons" only sort the files. Pictures the
// program draws itself come as SVG documents.
constexpr std::string_view PngPictureFolders[] = {"icons/", "icons/stock/", "icons/v1/"};
constexpr std::string_view SvgPictureFolder = "icons/";

// A separator would let a name choose its own folder: "stock/Open" is refused although
// "icons/stock/Open.png" may exist.
bool IsPictureName(std::string_view Name) {
  return !Name.empty() && Name.find_first_of("/\\") == std::string_view::npos;
}

// The files of the picture folders by their paths below the bundle ("icons/stock/Open.png"), listed
// once: the start checks some hundreds of names, and each lookup in the resources searches every
// bundle the process has (the toolkit's as well), making an error for each one that lacks it. The
// bundle registers itself as the program loads, so the list is complete from the start.
bool ProgramResourceExists(std::string_view Path) {
  static const std::unordered_set<std::string> Paths = [] {
    std::unordered_set<std::string> All;
    // The SVG pictures' folder is the first of the PNG ones: listing those lists them all.
    static_assert(SvgPictureFolder == PngPictureFolders[0]);
    // Each path keeps its folder prefix, so files of the same name in two folders remain two
    // entries.
    for (const std::string_view Folder : PngPictureFolders)
      for (const std::string& Name : ListProgramResources(Folder)) All.insert(std::string(Folder) + Name);
    return All;
  }();
  return Paths.contains(std::string(Path));
}

}  // namespace

bool PictureResourceExists(std::string_view Name) {
  if (!IsPictureName(Name)) return false;
  // The folders and extensions must match those LoadPngResourceSurface tries, or the two would
  // disagree about a name. Only presence is tested: a file that fails to decode still gives true
  // here.
  for (const std::string_view Folder : PngPictureFolders)
    if (ProgramResourceExists(std::string(Folder) + std::string(Name) + ".png")) return true;
  return ProgramResourceExists(std::string(SvgPictureFolder) + std::string(Name) + ".svg");
}

TIconSurface LoadPngResourceSurface(std::string_view Name) {
  std::string Bytes;
  if (!IsPictureName(Name)) return nullptr;
  // The first folder that has the file decides. If that PNG does not decode, the result is nil;
  // the later folders and the SVG are not tried.
  for (const std::string_view Folder : PngPictureFolders)
    if (ReadProgramResource(std::string(Folder) + std::string(Name) + ".png", Bytes)) return LoadPngPicture(Bytes);
  // Rasterised at their own size.
  if (!ReadProgramResource(std::string(SvgPictureFolder) + std::string(Name) + ".svg", Bytes)) return nullptr;
  // A failed rendering becomes nil, so callers treat a bad SVG like a bad PNG and need no handler
  // for it.
  try {
    return MakeSurfacePicture(RenderSvgToSurface(Bytes, 0, 0));
  } catch (const Exception&) {
    return nullptr;
  }
}

// ---- Observers and caches

TCustomImageStoreObserver::TCustomImageStoreObserver(TNamedPngSurfaceCache& Store, TImageStoreChangeEvent Callback)
    : FStore(&Store), FCallback(std::move(Callback)) {
  // The cache keeps the bare address, which is why an observer cannot be copied and must
  // unregister when it is freed.
  Store.FObservers.push_back(this);
}

TCustomImageStoreObserver::~TCustomImageStoreObserver() {
  // The cache's destructor clears FStore, so a null here means the cache went first and there is
  // no list to leave.
  if (!FStore) return;
  auto& List = FStore->FObservers;
  List.erase(std::remove(List.begin(), List.end(), this), List.end());
}

TNamedPngSurfaceCache::~TNamedPngSurfaceCache() {
  for (TCustomImageStoreObserver* O : FObservers) O->FStore = nullptr;
}

TIconSurface TNamedPngSurfaceCache::Load(std::string_view) {
  return nullptr;
}

TIconSurface TNamedPngSurfaceCache::GetSurface(std::string_view Name) {
  int Index = 0;
  if (FindItem(Name, Index)) return FItems[static_cast<size_t>(Index)].Surface;
  TIconSurface Surface = Load(Name);
  // Only successes are kept: a name without a picture runs Load again on each request. AddItem
  // searches for the position anew, because an overridden Load may have changed the items since
  // Index was found.
  if (Surface) AddItem(Name, Surface);
  return Surface;
}

bool TNamedPngSurfaceCache::FindItem(std::string_view Name, int& Index) const {
  // On a miss Index is the place where the name belongs, which AddItem and SetSurface use to keep
  // the order. With items "A" and "C", looking for "B" gives false and Index 1; looking for "D"
  // gives false and 2.
  auto It = std::lower_bound(FItems.begin(), FItems.end(), Name,
                             [](const TSurfaceCacheItem& Item, std::string_view N) { return Item.Name < N; });
  Index = static_cast<int>(It - FItems.begin());
  return It != FItems.end() && It->Name == Name;
}

const TSurfaceCacheItem& TNamedPngSurfaceCache::GetItem(int Index) const {
  if (Index < 0 || Index >= GetItemCount()) RaiseListIndexError(Index);
  // The reference points into the vector, so adding or removing items can make it invalid.
  return FItems[static_cast<size_t>(Index)];
}

void TNamedPngSurfaceCache::AddItem(std::string_view Name, TIconSurface Surface) {
  int Index = 0;
  if (FindItem(Name, Index)) return;
  FItems.insert(FItems.begin() + Index, TSurfaceCacheItem{std::string(Name), std::move(Surface)});
}

void TNamedPngSurfaceCache::DeleteItem(int Index) {
  // Called only for its range check, which raises before erase could get an iterator outside the
  // list.
  GetItem(Index);
  FItems.erase(FItems.begin() + Index);
}

// Does not tell the observers; a caller that replaces a picture calls NotifyChange itself. A nil
// picture stored here counts as a hit, so GetSurface returns nil for that name without calling
// Load.
void TNamedPngSurfaceCache::SetSurface(std::string_view Name, TIconSurface Surface) {
  int Index = 0;
  if (FindItem(Name, Index))
    FItems[static_cast<size_t>(Index)].Surface = std::move(Surface);
  else
    FItems.insert(FItems.begin() + Index, TSurfaceCacheItem{std::string(Name), std::move(Surface)});
}

void TNamedPngSurfaceCache::ReleaseUnusedSurfaces() {
  // A count of 1 is the cache's own hold, and 0 is an item without a picture; both go. Indexes
  // found earlier no longer fit afterwards.
  std::erase_if(FItems, [](const TSurfaceCacheItem& Item) { return SurfaceReferenceCount(Item) <= 1; });
}

void TNamedPngSurfaceCache::NotifyChange(std::string_view Key, TImageStoreChange Change) {
  // An observer may unregister others while it runs: walk a snapshot and skip the gone ones.
  const std::vector<TCustomImageStoreObserver*> Snapshot = FObservers;
  // The list is searched before O->FCallback is read, since an earlier callback may have freed O.
  // Observers added during the walk are not in the snapshot and do not hear of this change.
  for (TCustomImageStoreObserver* O : Snapshot)
    if (std::find(FObservers.begin(), FObservers.end(), O) != FObservers.end() && O->FCallback)
      O->FCallback(*this, Key, Change);
}

long SurfaceReferenceCount(const TSurfaceCacheItem& Item) noexcept {
  return Item.Surface.use_count();
}

void ReleaseUnusedSurfaces(TNamedPngSurfaceCache* Cache) {
  if (Cache) Cache->ReleaseUnusedSurfaces();
}

TPngResourceSurfaceCache& PngResourceSurfaces() {
  AssertMainThread();
  static TPngResourceSurfaceCache Cache;
  return Cache;
}

TIconSurface FindPictureResource(std::string_view Name) {
  // Lowering the name before the cache sees it gives one entry per picture, whatever the caller's
  // spelling; GetSurface itself compares exactly. Only ASCII letters are changed.
  return Name.empty() ? nullptr : PngResourceSurfaces().GetSurface(AsciiLowerCase(Name));
}

// ---- Stock icons

TResourceStockIconStore::TResourceStockIconStore(std::string Folder) : FFolder(Folder), FCache(std::move(Folder)) {}

TResourceStockIconStore::~TResourceStockIconStore() = default;

TIconSurface TResourceStockIconStore::TCache::Load(std::string_view Name) {
  std::string Bytes;
  // A name is one file of the folder: nothing from a document reaches another path.
  if (Name.empty() || Name.find_first_of("/\\") != std::string_view::npos) return nullptr;
  // The slash is added here, so the folder is given without one: "icons/stock" and "Open" make
  // "icons/stock/Open.png".
  if (!ReadProgramResource(FFolder + "/" + std::string(Name) + ".png", Bytes)) return nullptr;
  return LoadPngPicture(Bytes);
}

// Lists the folder on each call and counts files, decodable or not, which matches the one slot per
// PNG in GetImageList.
int TResourceStockIconStore::GetCount() {
  const std::vector<std::string> Names = ListProgramResources(FFolder);
  return static_cast<int>(
      std::count_if(Names.begin(), Names.end(), [](const std::string& N) { return N.ends_with(".png"); }));
}

TIconSurface TResourceStockIconStore::FindIcon(std::string_view Name) {
  return FCache.GetSurface(Name);
}

TImageList& TResourceStockIconStore::GetImageList() {
  if (!FImageList) {
    // At 150% scaling 28 becomes 42; at 200% it would be 56 and is held at 48. The list is built
    // once, so a later change of the screen's scale does not resize it.
    const int Size = std::min(48, ScaleToScreen(28));
    FImageList = std::make_unique<TImageList>(Size, Size, ScreenDeviceScale());
    for (const std::string& File : ListProgramResources(FFolder)) {
      if (!File.ends_with(".png")) continue;
      // Drops the four characters of ".png", since Load appends them again: "Open.png" is asked
      // for as "Open".
      const TIconSurface Icon = FindIcon(std::string_view(File).substr(0, File.size() - 4));
      // A file that gives no surface still gets an empty image, so that the icon index stays equal
      // to the file's place among the sorted PNG names.
      if (const TImageSurface* Surface = Icon ? Icon->GetImageSurface() : nullptr)
        AddSurfaceToImageList(*Surface, *FImageList);
      else
        FImageList->Add(TRasterImage());
    }
  }
  return *FImageList;
}

void TStockIconStores::RegisterStore(TStockIconStore* Store) {
  // A nil or repeated store is ignored. The registry holds plain pointers, so a store must be
  // unregistered before it is freed.
  if (Store && std::find(FStores.begin(), FStores.end(), Store) == FStores.end()) FStores.push_back(Store);
}

void TStockIconStores::UnregisterStore(TStockIconStore* Store) {
  std::erase(FStores, Store);
}

TIconSurface TStockIconStores::FindIcon(std::string_view Name) {
  if (Name.empty()) return nullptr;
  // Where two sets have an icon of the same name, the one registered earlier wins.
  for (TStockIconStore* S : FStores)
    if (TIconSurface Surface = S->FindIcon(Name)) return Surface;
  return nullptr;
}

TStockIconStores& StockIconStores() {
  AssertMainThread();
  static TStockIconStores Stores;
  return Stores;
}

TIconSurface FindStockIcon(std::string_view Name) {
  return StockIconStores().FindIcon(Name);
}

}  // namespace iw
