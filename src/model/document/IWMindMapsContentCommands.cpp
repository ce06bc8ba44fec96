// The content commands of the map: texts, numbering, layout kinds, icons, links, check boxes,
// dates and pictures.
#include "model/document/IWMindMapsContentCommands.h"

#include <algorithm>

#include "foundation/ClassEx.h"
#include "foundation/FileUtil.h"
#include "foundation/Localization.h"
#include "model/basics/LayoutOpts.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/pictures/CustomImageStores.h"
#include "model/styles/IWStyleManager.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

std::string ChangeStyleCaption() {
  return Translate("undoable_op_change_style", "Change Style");
}

// Gives null for an element of another kind, so commands on mixed selections can use it as a test.
TMindMapNode* Topic(TMindMapElement& E) {
  return AsMindMapNode(&E);
}
TMindMapText* Text(TMindMapElement& E) {
  return E.GetElementType() == etText ? static_cast<TMindMapText*>(&E) : nullptr;
}

}  // namespace

// ---- Text, numbering, style sheet, layout

void TMapContentCommands::SetNodeText(TMindMapNode* Node, std::string_view Text, TTextFormat Format) {
  if (!Node || !FMap.ContainsNode(Node)) return;
  // Ending the editor interaction may change or free the string that Text looks at, so the copy is
  // taken first.
  const std::string Copy(Text);
  FMap.EndEditorInteraction();
  // Checked again because ending the interaction can remove topics; the pointer must not be used
  // before this test.
  if (!FMap.ContainsNode(Node)) return;
  FMap.PushUndo(Translate("undoable_op_edit_text", "Edit Text"));
  Node->SetText(Copy, Format);
}

void TMapContentCommands::SetAutoNumbering(TAutoNumberingStyle Style) {
  // Choosing the style already in force leaves no empty step in the undo history.
  if (Style == FMap.GetAutoNumberingStyle()) return;
  FMap.PushUndo(ChangeStyleCaption());
  FMap.SetAutoNumberingStyle(Style);
}

void TMapContentCommands::SetStyleSheetKey(std::string_view Key) {
  FMap.SetStyleSheet(StyleManager().FindStyleSheet(Key));
}

void TMapContentCommands::SetLayout(const TLayoutOptions& Options) {
  FMap.EndEditorInteraction();
  // Read after the interaction has ended, as that can change the selection, and kept as a copy so
  // that the loop does not depend on it.
  const std::vector<TMindMapElement*> List = FMap.Selection().GetSelection(etsNodes);
  if (List.empty()) return;
  FMap.PushUndo(Translate("action_layout", "Layout"));
  TMapUpdate Update(FMap);
  // The cast holds because the selection was asked for topics alone.
  for (TMindMapElement* E : List) static_cast<TMindMapNode*>(E)->SetLayout(Options.Mode, &Options);
  // Called once after the loop, while the update is still open, and not per topic.
  FMap.HierarchyChanged();
}

void TMapContentCommands::SetDefaultWordWrap() {
  RunOnSelection(etsNodes | etsTexts, Translate("action_default_word_wrap", "Default Word Wrap"),
                 TCommandStart::csEndInteraction, [](TMindMapElement& E) {
                   // An element is either a topic or a free text, so one of the two lines applies.
                   // The forced wrap also redoes texts that are short or already have line breaks.
                   if (TMindMapNode* N = Topic(E)) N->ApplyDefaultWrap(TDefaultWrap::dwAlways);
                   if (TMindMapText* T = Text(E)) T->ApplyDefaultWrap(TDefaultWrap::dwAlways);
                 });
}

// ---- Icons, links, check boxes, dates

void TMapContentCommands::SetIcon(std::string_view IconName) {
  if (FMap.IsReadOnly()) return;
  const std::string Name(IconName);
  RunOnSelectedNodes(Translate("undoable_op_change_icon", "Change Icon"), [&](TMindMapNode& N) { N.SetIcon(Name); });
}

void TMapContentCommands::RemoveLink() {
  RunOnSelection(etsNodes, Translate("action_remove_link", "Remove Link"), TCommandStart::csNeedTopic,
                 [this](TMindMapElement& E) {
                   TMindMapNode& N = static_cast<TMindMapNode&>(E);
                   // Topics without a link are left untouched and are not revealed.
                   if (!N.HasLink()) return;
                   N.RemoveLink();
                   FMap.RevealNode(&N);
                 });
}

TMindMapNode* TMapContentCommands::LinkToDocument(TMindMapNode* Node, std::string_view FileName, TLinkTarget Target) {
  if (!Node || !FMap.ContainsNode(Node)) return nullptr;
  // Copied before the interaction ends, for the same reason as the text in SetNodeText.
  const std::string File(FileName);
  FMap.EndEditorInteraction();
  FMap.Selection().KeepPrimarySelection();
  FMap.PushUndo(Translate("action_link_to_document", "Link to Document"));
  // The topic may have gone with the ended interaction, so it is looked up again before its first
  // use.
  if (!FMap.ContainsNode(Node)) return nullptr;
  TMindMapNode* Linked = Node;
  // For a new child the link goes on that child, named after the file; otherwise it goes on Node
  // itself and its text stays as it is.
  if (Target == TLinkTarget::ltNewChild) {
    Linked = FMap.NewNode(Node, Node->Position());
    // Plain format, so that characters of a file name are not read as markup: docs/my_plan_v2.pdf
    // gives my_plan_v2.pdf, underscores included.
    Linked->SetText(ExtractFileName(File), tfPlain);
    // The placement hook may be unset; the child then stays at its parent's position. Topics under
    // automatic layout are not placed by hand.
    if (!Linked->IsAutoLayout() && NodePlacement().PlaceNewTopic) NodePlacement().PlaceNewTopic(*Linked);
  }
  FMap.Selection().SelectElement(Linked);
  Linked->SetUrlLink(File);
  FMap.RevealNode(Linked);
  return Linked;
}

void TMapContentCommands::SetCheckboxMode(TCheckboxMode Mode, int Value) {
  RunOnSelectedNodes(Translate("topic_menu_topic_checkboxes", "Topic Check boxes"), [&](TMindMapNode& N) {
    N.SetCheckboxMode(Mode);
    // Value counts for these two modes alone and is kept within 0 to 100, so 130 becomes 100. The
    // other modes ignore it.
    if (Mode == cbmCheckbox || Mode == cbmProgress) N.SetProgress(std::clamp(Value, 0, 100));
  });
}

void TMapContentCommands::ToggleChecked() {
  RunOnSelectedNodes(Translate("topic_menu_topic_checkboxes", "Topic Check boxes"), [](TMindMapNode& N) {
    switch (N.GetCheckboxMode()) {
      case cbmNone:
        // A topic without a check box first gets an empty one; it takes a second call to tick it.
        N.SetCheckboxMode(cbmCheckbox);
        N.SetProgress(0);
        return;
      case cbmCheckbox:
        N.SetProgress(N.IsChecked() ? 0 : 100);
        return;
      case cbmProgress:
        // Goes up in tens and starts over once full: 95 becomes 100, and the next call gives 0.
        N.SetProgress(N.GetProgress() >= 100 ? 0 : std::min(N.GetProgress() + 10, 100));
        return;
      case cbmRollUpProgress:
        // Progress rolled up from elsewhere is not set by hand, so the topic is left as it is;
        // ResetCheckboxState passes over this mode too.
        return;
    }
  });
}

void TMapContentCommands::ResetCheckboxState() {
  RunOnSelectedNodes(Translate("topic_menu_topic_checkboxes", "Topic Check boxes"), [](TMindMapNode& N) {
    if (N.GetCheckboxMode() == cbmCheckbox || N.GetCheckboxMode() == cbmProgress) N.SetProgress(0);
  });
}

void TMapContentCommands::SetDate(double Date) {
  RunOnSelectedNodes(Translate("action_set_date", "Set Date"), [Date](TMindMapNode& N) {
    // The value and the flag that shows it are separate, so both are set here, while ClearDate
    // just lowers the flag.
    N.SetDate(Date);
    N.SetHasDate(true);
  });
}

void TMapContentCommands::ClearDate() {
  RunOnSelectedNodes(Translate("action_set_date", "Set Date"), [](TMindMapNode& N) { N.SetHasDate(false); });
}

// ---- Pictures

namespace {

// What every picture added or changed by a command takes from the image options.
void SetUpEmbeddedImage(TMindMapNode& Node, const TImageSource* Source, std::string_view Link) {
  TEmbeddedImage* Image = Node.GetEmbeddedImage();
  // Call this after Node.SetEmbeddedImage; a topic that ended up without a picture is left alone.
  if (!Image) return;
  Image->SetSource(Source);
  Image->SetPictureScale(ImageStoreOptions().DensityScale());
  Node.SetEmbeddedImageClip(EditorPreferences().ImageClipping);
  Image->SetLink(Link);
}

void SetUpImage(TMindMapImage& Image, const TImageSource* Source, double Scale, std::string_view Link) {
  Image.SetScale(Scale);
  // Must come after SetImageName, which clears the link.
  Image.SetLink(Link);
  Image.SetSource(Source);
  Image.SetClip(EditorPreferences().ImageClipping);
}

}  // namespace

TMindMapNode* TMapContentCommands::AddImageTopic(std::string_view ImageKey, const TImageSource* Source) {
  const std::string Key(ImageKey);
  TMindMapNode* Parent = FMap.EndEditorInteraction();
  // No topic to add to, yet something is selected: the command refuses. With nothing selected it
  // goes on and makes a central theme.
  if (!Parent && FMap.Selection().GetSelectedElement()) return nullptr;
  FMap.Selection().KeepPrimarySelection();
  TMapUpdate Update(FMap);
  FMap.PushUndo(Translate("action_add_topic", "Add Topic"));
  TMindMapNode* Node = Parent ? FMap.NewNode(Parent, Parent->Position()) : FMap.CreateCentralTheme("");
  // The topic is made for its picture, so it is not left waiting for the user to type a text.
  Node->EditState = TEditState::esNotEdited;
  Node->SetEmbeddedImage(Key);
  SetUpEmbeddedImage(*Node, Source, "");
  {
    TStyleUpdate Style(Node->GetStyle());
    // Fill and shape become own values, so that the topic shows its picture without a background
    // or border, whatever the style sheet says.
    Node->GetStyle().SetAssigned(TNodeStyleAttr::nsaFillColor | TNodeStyleAttr::nsaShape, true);
    Node->GetStyle().SetFillColor(clNone);
    Node->GetStyle().SetBorderStyle(sbsNone);
  }
  FMap.RevealNode(Node);
  // Brought up to date after the picture and style are set and before the hooks below look for a
  // place for it.
  Node->Validate();
  if (!Node->IsAutoLayout()) {
    if (Parent && NodePlacement().PlaceNewTopic) NodePlacement().PlaceNewTopic(*Node);
    TFloatPoint Point;
    // A central theme moves just when the hook is set and finds a location; otherwise it keeps the
    // position it was created with.
    if (!Parent && NodePlacement().FindCentralThemeLocation && NodePlacement().FindCentralThemeLocation(FMap, Point))
      Node->SetPosition(Point);
  }
  FMap.Selection().SelectElement(Node);
  FMap.MakeSelectionVisible();
  return Node;
}

TMindMapImage* TMapContentCommands::AddImage(std::string_view Name, std::string_view Thumbnail,
                                             const TImageSource* Source, double Scale, std::string_view Link) {
  if (Name.empty()) return nullptr;
  const std::string NameCopy(Name), ThumbnailCopy(Thumbnail), LinkCopy(Link);
  if (!FMap.PushUndoForSelectedNode(Translate("action_add_image", "Add Image"))) return nullptr;
  // Zero or less asks for the default, the density scale of the image options.
  if (Scale <= 0) Scale = ImageStoreOptions().DensityScale();
  // A copy taken before the loop, since selecting the new pictures replaces the selection of
  // topics.
  const std::vector<TMindMapElement*> Topics = FMap.Selection().GetSelection(etsNodes);
  TMapUpdate Update(FMap);
  TMindMapImage* First = nullptr;
  for (TMindMapElement* E : Topics) {
    auto* N = static_cast<TMindMapNode*>(E);
    TMindMapImage* Image = N->AddImage(NameCopy, ThumbnailCopy);
    SetUpImage(*Image, Source, Scale, LinkCopy);
    // Placed after scale and clip are set, because these decide how much room the picture takes.
    N->PlaceElement(*Image);
    if (!First) {
      // The first picture replaces the old selection and later ones are added to it: with three
      // topics selected, three pictures end up selected and the first is returned.
      First = Image;
      FMap.Selection().SelectElement(Image);
    } else {
      FMap.Selection().ToggleSelected(Image, TSelectionRole::srAdded);
    }
  }
  FMap.RequestChanges(mcShowSelection);
  return First;
}

void TMapContentCommands::ChangeImage(TMindMapImage* Image, std::string_view Name, const TImageSource* Source,
                                      std::string_view Link, std::string_view Thumbnail) {
  if (!Image) return;
  const std::string NameCopy(Name), LinkCopy(Trim(Link)), ThumbnailCopy(Thumbnail);
  // Compared before the undo step is pushed, so confirming a dialog without changes adds nothing
  // to the history.
  if (NameCopy == Image->GetImageKey() && LinkCopy == Image->GetLink() && ThumbnailCopy == Image->GetThumbnailKey())
    return;
  // The step is meant for the selected picture. If that is not the one passed in, nothing is
  // changed.
  if (FMap.PushUndoForSelectedImage(Translate("undoable_op_change_image", "Change Image")) != Image) return;
  TMapUpdate Update(FMap);
  Image->SetImageName(NameCopy, ThumbnailCopy);
  // Follows SetImageName so that the new link survives. The scale goes back to the default, as the
  // old one belonged to another picture.
  SetUpImage(*Image, Source, ImageStoreOptions().DensityScale(), LinkCopy);
  FMap.Selection().SelectElement(Image);
  FMap.RequestChanges(mcShowSelection);
}

void TMapContentCommands::SetEmbeddedImage(std::string_view ImageKey, const TImageSource* Source,
                                           std::string_view Link) {
  const std::string Key(ImageKey), LinkCopy(Link);
  FMap.EndEditorInteraction();
  RunOnSelectedNodes(Translate("undoable_op_change_image", "Change Image"), [&](TMindMapNode& N) {
    N.SetEmbeddedImage(Key);
    SetUpEmbeddedImage(N, Source, LinkCopy);
  });
}

void TMapContentCommands::DetachEmbeddedImage() {
  FMap.EndEditorInteraction();
  if (!FMap.PushUndoForSelectedNode(Translate("undoable_op_change_image", "Change Image"))) return;
  // Copied because the pictures created below are then selected in place of the topics.
  const std::vector<TMindMapElement*> List = FMap.Selection().GetSelection(etsNodes);
  TMapUpdate Update(FMap);
  std::vector<TMindMapImage*> Images;
  for (TMindMapElement* E : List)
    if (TMindMapImage* Image = static_cast<TMindMapNode*>(E)->EmbeddedImageToImage()) Images.push_back(Image);
  // None of the topics had an embedded picture, so the selection stays as it was.
  if (Images.empty()) return;
  FMap.Selection().SelectElement(Images.front());
  for (size_t I = 1; I < Images.size(); ++I) FMap.Selection().ToggleSelected(Images[I], TSelectionRole::srAdded);
}

void TMapContentCommands::EmbedImage() {
  // Narrows the selection to its primary element, so a single picture is embedded.
  FMap.Selection().KeepPrimarySelection();
  TMindMapImage* Image = FMap.PushUndoForSelectedImage(Translate("undoable_op_change_image", "Change Image"));
  if (!Image) return;
  // A picture on a relation has no topic to be embedded in and stays free.
  if (TMindMapNode* N = AsMindMapNode(Image->GetContainer())) N->EmbedImage(Image);
}

void TMapContentCommands::SetImageClip(TImageClipShape Clip) {
  RunOnSelection(etsNodes | etsImages, ChangeStyleCaption(), TCommandStart::csEndInteraction,
                 [Clip](TMindMapElement& E) {
                   if (TMindMapNode* N = Topic(E)) {
                     // Topics without a picture or with this clip already are skipped. SetClip
                     // makes the same comparison for free pictures itself.
                     if (N->HasEmbeddedImage() && N->GetEmbeddedImageClip() != Clip) N->SetEmbeddedImageClip(Clip);
                   } else {
                     // The selection was limited to topics and pictures, so whatever is no topic
                     // is a picture.
                     static_cast<TMindMapImage&>(E).SetClip(Clip);
                   }
                 });
}

void TMapContentCommands::TogglePositionLock() {
  FMap.EndEditorInteraction();
  const std::vector<TMindMapElement*>& Selected = FMap.Selection().GetSelection(etsImages);
  if (Selected.empty()) return;
  // The first selected picture decides for the whole selection: if it is locked, the others are
  // unlocked with it, whatever their own state, and the caption follows suit.
  const bool Lock = !static_cast<TMindMapImage*>(Selected.front())->IsPositionLocked();
  RunOnSelection(etsImages,
                 Lock ? Translate("action_lock_position", "Lock Position")
                      : Translate("action_unlock_position", "Unlock Position"),
                 TCommandStart::csEndInteraction,
                 [Lock](TMindMapElement& E) { static_cast<TMindMapImage&>(E).SetPositionLocked(Lock); });
  FMap.RequestChanges(mcLayout);
}

}  // namespace iw
