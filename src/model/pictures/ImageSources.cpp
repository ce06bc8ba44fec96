// Image sources and the folder that keeps the source pictures of map images for 45 days.
#include "model/pictures/ImageSources.h"

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <vector>

#include "foundation/DirScan.h"
#include "foundation/FileUtil.h"
#include "foundation/IWPaths.h"
#include "model/pictures/CustomImageStores.h"
#include "model/pictures/PictureServices.h"
#include "platform/Files.h"
#include "platform/MainLoop.h"
#include "platform/Pictures.h"

namespace iw {

// ---- TImageSource

TImageSource::TImageSource(TImageSourceKind Kind, std::string_view Key) : FKind(Kind), FKey(Key) {}

std::unique_ptr<TImageSource> TImageSource::CreateCopy(const TImageSource* Source) {
  return Source ? std::make_unique<TImageSource>(*Source) : nullptr;
}

void TImageSource::Assign(const TImageSource* Source) {
  if (Source && Source != this) *this = *Source;
}

// Goes through the program's cache, so it must run on the main thread; the first call may create
// the cache, which also purges old sources.
std::string TImageSource::GetFileName() const {
  return ImageSourceCache().GetFileName(FKey);
}

bool TImageSource::IsAvailable() const {
  if (FKind != iskCache) return false;
  // The file is looked up on each call, even when the size is known, because a purge may have
  // deleted it since.
  const std::string FileName = GetFileName();
  if (FileName.empty() || !FileExistsQuiet(FileName)) return false;
  if (FWidth > 0 && FHeight > 0) return true;
  const std::optional<TPngImage> Png = LoadPngFile(FileName);
  if (!Png) return false;
  // Remembered in mutable members, so later calls need no decoding.
  FWidth = Png->Width();
  FHeight = Png->Height();
  return true;
}

// ---- TImageSourceCache

TImageSourceCache::TImageSourceCache(std::string_view Folder, TWallClock Now)
    : FFolder(IncludeTrailingPathDelimiter(Folder)), FNow(std::move(Now)) {
  // An empty function would throw when called, so the default must be in place before
  // PurgeOldSources asks for the time below.
  if (!FNow) FNow = [] { return std::chrono::system_clock::now(); };
  std::error_code Ignored;
  std::filesystem::create_directories(FFolder, Ignored);
  PurgeOldSources();
}

std::string TImageSourceCache::GetFileName(std::string_view Key) const {
  std::string Stem;
  // Only a stem accepted by ImageKeyFileStem enters the path, so a malformed key cannot point
  // outside the folder.
  return ImageKeyFileStem(Key, Stem) ? FFolder + Stem + std::string(ImageFileExt) : std::string();
}

std::unique_ptr<TImageSource> TImageSourceCache::AddSource(const TPicture& Graphic) {
  const TPngImage Png = PngForStore(Graphic, ImageSourceMaxSide);
  const std::string Data = Png.Encode();
  // The key comes from the encoded bytes of the reduced picture, not from the original graphic, so
  // identical encoded results share one file.
  const std::string Key = ImageKeyOfData(Data);
  WriteFileAtomic(FFolder + Key + std::string(ImageFileExt), Data);
  auto Source = std::make_unique<TImageSource>(iskCache, Key);
  // The size after reduction; recording it spares IsAvailable from decoding the file.
  Source->SetSize(Png.Width(), Png.Height());
  return Source;
}

void TImageSourceCache::PurgeOldSources() {
  const std::time_t Now = std::chrono::system_clock::to_time_t(FNow());
  std::tm Day{};
  // Without a valid local date there is no limit to compare with, so nothing is deleted.
  if (!::localtime_r(&Now, &Day)) return;
  // The start of the day 45 calendar days back, whatever daylight saving time does meanwhile.
  Day.tm_hour = Day.tm_min = Day.tm_sec = 0;
  // The day may become zero or negative; mktime normalises it. March 10 gives day -35, which in a
  // non-leap year is January 24.
  Day.tm_mday -= ImageSourceMaxAgeDays;
  // Lets mktime work out whether daylight saving time applies on the target day instead of reusing
  // today's setting.
  Day.tm_isdst = -1;
  const std::time_t Limit = std::mktime(&Day);
  if (Limit == std::time_t(-1)) return;
  std::vector<std::string> Files;
  FindFilesByExt(FFolder, ImageFileExt, Files);
  for (const std::string& F : Files) {
    struct stat St {};
    if (::stat(F.c_str(), &St) != 0 || !S_ISREG(St.st_mode)) continue;
    // A file dated exactly at the limit stays. Removal errors are ignored; such a file is tried
    // again at the next purge.
    if (St.st_mtim.tv_sec < Limit) {
      std::error_code Ignored;
      std::filesystem::remove(F, Ignored);
    }
  }
}

// ---- The program's cache

namespace {

// The cache pointer is used without a lock, so each access through here asserts the main thread.
std::unique_ptr<TImageSourceCache>& GlobalCache() {
  AssertMainThread();
  return PictureServices().SourceCache;
}

}  // namespace

// The returned reference is valid only until SetImageSourceCache replaces the cache, so it should
// not be kept.
TImageSourceCache& ImageSourceCache() {
  std::unique_ptr<TImageSourceCache>& Cache = GlobalCache();
  if (!Cache) {
    const TAppPaths* Paths = AppPaths();
    // Without application paths the folder falls back to one under the local application data
    // directory.
    Cache = std::make_unique<TImageSourceCache>(Paths ? Paths->ImageSourcesFolder
                                                      : GetLocalAppDataDir(2) + "Image Sources/");
  }
  return *Cache;
}

void SetImageSourceCache(std::unique_ptr<TImageSourceCache> Cache) {
  GlobalCache() = std::move(Cache);
}

std::unique_ptr<TImageSource> AddImageSource(const TPicture* Graphic) {
  // Checked before the cache is touched, so an empty graphic neither creates the cache nor runs
  // into the EPictureError of PngForStore.
  if (!Graphic || Graphic->Empty()) return nullptr;
  return ImageSourceCache().AddSource(*Graphic);
}

}  // namespace iw
