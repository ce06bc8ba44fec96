// Thumbnail lists, the per-provider managers with their cache folders, and the painter's hook.
#include "storage/ThumbnailManagers.h"

#include "render/IwMindMapPainter.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <random>

#include "foundation/ClassEx.h"
#include "foundation/DirScan.h"
#include "foundation/FileUtil.h"
#include "foundation/IWPaths.h"
#include "foundation/SHA.h"
#include "model/document/IWMindMaps.h"
#include "model/filers/IWFilers.h"
#include "model/format/IwdxFormat.h"
#include "model/pictures/CustomImageStores.h"
#include "platform/Files.h"
#include "platform/ProgramHooks.h"
#include "storage/ExternalStorages.h"
#include "storage/StorageNames.h"
#include "storage/StorageServices.h"

namespace iw {

namespace {

// Pictures are compared by date with this tolerance: 2 s, the resolution of the date other editions
// give their picture files.
constexpr double PictureDateTolerance = 2.0 / 86400.0;
// Pictures unused for this many days may be purged.
constexpr double PurgeAfterDays = 60.0;

// Built on first use, so a hook can be installed however early in start-up. An empty function
// means that no renderer is installed; CreateDocumentThumbnail tests for that before it calls.
TDocumentThumbnailRenderer& RendererSlot() {
  static TDocumentThumbnailRenderer Renderer;
  return Renderer;
}

std::unique_ptr<TThumbnailCache>& GlobalCache() {
  return StorageServices().ThumbnailCache;
}

// Plain pointers that own nothing: a manager adds itself in its constructor and removes itself in
// its destructor, so no entry outlives its manager. The order is that of construction, which
// decides what FindManager finds first.
std::vector<TThumbnailManager*>& LiveManagers() {
  static std::vector<TThumbnailManager*> List;
  return List;
}

// The local date and time as days since 1899-12-30.
double LocalNow() {
  return LocalDateTime(std::time(nullptr));
}

double LocalToday() {
  return std::floor(LocalNow());
}

// A provider name as a single folder name: characters that files may not hold become "_", and the
// names "." and ".." (and an empty one) are never used as they stand.
std::string SafeFolderName(std::string_view Name) {
  std::string S = ReplaceInvalidFileNameChars(Name, "_");
  if (S.empty() || S == "." || S == "..") S = "_" + S;
  return S;
}

}  // namespace

// Scales each side on its own and keeps it at 1 pixel or more. A density of zero or less counts as
// 96. At 120 dpi, 144 x 80 becomes 180 x 100.
TPixelSize ScaleThumbnailSize(TPixelSize Size, int PixelsPerInch) {
  if (PixelsPerInch <= 0) PixelsPerInch = 96;
  return {std::max(1, Round(Size.Width * PixelsPerInch / 96.0)),
          std::max(1, Round(Size.Height * PixelsPerInch / 96.0))};
}

// ---- The painter's hook

void SetDocumentThumbnailRenderer(TDocumentThumbnailRenderer Renderer) {
  // Has to come before the move below, which leaves Renderer in an unspecified state that can no
  // longer tell whether a hook was given.
  NoteHookInstalled("SetDocumentThumbnailRenderer", static_cast<bool>(Renderer));
  RendererSlot() = std::move(Renderer);
}

bool HasDocumentThumbnailRenderer() noexcept {
  return static_cast<bool>(RendererSlot());
}

TRasterImage CreateDocumentThumbnail(const TMindMap& Map, TPixelSize Size) {
  if (!RendererSlot()) throw EInvalidOperation("No map renderer is installed; thumbnails cannot be made");
  return RendererSlot()(Map, Size);
}

TRasterImage PaintDocumentThumbnail(const TMindMap& Map, TPixelSize Size) {
  const TImageSurface Surface = TMindMapPainter::CreateDocumentThumbnail(Map, Size.Width, Size.Height);
  TRasterImage Image(Surface.GetWidth(), Surface.GetHeight());
  for (int Y = 0; Y < Image.Height(); ++Y) {
    const auto* Row = reinterpret_cast<const uint32_t*>(Surface.GetData() + size_t(Y) * Surface.GetStride());
    uint32_t* Out = Image.ScanLine(Y);
    // The picture is opaque: the unused top byte of each pixel becomes full alpha.
    for (int X = 0; X < Image.Width(); ++X) Out[X] = Row[X] | 0xFF000000u;
  }
  Image.SetSource(TPictureFormat::Png, TPngColorType::RGB);
  return Image;
}

// ---- TThumbnailCache

TThumbnailCache::TThumbnailCache(int PixelsPerInch) : FSize(ScaleThumbnailSize(DocumentThumbnailSize, PixelsPerInch)) {}

void TThumbnailCache::SetSize(TPixelSize Size) {
  if (Size == FSize) return;
  FSize = Size;
  // Add and Replace accept only pictures of FSize; dropping the old ones keeps the list to a
  // single size. Indexes handed out before are void afterwards.
  FImages.clear();
}

int TThumbnailCache::Add(const TRasterImage& Bitmap) {
  if (Bitmap.Empty() || Bitmap.Width() != FSize.Width || Bitmap.Height() != FSize.Height) return -1;
  FImages.push_back(Bitmap);
  return GetCount() - 1;
}

void TThumbnailCache::Replace(int Index, const TRasterImage& Bitmap) {
  if (Index < 0 || Index >= GetCount() || Bitmap.Width() != FSize.Width || Bitmap.Height() != FSize.Height) return;
  FImages[static_cast<size_t>(Index)] = Bitmap;
}

const TRasterImage& TThumbnailCache::GetImage(int Index) const {
  if (Index < 0 || Index >= GetCount()) RaiseListIndexError(Index);
  return FImages[static_cast<size_t>(Index)];
}

TThumbnailCache& MakeThumbnailCache(int PixelsPerInch) {
  GlobalCache() = std::make_unique<TThumbnailCache>(PixelsPerInch);
  return *GlobalCache();
}

TThumbnailCache* ThumbnailCache() noexcept {
  return GlobalCache().get();
}

void FreeThumbnailCache() {
  GlobalCache().reset();
}

TPixelSize SavedThumbnailSize() noexcept {
  return GlobalCache() ? GlobalCache()->GetSize() : DocumentThumbnailSize;
}

// ---- TThumbnailManager

TThumbnailManager::TThumbnailManager(TMindMapProvider& Provider)
    : FProvider(Provider), FFolder(CacheFolderOf(Provider)) {
  // The order of these steps matters: Purge treats a picture without an access date as unused, so
  // LoadAccess has to fill in the dates first. Registration comes last, so a constructor that
  // throws leaves no dangling pointer in the list.
  g_mkdir_with_parents(FFolder.c_str(), 0700);
  LoadAccess();
  Purge();
  LiveManagers().push_back(this);
}

TThumbnailManager::~TThumbnailManager() {
  auto& List = LiveManagers();
  List.erase(std::remove(List.begin(), List.end(), this), List.end());
  if (IsExistingDirectory(FFolder)) SaveAccess();
}

std::string TThumbnailManager::CacheFolderOf(const TMindMapProvider& Provider) {
  return GetLocalAppDataDir(2) + std::string(storagenames::ThumbnailsCacheFolder) + SafeFolderName(Provider.Name) + "/";
}

void TThumbnailManager::DeleteCacheFolder(const TMindMapProvider& Provider) {
  DeleteFolderQuiet(CacheFolderOf(Provider));
}

std::string TThumbnailManager::PictureFileName(const TThumbnailInfoItem& Item) const {
  return FFolder + Item.Key + std::string(storagenames::ThumbnailFileExt);
}

// Hashes the same concatenation as GetItem does for Key, so both overloads name the same file;
// this one needs no item and makes none.
std::string TThumbnailManager::PictureFileName(const std::string& Path, std::string_view Name) const {
  return FFolder + StringHashHex(Path + std::string(Name)) + std::string(storagenames::ThumbnailFileExt);
}

double TThumbnailManager::GetAccessDate(std::string_view Key) const {
  auto It = FAccessDates.find(AsciiUpperCase(Key));
  return It == FAccessDates.end() ? 0 : It->second.Date;
}

TThumbnailInfoItem& TThumbnailManager::GetItem(const std::string& Path, std::string_view Name) {
  // Paths are compared exactly: two names that differ in letter case are two documents here.
  std::string Lookup = Path;
  // The zero byte marks where the path ends: without it, path "a" with name "bc" and path "ab"
  // with name "c" would share one item.
  Lookup += '\0';
  Lookup += Name;
  std::unique_ptr<TThumbnailInfoItem>& Slot = FItems[Lookup];
  if (!Slot) {
    Slot = std::make_unique<TThumbnailInfoItem>();
    Slot->Manager = this;
    Slot->DocumentPath = Path;
    Slot->Name = std::string(Name);
    Slot->Key = StringHashHex(Path + std::string(Name));
  }
  return *Slot;
}

// An unknown item is looked up on disk once; later calls work from memory. A ready item goes back
// to needing rendering when the document's date moves away from the picture's in either direction,
// so an older copy put in the document's place also gets a new picture, unless Saved is set. An
// item that still waits for rendering is returned as it is.
TThumbnailInfoItem& TThumbnailManager::FindThumbnail(const std::string& Path, std::string_view Name, double FileDate) {
  TThumbnailInfoItem& Item = GetItem(Path, Name);
  if (Item.State == TThumbnailState::tsUnknown) {
    Touch(Item.Key);
    Item.State = TThumbnailState::tsNeedsRendering;
    Item.Date = FileDate;
    // A PNG of another size than FCache loads but gets index -1 from Add, and so counts as
    // missing.
    if (LoadPictureFile(Item) && Item.ImageIndex >= 0) Item.State = TThumbnailState::tsReady;
  }
  if (Item.State != TThumbnailState::tsReady) return Item;
  // A picture stored by a save also serves earlier file dates, however far back; only a date more
  // than 2 s later outdates it.
  if (Item.Saved && FileDate <= Item.Date) return Item;
  // Dates are in days: a file date 1 s off differs by about 0.0000116 and passes, while 3 s, about
  // 0.0000347, does not.
  if (std::fabs(FileDate - Item.Date) <= PictureDateTolerance) return Item;
  Item.State = TThumbnailState::tsNeedsRendering;
  Item.Saved = false;
  Item.Date = FileDate;
  return Item;
}

bool TThumbnailManager::LoadPictureFile(TThumbnailInfoItem& Item) {
  const std::string File = PictureFileName(Item);
  try {
    if (!FileExistsQuiet(File)) return false;
    TRasterImage Picture = TPngImage::LoadFromFile(File).ToRaster();
    // WritePictureFile stamps the PNG with the document's date, so the file's own date tells which
    // state of the document it shows, even in a later run.
    Item.Date = FileDateOf(File).value_or(0);
    Item.ImageIndex = FCache.Add(Picture);
    return true;
  } catch (const std::exception&) {
    Item.Date = 0;
    Item.State = TThumbnailState::tsNeedsRendering;
    return false;
  }
}

void TThumbnailManager::PutPicture(TThumbnailInfoItem& Item, const TRasterImage& Bitmap) {
  if (Item.ImageIndex >= 0 && Item.ImageIndex < FCache.GetCount())
    FCache.Replace(Item.ImageIndex, Bitmap);
  else
    Item.ImageIndex = FCache.Add(Bitmap);
}

void TThumbnailManager::WritePictureFile(TThumbnailInfoItem& Item, const TRasterImage& Bitmap, double Date) {
  try {
    const std::string File = PictureFileName(Item);
    TPngImage::FromRaster(Bitmap, false).SaveToFile(File);
    // The date can be set only after saving, since writing the file gives it the current time.
    SetFileDate(File, Date);
    Item.Date = Date;
  } catch (const std::exception&) {
    // The picture stays in memory; it is made again in a later run.
  }
}

// An exception in any step, a missing renderer included, ends in the fallback. Writing the PNG
// cannot cause that, as WritePictureFile catches its own errors. Item.Date is left alone on
// failure, so FindThumbnail keeps answering Ready until the document's date changes.
void TThumbnailManager::RenderThumbnail(TThumbnailInfoItem& Item, int FallbackIndex) {
  try {
    std::unique_ptr<TMindMapStorage> Storage = FProvider.OpenStorage(Item.DocumentPath);
    Storage->Open();
    TMindMap Map(&Storage->GetImageStore());
    Map.LoadFromText(Storage->ReadMindMapXml(), "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
    const TRasterImage Bitmap = CreateDocumentThumbnail(Map, GetSize());
    PutPicture(Item, Bitmap);
    Item.State = TThumbnailState::tsReady;
    WritePictureFile(Item, Bitmap, Item.Date);
    Touch(Item.Key);
  } catch (const std::exception&) {
    Item.ImageIndex = FallbackIndex;
    Item.State = TThumbnailState::tsReady;
  }
}

void TThumbnailManager::StoreThumbnail(const std::string& Path, const TRasterImage& Bitmap, std::string_view Name,
                                       double FileDate) {
  TThumbnailInfoItem& Item = GetItem(Path, Name);
  Item.State = TThumbnailState::tsReady;
  Item.Date = FileDate;
  PutPicture(Item, Bitmap);
  WritePictureFile(Item, Bitmap, FileDate);
  Item.Saved = true;
  Touch(Item.Key);
}

void TThumbnailManager::Touch(const std::string& Key) {
  // A whole day is enough, as the access file keeps no time of day. The upper-case key is the form
  // that LoadAccess and Purge look up as well.
  FAccessDates[AsciiUpperCase(Key)].Date = LocalToday();
}

void TThumbnailManager::LoadAccess() {
  try {
    const std::string File = FFolder + std::string(storagenames::ThumbnailAccessFile);
    if (!FileExistsQuiet(File)) return;
    for (const std::string& Line : LoadStringsFromFile(File)) {
      const size_t Tab = Line.find('\t');
      if (Tab == std::string::npos) continue;
      const std::string Key = AsciiUpperCase(Trim(Line.substr(0, Tab)));
      if (Key.empty() || FAccessDates.count(Key)) continue;
      const std::string Rest = Trim(Line.substr(Tab + 1));
      std::vector<std::string> Parts;
      // Splits at each dash; the last piece runs to the end of the text and ends the loop. Two
      // dashes give three parts; any other number is rejected below, as is an impossible date, and
      // only that line is lost.
      for (size_t Start = 0;;) {
        const size_t Dash = Rest.find('-', Start);
        Parts.push_back(Rest.substr(Start, Dash == std::string::npos ? std::string::npos : Dash - Start));
        if (Dash == std::string::npos) break;
        Start = Dash + 1;
      }
      int Y = 0, M = 0, D = 0;
      double Date = 0;
      if (Parts.size() != 3 || !TryStrToInt(Parts[0], Y) || !TryStrToInt(Parts[1], M) || !TryStrToInt(Parts[2], D) ||
          !TryEncodeDateTime(Y, M, D, 0, 0, 0, Date))
        continue;
      FAccessDates[Key].Date = Date;
    }
  } catch (const std::exception&) {
    // An unreadable list only means that pictures are purged sooner.
  }
}

void TThumbnailManager::SaveAccess() const {
  try {
    std::vector<std::string> Lines;
    Lines.reserve(FAccessDates.size());
    for (const auto& [Key, Access] : FAccessDates) {
      int Y = 0, M = 0, D = 0, H = 0, N = 0, S = 0;
      if (!DecodeDateTime(Access.Date, Y, M, D, H, N, S)) continue;
      Lines.push_back(Format("%s\t%d-%d-%d", Key, Y, M, D));
    }
    SaveStringsUtf8(Lines, FFolder + std::string(storagenames::ThumbnailAccessFile));
  } catch (const std::exception&) {
    // The dates are lost; the pictures stay.
  }
}

void TThumbnailManager::Purge() {
  for (auto& [Key, Access] : FAccessDates) Access.Seen = false;
  // Access dates are midnights while the threshold carries the time of day. At noon, a picture
  // last used exactly 60 days ago is therefore half a day past the threshold and already a
  // candidate.
  const double Threshold = LocalNow() - PurgeAfterDays;
  std::vector<std::string> Files;
  FindFilesByExt(FFolder, storagenames::ThumbnailFileExt, Files);
  std::vector<std::string> Candidates;
  for (const std::string& File : Files) {
    auto It = FAccessDates.find(AsciiUpperCase(FileNameWithoutExt(File)));
    if (It == FAccessDates.end()) {
      Candidates.push_back(File);
      continue;
    }
    It->second.Seen = true;
    if (It->second.Date < Threshold) Candidates.push_back(File);
  }
  // Entries without a picture file go, such as those of documents that were looked up but could
  // not be rendered, or whose picture an earlier purge deleted. Otherwise the access file would
  // keep them for good.
  std::erase_if(FAccessDates, [](const auto& Entry) { return !Entry.second.Seen; });
  // At most one in twenty pictures per manager, and one when there is any candidate: the cache
  // shrinks gradually and never stalls the window that made the manager.
  const size_t Count = std::min(Candidates.size(), std::max<size_t>(Files.size() / 20, 1));
  // Has to precede the distribution: without candidates, size() - 1 would wrap round to the
  // largest size_t.
  if (Candidates.empty()) return;
  static thread_local std::mt19937 Rng{std::random_device{}()};
  std::uniform_int_distribution<size_t> Pick(0, Candidates.size() - 1);
  // The draws may hit the same file twice; the second remove then simply fails, and fewer files go
  // than Count.
  for (size_t I = 0; I < Count; ++I) std::remove(Candidates[Pick(Rng)].c_str());
}

// ---- TThumbnailManagerAccess

TThumbnailManager* TThumbnailManagerAccess::FindManager(const TMindMapProvider* Provider) {
  // Managers are matched by the provider's address, so another provider object of the same name is
  // not found.
  if (!Provider) return nullptr;
  for (TThumbnailManager* M : LiveManagers())
    if (&M->GetProvider() == Provider) return M;
  return nullptr;
}

}  // namespace iw
