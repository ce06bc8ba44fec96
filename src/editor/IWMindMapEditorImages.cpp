// The editor control's picture commands: picture files and the clipboard's picture into the map,
// and the full-size picture of an image opened for viewing.
#include <memory>

#include "editor/CustomImageHandlers.h"
#include "editor/IWMindMapEditor.h"
#include "editor/LinkLaunchers.h"
#include "foundation/FileUtil.h"
#include "foundation/Localization.h"
#include "foundation/ProtocolUtils.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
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

[[noreturn]] void RaiseCannotOpen(std::string_view Detail) {
  const std::string Text = Translate("cannot_open_linked_document", "Cannot open linked Document");
  throw ZADIzuzaVevudurov(Detail.empty() ? Text : Format("%s\r%s", Text, Detail));
}

}  // namespace

void TMindMapEditor::InsertImage() {
  TMindMap& M = MindMap();
  M.KeepPrimarySelection();
  TMindMapElement* E = M.GetSelectedElement();
  if (!E || E->GetElementType() != etNode) return;
  TCustomImageHandler(*this).PasteImage();
}

void TMindMapEditor::AddImageFromFile(TMindMapElement* Element, const std::string& FileName, TImageLinking Linking) {
  CancelInteraction();
  if (Element) MindMap().Select(Element);
  TCustomImageHandler Handler(*this);
  Handler.Unlinked = Linking == TImageLinking::ilUnlinked;
  Handler.AddImageFromFile(FileName);
}

void TMindMapEditor::AddEmbeddedImageFromFile(TMindMapElement* Element, const std::string& FileName) {
  CancelInteraction();
  TMindMap& M = MindMap();
  if (Element) M.Select(Element);
  const std::unique_ptr<TPicture> Picture = LoadPictureWithExifOrientation(FileName, EmbeddedPictureLimit);
  const std::string Key = StorePicture(*Picture, GetThumbnailSize());
  if (Key.empty()) return;
  const std::unique_ptr<TImageSource> Source = AddImageSource(Picture.get());
  M.SetEmbeddedImage(Key, Source.get(), "");
}

void TMindMapEditor::AddLinkedEmbeddedImageFromFile(TMindMapElement* Element, const std::string& FileName) {
  CancelInteraction();
  if (Element) MindMap().Select(Element);
  TCustomImageHandler(*this).SetEmbeddedImageFromFile(FileName);
}

void TMindMapEditor::AddImageTopicFromFile(const std::string& FileName) {
  CancelInteraction();
  const std::unique_ptr<TPicture> Picture = LoadPictureWithExifOrientation(FileName, EmbeddedPictureLimit);
  const std::string Key = StorePicture(*Picture, GetThumbnailSize());
  if (Key.empty()) return;
  const std::unique_ptr<TImageSource> Source = AddImageSource(Picture.get());
  MindMap().AddImageTopic(Key, Source.get());
}

void TMindMapEditor::ChangeImageFromFile() {
  CancelInteraction();
  TMindMap& M = MindMap();
  M.KeepPrimarySelection();
  auto* Image = dynamic_cast<TMindMapImage*>(M.GetSelectedElement());
  if (!Image || !OnSelectImageFile) return;
  const std::optional<std::string> FileName = OnSelectImageFile(*this);
  // The dialog ran the main loop: the image may be gone.
  if (!FileName || M.GetSelectedElement() != Image) return;
  TCustomImageHandler(*this).ChangeImageFromFile(*Image, *FileName);
}

// ---- Viewing

void TMindMapEditor::ViewLinkedImage() {
  TMindMapElement* E = MindMap().GetSelectedElement();
  if (!E) return;
  if (E->GetElementType() == etImage) {
    const auto& Image = static_cast<const TMindMapImage&>(*E);
    if (!Image.GetThumbnailKey().empty())
      OpenImageFile(std::string(MapImagesScheme) + Image.GetImageKey(), Image.GetThumbnailKey());
    else
      OpenImageFile(Image.GetLink(), Image.GetImageKey());
  } else if (E->GetElementType() == etNode) {
    if (const TEmbeddedImage* Embedded = static_cast<const TMindMapNode&>(*E).GetEmbeddedImage())
      OpenImageFile(Embedded->GetLink(), Embedded->GetKey());
  }
}

void TMindMapEditor::OpenImageFile(std::string_view Link, std::string_view Key) {
  TMindMapStorage* Storage = DocumentStorage();
  auto* Store = dynamic_cast<TCustomImageStore*>(MindMap().GetImageCache());
  std::string Path;
  if (!Link.empty()) {
    if (!Storage) return;
    std::string Scheme, Rest;
    if (!SplitUrl(Link, Scheme, Rest)) {
      Path = std::string(Link);
      for (char& C : Path)
        if (C == '\\') C = '/';
    } else if (SameTextAscii(Scheme, CloudScheme)) {
      Path = ResolveStoragePath(Rest, *Storage);
    } else if (SameTextAscii(Scheme, "map_images")) {
      // Only a key of the store names a file; anything else a document holds goes nowhere.
      if (Store) Path = Store->GetFileName(Rest);
      if (Path.empty()) RaiseCannotOpen(Link);
    } else if (SameTextAscii(Scheme, "assets-library")) {
      RaiseCannotOpen({});
    } else {
      if (OnOpenUrl) OnOpenUrl(*this, std::string(Link));
      return;
    }
  }
  if (Path.empty()) {
    // A store that keeps no files has no picture to hand to a viewer.
    if (!dynamic_cast<TFileBasedImageStore*>(Store)) return;
    Path = Store->GetFileName(Key);
  }
  if (Path.empty() || !FileExistsQuiet(Path)) RaiseCannotOpen(Path);
  if (!IsSupportedImageFile(Path)) {
    OpenLinkedFile(Path);
    return;
  }
  const TImageStoreOptions& Options = ImageStoreOptions();
  if (Options.ExternalViewerKind == TImageStoreOptions::ivkProgram && !Options.ExternalViewerPath.empty())
    LinkLaunchHooks().Spawn({Options.ExternalViewerPath, Path});
  else if (Options.ExternalViewerKind == TImageStoreOptions::ivkSystem || !OnShowImagePreview)
    LinkLaunchHooks().OpenFile(Path);
  else
    OnShowImagePreview(*this, Path);
}

}  // namespace iw
