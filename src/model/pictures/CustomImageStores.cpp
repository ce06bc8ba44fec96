// Image stores over folders of PNG files, the program-wide stores and image options, and the PNG
// routines that prepare pictures for them.
#include "model/pictures/CustomImageStores.h"

#include <sys/stat.h>

#include <cairo.h>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

#include "foundation/CairoSurfaces.h"
#include "foundation/CfgStore.h"
#include "foundation/ClassEx.h"
#include "foundation/Dictionaries.h"
#include "foundation/DirScan.h"
#include "foundation/FileUtil.h"
#include "foundation/HVStrUtils.h"
#include "foundation/IWPaths.h"
#include "foundation/Localization.h"
#include "foundation/SHA.h"
#include "model/pictures/PictureServices.h"
#include "platform/Files.h"
#include "platform/MainLoop.h"
#include "platform/Notices.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

// Keeps pictures as PNG files named after a hash of their bytes and serves them as surfaces for
// drawing. GetSurface looks among the cached items, then resolves special names to program images,
// and then asks Load, which the file store answers from its folder, with reduced thumbnails if the
// options ask for them. AddImage scales and encodes first, since the key comes from the encoded
// data, then writes the file, drops what was cached for the key and notifies observers.
// FBrokenFiles remembers files that failed to decode. MakeImageStores creates the program-wide
// stores and FreeImageStores drops them, both on the main thread.
bool IsHexDigit(char C) noexcept {
  return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F');
}

constexpr size_t ImageKeyLength = 40;

// For clean-up where failure is acceptable: a missing file or a refused removal goes unreported.
void RemoveQuietly(const std::string& FileName) {
  std::error_code Ignored;
  std::filesystem::remove(FileName, Ignored);
}

// The cairo surface owns the raster it draws from: it may outlive the map picture (a pattern that
// the painter still holds), never its pixels.
const cairo_user_data_key_t RasterKey{};

}  // namespace

// ---- Keys

bool IsSpecialImageName(std::string_view Name) noexcept {
  // A hex key cannot start with a dot, so special names and stored pictures never collide.
  return !Name.empty() && Name.front() == '.';
}

// Stricter than ImageKeyFileStem: only the lower-case form that ImageKeyOfData produces passes.
bool IsValidImageKey(std::string_view Key) noexcept {
  return Key.size() == ImageKeyLength &&
         std::all_of(Key.begin(), Key.end(), [](char C) { return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'f'); });
}

// Maps a key in either letter case to one lower-case file stem. Special names and anything else
// that is not exactly 40 hex digits fail and leave Stem empty, so they never become part of a file
// name.
bool ImageKeyFileStem(std::string_view Key, std::string& Stem) {
  Stem.clear();
  if (Key.size() != ImageKeyLength || !std::all_of(Key.begin(), Key.end(), IsHexDigit)) return false;
  Stem = AsciiLowerCase(Key);
  return true;
}

// Hashes the encoded file, not the pixels, so the same picture encoded differently gets another
// key.
std::string ImageKeyOfData(std::string_view PngData) {
  return AsciiLowerCase(StreamHashHex(PngData));
}

// ---- Pictures for the stores

void CheckMinimumImageSize(int Width, int Height) {
  // Both sides must reach the minimum; one short side is enough to refuse the picture.
  if (Width >= MinimumImageSide && Height >= MinimumImageSide) return;
  throw ZADIzuzaVevudurov(
      Translate("image_picker_image_to_small_condensed", "Image too small") + "\r" +
      Format(Translate("image_picker_image_minimum_dimensions", "Images must be at least %.0f wide and high"),
             double(MinimumImageSide)));
}

// An unreadable file and a damaged one both give nullopt, so the caller cannot tell them apart.
std::optional<TPngImage> LoadPngFile(const std::string& FileName) {
  try {
    return TPngImage::Decode(ReadFileBytes(FileName, size_t(MaxBitmapBytes)));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

bool IsResizablePng(const TPngImage& Png) noexcept {
  return !Png.Empty() && Png.BitDepth() == 8 &&
         (Png.ColorType() == TPngColorType::RGB || Png.ColorType() == TPngColorType::RGBAlpha);
}

void NormalizePng(const TPngImage& Source, TPngImage& Target) {
  if (Source.Empty()) throw EPictureError("An empty picture cannot be converted to PNG");
  // The samples of an RGB or RGBA image already are plain 8-bit PNG data: a copy is the same
  // picture, where resampling it at its own size would blur it by a fraction of a pixel.
  if (IsResizablePng(Source)) {
    Target = Source;
    return;
  }
  StretchGraphicToPng(Source.ToRaster(), Target, Source.Width(), Source.Height());
}

TIconSurface SurfaceFromRaster(TRasterImage Raster) {
  if (Raster.Empty() || Raster.Width() > MaxImageSurfaceSize || Raster.Height() > MaxImageSurfaceSize) return nullptr;
  try {
    // The raster moves to the heap because the surface keeps a pointer to its pixels, which must
    // stay valid after this function returns.
    auto Pixels = std::make_unique<TRasterImage>(std::move(Raster));
    TImageSurface Surface =
        TImageSurface::CreateForData(reinterpret_cast<unsigned char*>(Pixels->Data()), CAIRO_FORMAT_ARGB32,
                                     Pixels->Width(), Pixels->Height(), Pixels->Stride());
    // From here cairo deletes the raster together with the last reference to the surface.
    Surface.SetUserData(&RasterKey, Pixels.get(), [](void* P) { delete static_cast<TRasterImage*>(P); });
    // Given up only after the surface has taken over; an exception before that still frees the
    // raster through the unique_ptr.
    Pixels.release();
    return MakeSurfacePicture(Surface);
  } catch (const std::exception&) {
    return nullptr;
  }
}

TIconSurface SurfaceFromPng(const TPngImage& Png) {
  // Tested before ToRaster, so that an oversized picture is not expanded into pixels just to be
  // turned down.
  if (Png.Empty() || Png.Width() > MaxImageSurfaceSize || Png.Height() > MaxImageSurfaceSize) return nullptr;
  try {
    return SurfaceFromRaster(Png.ToRaster());
  } catch (const std::exception&) {
    return nullptr;
  }
}

// Unlike NormalizePng, answers null instead of throwing, for an empty picture too.
TIconSurface SurfaceFromNormalizedPng(const TPngImage& Png) {
  try {
    TPngImage Normal;
    NormalizePng(Png, Normal);
    return SurfaceFromPng(Normal);
  } catch (const std::exception&) {
    return nullptr;
  }
}

// Never enlarges: the result is at most 1. For 400 x 200 and a MaxSide of 100 it is min(0.25, 0.5)
// = 0.25, giving 100 x 50. Zero sizes count as 1, which avoids a division by zero.
double FitScale(int Width, int Height, int MaxSide) noexcept {
  if (MaxSide == NoImageSizeLimit) return 1;
  const double W = std::max(Width, 1), H = std::max(Height, 1), M = std::max(MaxSide, 1);
  return std::min(std::min(W, M) / W, std::min(H, M) / H);
}

namespace {

// The picture reduced to fit MaxSide: resampled when it is an RGB or RGBA PNG, else drawn on white.
// Taken by value so that a caller done with a large picture can hand it over instead of copying it.
TPngImage ReducePng(TPngImage Png, int MaxSide) {
  const double S = FitScale(Png.Width(), Png.Height(), MaxSide);
  // A thin picture must not lose a side to rounding: 1000 x 2 reduced to 100 gives 100 x 0.2,
  // which is stored as 100 x 1.
  const int W = std::max(1, Round(Png.Width() * S)), H = std::max(1, Round(Png.Height() * S));
  if (IsResizablePng(Png)) {
    ResizePng(Png, W, H);
    return Png;
  }
  TPngImage Result;
  StretchGraphicToPng(Png.ToRaster(), Result, W, H);
  return Result;
}

}  // namespace

TPngImage PngForStore(const TPicture& Graphic, int MaxSide) {
  if (Graphic.Empty()) throw EPictureError("An empty picture cannot be stored");
  const int W = std::max(Graphic.Width(), 1), H = std::max(Graphic.Height(), 1);
  const double S = FitScale(W, H, MaxSide);
  // A PNG that already fits is passed on as it is, without the loss of resampling.
  if (const TPngImage* Png = Graphic.Png()) return S >= 1 ? *Png : ReducePng(*Png, MaxSide);
  TPngImage Result;
  // Any other picture is redrawn even at scale 1, since the store holds only PNG data.
  StretchGraphicToPng(Graphic.Raster(), Result, std::max(1, Round(W * S)), std::max(1, Round(H * S)));
  return Result;
}

TPictureFormat GraphicClassForExtension(std::string_view Ext) noexcept {
  // The cursor files the platform's decoder also reads were never offered as pictures.
  if (SameTextAscii(Ext, ".cur")) return TPictureFormat::Unknown;
  return PictureFormatForExtension(Ext);
}

bool IsSupportedImageFile(std::string_view FileName) noexcept {
  return IsSupportedPictureFile(FileName);
}

// ---- TCustomImageStore

TIconSurface TCustomImageStore::GetSurface(std::string_view Key) {
  int Index = 0;
  // Only surfaces that were found are cached. A key without a picture is looked up again on each
  // call, so it shows as soon as its file arrives.
  if (FindItem(Key, Index)) return GetItem(Index).Surface;
  TIconSurface Surface;
  if (IsSpecialImageName(Key)) {
    if (StartsText(StockIconImagePrefix, Key))
      Surface = StockIconStores().FindIcon(Key.substr(StockIconImagePrefix.size()));
    else if (Key == AudioRecordingImageName)
      Surface = LoadPngResourceSurface(AudioRecordingResource);
    else if (Key == ProductIconImageName)
      Surface = LoadPngResourceSurface(ProductIconResource);
  }
  // Also reached by a special name whose program image was not found.
  if (!Surface) Surface = Load(Key);
  if (Surface) AddItem(Key, Surface);
  return Surface;
}

void TCustomImageStore::Purge(const std::vector<std::string>&) {}

void TCustomImageStore::CopyImageFrom(TCustomImageStore&, std::string_view) {}

std::string TCustomImageStore::GetFileName(std::string_view) const {
  return {};
}

void TCustomImageStore::DeleteImage(std::string_view Key) {
  // The cached surface goes first, so an observer that asks for the key again does not get the
  // deleted picture from the cache.
  DropCachedKey(Key);
  NotifyObservers(Key, TImageStoreChange::iscRemoved);
}

void TCustomImageStore::Clear() {
  ClearItems();
}

// An empty key tells the caller that nothing was stored, which is all the base class can answer.
std::string TCustomImageStore::AddImage(const TPicture*, int) {
  return {};
}

void TCustomImageStore::CopyImages(TCustomImageStore& Source, const std::vector<std::string>& Keys) {
  for (const std::string& Key : Keys) CopyImageFrom(Source, Key);
}

// Errors from reading the file and from AddImage, such as a picture that is too small, are both
// reported here; the caller only sees an empty key.
std::string TCustomImageStore::LoadPicture(const std::string& FileName, int MaxSize) {
  try {
    TPicture Picture;
    Picture.LoadFromFile(FileName);
    return AddImage(&Picture, MaxSize);
  } catch (...) {
    HandleException(std::current_exception());
    return {};
  }
}

void TCustomImageStore::DropCachedKey(std::string_view Key) {
  std::string Stem;
  const bool IsKey = ImageKeyFileStem(Key, Stem);
  // Runs backwards because deleting an item shifts those after it. It does not stop at the first
  // match, since the same key may be cached in upper and lower case.
  for (int I = GetItemCount() - 1; I >= 0; --I) {
    const std::string& Name = GetItem(I).Name;
    // Items carry the key as it was asked for, so hex keys are compared without regard to case;
    // special names must match exactly.
    if (Name == Key || (IsKey && Name.size() == Stem.size() && AsciiLowerCase(Name) == Stem)) DeleteItem(I);
  }
}

// ---- TFileBasedImageStore

TFileBasedImageStore::TFileBasedImageStore(std::string_view Folder) : TFileBasedImageStore(Folder, TOptions{}) {}

TFileBasedImageStore::TFileBasedImageStore(std::string_view Folder, const TOptions& Options)
    : FFolder(IncludeTrailingPathDelimiter(Folder)), FOptions(Options) {
  std::error_code Ignored;
  // A folder that cannot be created is not reported here, so the constructor succeeds without one.
  std::filesystem::create_directories(FFolder, Ignored);
}

// Answers where the picture would be, whether or not the file exists; an empty string means that
// the key cannot name a file.
std::string TFileBasedImageStore::GetFileName(std::string_view Key) const {
  std::string Stem;
  return ImageKeyFileStem(Key, Stem) ? FFolder + Stem + std::string(ImageFileExt) : std::string();
}

std::string TFileBasedImageStore::GetThumbnailFileName(std::string_view Key) const {
  std::string Stem;
  return ImageKeyFileStem(Key, Stem) ? FFolder + Stem + std::string(ThumbnailFileExt) : std::string();
}

std::optional<TFileBasedImageStore::TFileStamp> TFileBasedImageStore::StampOf(const std::string& FileName) {
  struct stat St {};
  // Directories and other things that are not regular files count as missing.
  if (::stat(FileName.c_str(), &St) != 0 || !S_ISREG(St.st_mode)) return std::nullopt;
  return TFileStamp{int64_t(St.st_size), int64_t(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec};
}

std::optional<TPngImage> TFileBasedImageStore::DecodeStoredFile(const std::string& FileName) {
  // Taken before the file is read: if the file is replaced meanwhile, the stamp recorded for a
  // failure is the old one, and the next call tries again.
  const std::optional<TFileStamp> Stamp = StampOf(FileName);
  if (!Stamp) return std::nullopt;
  auto Broken = FBrokenFiles.find(FileName);
  // A file that failed to decode is not read again until its size or modification time changes,
  // which spares repeated decoding at every repaint.
  if (Broken != FBrokenFiles.end() && Broken->second == *Stamp) return std::nullopt;
  std::string Bytes;
  try {
    Bytes = ReadFileBytes(FileName, size_t(MaxBitmapBytes));
  } catch (const std::exception&) {
    return std::nullopt;  // not readable now (locked, vanished): try again next time
  }
  try {
    TPngImage Png = TPngImage::Decode(Bytes);
    // The file changed and decodes now, so its old failure is forgotten. The iterator is still
    // valid, as nothing has touched the map since the lookup.
    if (Broken != FBrokenFiles.end()) FBrokenFiles.erase(Broken);
    return Png;
  } catch (const std::exception&) {
    FBrokenFiles[FileName] = *Stamp;
    return std::nullopt;
  }
}

TIconSurface TFileBasedImageStore::Load(std::string_view Key) {
  std::string Stem;
  if (!ImageKeyFileStem(Key, Stem)) return nullptr;
  const std::string Picture = FFolder + Stem + std::string(ImageFileExt);
  const std::string Thumbnail = FFolder + Stem + std::string(ThumbnailFileExt);
  try {
    if (FOptions.KeepThumbnails) {
      // The thumbnail saves decoding the full picture. If it is missing, broken or larger than
      // SurfaceMaxSide, the picture itself is used.
      const std::optional<TPngImage> Thumb = DecodeStoredFile(Thumbnail);
      if (Thumb && Thumb->Width() <= SurfaceMaxSide && Thumb->Height() <= SurfaceMaxSide)
        if (TIconSurface Surface = SurfaceFromPng(*Thumb)) return Surface;
    }
    std::optional<TPngImage> Png = DecodeStoredFile(Picture);
    if (!Png) return nullptr;
    // A picture within the limit is shown as it is and gets no thumbnail.
    if (Png->Width() <= SurfaceMaxSide && Png->Height() <= SurfaceMaxSide) return SurfaceFromPng(*Png);
    // Handing the decoded picture over avoids holding a second full-size copy while it is reduced.
    const TPngImage Reduced = ReducePng(std::move(*Png), SurfaceMaxSide);
    Png.reset();
    TIconSurface Surface = SurfaceFromPng(Reduced);
    // Written only when the reduced picture gave a surface, so a useless thumbnail is not kept.
    if (Surface && FOptions.KeepThumbnails) {
      try {
        WriteFileAtomic(Thumbnail, Reduced.Encode());
        FBrokenFiles.erase(Thumbnail);
      } catch (const std::exception&) {
        // The thumbnail only saves time; without it the next load reduces the picture again.
      }
    }
    return Surface;
  } catch (const std::exception&) {
    return nullptr;
  }
}

// Must run after a picture file is written and before observers hear of it; otherwise they could
// be served the old thumbnail or cached surface. Stem is the lower-case key, as used in the file
// names.
void TFileBasedImageStore::PictureFileChanged(const std::string& Stem) {
  const std::string Thumbnail = FFolder + Stem + std::string(ThumbnailFileExt);
  FBrokenFiles.erase(FFolder + Stem + std::string(ImageFileExt));
  FBrokenFiles.erase(Thumbnail);
  // A thumbnail made from what the file held before would show the wrong picture.
  RemoveQuietly(Thumbnail);
  DropCachedKey(Stem);
}

std::string TFileBasedImageStore::AddImage(const TPicture* Graphic, int MaxSize) {
  if (!Graphic || Graphic->Empty()) return {};
  // A limit below MinimumStoreMaxSize is raised to it, so pictures are not reduced further than
  // that.
  MaxSize = std::max(MaxSize, MinimumStoreMaxSize);
  // Checks the picture as given, before it is reduced, and throws if it is too small.
  CheckMinimumImageSize(std::max(Graphic->Width(), 1), std::max(Graphic->Height(), 1));
  // The limit shapes the encoded bytes and through them the key, so one large picture added with
  // two limits may be stored twice.
  const std::string Data = PngForStore(*Graphic, MaxSize).Encode();
  const std::string Key = ImageKeyOfData(Data);
  const std::string FileName = FFolder + Key + std::string(ImageFileExt);
  // Held before the file is looked at, so a picture that is already stored is held too.
  if (FOptions.HoldAddedPictures) FHeldPictures[Key] = Data;
  if (FileExistsQuiet(FileName)) {
    std::string Existing;
    try {
      Existing = ReadFileBytes(FileName, size_t(MaxBitmapBytes));
    } catch (const std::exception&) {
      // An unreadable file counts as one that shows nothing and is written anew below.
      Existing.clear();
    }
    // The same picture is stored once. Another picture that happens to have the same key keeps its
    // file, since maps already show it; only a file that shows nothing is replaced.
    if (Existing == Data) return Key;
    if (!Existing.empty()) {
      try {
        (void)TPngImage::Decode(Existing);
        return Key;
      } catch (const std::exception&) {
      }
    }
  }
  WriteFileAtomic(FileName, Data);
  PictureFileChanged(Key);
  // Comes last, when the file is in place and the caches are cleared. Returning the key of a
  // picture already stored notifies nobody.
  NotifyObservers(Key, TImageStoreChange::iscReplaced);
  return Key;
}

void TFileBasedImageStore::DeleteImage(std::string_view Key) {
  std::string Stem;
  if (ImageKeyFileStem(Key, Stem)) {
    const std::string Picture = FFolder + Stem + std::string(ImageFileExt);
    const std::string Thumbnail = FFolder + Stem + std::string(ThumbnailFileExt);
    // Pictures are deleted without a question ("My Icons"), so the picture goes to the trash, from
    // where the user can restore it; a trash that refuses it keeps it in the store, with the reason
    // shown. Only a file system without a trash deletes it for good. The thumbnail is made from the
    // picture and goes with it.
    if (CanMoveToTrash(Picture)) {
      try {
        MoveToTrash(Picture);
      } catch (...) {
        HandleException(std::current_exception());
        // Leaves before the base call, so the cached surface stays and observers are not told of a
        // removal that did not happen.
        return;
      }
    } else {
      RemoveQuietly(Picture);
    }
    RemoveQuietly(Thumbnail);
    FBrokenFiles.erase(Picture);
    FBrokenFiles.erase(Thumbnail);
  }
  // Also runs for special names, which have no file here but may be cached.
  TCustomImageStore::DeleteImage(Key);
}

void TFileBasedImageStore::Clear() {
  std::vector<std::string> Files;
  FindFilesByExt(FFolder, ImageFileExt, Files);
  FindFilesByExt(FFolder, ThumbnailFileExt, Files);
  // Only files with the two extensions go; anything else in the folder stays. They are removed
  // directly, without the trash that DeleteImage uses.
  for (const std::string& F : Files) RemoveQuietly(F);
  FBrokenFiles.clear();
  TCustomImageStore::Clear();
}

// Removes each picture whose key is not in Keep, so an empty list empties the store of pictures.
// The files do not go through the trash.
void TFileBasedImageStore::Purge(const std::vector<std::string>& Keep) {
  std::set<std::string> Kept;
  // Both sides are compared in lower case, so a key written in capitals still protects its file.
  for (const std::string& K : Keep) Kept.insert(AsciiLowerCase(K));
  std::vector<std::string> Files;
  FindFilesByExt(FFolder, ImageFileExt, Files);
  for (const std::string& F : Files) {
    const std::string Name = FileNameWithoutExt(F);
    if (Kept.contains(AsciiLowerCase(Name))) continue;
    // Built from the name found on disk, not from a lower-cased key, so a file with capitals in
    // its name is removed as well.
    const std::string Picture = FFolder + ExtractFileName(F);
    const std::string Thumbnail = FFolder + Name + std::string(ThumbnailFileExt);
    RemoveQuietly(Picture);
    RemoveQuietly(Thumbnail);
    FBrokenFiles.erase(Picture);
    FBrokenFiles.erase(Thumbnail);
    DropCachedKey(Name);
  }
}

// The pointer leads into the store's own entry: it must not be used after ReleaseHeldPictures for
// that key or after the store is gone.
const std::string* TFileBasedImageStore::HeldPicture(std::string_view Key) const {
  std::string Stem;
  if (!ImageKeyFileStem(Key, Stem)) return nullptr;
  const auto It = FHeldPictures.find(Stem);
  return It == FHeldPictures.end() ? nullptr : &It->second;
}

void TFileBasedImageStore::ReleaseHeldPictures(const std::vector<std::string>& Keys) {
  for (const std::string& Key : Keys)
    if (std::string Stem; ImageKeyFileStem(Key, Stem)) FHeldPictures.erase(Stem);
}

void TFileBasedImageStore::CopyImageFrom(TCustomImageStore& Source, std::string_view Key) {
  try {
    std::string Stem;
    // Special names are skipped; they are resolved from the program's own images, not from a file
    // of the store.
    if (!ImageKeyFileStem(Key, Stem)) return;
    const std::string Target = FFolder + Stem + std::string(ImageFileExt);
    // Equal keys stand for equal pictures, so an existing file is kept and neither copied over nor
    // announced.
    if (FileExistsQuiet(Target)) return;
    const std::string From = Source.GetFileName(Key);
    // Empty when the source keeps no files, as with the base class; equal when both stores use the
    // same folder.
    if (From.empty() || From == Target) return;
    CopyFileByStream(From, Target);
    PictureFileChanged(Stem);
    NotifyObservers(Key, TImageStoreChange::iscReplaced);
    // Reads the new file, not the source, so the held bytes are those stored here. If this fails,
    // the copy remains but is not held.
    if (FOptions.HoldAddedPictures) FHeldPictures[Stem] = ReadFileBytes(Target, size_t(MaxBitmapBytes));
  } catch (const std::exception&) {
    // A picture that cannot be copied is simply missing here, as it would be without the copy.
  }
}

// ---- Options

void TImageStoreOptions::SetDefaultDensity(int32_t Value) noexcept {
  // A value outside the range moves to the nearest bound instead of being refused, which also
  // covers odd values from the configuration.
  FDefaultDensity = std::clamp(Value, MinDensity, MaxDensity);
}

void TImageStoreOptions::SetThumbnailSize(int32_t Value) noexcept {
  FThumbnailSize = std::clamp(Value, MinThumbnailSize, MaxThumbnailSize);
}

// An entry that is missing from the dictionary leaves its option as it was, so defaults survive an
// incomplete configuration.
void TImageStoreOptions::LoadFromDictionary(const TDictionary& Dictionary) {
  CleanupLocalImages = Dictionary.GetBool(CleanupLocalImagesValue, CleanupLocalImages);
  SetDefaultDensity(Dictionary.GetInteger(DefaultDensityValue, FDefaultDensity));
  if (Dictionary.Contains(ExternalImageViewerValue)) {
    const std::string& Viewer = Dictionary.GetValue(ExternalImageViewerValue);
    if (Viewer.empty() || SameTextAscii(Viewer, InternalViewerWord)) {
      ExternalViewerKind = ivkInternal;
    } else if (SameTextAscii(Viewer, SystemViewerWord)) {
      ExternalViewerKind = ivkSystem;
    } else {
      ExternalViewerKind = ivkProgram;
      // The path is set only for this kind; loading either of the other two leaves an earlier path
      // in memory.
      ExternalViewerPath = Viewer;
    }
  }
  HighResImagesInExport = Dictionary.GetBool(HighResImagesInExportValue, HighResImagesInExport);
  SetThumbnailSize(Dictionary.GetInteger(ThumbnailSizeValue, FThumbnailSize));
}

void TImageStoreOptions::SaveToDictionary(TDictionary& Dictionary) const {
  Dictionary.SetValue(CleanupLocalImagesValue, BoolToText(CleanupLocalImages));
  Dictionary.SetValue(DefaultDensityValue, IntToStr(FDefaultDensity));
  std::string Viewer;
  switch (ExternalViewerKind) {
    case ivkInternal:
      Viewer = InternalViewerWord;
      break;
    case ivkSystem:
      Viewer = SystemViewerWord;
      break;
    default:
      // The path shares its entry with the two words, so an empty path reads back as the internal
      // viewer.
      Viewer = ExternalViewerPath;
      break;
  }
  Dictionary.SetValue(ExternalImageViewerValue, Viewer);
  Dictionary.SetValue(HighResImagesInExportValue, BoolToText(HighResImagesInExport));
  Dictionary.SetValue(ThumbnailSizeValue, IntToStr(FThumbnailSize));
}

// Goes through the dictionary form, so the configuration follows the same rules for missing and
// out-of-range values.
void TImageStoreOptions::LoadFromConfig(const TConfigStore& Config) {
  TIStringList Lines;
  Config.ReadSectionValues(ImageOptionsSection, Lines);
  TDictionary Dictionary;
  Dictionary.AssignStrings(Lines);
  LoadFromDictionary(Dictionary);
}

void TImageStoreOptions::SaveToConfig(TConfigStore& Config) const {
  TDictionary Dictionary;
  SaveToDictionary(Dictionary);
  TIStringList Lines;
  Dictionary.AssignToStrings(Lines);
  Config.WriteSectionValues(ImageOptionsSection, &Lines);
}

TImageStoreOptions& ImageStoreOptions() {
  AssertMainThread();
  std::unique_ptr<TImageStoreOptions>& Options = PictureServices().StoreOptions;
  // Created at first use with default values; LoadFromConfig has to be called separately to get
  // the saved ones.
  if (!Options) Options = std::make_unique<TImageStoreOptions>();
  return *Options;
}

int GetThumbnailSize() {
  return ImageStoreOptions().GetThumbnailSize();
}

// ---- The program-wide stores

namespace {

// The stores are reached without a lock, so every access goes through this check for the main
// thread.
TPictureServices& GlobalStores() {
  AssertMainThread();
  return PictureServices();
}

}  // namespace

// Null until MakeImageStores has run and again after FreeImageStores, as with the other two
// pointer accessors.
TFileBasedImageStore* LocalImagesStore() {
  return GlobalStores().LocalImages.get();
}

TFileBasedImageStore* CustomIconsStore() {
  return GlobalStores().CustomIcons.get();
}

TFileBasedImageStore* ClipboardImagesStore() {
  return GlobalStores().Clipboard.get();
}

TNullImageStore& NullImageStore() {
  AssertMainThread();
  // Needs no set-up and lives until the program ends, so it can be used even when the other stores
  // do not exist.
  static TNullImageStore Store;
  return Store;
}

void MakeImageStores(const TAppPaths& Paths) {
  TPictureServices& G = GlobalStores();
  TFileBasedImageStore::TOptions Local;
  // Only the local images keep thumbnails; the other two stores reduce a large picture again
  // whenever it is not cached.
  Local.KeepThumbnails = true;
  G.LocalImages = std::make_unique<TFileBasedImageStore>(Paths.LocalImagesFolder, Local);
  G.CustomIcons = std::make_unique<TFileBasedImageStore>(Paths.CustomIconsFolder);
  G.Clipboard = std::make_unique<TFileBasedImageStore>(Paths.ClipboardFolder);
}

// Destroys the stores, so pointers obtained from the accessors earlier must not be used
// afterwards.
void FreeImageStores() {
  TPictureServices& G = GlobalStores();
  G.LocalImages.reset();
  G.CustomIcons.reset();
  G.Clipboard.reset();
}

}  // namespace iw
