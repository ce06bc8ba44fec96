// Turning a picture from a file, the clipboard or a drop into map images: the picture is checked,
// stored in the map's image store, and a large picture's full-size version becomes a thumbnail
// only, a link to its file, a PNG copy beside the document or a second stored picture, as the user
// chooses in the link dialog; the keys then go to the map's undoable image commands. Everything is
// stored before the command runs, so a failure leaves the map and its undo list unchanged.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Float2D.h"

namespace iw {

class TDictionary;
class TImageSource;
class TMindMap;
class TMindMapImage;
class TMindMapStorage;
class TPicture;

// What becomes of a large picture's full-size version. The values are stored by name.
enum class TImageLinkMode : uint8_t {
  ilmNone = 0,           // only the thumbnail
  ilmLinkSource = 1,     // a link to the picture's file
  ilmUploadToCloud = 2,  // a PNG copy in the document's folder, linked
  ilmEmbed = 3,          // the full-size picture stored in the document
};
// "ilmNone", "ilmLinkSource", "ilmUploadToCloud", "ilmEmbed"; false for any other name.
std::string_view ImageLinkModeName(TImageLinkMode Mode) noexcept;
bool ImageLinkModeOfName(std::string_view Name, TImageLinkMode& Mode) noexcept;

// The link dialog's input and output.
struct TImageLinkData {
  int Width = 0;
  int Height = 0;
  uint8_t ProviderKind = 0;
  // The picture's file lies in the document's provider (or the provider is a Files provider).
  bool SourceInProvider = false;
  // The picture came from a file.
  bool HasSource = false;
  TImageLinkMode LinkMode = TImageLinkMode::ilmNone;
  // The image options' thumbnail size when the dialog closed, and the chosen full-size limit.
  int ThumbnailSize = 0;
  int ImageSize = 0;
};

// One entry of a size list: its text and its size in pixels.
struct TImageSizeItem {
  std::string Caption;
  int Size = 0;
};
// The thumbnail sizes of the image options: 160, 240, 320, 480, 640.
std::vector<TImageSizeItem> FillThumbnailSizes();
// The full-size limits of the link dialog: 640, 960, 1280, 1600, unrestricted.
std::vector<TImageSizeItem> FillImageSizeLimits();
// The first item whose size is at least Size; 0 when none is.
int IndexOfSize(int Size, const std::vector<TImageSizeItem>& List) noexcept;
// The size of item Index; a negative index counts as 0, one past the end as the last.
int SizeAt(int Index, const std::vector<TImageSizeItem>& List) noexcept;

// The decisions of the link dialog, without its widgets: what it offers and preselects for a
// picture, what it remembers between uses, and what OK hands back.
class TImageLinkChoice {
 public:
  // Stored: the dialog's remembered values ("linkMode", "imageSize"); nil when there are none.
  TImageLinkChoice(const TImageLinkData& Data, const TDictionary* Stored);

  const std::vector<TImageSizeItem>& Sizes() const noexcept { return FSizes; }
  bool LinkSourceEnabled() const noexcept { return FLinkSourceEnabled; }
  TImageLinkMode Mode() const noexcept { return FMode; }
  void SetMode(TImageLinkMode Mode) noexcept { FMode = Mode; }
  int SizeIndex() const noexcept { return FSizeIndex; }
  void SetSizeIndex(int Index) noexcept { FSizeIndex = Index; }
  // The size limit applies to the copies only.
  bool SizeEnabled() const noexcept;

  void SaveState(TDictionary& Stored) const;
  // OK: the mode, the current thumbnail size of the image options and the chosen limit.
  void Apply(TImageLinkData& Data) const;

 private:
  std::vector<TImageSizeItem> FSizes;
  TImageLinkMode FMode = TImageLinkMode::ilmUploadToCloud;
  int FSizeIndex = 0;
  bool FLinkSourceEnabled = false;
};

// The keys and link one picture became.
struct TProcessedPicture {
  std::string ImageKey;
  // Set when the full-size picture is stored too: ImageKey is then that one, ThumbKey the shown one.
  std::string ThumbKey;
  std::string Link;
};

// "%.4d%.2d%2d-%.2d%.2d%.2d.png" of a local time: the day is padded with a blank, as the names of
// pictures saved by earlier versions are.
std::string DateTimeFileName(const std::tm& LocalTime);

// Writes Picture as a PNG file reduced to at most MaxSize pixels per side (48 at least; never
// enlarged). Raises "Image too small" for a picture below 24 pixels, EPictureError or EFileError.
void ScaleAndSavePng(const TPicture& Picture, const std::string& Path, int MaxSize);

// What picture handling asks of the editor it works for: the map the pictures go into, the open
// document beside which full-size pictures are kept, and the owner's link dialog.
class IPictureHost {
 public:
  virtual TMindMap& PictureMap() = 0;
  // Nil without an open document.
  virtual TMindMapStorage* PictureDocument() const = 0;
  // The link dialog for a large picture: true on OK with Data's choice filled in; false when the
  // user cancelled or nobody asks.
  virtual bool QueryImageLink(TImageLinkData& Data) = 0;

 protected:
  ~IPictureHost() = default;
};

class TCustomImageHandler {
 public:
  explicit TCustomImageHandler(IPictureHost& Host);
  ~TCustomImageHandler();
  TCustomImageHandler(const TCustomImageHandler&) = delete;
  TCustomImageHandler& operator=(const TCustomImageHandler&) = delete;

  // A large picture is stored at thumbnail size without asking.
  bool Unlinked = false;
  // The source record of the last processed picture.
  const TImageSource* ImageSource() const noexcept { return FImageSource.get(); }

  // An image of each selected topic from the clipboard's picture.
  void PasteImage();
  void AddImageFromFile(const std::string& FileName);
  // With AtPoint the new image is moved to the map point Point.
  TMindMapImage* AddImageFromPicture(const TPicture& Picture, const std::string& FileName, const TFloatPoint& Point,
                                     bool AtPoint);
  // The picture as the embedded image of the selected topics; a full-size version stored in the
  // document is linked through "map_images://".
  void SetEmbeddedImageFromFile(const std::string& FileName);
  void SetEmbeddedImageFromPicture(const TPicture& Picture, const std::string& FileName);
  void ChangeImageFromFile(TMindMapImage& Image, const std::string& FileName);

  // Stores the picture and decides on its full-size version. Raises "Image too small"; a large
  // picture without an open document, a cancelled dialog and a document changed meanwhile end
  // silently (EAbort).
  TProcessedPicture ProcessPicture(const TPicture& Picture, const std::string& SourceFile);

  // The clock behind DateTimeFileName; tests fix it.
  std::function<std::tm()> LocalTimeNow;

 private:
  std::string Store(const TPicture& Picture, int MaxSize);
  TMindMap& Map();
  IPictureHost& FHost;
  std::unique_ptr<TImageSource> FImageSource;
};

}  // namespace iw
