// Drops from other programs onto the map editor.
#include "editor/EditorDrops.h"

#include "editor/CustomImageHandlers.h"
#include "editor/EditorImages.h"
#include "editor/IWMindMapViewer.h"
#include "editor/ViewTransform.h"
#include "foundation/FileUtil.h"
#include "foundation/Localization.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsContentCommands.h"
#include "model/document/IWMindMapsHitTests.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/pictures/CustomImageStores.h"
#include "model/pictures/ExifReaders.h"
#include "model/pictures/ImageSources.h"
#include "platform/Pictures.h"
#include "platform/SysUtils.h"
#include "platform/Utf8.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"
#include "storage/Providers.h"

namespace iw {

using enum TShiftStateItem;

// ---- Drops

TDropInformation DropInformationForFile(const std::string& FileName) {
  TDropInformation D;
  D.FileName = FileName;
  // Only the kind is settled here; the picture of an image file is loaded later, in ProcessDrop.
  D.Kind = IsSupportedImageFile(FileName) ? TDropKind::dkImageFile : TDropKind::dkFile;
  return D;
}

void TDropInformation::ReloadPicture(int Limit) {
  // A picture dropped without a file has nothing to be read from again and stays as it is.
  if (FileName.empty() || !Picture) return;
  Picture = LoadPictureWithExifOrientation(FileName, Limit);
}

std::vector<TImageDropMenuItem> ImageDropMenuItems(const TImageDropSituation& S) {
  using C = TImageDropCommand;
  // The list is never empty: over a topic it starts with adding the image there, and elsewhere it
  // offers at least a new topic with the image.
  std::vector<TImageDropMenuItem> Items;
  if (S.TopicUnderPoint) {
    Items.push_back({C::idcAddImageInTopic, Translate("action_add_image_in_topic", "Add Image in Topic")});
    if (S.CanLinkImages)
      Items.push_back(
          {C::idcAddLinkedImageInTopic, Translate("action_add_linked_image_in_topic", "Add Linked Image in Topic")});
  }
  if (S.TopicSelected) Items.push_back({C::idcAddImage, Translate("action_add_image", "Add Image")});
  if (!S.TopicUnderPoint)
    Items.push_back({C::idcAddTopicWithImage, Translate("action_add_topic_with_image", "Add Topic with Image")});
  if (S.TopicUnderPoint) Items.push_back({C::idcAddIcon, Translate("image_drop_handler_add_as_icon", "Add Icon")});
  if (S.TopicUnderPoint && S.HasFileName) {
    Items.push_back({C::idcAddImage, "", true});
    Items.push_back({C::idcLinkToImageFile, Translate("image_drop_handler_link_to_image_file", "Link to Image File")});
    Items.push_back({C::idcLinkChildToImageFile,
                     Translate("image_drop_handler_link_new_child_to_image_file", "Link Child to Image File")});
  }
  return Items;
}

// ---- Drops

TMindMap& TEditorDrops::Map() const noexcept {
  return FParts.Pictures.PictureMap();
}

TFloatPoint TEditorDrops::ClientToMap(int X, int Y) const noexcept {
  return FParts.Transform.ClientToMap({double(X), double(Y)});
}

TDropEffect TEditorDrops::DragOver(const TDropInformation& Drop, int X, int Y) {
  TMindMap& M = Map();
  if (FParts.View.GetReadOnly()) {
    // Clears a highlight that may remain from before the view became read-only.
    M.SetHotNode(nullptr);
    return TDropEffect::deNone;
  }
  // A point over no topic gives null, which removes the highlight.
  M.SetHotNode(M.HitTests().FindTopicAt(ClientToMap(X, Y), nullptr));
  FParts.View.Invalidate();
  const bool LinkKind = Drop.Kind == TDropKind::dkFile || Drop.Kind == TDropKind::dkLink;
  // Files and links are linked unless Ctrl is held; texts and pictures are copied whatever the
  // keys. ProcessDrop reads the same key again and, over a topic, puts the link on a new child.
  return LinkKind && !Drop.Shift.Contains(ssCtrl) ? TDropEffect::deLink : TDropEffect::deCopy;
}

void TEditorDrops::DragLeave() {
  Map().SetHotNode(nullptr);
  FParts.View.Invalidate();
}

void TEditorDrops::Drop(TDropInformation Drop, int X, int Y) {
  // The highlight goes even when the read-only check below refuses the drop.
  Map().SetHotNode(nullptr);
  if (FParts.View.GetReadOnly()) return;
  // Converted now, with the view as the user saw it, so scrolling or zooming before the posted
  // call runs does not move the drop to another place in the map.
  Drop.DropPoint = ClientToMap(X, Y);
  // Menus and document changes wait until the drag source has finished.
  FPost.Post([this, Drop = std::move(Drop)] { ProcessDrop(Drop); });
}

TMindMapNode* TEditorDrops::AddTopicAt(const std::string& Text, const TFloatPoint& P) {
  // Text from another program may be in any encoding; the map keeps UTF-8 only.
  return Map().StructureCommands().AddTopicAt(NormalizeLineBreaks(SanitizeUtf8(Text)), P);
}

void TEditorDrops::ProcessDrop(const TDropInformation& D) {
  // Asked again because the view may have become read-only between the post and this call.
  if (FParts.View.GetReadOnly()) return;
  // A text being edited (the dropped text may come from its own box) keeps what was typed: the
  // commands below end the interaction, which would cancel the edit and take a new topic away.
  FParts.View.CommitInplaceEdit();
  TMindMap& M = Map();
  switch (D.Kind) {
    case TDropKind::dkText:
      if (!D.Text.empty()) AddTopicAt(D.Text, D.DropPoint);
      break;
    case TDropKind::dkPicture:
      if (D.Picture) ShowImageDropMenu(D);
      break;
    case TDropKind::dkImageFile: {
      // A file that does not read as a picture is reported; the drop goes all the same.
      TDropInformation WithPicture = D;
      // The picture goes into a copy of the drop that keeps the file name, because the menu's
      // commands need both: the picture to run at all and the name to load it again at a smaller
      // size.
      auto Picture = std::make_shared<TPicture>();
      Picture->LoadFromFile(D.FileName);
      WithPicture.Picture = std::move(Picture);
      ShowImageDropMenu(WithPicture);
      break;
    }
    case TDropKind::dkFile:
    case TDropKind::dkLink: {
      // For a link FileName holds the address, so both kinds share this path.
      if (D.FileName.empty()) break;
      if (TMindMapNode* T = M.HitTests().FindTopicAt(D.DropPoint, nullptr)) {
        LinkDroppedFile(*T, D.FileName, D.Shift.Contains(ssCtrl));
      } else {
        // A file's topic shows the bare name, plan.pdf for docs/plan.pdf, while a link's topic
        // shows the whole address.
        const std::string Title = D.Kind == TDropKind::dkFile ? ExtractFileName(D.FileName) : D.FileName;
        // The topic was made for this file, so it carries the link itself and Ctrl has no effect
        // here.
        if (TMindMapNode* N = AddTopicAt(Title, D.DropPoint)) LinkDroppedFile(*N, D.FileName, false);
      }
      break;
    }
  }
  FParts.View.Invalidate();
}

void TEditorDrops::ShowImageDropMenu(const TDropInformation& Drop) {
  FParts.View.CancelInteraction();
  TMindMap& M = Map();
  TMindMapNode* Under = M.HitTests().FindTopicAt(Drop.DropPoint, nullptr);
  if (Under) {
    // The embedding and icon commands are not told a topic, so the topic under the point has to be
    // selected for them.
    M.Selection().SelectElement(Under);
  } else {
    // Away from topics one selected element is kept. If it is a picture inside a topic, that topic
    // is selected in its place, which makes TopicSelected true below and brings up the Add Image
    // entry.
    M.Selection().KeepPrimarySelection();
    if (TMindMapElement* E = M.Selection().GetSelectedElement(); E && E->GetElementType() == etImage)
      if (auto* Topic = dynamic_cast<TMindMapNode*>(static_cast<TMindMapImage*>(E)->GetContainer()))
        M.Selection().SelectElement(Topic);
  }
  TImageDropSituation S;
  S.TopicUnderPoint = Under != nullptr;
  S.TopicSelected = M.Selection().GetSelectedNode() != nullptr;
  S.HasFileName = !Drop.FileName.empty();
  // Without a document the linked image is not offered.
  S.CanLinkImages = FParts.Pictures.PictureDocument() != nullptr;
  const std::vector<TImageDropMenuItem> Items = ImageDropMenuItems(S);
  if (Items.empty()) return;
  // The view may have moved since the drop, so the menu's place is worked out from the map point
  // with the present transform.
  const TFloatPoint P = FParts.Transform.MapToClient(Drop.DropPoint);
  // The host gets its own shared copy of the drop, which outlives this call while the menu is
  // open; the chosen command brings the drop back to RunImageDropCommand.
  FParts.Host.RequestImageDropMenu(std::make_shared<const TDropInformation>(Drop), Items, {Round(P.X), Round(P.Y)});
}

void TEditorDrops::RunImageDropCommand(TImageDropCommand Command, const TDropInformation& Dropped) {
  using C = TImageDropCommand;
  // The menu may have been open for a while, so the read-only state is tested once more; every
  // command, even the two that only link, needs a picture.
  if (FParts.View.GetReadOnly() || !Dropped.Picture) return;
  TMindMap& M = Map();
  // ReloadPicture replaces the picture in this copy and leaves the caller's drop as it was.
  TDropInformation D = Dropped;
  // Looked up again from the map point, since the topic found when the menu opened may be gone by
  // now.
  TMindMapNode* Under = M.HitTests().FindTopicAt(D.DropPoint, nullptr);
  switch (Command) {
    case C::idcAddImageInTopic: {
      D.ReloadPicture(1280);
      const std::string Key = StoreMapPicture(M, *D.Picture, GetThumbnailSize());
      // An empty key means there is no stored picture to refer to, so the map's content is left
      // alone.
      if (Key.empty()) return;
      const std::unique_ptr<TImageSource> Source = AddImageSource(D.Picture.get());
      M.ContentCommands().SetEmbeddedImage(Key, Source.get(), "");
      break;
    }
    case C::idcAddLinkedImageInTopic:
      D.ReloadPicture(1280);
      TCustomImageHandler(FParts.Pictures).SetEmbeddedImageFromPicture(*D.Picture, D.FileName);
      break;
    case C::idcAddImage:
      D.ReloadPicture(1280);
      // The last argument is true when the drop point lies on no topic.
      TCustomImageHandler(FParts.Pictures).AddImageFromPicture(*D.Picture, D.FileName, D.DropPoint, Under == nullptr);
      break;
    case C::idcAddTopicWithImage: {
      D.ReloadPicture(1280);
      const std::string Key = StoreMapPicture(M, *D.Picture, GetThumbnailSize());
      if (Key.empty()) return;
      const std::unique_ptr<TImageSource> Source = AddImageSource(D.Picture.get());
      // Only a topic outside the automatic layout is moved to the drop point. The layout is
      // updated before ShowSelection, so that the view scrolls to the topic's new place.
      if (TMindMapNode* Topic = M.ContentCommands().AddImageTopic(Key, Source.get()); Topic && !Topic->IsAutoLayout()) {
        Topic->SetPosition(D.DropPoint);
        M.UpdateLayout();
        FParts.View.ShowSelection();
      }
      break;
    }
    case C::idcAddIcon: {
      // Icons are loaded and stored with a limit of 240 instead of 1280.
      D.ReloadPicture(240);
      const std::string Key = StoreMapPicture(M, *D.Picture, 240);
      // The icon's name is the picture's key after a #, so the key ab12 gives #ab12.
      if (!Key.empty()) M.ContentCommands().SetIcon("#" + Key);
      break;
    }
    case C::idcLinkToImageFile:
    case C::idcLinkChildToImageFile:
      // The topic itself or a new child takes the link, depending on the command; without a topic
      // under the point nothing is linked.
      if (Under && !D.FileName.empty()) LinkDroppedFile(*Under, D.FileName, Command == C::idcLinkChildToImageFile);
      break;
  }
  FParts.View.Invalidate();
}

void TEditorDrops::LinkDroppedFile(TMindMapNode& Topic, const std::string& FileName, bool AsNewChild) {
  TMindMap& M = Map();
  // Target is the topic that received the link, which is the new child when AsNewChild is set; the
  // steps below must change it and not Topic.
  TMindMapNode* Target =
      M.ContentCommands().LinkToDocument(&Topic, FileName, AsNewChild ? TLinkTarget::ltNewChild : TLinkTarget::ltNode);
  if (!Target) return;
  TMindMapStorage* S = FParts.Pictures.PictureDocument();
  // With no document there is nothing to be relative to, and a name containing :// is an address
  // and not a path. The link made above then stands as it is.
  if (!S || FileName.find("://") != std::string::npos) return;
  // Inside the document's folder provider the link is kept relative to the document.
  if (auto* Folder = dynamic_cast<TExternalProvider*>(S->GetProvider()); Folder && !Folder->ContainsPath(FileName))
    return;
  const std::string Relative = MakeStorageRelativePath(FileName, S);
  // An unchanged name means no relative form was found. Otherwise the link keeps the relative path
  // together with the full one.
  if (Relative != FileName) Target->SetCloudLink(Relative, FileName);
}

}  // namespace iw
