// The content and style commands of the map: texts, numbering, layout kinds, icons, links, check
// boxes, dates, pictures, element styles, map style options, palette colours, presets, copying
// and pasting a style, and clearing customizations.
#include "model/document/IWMindMaps.h"

#include <algorithm>

#include "foundation/ClassEx.h"
#include "foundation/FileUtil.h"
#include "foundation/Localization.h"
#include "model/basics/LayoutOpts.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/pictures/CustomImageStores.h"
#include "model/styles/IWStyleManager.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

std::string ChangeStyleCaption() {
  return Translate("undoable_op_change_style", "Change Style");
}

// The copied-style slot, shared by every map of the program.
std::unique_ptr<TElementStyle>& CopiedStyle() {
  static std::unique_ptr<TElementStyle> Slot;
  return Slot;
}

// Whether the copied style is of the kind the element's own style is.
bool StyleFits(const TElementStyle& Style, const TMindMapElement& E) {
  switch (E.GetElementType()) {
    case etNode:
      return dynamic_cast<const TNodeStyle*>(&Style) != nullptr;
    case etText:
      return dynamic_cast<const TTextStyle*>(&Style) != nullptr;
    case etCrossLink:
    case etParentRelation:
      return dynamic_cast<const TRelationStyle*>(&Style) != nullptr;
    case etNodeGroup:
      return dynamic_cast<const TNodeGroupStyle*>(&Style) != nullptr;
    case etNone:
    case etImage:
      return false;
  }
  return false;
}

TMindMapNode* Topic(TMindMapElement& E) {
  return AsMindMapNode(&E);
}
TMindMapText* Text(TMindMapElement& E) {
  return E.GetElementType() == etText ? static_cast<TMindMapText*>(&E) : nullptr;
}
TMindMapRelation* Relation(TMindMapElement& E) {
  return E.IsRelation() ? static_cast<TMindMapRelation*>(&E) : nullptr;
}
TNodeGroup* Group(TMindMapElement& E) {
  return E.GetElementType() == etNodeGroup ? static_cast<TNodeGroup*>(&E) : nullptr;
}

constexpr TMindMapElementTypes etsStyled = etsNodes | etsTexts | etsCrossLinks | etsParentRelations | etsNodeGroups;
constexpr TMindMapElementTypes etsRelations = etsCrossLinks | etsParentRelations;

}  // namespace

std::string GetPasteStyleErrorText() {
  return Translate("unable_to_paste_style_error_title", "Unable to paste style") + "\r\r" +
         Translate("unable_to_paste_style_error_message", "Copied style is not applicable for this type of element");
}

// ---- Text, numbering, style sheet, layout

void TMindMap::SetNodeText(TMindMapNode* Node, std::string_view Text, TTextFormat Format) {
  if (!Node || !ContainsNode(Node)) return;
  const std::string Copy(Text);
  EndEditorInteraction();
  if (!ContainsNode(Node)) return;
  PushUndo(Translate("undoable_op_edit_text", "Edit Text"));
  Node->SetText(Copy, Format);
}

void TMindMap::SetAutoNumbering(TAutoNumberingStyle Style) {
  if (Style == FDoc.AutoNumberingStyle) return;
  PushUndo(ChangeStyleCaption());
  SetAutoNumberingStyle(Style);
}

void TMindMap::SetStyleSheetKey(std::string_view Key) {
  SetStyleSheet(StyleManager().FindStyleSheet(Key));
}

void TMindMap::SetLayout(const TLayoutOptions& Options) {
  EndEditorInteraction();
  const std::vector<TMindMapElement*> List = GetSelection(etsNodes);
  if (List.empty()) return;
  PushUndo(Translate("action_layout", "Layout"));
  TMapUpdate Update(*this);
  for (TMindMapElement* E : List) static_cast<TMindMapNode*>(E)->SetLayout(Options.Mode, &Options);
  HierarchyChanged();
}

void TMindMap::SetDefaultWordWrap() {
  RunOnSelection(etsNodes | etsTexts, Translate("action_default_word_wrap", "Default Word Wrap"),
                 TCommandStart::csEndInteraction, [](TMindMapElement& E) {
                   if (TMindMapNode* N = Topic(E)) N->ApplyDefaultWrap(true);
                   if (TMindMapText* T = Text(E)) T->ApplyDefaultWrap(true);
                 });
}

// ---- Icons, links, check boxes, dates

void TMindMap::SetIcon(std::string_view IconName) {
  if (IsReadOnly()) return;
  const std::string Name(IconName);
  RunOnSelectedNodes(Translate("undoable_op_change_icon", "Change Icon"), [&](TMindMapNode& N) { N.SetIcon(Name); });
}

void TMindMap::RemoveLink() {
  RunOnSelection(etsNodes, Translate("action_remove_link", "Remove Link"), TCommandStart::csNeedTopic,
                 [this](TMindMapElement& E) {
                   TMindMapNode& N = static_cast<TMindMapNode&>(E);
                   if (!N.HasLink()) return;
                   N.RemoveLink();
                   RevealNode(&N);
                 });
}

TMindMapNode* TMindMap::LinkToDocument(TMindMapNode* Node, std::string_view FileName, TLinkTarget Target) {
  if (!Node || !ContainsNode(Node)) return nullptr;
  const std::string File(FileName);
  EndEditorInteraction();
  KeepPrimarySelection();
  PushUndo(Translate("action_link_to_document", "Link to Document"));
  if (!ContainsNode(Node)) return nullptr;
  TMindMapNode* Linked = Node;
  if (Target == TLinkTarget::ltNewChild) {
    Linked = NewNode(Node, Node->Position());
    Linked->SetText(ExtractFileName(File), tfPlain);
    if (!Linked->IsAutoLayout() && NodePlacement().PlaceNewTopic) NodePlacement().PlaceNewTopic(*Linked);
  }
  SelectElement(Linked);
  Linked->SetUrlLink(File);
  RevealNode(Linked);
  return Linked;
}

void TMindMap::SetCheckboxMode(TCheckboxMode Mode, int Value) {
  RunOnSelectedNodes(Translate("topic_menu_topic_checkboxes", "Topic Check boxes"), [&](TMindMapNode& N) {
    N.SetCheckboxMode(Mode);
    if (Mode == cbmCheckbox || Mode == cbmProgress) N.SetProgress(std::clamp(Value, 0, 100));
  });
}

void TMindMap::ToggleChecked() {
  RunOnSelectedNodes(Translate("topic_menu_topic_checkboxes", "Topic Check boxes"), [](TMindMapNode& N) {
    switch (N.GetCheckboxMode()) {
      case cbmNone:
        N.SetCheckboxMode(cbmCheckbox);
        N.SetProgress(0);
        return;
      case cbmCheckbox:
        N.SetProgress(N.IsChecked() ? 0 : 100);
        return;
      case cbmProgress:
        N.SetProgress(N.GetProgress() >= 100 ? 0 : std::min(N.GetProgress() + 10, 100));
        return;
      case cbmRollUpProgress:
        return;
    }
  });
}

void TMindMap::ResetCheckboxState() {
  RunOnSelectedNodes(Translate("topic_menu_topic_checkboxes", "Topic Check boxes"), [](TMindMapNode& N) {
    if (N.GetCheckboxMode() == cbmCheckbox || N.GetCheckboxMode() == cbmProgress) N.SetProgress(0);
  });
}

void TMindMap::SetDate(double Date) {
  RunOnSelectedNodes(Translate("action_set_date", "Set Date"), [Date](TMindMapNode& N) {
    N.SetDate(Date);
    N.SetHasDate(true);
  });
}

void TMindMap::ClearDate() {
  RunOnSelectedNodes(Translate("action_set_date", "Set Date"), [](TMindMapNode& N) { N.SetHasDate(false); });
}

// ---- Pictures

namespace {

// What every picture added or changed by a command takes from the image options.
void SetUpEmbeddedImage(TMindMapNode& Node, const TImageSource* Source, std::string_view Link) {
  TEmbeddedImage* Image = Node.GetEmbeddedImage();
  if (!Image) return;
  Image->SetSource(Source);
  Image->SetPictureScale(ImageStoreOptions().DensityScale());
  Node.SetEmbeddedImageClip(EditorPreferences().ImageClipping);
  Image->SetLink(Link);
}

void SetUpImage(TMindMapImage& Image, const TImageSource* Source, double Scale, std::string_view Link) {
  Image.SetScale(Scale);
  Image.SetLink(Link);
  Image.SetSource(Source);
  Image.SetClip(EditorPreferences().ImageClipping);
}

}  // namespace

TMindMapNode* TMindMap::AddImageTopic(std::string_view ImageKey, const TImageSource* Source) {
  const std::string Key(ImageKey);
  TMindMapNode* Parent = EndEditorInteraction();
  if (!Parent && GetSelectedElement()) return nullptr;
  KeepPrimarySelection();
  TMapUpdate Update(*this);
  PushUndo(Translate("action_add_topic", "Add Topic"));
  TMindMapNode* Node = Parent ? NewNode(Parent, Parent->Position()) : CreateCentralTheme("");
  Node->EditState = TEditState::esNotEdited;
  Node->SetEmbeddedImage(Key);
  SetUpEmbeddedImage(*Node, Source, "");
  {
    TStyleUpdate Style(Node->GetStyle());
    Node->GetStyle().SetAssigned(nsaFillColor | nsaShape, true);
    Node->GetStyle().SetFillColor(clNone);
    Node->GetStyle().SetBorderStyle(sbsNone);
  }
  RevealNode(Node);
  Node->Validate();
  if (!Node->IsAutoLayout()) {
    if (Parent && NodePlacement().PlaceNewTopic) NodePlacement().PlaceNewTopic(*Node);
    TFloatPoint Point;
    if (!Parent && NodePlacement().FindCentralThemeLocation && NodePlacement().FindCentralThemeLocation(*this, Point))
      Node->SetPosition(Point);
  }
  SelectElement(Node);
  MakeSelectionVisible();
  return Node;
}

TMindMapImage* TMindMap::AddImage(std::string_view Name, std::string_view Thumbnail, const TImageSource* Source,
                                  double Scale, std::string_view Link) {
  if (Name.empty()) return nullptr;
  const std::string NameCopy(Name), ThumbnailCopy(Thumbnail), LinkCopy(Link);
  if (!PushUndoForSelectedNode(Translate("action_add_image", "Add Image"))) return nullptr;
  if (Scale <= 0) Scale = ImageStoreOptions().DensityScale();
  const std::vector<TMindMapElement*> Topics = GetSelection(etsNodes);
  TMapUpdate Update(*this);
  TMindMapImage* First = nullptr;
  for (TMindMapElement* E : Topics) {
    auto* N = static_cast<TMindMapNode*>(E);
    TMindMapImage* Image = N->AddImage(NameCopy, ThumbnailCopy);
    SetUpImage(*Image, Source, Scale, LinkCopy);
    N->PlaceElement(*Image);
    if (!First) {
      First = Image;
      SelectElement(Image);
    } else {
      ToggleSelected(Image, TSelectionRole::srAdded);
    }
  }
  FChangeFlags |= mcShowSelection;
  return First;
}

void TMindMap::ChangeImage(TMindMapImage* Image, std::string_view Name, const TImageSource* Source,
                           std::string_view Link, std::string_view Thumbnail) {
  if (!Image) return;
  const std::string NameCopy(Name), LinkCopy(Trim(Link)), ThumbnailCopy(Thumbnail);
  if (NameCopy == Image->GetImageKey() && LinkCopy == Image->GetLink() && ThumbnailCopy == Image->GetThumbnailKey())
    return;
  if (PushUndoForSelectedImage(Translate("undoable_op_change_image", "Change Image")) != Image) return;
  TMapUpdate Update(*this);
  Image->SetImageName(NameCopy, ThumbnailCopy);
  SetUpImage(*Image, Source, ImageStoreOptions().DensityScale(), LinkCopy);
  SelectElement(Image);
  FChangeFlags |= mcShowSelection;
}

void TMindMap::SetEmbeddedImage(std::string_view ImageKey, const TImageSource* Source, std::string_view Link) {
  const std::string Key(ImageKey), LinkCopy(Link);
  EndEditorInteraction();
  RunOnSelectedNodes(Translate("undoable_op_change_image", "Change Image"), [&](TMindMapNode& N) {
    N.SetEmbeddedImage(Key);
    SetUpEmbeddedImage(N, Source, LinkCopy);
  });
}

void TMindMap::DetachEmbeddedImage() {
  EndEditorInteraction();
  if (!PushUndoForSelectedNode(Translate("undoable_op_change_image", "Change Image"))) return;
  const std::vector<TMindMapElement*> List = GetSelection(etsNodes);
  TMapUpdate Update(*this);
  std::vector<TMindMapImage*> Images;
  for (TMindMapElement* E : List)
    if (TMindMapImage* Image = static_cast<TMindMapNode*>(E)->EmbeddedImageToImage()) Images.push_back(Image);
  if (Images.empty()) return;
  SelectElement(Images.front());
  for (size_t I = 1; I < Images.size(); ++I) ToggleSelected(Images[I], TSelectionRole::srAdded);
}

void TMindMap::EmbedImage() {
  KeepPrimarySelection();
  TMindMapImage* Image = PushUndoForSelectedImage(Translate("undoable_op_change_image", "Change Image"));
  if (!Image) return;
  if (TMindMapNode* N = AsMindMapNode(Image->GetContainer())) N->EmbedImage(Image);
}

void TMindMap::SetImageClip(uint8_t Clip) {
  RunOnSelection(etsNodes | etsImages, ChangeStyleCaption(), TCommandStart::csEndInteraction,
                 [Clip](TMindMapElement& E) {
                   if (TMindMapNode* N = Topic(E)) {
                     if (N->HasEmbeddedImage() && N->GetEmbeddedImageClip() != Clip) N->SetEmbeddedImageClip(Clip);
                   } else {
                     static_cast<TMindMapImage&>(E).SetClip(Clip);
                   }
                 });
}

void TMindMap::TogglePositionLock() {
  EndEditorInteraction();
  const std::vector<TMindMapElement*>& Selected = GetSelection(etsImages);
  if (Selected.empty()) return;
  const bool Lock = !static_cast<TMindMapImage*>(Selected.front())->IsPositionLocked();
  RunOnSelection(etsImages,
                 Lock ? Translate("action_lock_position", "Lock Position")
                      : Translate("action_unlock_position", "Unlock Position"),
                 TCommandStart::csEndInteraction,
                 [Lock](TMindMapElement& E) { static_cast<TMindMapImage&>(E).SetPositionLocked(Lock); });
  FChangeFlags |= mcLayout;
}

// ---- Element styles

void TMindMap::SetAlign(TStyleTextAlign Align) {
  RunOnSelection(etsNodes | etsTexts, ChangeStyleCaption(), TCommandStart::csEndInteraction,
                 [Align](TMindMapElement& E) {
                   if (TMindMapNode* N = Topic(E)) N->GetStyle().ChangeAlign(Align);
                   if (TMindMapText* T = Text(E)) T->GetStyle().ChangeAlign(Align);
                 });
}

void TMindMap::SetBorderStyle(TNodeBorderStyle Style) {
  RunOnSelection(etsNodes, ChangeStyleCaption(), TCommandStart::csNeedTopic,
                 [Style](TMindMapElement& E) { Topic(E)->GetStyle().ChangeBorderStyle(Style); });
}

void TMindMap::SetBorderWidth(double Width) {
  RunOnSelection(etsNodes | etsRelations | etsNodeGroups, ChangeStyleCaption(), TCommandStart::csEndInteraction,
                 [Width](TMindMapElement& E) {
                   if (TMindMapNode* N = Topic(E)) N->GetStyle().ChangeBorderWidth(Width);
                   if (TMindMapRelation* R = Relation(E)) R->GetStyle().ChangeLineWidth(static_cast<float>(Width));
                   if (TNodeGroup* G = Group(E)) G->GetStyle().SetBorderWidth(Width);
                 });
}

void TMindMap::SetCallout(TTextCalloutStyle Callout) {
  RunOnSelection(etsTexts, ChangeStyleCaption(), TCommandStart::csEndInteraction,
                 [Callout](TMindMapElement& E) { Text(E)->GetStyle().ChangeCallout(Callout); });
}

void TMindMap::SetFillColor(TColor Color) {
  RunOnSelection(etsNodes | etsTexts | etsNodeGroups, ChangeStyleCaption(), TCommandStart::csKeepInteraction,
                 [Color](TMindMapElement& E) {
                   if (TMindMapNode* N = Topic(E)) N->SetColors(Color, clDefault, clDefault);
                   if (TMindMapText* T = Text(E)) T->SetColors(Color, clDefault);
                   if (TNodeGroup* G = Group(E)) G->GetStyle().SetFillColor(Color);
                 });
}

void TMindMap::SetStrokeColor(TColor Color) {
  RunOnSelection(etsNodes | etsRelations | etsNodeGroups, ChangeStyleCaption(), TCommandStart::csKeepInteraction,
                 [Color](TMindMapElement& E) {
                   if (TMindMapNode* N = Topic(E)) N->SetColors(clDefault, Color, clDefault);
                   if (TMindMapRelation* R = Relation(E)) R->SetColor(Color);
                   if (TNodeGroup* G = Group(E)) G->GetStyle().SetStrokeColor(Color);
                 });
}

void TMindMap::SetTextColor(TColor Color) {
  RunOnSelection(etsNodes | etsTexts, ChangeStyleCaption(), TCommandStart::csKeepInteraction,
                 [Color](TMindMapElement& E) {
                   if (TMindMapNode* N = Topic(E)) N->SetColors(clDefault, clDefault, Color);
                   if (TMindMapText* T = Text(E)) T->SetColors(clDefault, Color);
                 });
}

void TMindMap::SetStrokeStyle(TBorderStrokeStyle Style) {
  RunOnSelection(etsNodes | etsNodeGroups, ChangeStyleCaption(), TCommandStart::csEndInteraction,
                 [Style](TMindMapElement& E) {
                   if (TMindMapNode* N = Topic(E)) N->GetStyle().ChangeStrokeStyle(Style);
                   if (TNodeGroup* G = Group(E)) G->GetStyle().SetStrokeStyle(Style);
                 });
}

void TMindMap::SetFontSize(double Size) {
  RunOnSelection(etsNodes | etsTexts, ChangeStyleCaption(), TCommandStart::csEndInteraction,
                 [this, Size](TMindMapElement& E) {
                   const TElementFont F = GetFontStyleOf(&E);
                   if (TMindMapNode* N = Topic(E)) N->GetStyle().ChangeFontSize(F.Styles, Size, F.Size);
                   if (TMindMapText* T = Text(E)) T->GetStyle().ChangeFontSize(F.Styles, Size, F.Size);
                 });
}

void TMindMap::SetFontStyle(int StyleBit, bool Include) {
  RunOnSelection(etsNodes | etsTexts, ChangeStyleCaption(), TCommandStart::csEndInteraction,
                 [this, StyleBit, Include](TMindMapElement& E) {
                   const TElementFont F = GetFontStyleOf(&E);
                   if (TMindMapNode* N = Topic(E)) N->GetStyle().ChangeFontStyle(StyleBit, Include, F.Styles, F.Size);
                   if (TMindMapText* T = Text(E)) T->GetStyle().ChangeFontStyle(StyleBit, Include, F.Styles, F.Size);
                 });
}

void TMindMap::SetFontStyles(TFontStyles Styles) {
  RunOnSelection(etsNodes | etsTexts, ChangeStyleCaption(), TCommandStart::csEndInteraction,
                 [this, Styles](TMindMapElement& E) {
                   const TElementFont F = GetFontStyleOf(&E);
                   if (TMindMapNode* N = Topic(E)) N->GetStyle().ChangeFontStyles(Styles, F.Styles, F.Size);
                   if (TMindMapText* T = Text(E)) T->GetStyle().ChangeFontStyles(Styles, F.Styles, F.Size);
                 });
}

void TMindMap::ToggleFontStyle(int StyleBit) {
  const TElementFont F = GetSelectedFontStyle();
  if (!F.Style || StyleBit < 0 || StyleBit > 7) return;
  bool OwnFont = false;
  TFontStyles Own = 0;
  if (auto* NS = dynamic_cast<TNodeStyle*>(F.Style)) {
    OwnFont = NS->IsAssigned(nsaFont);
    Own = NS->RawFontStyles();
  } else if (auto* TS = dynamic_cast<TTextStyle*>(F.Style)) {
    OwnFont = TS->IsAssigned(tsaFont);
    Own = TS->RawFontStyles();
  }
  const TFontStyles Current = OwnFont ? Own : F.Styles;
  SetFontStyle(StyleBit, (Current & (1u << StyleBit)) == 0);
}

void TMindMap::SetMinWidth(double Width) {
  RunOnSelection(etsNodes, Translate("drag_to_resize_hint", "Resize"), TCommandStart::csNeedTopic,
                 [Width](TMindMapElement& E) { Topic(E)->GetStyle().ChangeMinWidth(Width); });
}

void TMindMap::SetMinHeight(double Height) {
  RunOnSelection(etsNodes, Translate("drag_to_resize_hint", "Resize"), TCommandStart::csNeedTopic,
                 [Height](TMindMapElement& E) { Topic(E)->GetStyle().ChangeMinHeight(Height); });
}

void TMindMap::SetRelationLineStyle(TRelationLineStyle Style) {
  RunOnSelection(etsRelations, ChangeStyleCaption(), TCommandStart::csEndInteraction,
                 [Style](TMindMapElement& E) { Relation(E)->GetStyle().ChangeLineStyle(Style); });
}

void TMindMap::SetRelationLineWidth(float Width) {
  RunOnSelection(etsRelations, ChangeStyleCaption(), TCommandStart::csEndInteraction,
                 [Width](TMindMapElement& E) { Relation(E)->GetStyle().ChangeLineWidth(Width); });
}

void TMindMap::SetRelationPathStyle(TRelationPathStyle Style) {
  RunOnSelection(etsRelations, ChangeStyleCaption(), TCommandStart::csEndInteraction,
                 [Style](TMindMapElement& E) { Relation(E)->GetStyle().ChangePathStyle(Style); });
}

void TMindMap::SetSourceArrow(TRelationArrowStyle Arrow) {
  RunOnSelection(etsRelations, ChangeStyleCaption(), TCommandStart::csEndInteraction,
                 [Arrow](TMindMapElement& E) { Relation(E)->GetStyle().ChangeSourceArrow(Arrow); });
}

void TMindMap::SetTargetArrow(TRelationArrowStyle Arrow) {
  RunOnSelection(etsRelations, ChangeStyleCaption(), TCommandStart::csEndInteraction,
                 [Arrow](TMindMapElement& E) { Relation(E)->GetStyle().ChangeTargetArrow(Arrow); });
}

void TMindMap::SetGroupBorderStyle(TNodeGroupBorderStyle Style) {
  RunOnSelection(etsNodeGroups, ChangeStyleCaption(), TCommandStart::csEndInteraction,
                 [Style](TMindMapElement& E) { Group(E)->GetStyle().SetBorderStyle(Style); });
}

void TMindMap::SetGroupPadding(int Padding) {
  RunOnSelection(etsNodeGroups, ChangeStyleCaption(), TCommandStart::csEndInteraction,
                 [Padding](TMindMapElement& E) { Group(E)->GetStyle().SetPadding(Padding); });
}

// ---- Map style options

void TMindMap::SetMapStyleOption(int Option, const std::function<void(TMindMapStyle&)>& Set) {
  PushUndo(ChangeStyleCaption());
  TMindMapStyle& Style = *FDoc.MapStyle;
  TStyleUpdate Update(Style);
  Set(Style);
  Style.SetAssigned(Option, true);
}

void TMindMap::SetConnectionStyle(TMapConnectionStyle Style) {
  SetMapStyleOption(msaConnectionStyle, [Style](TMindMapStyle& S) { S.SetConnectionStyle(Style); });
}

void TMindMap::SetBackgroundColor(TColor Color) {
  SetMapStyleOption(msaBackgroundColor, [Color](TMindMapStyle& S) { S.SetBackgroundColor(Color); });
}

void TMindMap::SetCheckboxColor(TColor Color) {
  SetMapStyleOption(msaCheckboxColor, [Color](TMindMapStyle& S) { S.SetCheckboxColor(Color); });
}

void TMindMap::SetNoteIndicatorColor(TColor Color) {
  SetMapStyleOption(msaNoteIndicatorColor, [Color](TMindMapStyle& S) { S.SetNoteIndicatorColor(Color); });
}

void TMindMap::ClearMapStyleOptions(uint8_t Options) {
  EndEditorInteraction();
  TMindMapStyle& Style = *FDoc.MapStyle;
  const uint8_t Assigned = static_cast<uint8_t>(Style.GetAssignedFlags() & ~Options);
  if (Assigned == Style.GetAssignedFlags()) return;
  RecordUndo(Translate("undoable_op_clear_customization", "Clear Customization"));
  Style.SetAssignedFlags(Assigned);
}

// ---- Palette, presets, copy and paste, clearing, toggles

void TMindMap::ApplyPaletteColor(int Index) {
  RunOnSelectedNodes(Translate("undoable_op_apply_palette_color", "Apply Palette Color"),
                     [Index](TMindMapNode& N) { N.SetPaletteIndex(Index); });
}

void TMindMap::ApplyStylePreset(const TElementStyle& Style) {
  EndEditorInteraction();
  const std::vector<TMindMapElement*> List = GetSelection(etsStyled);
  if (List.empty()) return;
  PushUndo(ChangeStyleCaption());
  TMapUpdate Update(*this);
  for (TMindMapElement* E : GetSelection(etsStyled)) E->ApplyStyle(Style);
}

void TMindMap::CopyStyle() {
  KeepPrimarySelection();
  TMindMapElement* E = GetSelectedElement();
  if (!E) return;
  std::unique_ptr<TElementStyle> Copy;
  if (TMindMapNode* N = Topic(*E)) {
    auto S = std::make_unique<TNodeStyle>();
    S->Assign(N->GetStyle());
    Copy = std::move(S);
  } else if (TMindMapText* T = Text(*E)) {
    auto S = std::make_unique<TTextStyle>();
    S->Assign(T->GetStyle());
    Copy = std::move(S);
  } else if (TMindMapRelation* R = Relation(*E)) {
    auto S = std::make_unique<TRelationStyle>();
    S->Assign(R->GetStyle());
    Copy = std::move(S);
  } else if (TNodeGroup* G = Group(*E)) {
    auto S = std::make_unique<TNodeGroupStyle>();
    S->Assign(G->GetStyle());
    Copy = std::move(S);
  }
  if (Copy) CopiedStyle() = std::move(Copy);
}

void TMindMap::PasteStyle() {
  const TElementStyle* Style = CopiedStyle().get();
  if (!Style) return;
  EndEditorInteraction();
  const std::vector<TMindMapElement*> List = GetSelection(etsStyled);
  if (List.empty()) return;
  // Every element is checked before any is changed, so a refusal leaves the map as it was.
  for (TMindMapElement* E : List)
    if (!StyleFits(*Style, *E)) throw ZADIzuzaVevudurov(GetPasteStyleErrorText());
  PushUndo(ChangeStyleCaption());
  TMapUpdate Update(*this);
  for (TMindMapElement* E : GetSelection(etsStyled)) {
    if (TMindMapNode* N = Topic(*E)) N->GetStyle().Assign(static_cast<const TNodeStyle&>(*Style));
    if (TMindMapText* T = Text(*E)) T->GetStyle().Assign(static_cast<const TTextStyle&>(*Style));
    if (TMindMapRelation* R = Relation(*E)) R->GetStyle().Assign(static_cast<const TRelationStyle&>(*Style));
    if (TNodeGroup* G = Group(*E)) G->GetStyle().Assign(static_cast<const TNodeGroupStyle&>(*Style));
  }
}

void TMindMap::ClearStyleValues(uint32_t Mask) {
  RunOnSelection(etsNodes | etsTexts | etsRelations,
                 Translate("undoable_op_clear_customization", "Clear Customization"), TCommandStart::csEndInteraction,
                 [Mask](TMindMapElement& E) { E.ClearStyleValues(Mask); });
}

void TMindMap::ClearCustomization() {
  RunOnSelection(etsNodes | etsTexts | etsRelations,
                 Translate("undoable_op_clear_customization", "Clear Customization"), TCommandStart::csEndInteraction,
                 [](TMindMapElement& E) { E.ClearStyle(); });
}

void TMindMap::ClearCustomPath() {
  RunOnSelection(etsRelations, Translate("undoable_op_clear_path_customization", "Clear manually adjusted path"),
                 TCommandStart::csEndInteraction, [](TMindMapElement& E) { Relation(E)->SetCustomPath(false); });
}

void TMindMap::ToggleCrossLinkAsHierarchy() {
  EndEditorInteraction();
  std::vector<TCrossLink*> Links;
  for (TMindMapElement* E : GetSelection(etsRelations))
    if (E->GetElementType() == etCrossLink) Links.push_back(static_cast<TCrossLink*>(E));
  if (Links.empty()) return;
  PushUndo(Translate("action_toggle_cross_link_styled_as_hierarchy_relation", "Toggle Cross Link Styled as Hierarchy"));
  TMapUpdate Update(*this);
  const bool Value = !Links.front()->IsAsHierarchy();
  for (TCrossLink* L : Links) L->SetAsHierarchy(Value);
}

void TMindMap::ToggleBranchBorder() {
  RunOnSelection(etsNodes, Translate("action_show_branch_border", "Show Branch Border"), TCommandStart::csNeedTopic,
                 [](TMindMapElement& E) {
                   TMindMapNode* N = Topic(E);
                   if (N->HasHull())
                     N->SetHullStyle(nullptr);
                   else
                     N->EnsureHullStyle();
                 });
}

}  // namespace iw
