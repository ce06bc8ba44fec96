// The editor control's picture commands: picture files and the clipboard's picture into the map,
// and the full-size picture of an image opened for viewing.
#include "editor/EditorImages.h"

#include <memory>

#include "editor/CustomImageHandlers.h"
#include "editor/LinkLaunchers.h"
#include "foundation/FileUtil.h"
#include "foundation/Localization.h"
#include "foundation/ProtocolUtils.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsContentCommands.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/pictures/CustomImageStores.h"
#include "model/pictures/ExifReaders.h"
#include "model/pictures/ImageSources.h"
#include "platform/Pictures.h"
#include "platform/SysUtils.h"
#include "storage/ExternalStorages.h"
#include "storage/Providers.h"

namespace iw {

namespace {

// Pictures for topics are read within this many pixels per side.
constexpr int EmbeddedPictureLimit = 1280;

// Throws in every case, so code after a call may count on the check before it. The detail follows
// the translated sentence after a carriage return; an empty detail leaves the sentence alone.
[[noreturn]] void RaiseCannotOpen(std::string_view Detail) {
  const std::string Text = Translate("cannot_open_linked_document", "Cannot open linked Document");
  throw ZADIzuzaVevudurov(Detail.empty() ? Text : Format("%s\r%s", Text, Detail));
}

}  // namespace

// The cast fails when the map's image cache is missing or of another kind. The empty key tells the
// callers below to stop before they change the map.
std::string StoreMapPicture(TMindMap& Map, const TPicture& Picture, int MaxSize) {
  auto* Store = dynamic_cast<TCustomImageStore*>(Map.GetImageCache());
  return Store ? Store->AddImage(&Picture, MaxSize) : std::string();
}

// Narrows the selection to its primary element first, then pastes only if that element is a topic;
// with an image or a relation selected nothing is pasted.
void TEditorImages::InsertImage() {
  TMindMap& M = Map();
  M.Selection().KeepPrimarySelection();
  TMindMapElement* E = M.Selection().GetSelectedElement();
  if (!E || E->GetElementType() != etNode) return;
  TCustomImageHandler(FHost).PasteImage();
}

// The view's interaction ends before the selection changes. A null Element keeps the current
// selection as the target.
void TEditorImages::AddImageFromFile(TMindMapElement* Element, const std::string& FileName, TImageLinking Linking) {
  FView.CancelInteraction();
  if (Element) Map().Selection().Select(Element);
  TCustomImageHandler Handler(FHost);
  Handler.Unlinked = Linking == TImageLinking::ilUnlinked;
  Handler.AddImageFromFile(FileName);
}

// The picture goes into the store before the document is touched, so a missing store leaves the
// topic as it was. The image source is made from the loaded picture, not from the stored
// thumbnail.
void TEditorImages::AddEmbeddedImageFromFile(TMindMapElement* Element, const std::string& FileName) {
  FView.CancelInteraction();
  TMindMap& M = Map();
  if (Element) M.Selection().Select(Element);
  const std::unique_ptr<TPicture> Picture = LoadPictureWithExifOrientation(FileName, EmbeddedPictureLimit);
  const std::string Key = StoreMapPicture(M, *Picture, GetThumbnailSize());
  if (Key.empty()) return;
  const std::unique_ptr<TImageSource> Source = AddImageSource(Picture.get());
  M.ContentCommands().SetEmbeddedImage(Key, Source.get(), "");
}

// Hands the path itself to the picture handler, where AddEmbeddedImageFromFile reads the picture
// here and passes on only its key and source.
void TEditorImages::AddLinkedEmbeddedImageFromFile(TMindMapElement* Element, const std::string& FileName) {
  FView.CancelInteraction();
  if (Element) Map().Selection().Select(Element);
  TCustomImageHandler(FHost).SetEmbeddedImageFromFile(FileName);
}

void TEditorImages::AddImageTopicFromFile(const std::string& FileName) {
  FView.CancelInteraction();
  TMindMap& M = Map();
  const std::unique_ptr<TPicture> Picture = LoadPictureWithExifOrientation(FileName, EmbeddedPictureLimit);
  const std::string Key = StoreMapPicture(M, *Picture, GetThumbnailSize());
  if (Key.empty()) return;
  const std::unique_ptr<TImageSource> Source = AddImageSource(Picture.get());
  M.ContentCommands().AddImageTopic(Key, Source.get());
}

void TEditorImages::ChangeImageFromFile() {
  FView.CancelInteraction();
  TMindMap& M = Map();
  M.Selection().KeepPrimarySelection();
  auto* Image = dynamic_cast<TMindMapImage*>(M.Selection().GetSelectedElement());
  if (!Image) return;
  const std::optional<std::string> FileName = FHost.SelectImageFile();
  // The dialog ran the main loop: the image may be gone.
  if (!FileName || M.Selection().GetSelectedElement() != Image) return;
  // Reached only if the same image is still the selected element, so the pointer taken before the
  // dialog can be used again.
  TCustomImageHandler(FHost).ChangeImageFromFile(*Image, *FileName);
}

// ---- Viewing

void TEditorImages::ViewLinkedImage() {
  TMindMapElement* E = Map().Selection().GetSelectedElement();
  if (!E) return;
  if (E->GetElementType() == etImage) {
    const auto& Image = static_cast<const TMindMapImage&>(*E);
    // With a thumbnail key, the picture is addressed by its image key through the store's scheme.
    // Without one the image's own link comes first, and the image key is used if the link gives no
    // path.
    if (!Image.GetThumbnailKey().empty())
      OpenImageFile(std::string(MapImagesScheme) + Image.GetImageKey(), Image.GetThumbnailKey());
    else
      OpenImageFile(Image.GetLink(), Image.GetImageKey());
  } else if (E->GetElementType() == etNode) {
    if (const TEmbeddedImage* Embedded = static_cast<const TMindMapNode&>(*E).GetEmbeddedImage())
      OpenImageFile(Embedded->GetLink(), Embedded->GetKey());
  }
}

// Turns Link or Key into a local path, checks that the file exists and then chooses a viewer. Web
// links leave early through the host.
void TEditorImages::OpenImageFile(std::string_view Link, std::string_view Key) {
  TMindMapStorage* Storage = FHost.PictureDocument();
  auto* Store = dynamic_cast<TCustomImageStore*>(Map().GetImageCache());
  std::string Path;
  if (!Link.empty()) {
    // Any link, even a web address, needs an open document and is otherwise ignored silently; a
    // bare Key does not.
    if (!Storage) return;
    std::string Scheme, Rest;
    // Text without a scheme is taken as a path with its backslashes turned, so "pics\a.png"
    // becomes "pics/a.png".
    if (!SplitUrl(Link, Scheme, Rest)) {
      Path = std::string(Link);
      for (char& C : Path)
        if (C == '\\') C = '/';
    } else if (SameTextAscii(Scheme, CloudScheme)) {
      Path = ResolveStoragePath(Rest, *Storage);
    } else if (SameTextAscii(Scheme, "map_images")) {
      // Only a key of the store names a file; anything else a document holds goes nowhere.
      if (Store) Path = Store->GetFileName(Rest);
      // Stops here because an empty path would otherwise fall through to the lookup by Key and
      // open a different picture.
      if (Path.empty()) RaiseCannotOpen(Link);
    } else if (SameTextAscii(Scheme, "assets-library")) {
      RaiseCannotOpen({});
    } else {
      FHost.OpenImageLink(std::string(Link));
      return;
    }
  }
  // Reached with an empty Link or a cloud link that resolved to nothing. Casting a null Store
  // gives null as well, so the call after the test has a store.
  if (Path.empty()) {
    // A store that keeps no files has no picture to hand to a viewer.
    if (!dynamic_cast<TFileBasedImageStore*>(Store)) return;
    Path = Store->GetFileName(Key);
  }
  if (Path.empty() || !FileExistsQuiet(Path)) RaiseCannotOpen(Path);
  // Files that are not supported pictures go to the general launcher, whatever viewer the options
  // name.
  if (!IsSupportedImageFile(Path)) {
    OpenLinkedFile(Path);
    return;
  }
  const TImageStoreOptions& Options = ImageStoreOptions();
  // A program viewer without a path falls to the second test and is treated like the preview. The
  // system choice skips the preview, which otherwise is tried first and replaced by the system's
  // opener when it returns false.
  if (Options.ExternalViewerKind == TImageStoreOptions::ivkProgram && !Options.ExternalViewerPath.empty())
    LinkLaunchHooks().Spawn({Options.ExternalViewerPath, Path});
  else if (Options.ExternalViewerKind == TImageStoreOptions::ivkSystem || !FHost.ShowImagePreview(Path))
    LinkLaunchHooks().OpenFile(Path);
}

}  // namespace iw
