// The style commands of the map: element styles, map style options, palette colours, presets,
// copying and pasting a style, and clearing customizations.
#include "model/document/IWMindMapsStyleCommands.h"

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
#include "model/styles/ModelServiceOwner.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

std::string ChangeStyleCaption() {
  return Translate("undoable_op_change_style", "Change Style");
}

// The copied-style slot of the model's services, shared by every map of the run; without an owner
// (tools and tests that make none), one for the process that is never freed, as the style
// manager's fallback is.
std::unique_ptr<TElementStyle>& CopiedStyle() {
  // Returned by reference so that CopyStyle can replace the style held in the slot. The slot may
  // be empty, which PasteStyle tests for.
  if (TModelServiceOwner* Owner = TModelServiceOwner::Current()) return Owner->CopiedStyle();
  static auto* Fallback = new std::unique_ptr<TElementStyle>;
  return *Fallback;
}

// Whether the copied style is of the kind the element's own style is.
bool StyleFits(const TElementStyle& Style, const TMindMapElement& E) {
  // Tests the class of the style, not the type of element it was copied from. Cross links and
  // parent relations share one style class, so a style copied from either fits both. Images have
  // no style that could fit.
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

// This helper and the three below return null for an element of another kind. Commands that accept
// several kinds can therefore try each in turn, and at most one of the branches acts on a given
// element.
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

// Images are left out. As GetSelection returns nothing once a foreign type is present, a selection
// of images gives the preset and paste commands an empty list.
constexpr TMindMapElementTypes etsStyled = etsNodes | etsTexts | etsCrossLinks | etsParentRelations | etsNodeGroups;
constexpr TMindMapElementTypes etsRelations = etsCrossLinks | etsParentRelations;

}  // namespace

// The title and the message travel in one string, separated by two carriage returns.
std::string GetPasteStyleErrorText() {
  return Translate("unable_to_paste_style_error_title", "Unable to paste style") + "\r\r" +
         Translate("unable_to_paste_style_error_message", "Copied style is not applicable for this type of element");
}

// ---- Element styles

void TMapStyleCommands::SetAlign(TStyleTextAlign Align) {
  // Commands that change element styles go through RunOnSelection, which gets the accepted types,
  // the undo caption, how to start and the change for one element. The two tests in the action are
  // independent, but an element is either a topic or a text.
  RunOnSelection(etsNodes | etsTexts, ChangeStyleCaption(), TCommandStart::csEndInteraction,
                 [Align](TMindMapElement& E) {
                   if (TMindMapNode* N = Topic(E)) N->GetStyle().ChangeAlign(Align);
                   if (TMindMapText* T = Text(E)) T->GetStyle().ChangeAlign(Align);
                 });
}

void TMapStyleCommands::SetBorderStyle(TNodeBorderStyle Style) {
  // Topic(E) is used without a null test, which holds only as long as the action is run for topics
  // alone. Widening the accepted types means adding a test here; the same goes for the other
  // single-kind commands.
  RunOnSelection(etsNodes, ChangeStyleCaption(), TCommandStart::csNeedTopic,
                 [Style](TMindMapElement& E) { Topic(E)->GetStyle().ChangeBorderStyle(Style); });
}

void TMapStyleCommands::SetBorderWidth(double Width) {
  // One width serves three kinds of element. For a relation it becomes the line width and is
  // narrowed to float.
  RunOnSelection(etsNodes | etsRelations | etsNodeGroups, ChangeStyleCaption(), TCommandStart::csEndInteraction,
                 [Width](TMindMapElement& E) {
                   if (TMindMapNode* N = Topic(E)) N->GetStyle().ChangeBorderWidth(Width);
                   if (TMindMapRelation* R = Relation(E)) R->GetStyle().ChangeLineWidth(static_cast<float>(Width));
                   if (TNodeGroup* G = Group(E)) G->GetStyle().SetBorderWidth(Width);
                 });
}

void TMapStyleCommands::SetCallout(TTextCalloutStyle Callout) {
  RunOnSelection(etsTexts, ChangeStyleCaption(), TCommandStart::csEndInteraction,
                 [Callout](TMindMapElement& E) { Text(E)->GetStyle().ChangeCallout(Callout); });
}

void TMapStyleCommands::SetFillColor(TColor Color) {
  // A topic's SetColors takes fill, stroke and text colour in that order, a text's takes fill and
  // text colour, and clDefault fills the places this command is not about. The three colour
  // commands start with csKeepInteraction, unlike the other style commands here.
  RunOnSelection(etsNodes | etsTexts | etsNodeGroups, ChangeStyleCaption(), TCommandStart::csKeepInteraction,
                 [Color](TMindMapElement& E) {
                   if (TMindMapNode* N = Topic(E)) N->SetColors(Color, clDefault, clDefault);
                   if (TMindMapText* T = Text(E)) T->SetColors(Color, clDefault);
                   if (TNodeGroup* G = Group(E)) G->GetStyle().SetFillColor(Color);
                 });
}

void TMapStyleCommands::SetStrokeColor(TColor Color) {
  // Texts are not accepted, and a relation has a single colour, which is set as a whole.
  RunOnSelection(etsNodes | etsRelations | etsNodeGroups, ChangeStyleCaption(), TCommandStart::csKeepInteraction,
                 [Color](TMindMapElement& E) {
                   if (TMindMapNode* N = Topic(E)) N->SetColors(clDefault, Color, clDefault);
                   if (TMindMapRelation* R = Relation(E)) R->SetColor(Color);
                   if (TNodeGroup* G = Group(E)) G->GetStyle().SetStrokeColor(Color);
                 });
}

void TMapStyleCommands::SetTextColor(TColor Color) {
  RunOnSelection(etsNodes | etsTexts, ChangeStyleCaption(), TCommandStart::csKeepInteraction,
                 [Color](TMindMapElement& E) {
                   if (TMindMapNode* N = Topic(E)) N->SetColors(clDefault, clDefault, Color);
                   if (TMindMapText* T = Text(E)) T->SetColors(clDefault, Color);
                 });
}

void TMapStyleCommands::SetStrokeStyle(TBorderStrokeStyle Style) {
  RunOnSelection(etsNodes | etsNodeGroups, ChangeStyleCaption(), TCommandStart::csEndInteraction,
                 [Style](TMindMapElement& E) {
                   if (TMindMapNode* N = Topic(E)) N->GetStyle().ChangeStrokeStyle(Style);
                   if (TNodeGroup* G = Group(E)) G->GetStyle().SetStrokeStyle(Style);
                 });
}

void TMapStyleCommands::SetFontSize(double Size) {
  RunOnSelection(etsNodes | etsTexts, ChangeStyleCaption(), TCommandStart::csEndInteraction,
                 [this, Size](TMindMapElement& E) {
                   // Looked up for each element, because the font in effect can differ from one to
                   // the next. The styles and size it draws with are passed along with the new
                   // size, so the style also knows the part of the font that is not being changed.
                   const TElementFont F = FMap.Selection().GetFontStyleOf(&E);
                   if (TMindMapNode* N = Topic(E)) N->GetStyle().ChangeFontSize(F.Styles, Size, F.Size);
                   if (TMindMapText* T = Text(E)) T->GetStyle().ChangeFontSize(F.Styles, Size, F.Size);
                 });
}

void TMapStyleCommands::SetFontStyle(TFontStyle Style, bool Include) {
  RunOnSelection(etsNodes | etsTexts, ChangeStyleCaption(), TCommandStart::csEndInteraction,
                 [this, Style, Include](TMindMapElement& E) {
                   // The current styles and size go with the change for the same reason as in
                   // SetFontSize: an element may have no font of its own and draw with values from
                   // elsewhere.
                   const TElementFont F = FMap.Selection().GetFontStyleOf(&E);
                   if (TMindMapNode* N = Topic(E)) N->GetStyle().ChangeFontStyle(Style, Include, F.Styles, F.Size);
                   if (TMindMapText* T = Text(E)) T->GetStyle().ChangeFontStyle(Style, Include, F.Styles, F.Size);
                 });
}

void TMapStyleCommands::SetFontStyles(TFontStyles Styles) {
  RunOnSelection(etsNodes | etsTexts, ChangeStyleCaption(), TCommandStart::csEndInteraction,
                 [this, Styles](TMindMapElement& E) {
                   const TElementFont F = FMap.Selection().GetFontStyleOf(&E);
                   if (TMindMapNode* N = Topic(E)) N->GetStyle().ChangeFontStyles(Styles, F.Styles, F.Size);
                   if (TMindMapText* T = Text(E)) T->GetStyle().ChangeFontStyles(Styles, F.Styles, F.Size);
                 });
}

// The primary element alone decides the direction, and SetFontStyle then applies it to the whole
// selection. If the primary topic is bold and two others are not, bold is switched off for all
// three.
void TMapStyleCommands::ToggleFontStyle(TFontStyle Style) {
  const TElementFont F = FMap.Selection().GetSelectedFontStyle();
  // Leaves before any undo step when the primary element has no font style to change or the style
  // bit is not one that is stored.
  if (!F.Style || !IsStoredFontStyle(Style)) return;
  bool OwnFont = false;
  TFontStyles Own;
  // A topic's style and a text's style are separate classes with their own attribute enums, so the
  // question whether the font is assigned has to be asked for each class.
  if (auto* NS = dynamic_cast<TNodeStyle*>(F.Style)) {
    OwnFont = NS->IsAssigned(TNodeStyleAttr::nsaFont);
    Own = NS->RawFontStyles();
  } else if (auto* TS = dynamic_cast<TTextStyle*>(F.Style)) {
    OwnFont = TS->IsAssigned(TTextStyleAttr::tsaFont);
    Own = TS->RawFontStyles();
  }
  // An assigned font is judged by its own raw style bits; only without one do the bits the element
  // draws with count. The two can differ, and the choice decides whether the style is added or
  // removed.
  const TFontStyles Current = OwnFont ? Own : F.Styles;
  SetFontStyle(Style, !Current.Contains(Style));
}

void TMapStyleCommands::SetMinWidth(double Width) {
  // The undo step carries the caption for resizing, not the general one for style changes, and the
  // same holds for SetMinHeight.
  RunOnSelection(etsNodes, Translate("drag_to_resize_hint", "Resize"), TCommandStart::csNeedTopic,
                 [Width](TMindMapElement& E) { Topic(E)->GetStyle().ChangeMinWidth(Width); });
}

void TMapStyleCommands::SetMinHeight(double Height) {
  RunOnSelection(etsNodes, Translate("drag_to_resize_hint", "Resize"), TCommandStart::csNeedTopic,
                 [Height](TMindMapElement& E) { Topic(E)->GetStyle().ChangeMinHeight(Height); });
}

void TMapStyleCommands::SetRelationLineStyle(TRelationLineStyle Style) {
  // Cross links and parent relations are both accepted here and in the relation commands below, so
  // a selection that mixes them is changed as one.
  RunOnSelection(etsRelations, ChangeStyleCaption(), TCommandStart::csEndInteraction,
                 [Style](TMindMapElement& E) { Relation(E)->GetStyle().ChangeLineStyle(Style); });
}

void TMapStyleCommands::SetRelationLineWidth(float Width) {
  RunOnSelection(etsRelations, ChangeStyleCaption(), TCommandStart::csEndInteraction,
                 [Width](TMindMapElement& E) { Relation(E)->GetStyle().ChangeLineWidth(Width); });
}

void TMapStyleCommands::SetRelationPathStyle(TRelationPathStyle Style) {
  RunOnSelection(etsRelations, ChangeStyleCaption(), TCommandStart::csEndInteraction,
                 [Style](TMindMapElement& E) { Relation(E)->GetStyle().ChangePathStyle(Style); });
}

void TMapStyleCommands::SetSourceArrow(TRelationArrowStyle Arrow) {
  RunOnSelection(etsRelations, ChangeStyleCaption(), TCommandStart::csEndInteraction,
                 [Arrow](TMindMapElement& E) { Relation(E)->GetStyle().ChangeSourceArrow(Arrow); });
}

void TMapStyleCommands::SetTargetArrow(TRelationArrowStyle Arrow) {
  RunOnSelection(etsRelations, ChangeStyleCaption(), TCommandStart::csEndInteraction,
                 [Arrow](TMindMapElement& E) { Relation(E)->GetStyle().ChangeTargetArrow(Arrow); });
}

void TMapStyleCommands::SetGroupBorderStyle(TNodeGroupBorderStyle Style) {
  RunOnSelection(etsNodeGroups, ChangeStyleCaption(), TCommandStart::csEndInteraction,
                 [Style](TMindMapElement& E) { Group(E)->GetStyle().SetBorderStyle(Style); });
}

void TMapStyleCommands::SetGroupPadding(int Padding) {
  RunOnSelection(etsNodeGroups, ChangeStyleCaption(), TCommandStart::csEndInteraction,
                 [Padding](TMindMapElement& E) { Group(E)->GetStyle().SetPadding(Padding); });
}

// ---- Map style options

void TMapStyleCommands::SetMapStyleOption(TMapStyleAttr Option, const std::function<void(TMindMapStyle&)>& Set) {
  // The undo state is pushed before the style is touched, so it holds the old value and the old
  // assigned flag. The update object then spans both the setter and the flag.
  FMap.PushUndo(ChangeStyleCaption());
  TMindMapStyle& Style = FMap.GetMapStyle();
  TStyleUpdate Update(Style);
  Set(Style);
  // The option is marked as assigned even if Set stored the value it already had.
  // ClearMapStyleOptions works on these flags, so an option set without its flag could not be
  // cleared there.
  Style.SetAssigned(Option, true);
}

void TMapStyleCommands::SetConnectionStyle(TMapConnectionStyle Style) {
  SetMapStyleOption(TMapStyleAttr::msaConnectionStyle, [Style](TMindMapStyle& S) { S.SetConnectionStyle(Style); });
}

void TMapStyleCommands::SetBackgroundColor(TColor Color) {
  SetMapStyleOption(TMapStyleAttr::msaBackgroundColor, [Color](TMindMapStyle& S) { S.SetBackgroundColor(Color); });
}

void TMapStyleCommands::SetCheckboxColor(TColor Color) {
  SetMapStyleOption(TMapStyleAttr::msaCheckboxColor, [Color](TMindMapStyle& S) { S.SetCheckboxColor(Color); });
}

void TMapStyleCommands::SetNoteIndicatorColor(TColor Color) {
  SetMapStyleOption(TMapStyleAttr::msaNoteIndicatorColor,
                    [Color](TMindMapStyle& S) { S.SetNoteIndicatorColor(Color); });
}

void TMapStyleCommands::ClearMapStyleOptions(TMapStyleAttrs Options) {
  FMap.EndEditorInteraction();
  TMindMapStyle& Style = FMap.GetMapStyle();
  // Takes Options out of the assigned set. With background and checkbox colour assigned, clearing
  // checkbox colour and connection style leaves the background colour. Clearing only the
  // connection style changes nothing, and the next line returns without an undo step.
  const TMapStyleAttrs Assigned = Style.GetAssignedFlags() - Options;
  if (Assigned == Style.GetAssignedFlags()) return;
  // Recorded after the test for a real change and before the flags are replaced, so undo brings
  // the removed flags back.
  FMap.RecordUndo(Translate("undoable_op_clear_customization", "Clear Customization"));
  Style.SetAssignedFlags(Assigned);
}

// ---- Palette, presets, copy and paste, clearing, toggles

void TMapStyleCommands::ApplyPaletteColor(int Index) {
  // Every selected topic gets the same palette index.
  RunOnSelectedNodes(Translate("undoable_op_apply_palette_color", "Apply Palette Color"),
                     [Index](TMindMapNode& N) { N.SetPaletteIndex(Index); });
}

// Makes no check of the style's kind, unlike PasteStyle; the style goes to the ApplyStyle of each
// element as it is.
void TMapStyleCommands::ApplyStylePreset(const TElementStyle& Style) {
  FMap.EndEditorInteraction();
  // Serves only to find out whether there is anything to change, so that an empty selection adds
  // no undo step. The loop below reads the selection again after the undo state has been pushed.
  const std::vector<TMindMapElement*> List = FMap.Selection().GetSelection(etsStyled);
  if (List.empty()) return;
  FMap.PushUndo(ChangeStyleCaption());
  TMapUpdate Update(FMap);
  for (TMindMapElement* E : FMap.Selection().GetSelection(etsStyled)) E->ApplyStyle(Style);
}

// Only the primary element is copied, and the selection is first reduced to it, so the user sees
// which element the style came from. The map's styles are not changed and no undo step is made.
void TMapStyleCommands::CopyStyle() {
  FMap.Selection().KeepPrimarySelection();
  TMindMapElement* E = FMap.Selection().GetSelectedElement();
  if (!E) return;
  // The copy is a new object filled by Assign, so it stays usable after the element is restyled or
  // deleted.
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
  // Copy is still null for an image, and then the style copied earlier stays in the slot.
  // Otherwise the slot takes over the new copy and frees the old one.
  if (Copy) CopiedStyle() = std::move(Copy);
}

void TMapStyleCommands::PasteStyle() {
  // The slot keeps ownership, so this pointer is valid only until another style is copied. Without
  // a copied style the command ends before it disturbs the editor.
  const TElementStyle* Style = CopiedStyle().get();
  if (!Style) return;
  FMap.EndEditorInteraction();
  const std::vector<TMindMapElement*> List = FMap.Selection().GetSelection(etsStyled);
  if (List.empty()) return;
  // Every element is checked before any is changed, so a refusal leaves the map as it was.
  for (TMindMapElement* E : List)
    if (!StyleFits(*Style, *E)) throw ZADIzuzaVevudurov(GetPasteStyleErrorText());
  // Comes after the check of every element, so a refused paste leaves no undo step behind.
  FMap.PushUndo(ChangeStyleCaption());
  TMapUpdate Update(FMap);
  for (TMindMapElement* E : FMap.Selection().GetSelection(etsStyled)) {
    // The static_casts in this loop have no test of their own and rely on StyleFits having
    // accepted the style for each selected element. A new kind of element needs a case there as
    // well as a branch here.
    if (TMindMapNode* N = Topic(*E)) N->GetStyle().Assign(static_cast<const TNodeStyle&>(*Style));
    if (TMindMapText* T = Text(*E)) T->GetStyle().Assign(static_cast<const TTextStyle&>(*Style));
    if (TMindMapRelation* R = Relation(*E)) R->GetStyle().Assign(static_cast<const TRelationStyle&>(*Style));
    if (TNodeGroup* G = Group(*E)) G->GetStyle().Assign(static_cast<const TNodeGroupStyle&>(*Style));
  }
}

// The action holds Attrs by reference, so it has to run before this call returns. Groups are not
// among the accepted types, here or in ClearCustomization.
void TMapStyleCommands::ClearStyleValues(const TElementStyleAttrs& Attrs) {
  RunOnSelection(etsNodes | etsTexts | etsRelations,
                 Translate("undoable_op_clear_customization", "Clear Customization"), TCommandStart::csEndInteraction,
                 [&Attrs](TMindMapElement& E) { E.ClearStyleValues(Attrs); });
}

// Clears the whole style of each element, whereas ClearStyleValues clears only the attributes it
// is given.
void TMapStyleCommands::ClearCustomization() {
  RunOnSelection(etsNodes | etsTexts | etsRelations,
                 Translate("undoable_op_clear_customization", "Clear Customization"), TCommandStart::csEndInteraction,
                 [](TMindMapElement& E) { E.ClearStyle(); });
}

// Affects only the path of the relations; their line style, width and arrows stay.
void TMapStyleCommands::ClearCustomPath() {
  RunOnSelection(etsRelations, Translate("undoable_op_clear_path_customization", "Clear manually adjusted path"),
                 TCommandStart::csEndInteraction, [](TMindMapElement& E) { Relation(E)->SetCustomPath(false); });
}

void TMapStyleCommands::ToggleCrossLinkAsHierarchy() {
  FMap.EndEditorInteraction();
  std::vector<TCrossLink*> Links;
  // Parent relations may be selected along with cross links and are passed over. If anything other
  // than relations is selected, GetSelection returns an empty list and the command ends without an
  // undo step.
  for (TMindMapElement* E : FMap.Selection().GetSelection(etsRelations))
    if (E->GetElementType() == etCrossLink) Links.push_back(static_cast<TCrossLink*>(E));
  if (Links.empty()) return;
  FMap.PushUndo(
      Translate("action_toggle_cross_link_styled_as_hierarchy_relation", "Toggle Cross Link Styled as Hierarchy"));
  TMapUpdate Update(FMap);
  // The first selected link decides for all, so a mixed selection becomes uniform: with the first
  // on and the second off, both end up off.
  const bool Value = !Links.front()->IsAsHierarchy();
  for (TCrossLink* L : Links) L->SetAsHierarchy(Value);
}

void TMapStyleCommands::ToggleBranchBorder() {
  RunOnSelection(etsNodes, Translate("action_show_branch_border", "Show Branch Border"), TCommandStart::csNeedTopic,
                 [](TMindMapElement& E) {
                   TMindMapNode* N = Topic(E);
                   // Each topic is switched by its own state, unlike the links in
                   // ToggleCrossLinkAsHierarchy. Of two selected topics, one with a border and one
                   // without, the first loses its border and the second gains one. Setting a null
                   // hull style is what removes it.
                   if (N->HasHull())
                     N->SetHullStyle(nullptr);
                   else
                     N->EnsureHullStyle();
                 });
}

}  // namespace iw
