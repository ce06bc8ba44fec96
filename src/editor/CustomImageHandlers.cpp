// Pictures into map images, with the user's choice for the full-size version of large ones.
#include "editor/CustomImageHandlers.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "foundation/Dictionaries.h"
#include "foundation/FileUtil.h"
#include "foundation/Localization.h"
#include "foundation/ProtocolUtils.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsClipboard.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsContentCommands.h"
#include "model/pictures/CustomImageStores.h"
#include "model/pictures/ExifReaders.h"
#include "model/pictures/ImageSources.h"
#include "platform/Clipboard.h"
#include "platform/Pictures.h"
#include "platform/SysUtils.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"
#include "storage/Providers.h"

namespace iw {

namespace {

// Indexed by the value of TImageLinkMode, so the order must follow the enum. The names are also
// what SaveState writes: renaming one makes a remembered choice unrecognised.
constexpr std::array<std::string_view, 4> LinkModeNames{"ilmNone", "ilmLinkSource", "ilmUploadToCloud", "ilmEmbed"};
constexpr std::string_view LinkModeValue = "linkMode";
constexpr std::string_view ImageSizeValue = "imageSize";
// The limit the dialog proposes before the user chose one.
constexpr int DefaultImageSizeLimit = 640;

std::string ReplaceAll(std::string S, std::string_view From, std::string_view To) {
  // The search resumes behind the inserted text, so a replacement that contains From is not
  // replaced again. From must not be empty.
  for (size_t P = S.find(From); P != std::string::npos; P = S.find(From, P + To.size())) S.replace(P, From.size(), To);
  return S;
}

std::tm CurrentLocalTime() {
  const std::time_t Now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm Local{};
  localtime_r(&Now, &Local);
  return Local;
}

}  // namespace

std::string_view ImageLinkModeName(TImageLinkMode Mode) noexcept {
  return LinkModeNames[static_cast<size_t>(Mode)];
}

bool ImageLinkModeOfName(std::string_view Name, TImageLinkMode& Mode) noexcept {
  for (size_t I = 0; I < LinkModeNames.size(); ++I)
    if (LinkModeNames[I] == Name) {
      Mode = static_cast<TImageLinkMode>(I);
      return true;
    }
  // Mode is left untouched here, which lets a caller keep its preset when the name is unknown.
  return false;
}

// ---- Size lists

std::vector<TImageSizeItem> FillThumbnailSizes() {
  // The sizes must ascend, because IndexOfSize takes the first one that is large enough. The 480
  // entry borrows the 1600-pixel text and swaps the number, so "Very Large (1600 pixels)" reads
  // "Very Large (480 pixels)".
  return {{Translate("thumbnail_size_default", "Recommended (160 pixels)"), 160},
          {Translate("thumbnail_size_large", "Large (240 pixels)"), 240},
          {Translate("thumbnail_size_extra_large", "Extra Large (320 pixels)"), 320},
          {ReplaceAll(Translate("image_upload_size_xx_large", "Very Large (1600 pixels)"), "1600", "480"), 480},
          {Format(Translate("image_size_maximum_fmt", "Maximum (%d pixels)"), 640), 640}};
}

std::vector<TImageSizeItem> FillImageSizeLimits() {
  return {{Translate("image_upload_size_normal", "Normal (640 pixels)"), 640},
          {Translate("image_upload_size_large", "Large (960 pixels)"), 960},
          {Translate("image_upload_size_extra_large", "Extra Large (1280 pixels)"), 1280},
          {Translate("image_upload_size_xx_large", "Very Large (1600 pixels)"), 1600},
          {Translate("image_size_limit_unrestricted", "Unrestricted, original size"), NoImageSizeLimit}};
}

// A size between two entries goes to the larger one: 700 in the full-size limits gives index 1,
// which is 960.
int IndexOfSize(int Size, const std::vector<TImageSizeItem>& List) noexcept {
  for (size_t I = 0; I < List.size(); ++I)
    if (List[I].Size >= Size) return static_cast<int>(I);
  return 0;
}

int SizeAt(int Index, const std::vector<TImageSizeItem>& List) noexcept {
  if (List.empty()) return 0;
  // The index is raised to 0 before the cast, since -1 would turn into a huge size_t and select
  // the last item. The empty list has to be handled earlier because size() - 1 would wrap around.
  const size_t I = std::min(static_cast<size_t>(std::max(Index, 0)), List.size() - 1);
  return List[I].Size;
}

// ---- The link dialog's decisions

TImageLinkChoice::TImageLinkChoice(const TImageLinkData& Data, const TDictionary* Stored)
    : FSizes(FillImageSizeLimits()), FLinkSourceEnabled(Data.HasSource) {
  int Size = DefaultImageSizeLimit;
  // The preset for a first use; a remembered mode with a known name replaces it below, and the
  // result is then checked against what this picture allows.
  FMode = Data.SourceInProvider ? TImageLinkMode::ilmLinkSource : TImageLinkMode::ilmUploadToCloud;
  if (Stored) {
    Size = Stored->GetInteger(ImageSizeValue, DefaultImageSizeLimit);
    if (TImageLinkMode M; ImageLinkModeOfName(Stored->GetValue(LinkModeValue), M)) FMode = M;
  }
  // A link to a file outside the document's provider would not travel with the document; a
  // picture without a file has nothing to link to.
  if (FMode == TImageLinkMode::ilmLinkSource && (!Data.SourceInProvider || !Data.HasSource))
    FMode = TImageLinkMode::ilmUploadToCloud;
  FSizeIndex = IndexOfSize(Size, FSizes);
}

bool TImageLinkChoice::SizeEnabled() const noexcept {
  return FMode == TImageLinkMode::ilmUploadToCloud || FMode == TImageLinkMode::ilmEmbed;
}

void TImageLinkChoice::SaveState(TDictionary& Stored) const {
  // Mode and size are stored as a name and a pixel count, not as positions, so the remembered size
  // can still be matched if the list of limits changes.
  Stored.SetValue(LinkModeValue, ImageLinkModeName(FMode));
  Stored.SetValue(ImageSizeValue, std::to_string(SizeAt(FSizeIndex, FSizes)));
}

void TImageLinkChoice::Apply(TImageLinkData& Data) const {
  Data.LinkMode = FMode;
  Data.ThumbnailSize = GetThumbnailSize();
  Data.ImageSize = SizeAt(FSizeIndex, FSizes);
}

// ---- Files

std::string DateTimeFileName(const std::tm& T) {
  // tm counts years from 1900 and months from 0: tm_year 124, tm_mon 2, tm_mday 5 at 14:07:09
  // gives "202403 5-140709.png".
  return Format("%.4d%.2d%2d-%.2d%.2d%.2d.png", T.tm_year + 1900, T.tm_mon + 1, T.tm_mday, T.tm_hour, T.tm_min,
                T.tm_sec);
}

void ScaleAndSavePng(const TPicture& Picture, const std::string& Path, int MaxSize) {
  if (Picture.Empty()) throw EPictureError(Translate("error_no_picture", "There is no picture to save."));
  MaxSize = std::max(MaxSize, MinimumStoreMaxSize);
  // The checks run before SaveToFile, so a refused picture leaves no file at Path.
  CheckMinimumImageSize(std::max(Picture.Width(), 1), std::max(Picture.Height(), 1));
  PngForStore(Picture, MaxSize).SaveToFile(Path);
}

// ---- The handler

TCustomImageHandler::TCustomImageHandler(IPictureHost& Host) : LocalTimeNow(CurrentLocalTime), FHost(Host) {}

// Defined here because destroying FImageSource needs the complete TImageSource, which the header
// only declares.
TCustomImageHandler::~TCustomImageHandler() = default;

TMindMap& TCustomImageHandler::Map() {
  return FHost.PictureMap();
}

std::string TCustomImageHandler::Store(const TPicture& Picture, int MaxSize) {
  // Any other kind of image cache yields an empty key, which the callers of ProcessPicture take as
  // nothing to add or change.
  auto* ImageStore = dynamic_cast<TCustomImageStore*>(Map().GetImageCache());
  if (!ImageStore) return {};
  return ImageStore->AddImage(&Picture, MaxSize);
}

TProcessedPicture TCustomImageHandler::ProcessPicture(const TPicture& Picture, const std::string& SourceFile) {
  TProcessedPicture R;
  // Dropped first, so that a picture refused below does not leave the record of the one before it.
  FImageSource.reset();
  const int Width = Picture.Width(), Height = Picture.Height();
  CheckMinimumImageSize(Width, Height);
  const int ThumbnailSize = GetThumbnailSize();
  // Both sides must fit: at a thumbnail size of 160, a 160 x 160 picture is stored whole without a
  // question, while 161 x 100 counts as large.
  if (Width <= ThumbnailSize && Height <= ThumbnailSize) {
    FImageSource = AddImageSource(&Picture);
    R.ImageKey = Store(Picture, NoImageSizeLimit);
    return R;
  }
  // Tested before Unlinked, so a large picture needs an open document even when no question will
  // be asked.
  TMindMapStorage* Storage = FHost.PictureDocument();
  if (!Storage) Abort();
  if (Unlinked) {
    FImageSource = AddImageSource(&Picture);
    R.ImageKey = Store(Picture, ThumbnailSize);
    return R;
  }

  TImageLinkData Data;
  Data.Width = Width;
  Data.Height = Height;
  TMindMapProvider* Provider = Storage->GetProvider();
  auto* Folder = dynamic_cast<TExternalProvider*>(Provider);
  if (Provider) Data.ProviderKind = static_cast<uint8_t>(Provider->GetKind());
  Data.HasSource = !SourceFile.empty();
  // With a document provider any source file counts as inside; otherwise the provider must be an
  // external one whose folder contains the file.
  Data.SourceInProvider =
      Data.HasSource && Provider &&
      (Provider->GetKind() == TProviderKind::pkDocument || (Folder && Folder->ContainsPath(SourceFile)));
  // Nothing has been stored up to here, so cancelling leaves the image store as it was.
  if (!FHost.QueryImageLink(Data)) Abort();
  // The dialog runs the main loop: the document may have been closed or replaced meanwhile.
  if (FHost.PictureDocument() != Storage) Abort();

  // Uses the size from Data, not the local ThumbnailSize, because the image options may have
  // changed while the dialog was open.
  R.ImageKey = Store(Picture, Data.ThumbnailSize);
  FImageSource = AddImageSource(&Picture);
  switch (Data.LinkMode) {
    case TImageLinkMode::ilmNone:
      return R;
    case TImageLinkMode::ilmEmbed:
      // With 160 and 1280 the picture is stored twice: the 160 version moves to ThumbKey and
      // ImageKey becomes the 1280 one. When the limit is no larger than the thumbnail, the single
      // stored picture serves as both.
      if (Data.ThumbnailSize < Data.ImageSize) {
        R.ThumbKey = R.ImageKey;
        R.ImageKey = Store(Picture, Data.ImageSize);
      }
      return R;
    case TImageLinkMode::ilmLinkSource:
      R.Link = SourceFile;
      break;
    case TImageLinkMode::ilmUploadToCloud: {
      // A source "photo.jpg" becomes "photo.png" in the document's folder; a picture without a
      // file is named after the current time. The unique name keeps an existing file from being
      // overwritten.
      std::string Name = SourceFile.empty() ? DateTimeFileName(LocalTimeNow()) : ExtractFileName(SourceFile);
      Name = FileNameWithoutExt(Name) + ".png";
      const std::string Target = MakeUniqueFileName(ExtractFilePath(Storage->GetPath()) + Name);
      // An exception here leaves before any map command has run; the thumbnail is already in the
      // store, but the map does not refer to it.
      ScaleAndSavePng(Picture, Target, Data.ImageSize);
      R.Link = Target;
      break;
    }
  }
  // Inside the document's provider the link travels with the document: relative to it.
  if (!Folder || Folder->ContainsPath(R.Link)) {
    // An unchanged path means there is no relative form, and the link stays as it is. Otherwise
    // backslashes become slashes for the URL, as in "pics\a.png" to "pics/a.png".
    const std::string Relative = MakeStorageRelativePath(R.Link, Storage);
    if (!SameTextAscii(Relative, R.Link)) R.Link = MakeCloudUrl(ReplaceAll(Relative, "\\", "/"));
  }
  return R;
}

void TCustomImageHandler::PasteImage() {
  TPicture Picture;
  if (!ReadClipboardPicture(Clipboard(), Picture))
    throw ZADIzuzaVevudurov(
        Translate("error_clipboard_picture_unreadable", "The picture on the clipboard cannot be read."));
  // The empty file name marks the picture as having no source, so linking to a source is not
  // enabled and a saved copy gets a time-based name.
  AddImageFromPicture(Picture, "", {}, false);
}

void TCustomImageHandler::AddImageFromFile(const std::string& FileName) {
  // Loaded without a size limit, so that ProcessPicture judges the real dimensions and can still
  // make a full-size copy.
  const std::unique_ptr<TPicture> Picture = LoadPictureWithExifOrientation(FileName, NoImageSizeLimit);
  AddImageFromPicture(*Picture, FileName, {}, false);
}

TMindMapImage* TCustomImageHandler::AddImageFromPicture(const TPicture& Picture, const std::string& FileName,
                                                        const TFloatPoint& Point, bool AtPoint) {
  const TProcessedPicture P = ProcessPicture(Picture, FileName);
  if (P.ImageKey.empty()) return nullptr;
  // The keys exist before the command runs. The source record is passed as a plain pointer and
  // stays owned by the handler, which replaces it with the next processed picture.
  TMindMapImage* Image = Map().ContentCommands().AddImage(P.ImageKey, P.ThumbKey, FImageSource.get(), 0, P.Link);
  if (Image && AtPoint) Image->SetPosition(Point);
  return Image;
}

void TCustomImageHandler::SetEmbeddedImageFromFile(const std::string& FileName) {
  const std::unique_ptr<TPicture> Picture = LoadPictureWithExifOrientation(FileName, NoImageSizeLimit);
  SetEmbeddedImageFromPicture(*Picture, FileName);
}

void TCustomImageHandler::SetEmbeddedImageFromPicture(const TPicture& Picture, const std::string& FileName) {
  TProcessedPicture P = ProcessPicture(Picture, FileName);
  if (P.ImageKey.empty()) return;
  std::string Key = P.ImageKey;
  // Two keys come only from the embed choice, which sets no link, so none is lost here. With
  // ImageKey "A" and ThumbKey "B" the topic shows B and links to A through the map image scheme.
  if (!P.ThumbKey.empty()) {
    P.Link = std::string(MapImagesScheme) + P.ImageKey;
    Key = P.ThumbKey;
  }
  Map().ContentCommands().SetEmbeddedImage(Key, FImageSource.get(), P.Link);
}

void TCustomImageHandler::ChangeImageFromFile(TMindMapImage& Image, const std::string& FileName) {
  const std::unique_ptr<TPicture> Picture = LoadPictureWithExifOrientation(FileName, NoImageSizeLimit);
  const TProcessedPicture P = ProcessPicture(*Picture, FileName);
  if (P.ImageKey.empty()) return;
  // The link comes before the thumbnail key here, the reverse of AddImage; both are strings, so a
  // swap would still compile.
  Map().ContentCommands().ChangeImage(&Image, P.ImageKey, FImageSource.get(), P.Link, P.ThumbKey);
}

}  // namespace iw
