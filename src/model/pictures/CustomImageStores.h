// Image stores: the pictures of maps and the custom icons kept as PNG files named by their content
// key, with their decoded surfaces cached; the program-wide stores and image options; and the PNG
// routines that scale and normalise pictures for them.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/pictures/MapPictures.h"
#include "platform/Pictures.h"

namespace iw {

class TAppPaths;
class TConfigStore;
class TDictionary;

// Pictures smaller than this in either direction are refused.
inline constexpr int MinimumImageSide = 24;
// The smallest largest side a store reduces a picture to.
inline constexpr int MinimumStoreMaxSize = 48;
// Pictures are reduced to this many pixels per side before they become surfaces; the "Local Images"
// store keeps the reduced copy as a thumbnail file.
inline constexpr int SurfaceMaxSide = 640;
// As MaxSize of AddImage: the picture at its own size.
inline constexpr int NoImageSizeLimit = std::numeric_limits<int32_t>::max();

// Names that are no files: stock icons, the voice-memo mark and the product icon.
inline constexpr std::string_view StockIconImagePrefix = ".icon:";
inline constexpr std::string_view AudioRecordingImageName = ".audio-recording";
inline constexpr std::string_view ProductIconImageName = ".ideaweave-icon";
inline constexpr std::string_view AudioRecordingResource = "voice_memo_icon_png";
inline constexpr std::string_view ProductIconResource = "ideaweave_icon_128";

// The files of a key in a store's folder.
inline constexpr std::string_view ImageFileExt = ".png";
inline constexpr std::string_view ThumbnailFileExt = ".tn-png";

// The image options' section in the settings and its values.
inline constexpr std::string_view ImageOptionsSection = "ImageOptions";
inline constexpr std::string_view CleanupLocalImagesValue = "CleanupLocalImages";
inline constexpr std::string_view DefaultDensityValue = "DefaultDensity";
inline constexpr std::string_view ExternalImageViewerValue = "ExternalImageViewer";
inline constexpr std::string_view HighResImagesInExportValue = "HighResImagesInExport";
inline constexpr std::string_view ThumbnailSizeValue = "ThumbnailSize.2";
inline constexpr std::string_view InternalViewerWord = "#internalViewer";
inline constexpr std::string_view SystemViewerWord = "#systemViewer";

// --- Keys

// The name is not empty and begins with ".".
bool IsSpecialImageName(std::string_view Name) noexcept;
// A key as stores write it: 40 lower-case hexadecimal digits.
bool IsValidImageKey(std::string_view Key) noexcept;
// The name Key's files carry: the key in lower case, so that every lookup of a key finds the same
// file. False, and Stem empty, for anything that is not 40 hexadecimal digits: nothing else a
// document names ever becomes part of a path.
bool ImageKeyFileStem(std::string_view Key, std::string& Stem);
// The key of encoded PNG data: its content key in lower case.
std::string ImageKeyOfData(std::string_view PngData);

// --- Pictures for the stores

// Raises ZADIzuzaVevudurov "Image too small" + CR + "Images must be at least 24 wide and high" when
// either side is below MinimumImageSide.
void CheckMinimumImageSize(int Width, int Height);
// A PNG file decoded (its size checked against the bitmap limit before any pixel is decoded);
// empty when it is missing, unreadable or no valid PNG. The file is never renamed or changed.
std::optional<TPngImage> LoadPngFile(const std::string& FileName);
// ResizePng takes the image: 8-bit samples of a PNG that was RGB or RGBA.
bool IsResizablePng(const TPngImage& Png) noexcept;
// Target becomes a plain 8-bit PNG of the same picture: resizable PNGs resampled at their own size,
// others drawn on white.
void NormalizePng(const TPngImage& Source, TPngImage& Target);
// The picture as a map picture over a cairo image surface; nil when the image is empty or larger
// than a cairo surface may be. The surface wraps the raster's pixels without copying and keeps them
// alive for as long as cairo holds the surface.
TIconSurface SurfaceFromPng(const TPngImage& Png);
TIconSurface SurfaceFromRaster(TRasterImage Raster);
// SurfaceFromPng of the normalised image.
TIconSurface SurfaceFromNormalizedPng(const TPngImage& Png);
// The scale that fits Width x Height into MaxSide per side without enlarging (1 for
// NoImageSizeLimit); sides below 1 count as 1.
double FitScale(int Width, int Height, int MaxSide) noexcept;
// The PNG a store keeps for Graphic reduced to at most MaxSide pixels per side (never enlarged, the
// aspect kept): a PNG at its own size is kept as it is; a reduced PNG is resampled (ResizePng) when
// it was RGB or RGBA, else drawn on white; any other graphic is drawn on white. Raises
// EPictureError for an empty graphic.
TPngImage PngForStore(const TPicture& Graphic, int MaxSide);
// The picture format of an extension such as ".JPG" (without regard to case); Unknown for others.
TPictureFormat GraphicClassForExtension(std::string_view Ext) noexcept;
// The file's extension names a picture format the program reads.
bool IsSupportedImageFile(std::string_view FileName) noexcept;

// --- Stores

// Pictures by key. Special names resolve here for every store; the rest is up to the store's Load.
// Observers (TCustomImageStoreObserver on the base) hear Change 0 when a picture is added or
// replaced and 1 when it is removed.
class TCustomImageStore : public TNamedPngSurfaceCache {
 public:
  // The cached surface of Key (exact match), else the special name's picture, else Load; a picture
  // found is cached, nothing found is not, so the next request tries again.
  TIconSurface GetSurface(std::string_view Key) override;

  // Deletes every stored picture whose key is not in Keep. The base does nothing.
  virtual void Purge(const std::vector<std::string>& Keep);
  // Takes the picture of Key from Source when this store does not have it. The base does nothing.
  virtual void CopyImageFrom(TCustomImageStore& Source, std::string_view Key);
  // The file that holds Key's picture; empty when the store keeps no files or Key is no valid key.
  virtual std::string GetFileName(std::string_view Key) const;
  // Drops the cached surface of Key and tells the observers (Key, 1).
  virtual void DeleteImage(std::string_view Key);
  // Empties the cache without telling anyone.
  virtual void Clear();
  // Stores Graphic reduced to at most MaxSize pixels per side and returns its key; empty when there
  // is no graphic or the store keeps nothing (the base).
  virtual std::string AddImage(const TPicture* Graphic, int MaxSize);

  void CopyImages(TCustomImageStore& Source, const std::vector<std::string>& Keys);
  // Loads a picture file of any format the program reads and adds it. A failure goes to the
  // application's exception handler and gives an empty key.
  std::string LoadPicture(const std::string& FileName, int MaxSize);
  void NotifyObservers(std::string_view Key, TImageStoreChange Change) { NotifyChange(Key, Change); }

 protected:
  // Drops every cached surface whose name is Key's file stem in any letter case.
  void DropCachedKey(std::string_view Key);
};

// Loads nothing: answers only special names. Maps that have no document use it.
class TNullImageStore : public TCustomImageStore {};

// Keeps key + ".png" files in one folder. Lookups lower-case the key and accept only valid keys. A
// file that does not decode is left as it is, never renamed: in a document's folder the next save
// must still carry its bytes. The store only remembers not to decode it again while it is unchanged.
class TFileBasedImageStore : public TCustomImageStore {
 public:
  struct TOptions {
    // Keep a reduced copy (key + ".tn-png") of pictures larger than SurfaceMaxSide and show it.
    bool KeepThumbnails = false;
    // Keep the bytes of every picture added (AddImage, CopyImageFrom) in memory until they are
    // released: a document's pictures that no saved file holds yet outlive their files.
    bool HoldAddedPictures = false;
  };
  // Creates the folder with its missing parents (a failure shows later, when files are written).
  explicit TFileBasedImageStore(std::string_view Folder);
  TFileBasedImageStore(std::string_view Folder, const TOptions& Options);

  // With a trailing "/".
  const std::string& GetFolder() const noexcept { return FFolder; }
  const TOptions& GetOptions() const noexcept { return FOptions; }

  TIconSurface Load(std::string_view Key) override;
  std::string GetFileName(std::string_view Key) const override;
  // Folder + lower-case key + ".tn-png"; empty for an invalid key.
  std::string GetThumbnailFileName(std::string_view Key) const;
  // The picture reduced to MaxSize, encoded and written as key + ".png" unless that file already
  // holds the picture; the observers hear (key, 0) when a file was written. Raises
  // ZADIzuzaVevudurov for a picture below 24 x 24, EPictureError or EFileError.
  std::string AddImage(const TPicture* Graphic, int MaxSize) override;
  // Moves the picture file to the desktop's trash (deletes it for good where the file system has no
  // trash) and deletes its thumbnail, then as the base. When the trash refuses the picture, nothing
  // changes and the reason goes to HandleException.
  void DeleteImage(std::string_view Key) override;
  // Deletes every ".png" and ".tn-png" file of the folder and empties the cache.
  void Clear() override;
  // Every ".png" file whose name (without extension, in any case) is not a key of Keep goes, with
  // its thumbnail and cached surface.
  void Purge(const std::vector<std::string>& Keep) override;
  // Copies Source's file of Key when this store has no file for it and tells the observers (Key, 0);
  // failures are ignored.
  void CopyImageFrom(TCustomImageStore& Source, std::string_view Key) override;

  // With HoldAddedPictures: the bytes of Key's picture as it was added; nullptr when not held.
  const std::string* HeldPicture(std::string_view Key) const;
  // Forgets the held bytes of Keys, once a saved file holds those pictures.
  void ReleaseHeldPictures(const std::vector<std::string>& Keys);

 private:
  struct TFileStamp {
    int64_t Size = -1;
    int64_t ModifiedNs = 0;
    friend bool operator==(const TFileStamp&, const TFileStamp&) = default;
  };
  static std::optional<TFileStamp> StampOf(const std::string& FileName);
  // Decodes a file, unless it is known not to decode in its present state.
  std::optional<TPngImage> DecodeStoredFile(const std::string& FileName);
  void PictureFileChanged(const std::string& Stem);

  std::string FFolder;
  TOptions FOptions;
  // Files that did not decode, by file name, with the state they were in then.
  std::map<std::string, TFileStamp> FBrokenFiles;
  // Added pictures by file stem (HoldAddedPictures).
  std::map<std::string, std::string, std::less<>> FHeldPictures;
};

// --- Options

// Which viewer opens a picture: the program's own, the system's, the program in ExternalViewerPath.
enum class TImageViewerKind : uint8_t { ivkInternal, ivkSystem, ivkProgram };

class TImageStoreOptions {
 public:
  static constexpr int32_t MinDensity = 96, MaxDensity = 300, DefaultDensityDpi = 160;
  static constexpr int32_t MinThumbnailSize = 24, MaxThumbnailSize = 640, DefaultThumbnailSize = 240;
  using enum TImageViewerKind;

  // Read from and written to the settings only.
  bool CleanupLocalImages = true;
  std::string ExternalViewerPath;
  // Exports draw the full-resolution source pictures where they can resolve them.
  bool HighResImagesInExport = true;
  TImageViewerKind ExternalViewerKind = ivkInternal;

  // Pixel density assumed for inserted pictures, kept within 96..300.
  int32_t GetDefaultDensity() const noexcept { return FDefaultDensity; }
  void SetDefaultDensity(int32_t Value) noexcept;
  // Largest side of a picture inserted into a map, kept within 24..640.
  int32_t GetThumbnailSize() const noexcept { return FThumbnailSize; }
  void SetThumbnailSize(int32_t Value) noexcept;
  // The map's scale for newly inserted pictures: 300 / DefaultDensity.
  double DensityScale() const noexcept { return 300.0 / FDefaultDensity; }

  // Values missing from the dictionary keep their current state.
  void LoadFromDictionary(const TDictionary& Dictionary);
  void SaveToDictionary(TDictionary& Dictionary) const;
  // The same through the "ImageOptions" section of a settings store.
  void LoadFromConfig(const TConfigStore& Config);
  void SaveToConfig(TConfigStore& Config) const;

 private:
  int32_t FDefaultDensity = DefaultDensityDpi;
  int32_t FThumbnailSize = DefaultThumbnailSize;
};

TImageStoreOptions& ImageStoreOptions();
int GetThumbnailSize();

// --- The program-wide stores

// Made by the application object at start-up (MakeImageStores); nullptr before and after.
TFileBasedImageStore* LocalImagesStore();
TFileBasedImageStore* CustomIconsStore();
TFileBasedImageStore* ClipboardImagesStore();
// Always there.
TNullImageStore& NullImageStore();
// Makes the stores on the folders of Paths ("Local Images" keeps thumbnails), replacing earlier ones.
void MakeImageStores(const TAppPaths& Paths);
void FreeImageStores();

}  // namespace iw
