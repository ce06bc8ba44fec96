// The editor form's rules.
#include "shell/EditorFormRules.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <iterator>
#include <string>

#include "foundation/Dictionaries.h"
#include "foundation/Localization.h"
#include "foundation/ToolImages.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "platform/Actions.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

// Works out what the editor form shows and enables, apart from the form itself.
// EditorActionStateOf flattens the map and its selection into a snapshot, and UpdateEditorActions
// turns that snapshot into enabled states, hints, captions and images. There the category letter
// sets a first state for the editor list, and the rules by action name that follow replace it
// where they apply. The remaining functions compute layouts, inspector steps, toolbar and status
// bar widths and the stored host state from their arguments.
char CategoryCode(const char* Category) noexcept {
  if (!Category || !*Category) return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(*Category)));
}

bool InTypes(uint8_t T, std::initializer_list<uint8_t> Types) noexcept {
  for (uint8_t Each : Types)
    if (Each == T) return true;
  return false;
}

}  // namespace

// The user's status bar choice counts only in normal mode. Presentation and slide show both close
// the inspector and make the view read-only; only slide show adds the slide buttons.
TUIModeLayout UIModeLayout(TEditorUIMode Mode, bool UserStatusBarVisible) noexcept {
  TUIModeLayout L;
  const bool Normal = Mode == TEditorUIMode::umNormal;
  L.TopDockVisible = Normal;
  L.StatusBarVisible = Normal && UserStatusBarVisible;
  L.InspectorClosed = Mode == TEditorUIMode::umPresentation || Mode == TEditorUIMode::umSlideShow;
  L.SlideButtonsVisible = Mode == TEditorUIMode::umSlideShow;
  L.ReadOnly = L.InspectorClosed;
  L.SlideMode = Mode == TEditorUIMode::umSlideShow;
  return L;
}

bool EffectiveReadOnly(bool UserReadOnly, TEditorUIMode Mode, bool WriteLocked) noexcept {
  // The status bar argument is passed as true only to fill the parameter; it has no effect on the
  // ReadOnly result.
  return UserReadOnly || UIModeLayout(Mode, true).ReadOnly || WriteLocked;
}

// Without a loaded map only RO and Mode are filled in. Spelling, clipboard, copied link, slides
// and back/forward fields are not set here, so they must be filled in before UpdateEditorActions
// reads them.
TEditorActionState EditorActionStateOf(const TMindMap* Map, bool ReadOnly, TEditorUIMode Mode) {
  TEditorActionState S;
  S.RO = ReadOnly;
  S.Mode = Mode;
  if (!Map || !Map->IsLoaded()) return S;
  S.M = true;
  S.T = static_cast<uint8_t>(Map->Selection().GetSelectedElementType());
  S.X = Map->Selection().HasMultiSelection();
  S.Modified = Map->IsModified();
  S.CanUndo = Map->CanUndo();
  S.CanRedo = Map->CanRedo();
  if (S.CanUndo) S.UndoCaption = Map->GetUndoCaption();
  if (S.CanRedo) S.RedoCaption = Map->GetRedoCaption();
  if (TMindMapNode* Topic = Map->Selection().GetSelectedNode()) {
    S.N = true;
    S.C = Topic->IsCollapsed();
    S.TopicHasParent = Topic->GetParent() != nullptr;
    S.TopicHasChildren = Topic->GetChildCount() > 0;
    S.TopicHasPrevSibling = Topic->GetPrevSibling() != nullptr;
    // Either free layout mode or switched-off automatic layout is enough; the flip and rotate
    // actions depend on this.
    S.TopicArrangesFreely = Topic->GetLayoutMode() == TLayoutMode::lmFree || !Topic->IsAutoLayout();
    S.TopicHasLink = Topic->HasLink();
  }
  if (const TMindMapRelation* Relation = Map->Selection().GetSelectedRelation()) {
    const TMindMapNode* Target = Relation->GetTarget();
    // A relation may have no target, which counts as not visible and keeps the label action off
    // for it.
    S.RelationTargetVisible = Target && Target->IsVisible();
    S.RelationHasCustomPath = Relation->HasCustomPath();
  }
  S.SelectionHasCrossLink = Map->Selection().SelectionHasType(etsCrossLinks);
  if (const TContainedElement* E = Map->Selection().GetSelectedContainedElement()) {
    S.ContainedSelected = true;
    S.ContainedInTopic = AsMindMapNode(E->GetContainer()) != nullptr;
    // The peer searches return -1 when there is no further element in that direction, which turns
    // off the matching order action.
    S.ContainedHasNextPeer = E->FindNextPeerIndex() != -1;
    S.ContainedHasPrevPeer = E->FindPrevPeerIndex() != -1;
    const auto* Text = dynamic_cast<const TMindMapText*>(E);
    S.NestedLabelSelected = Text && Text->IsNested() && S.ContainedInTopic;
    const auto* Image = dynamic_cast<const TMindMapImage*>(E);
    S.ImagePositionLocked = Image && Image->IsPositionLocked();
  }
  return S;
}

// Tells whether the category decides an action's state at all. CategoryEnabled also returns false
// for an unknown letter, so without this check actions of other categories would be disabled
// instead of left as they are.
bool CategoryTouched(const char* Category) noexcept {
  switch (CategoryCode(Category)) {
    case 0:
    case 'M':
    case 'R':
    case 'S':
    case 'W':
      return true;
    default:
      return false;
  }
}

// Only the first letter counts, in either case. No category or M needs a loaded map, R a selected
// topic, S a selected topic in an editable view, and W an editable map.
bool CategoryEnabled(const char* Category, const TEditorActionState& S) noexcept {
  switch (CategoryCode(Category)) {
    case 0:
    case 'M':
      return S.M;
    case 'R':
      return S.N;
    case 'S':
      return !S.RO && S.N;
    case 'W':
      return !S.RO && S.M;
    default:
      return false;
  }
}

void UpdateEditorActions(TActionList& Editor, TActionList& Window, const TEditorActionState& S) {
  // The editor list wins when both lists hold the name. The window list is searched only if it is
  // a different list, and a name found in neither is skipped by the callers.
  auto Find = [&](const char* Name) {
    TAction* A = Editor.FindAction(Name);
    return A || &Window == &Editor ? A : Window.FindAction(Name);
  };
  auto Set = [&](const char* Name, bool Enabled) {
    if (TAction* A = Find(Name)) A->SetEnabled(Enabled);
  };
  // These two are set before the category loop, so a category that the loop handles would replace
  // their state if they are in the editor list.
  Set("CommitAction", S.M && S.Modified);
  Set("RestoreAction", S.M && S.Modified);
  for (int I = 0; I < Editor.ActionCount(); ++I) {
    TAction& Action = Editor.Action(I);
    if (CategoryTouched(Action.Category().c_str())) Action.SetEnabled(CategoryEnabled(Action.Category().c_str(), S));
  }

  // Undo and redo name the step in their hint.
  auto SetHistory = [&](const char* Name, bool Enabled, const std::string& Title, const std::string& Caption) {
    TAction* A = Find(Name);
    if (!A) return;
    A->SetEnabled(Enabled);
    A->SetHint(MakeTitledHint(Title, Enabled ? Title + " " + Caption : std::string()));
  };
  SetHistory("UndoAction", !S.RO && S.CanUndo, Translate("editor_menu_undo", "Undo"), S.UndoCaption);
  SetHistory("RedoAction", !S.RO && S.CanRedo, Translate("editor_menu_redo", "Redo"), S.RedoCaption);
  Set("SpellingAction", S.SpellingAvailable && !S.RO && S.M);

  // Topic creation
  const bool AddChild = !S.RO && S.N && !S.C;
  const bool AddSibling = !S.RO && S.N && S.TopicHasParent;
  Set("AddChildAction", AddChild);
  Set("AddSiblingAction", AddSibling);
  Set("InsertSiblingAction", AddSibling);
  Set("InsertNodeAction", !S.RO && (AddSibling || S.T == etParentRelation));
  // An image can also become a topic when nothing is selected, so this is wider than the rule for
  // a child topic.
  Set("AddImageAsTopicAction", AddChild || (!S.RO && S.T == etNone));
  // A relation takes a label only while its target is visible; topics, images and texts need no
  // such check.
  Set("AddLabelAction", !S.RO && (InTypes(S.T, {etNode, etImage, etText}) ||
                                  (InTypes(S.T, {etCrossLink, etParentRelation}) && S.RelationTargetVisible)));
  Set("AddNestedLabelAction", !S.RO && (S.T == etNode || (InTypes(S.T, {etImage, etText}) && S.ContainedInTopic)));

  // Text
  const bool TextEdit = !S.RO && InTypes(S.T, {etNode, etText});
  for (const char* Name : {"RenameAction", "DefaultWrapAction", "BoldFontAction", "ItalicFontAction", "UnderlineAction",
                           "StrikeThroughAction"})
    Set(Name, TextEdit);
  Set("CenterElementAction", S.M && S.T != etNone);

  // New maps from the selection
  Set("AddMapFromSelectionAction", S.N && !S.X);
  Set("LinkedMapFromSelectionAction", !S.RO && S.N && !S.X);

  // Clipboard
  Set("DeleteAction", !S.RO && S.M && S.T != etNone);
  const bool Copy = S.M && InTypes(S.T, {etNode, etImage, etText});
  Set("CopyAction", Copy);
  Set("CutAction", !S.RO && Copy);
  Set("PasteAction", !S.RO && S.M);
  Set("PasteAsCTAction", !S.RO && S.M && S.ClipboardHasMapData);
  // Images are left out of copying and pasting styles. Pasting has the same conditions as copying
  // plus an editable view.
  const bool CopyStyle = S.M && S.T != etNone && S.T != etImage;
  Set("CopyStyleAction", CopyStyle);
  Set("PasteStyleAction", !S.RO && CopyStyle);
  // Style presets: a styled element is the primary selection.
  const bool Presets = S.M && InTypes(S.T, {etNode, etText, etCrossLink, etParentRelation, etNodeGroup});
  for (const char* Name :
       {"StylePresetsAction", "AddPresetAction", "StylePreset1Action", "StylePreset2Action", "StylePreset3Action",
        "StylePreset4Action", "StylePreset5Action", "StylePreset6Action", "StylePreset7Action", "StylePreset8Action"})
    Set(Name, Presets);
  // Links
  Set("AddCloudLinkAction", !S.RO && S.N);
  Set("PasteLinkAction", !S.RO && S.N && S.TopicLinkCopied);
  // TopicHasLink describes one topic only. With a multiple selection the action is therefore
  // enabled without knowing whether another topic has a link.
  Set("RemoveLinkAction", !S.RO && S.N && (S.TopicHasLink || S.X));

  // Collapse, expand, hide, show
  Set("CollapseAction", S.N && ((S.TopicHasChildren && !S.C) || S.X));
  Set("ExpandAction", S.N && (S.C || S.X));
  Set("CollapseChildrenAction", S.N && (S.TopicHasChildren || S.X));
  Set("ExpandChildrenAction", S.N && (S.TopicHasChildren || S.X));
  // A topic without a parent cannot be hidden, but a selected parent relation can. The read-only
  // state plays no part in hiding and showing.
  const bool Hide = S.M && ((S.N && S.TopicHasParent) || S.T == etParentRelation);
  Set("HideAction", Hide);
  Set("ShowAction", Hide);
  for (const char* Name : {"HideChildrenAction", "ShowChildrenAction", "FullHideAction", "FullShowAction"})
    Set(Name, S.M && InTypes(S.T, {etNode, etParentRelation}));

  // Topic tools
  Set("HullOptionsAction", !S.RO && S.N);
  for (const char* Name :
       {"FlipHorizontalAction", "FlipVerticalAction", "Rotate180Action", "Rotate90CWAction", "Rotate90CCWAction"})
    Set(Name, !S.RO && S.N && S.TopicHasChildren && S.TopicArrangesFreely);
  Set("LayoutRootAction", !S.RO && S.N);

  // History
  Set("ForwardAction", S.CanGoForward);
  Set("BackwardAction", S.CanGoBack);

  // Order
  const bool Orderable = !S.RO && !S.X;
  // Topics and node groups can be reordered without a peer check; contained elements need a next
  // or previous peer in the wanted direction.
  const bool OwnOrder = InTypes(S.T, {etNode, etNodeGroup});
  Set("OrderForwardAction", Orderable && (OwnOrder || (S.ContainedSelected && S.ContainedHasNextPeer)));
  Set("OrderBackwardAction", Orderable && (OwnOrder || (S.ContainedSelected && S.ContainedHasPrevPeer)));
  // For a nested label in a topic, the order actions show as moving down and up instead of forward
  // and backward, so forward gets the MoveDown image.
  const bool Nested = !S.X && S.NestedLabelSelected;
  if (TAction* A = Find("OrderForwardAction"))
    A->SetImageIndex(ToolImageIndex(Nested ? TToolImage::MoveDown : TToolImage::BringForward));
  if (TAction* A = Find("OrderBackwardAction"))
    A->SetImageIndex(ToolImageIndex(Nested ? TToolImage::MoveUp : TToolImage::SendBackward));
  Set("OrderUpAction", Orderable && S.N && S.TopicHasParent);
  Set("OrderDownAction", Orderable && S.N && S.TopicHasPrevSibling);

  // Pictures
  const bool Picture = !S.RO && S.T == etImage;
  Set("EditImageAction", Picture && !S.X);
  Set("LockPositionAction", Picture);
  Set("EmbedImageAction", Picture);
  if (TAction* A = Find("LockPositionAction")) {
    const bool Locked = S.M && S.ImagePositionLocked;
    const std::string Caption = Locked ? Translate("action_unlock_position", "Unlock Position")
                                       : Translate("action_lock_position", "Lock Position");
    // Caption and hint are rewritten only when the lock state changes the text, while the image is
    // set on each update.
    if (A->Caption() != Caption) {
      A->SetCaption(Caption);
      A->SetHint(MakeTitledHint(Caption, ""));
    }
    A->SetImageIndex(ToolImageIndex(Locked ? TToolImage::Unlock : TToolImage::Lock));
  }

  Set("ClearCustomizationAction", !S.RO && InTypes(S.T, {etNode, etText, etCrossLink, etParentRelation}));
  // RelationHasCustomPath covers one relation only, so a multiple selection enables the action
  // without that check.
  Set("ClearCustomPathAction",
      !S.RO && InTypes(S.T, {etCrossLink, etParentRelation}) && (S.X || S.RelationHasCustomPath));
  Set("ToggleCrossLinkStyledAsHierarchyAction",
      !S.RO && ((S.T == etCrossLink && !S.X) || (S.X && S.SelectionHasCrossLink)));
  // Stays enabled during a slide show even if HasSlides is false.
  Set("SlideShowAction", S.Mode == TEditorUIMode::umSlideShow || S.HasSlides);
  Set("NextSlideAction", S.Mode == TEditorUIMode::umSlideShow);
  Set("PreviousSlideAction", S.Mode == TEditorUIMode::umSlideShow);
}

namespace {

// Scales a size given for 96 pixels per inch: 64 becomes 96 at 144. Multiplying as double keeps
// large sizes from overflowing an int.
int ScaledTo(int Pixels, int PixelsPerInch) noexcept {
  return Round(static_cast<double>(Pixels) * PixelsPerInch / 96);
}

}  // namespace

void WriteEditorHostState(const TEditorHostState& State, TDictionary& Dictionary) {
  auto Bool = [](bool Value) { return Value ? "True" : "False"; };
  Dictionary.SetValue(StatusbarVisibleValue, Bool(State.StatusbarVisible));
  Dictionary.SetValue(ZoomViewVisibleValue, Bool(State.ZoomViewVisible));
  Dictionary.SetValue(ZoomViewWidthValue, std::to_string(State.ZoomViewWidth));
  Dictionary.SetValue(ZoomViewHeightValue, std::to_string(State.ZoomViewHeight));
  Dictionary.SetValue(InspectorWidthValue, std::to_string(State.InspectorWidth));
  Dictionary.SetValue(InspectorClosedValue, Bool(State.InspectorClosed));
  // An empty tab name is not written, so a tab already stored in the dictionary stays there.
  if (!State.InspectorTab.empty()) Dictionary.SetValue(InspectorTabValue, State.InspectorTab);
}

// Values missing from the dictionary keep those of Current. The zoom view sizes are raised to
// their scaled minimum, even when they come from Current, while the inspector width is only kept
// from going negative.
TEditorHostState ReadEditorHostState(const TDictionary& Dictionary, const TEditorHostState& Current,
                                     int PixelsPerInch) {
  TEditorHostState S;
  S.StatusbarVisible = Dictionary.GetBool(StatusbarVisibleValue, Current.StatusbarVisible);
  S.ZoomViewVisible = Dictionary.GetBool(ZoomViewVisibleValue, Current.ZoomViewVisible);
  S.ZoomViewWidth = std::max(Dictionary.GetInteger(ZoomViewWidthValue, Current.ZoomViewWidth),
                             ScaledTo(MinZoomViewWidth, PixelsPerInch));
  S.ZoomViewHeight = std::max(Dictionary.GetInteger(ZoomViewHeightValue, Current.ZoomViewHeight),
                              ScaledTo(MinZoomViewHeight, PixelsPerInch));
  S.InspectorWidth = std::max(Dictionary.GetInteger(InspectorWidthValue, Current.InspectorWidth), 0);
  S.InspectorClosed = Dictionary.GetBool(InspectorClosedValue, Current.InspectorClosed);
  S.InspectorTab =
      Dictionary.Contains(InspectorTabValue) ? Dictionary.GetValue(InspectorTabValue) : Current.InspectorTab;
  return S;
}

namespace {

// The row order matters: InspectorPageIndex returns positions in this table, and InspectorPageRows
// hands out the same rows.
constexpr TInspectorPageRow InspectorPages[] = {
    {"OutlinerTab", "ShowOutlinerAction", true},      {"NoteTab", "ShowNoteAction", true},
    {"IconPickerTab", "ShowIconPickerAction", false}, {"StyleSelectorTab", "ShowStyleSelectorAction", true},
    {"StyleTab", "ShowStylePanelAction", false},      {"SlidesTab", "ShowSlidesAction", true},
};

bool ClosesInspector(TEditorUIMode Mode) noexcept {
  return UIModeLayout(Mode, true).InspectorClosed;
}

}  // namespace

std::span<const TInspectorPageRow> InspectorPageRows() noexcept {
  return InspectorPages;
}

// Returns -1 for a sheet name that is not in the table, so the result must be checked before it is
// used as an index.
int InspectorPageIndex(std::string_view Sheet) noexcept {
  for (size_t I = 0; I < std::size(InspectorPages); ++I)
    if (SameTextAscii(Sheet, InspectorPages[I].Sheet)) return static_cast<int>(I);
  return -1;
}

// A width at or below InspectorMinSize would show next to nothing, so the default replaces it.
int InspectorWidthOnShow(int Width, int DefaultWidth) noexcept {
  return Width <= InspectorMinSize ? DefaultWidth : Width;
}

// Leaves 64 scaled pixels of the client area free. A client width of 1000 with a shutter of 20 at
// 96 pixels per inch gives 916; a window too narrow gives 0.
int InspectorWidthLimit(int ClientWidth, int ShutterWidth, int PixelsPerInch) noexcept {
  return std::max(ClientWidth - ShutterWidth - ScaledTo(64, PixelsPerInch), 0);
}

// Closes the inspector on entering a presentation mode and reopens it on leaving, but only if the
// mode closed it. Open in normal mode, it gives imClose with the mark set, then imNone with the
// mark kept on going to slide show, then imOpen back in normal mode. If the user had closed it
// before, the mark stays false and nothing reopens.
TInspectorModeStep InspectorModeStep(TEditorUIMode From, TEditorUIMode To, bool InspectorOpen,
                                     bool ClosedByMode) noexcept {
  if (From == To) return {TInspectorModeAction::imNone, ClosedByMode};
  if (ClosesInspector(To)) {
    // From one presentation mode to the other the inspector is closed by the mode, not by the user.
    const bool Mark = InspectorOpen || (ClosesInspector(From) && ClosedByMode);
    return {InspectorOpen ? TInspectorModeAction::imClose : TInspectorModeAction::imNone, Mark};
  }
  // An inspector that is already open needs no step. The mark is returned still set along with
  // imOpen.
  if (ClosedByMode && !InspectorOpen) return {TInspectorModeAction::imOpen, true};
  return {TInspectorModeAction::imNone, ClosedByMode};
}

// A shutter closed only by a presentation mode is stored as open, so that temporary state is not
// remembered as the user's choice.
bool StoredInspectorClosed(bool ShutterClosed, bool ClosedByMode) noexcept {
  return ShutterClosed && !ClosedByMode;
}

// One reason is enough to suspend the outliner: a closed shutter, no width, or another page in
// front.
bool OutlinerSuspended(bool ShutterClosed, int InspectorWidth, bool OutlinerPageActive) noexcept {
  return ShutterClosed || InspectorWidth <= 0 || !OutlinerPageActive;
}

// Shares the free dock width among the separators, at most 64 scaled pixels each. At 96 pixels per
// inch, a dock of 1000 with 600 of buttons, 100 of tabs and 5 separators gives 300 / 5 = 60 each,
// with the second value false. That value is true for shares above 8 and up to 16.
TSeparatorStretch ToolbarSeparatorStretch(int DockWidth, int NaturalWidth, int TabBarWidth, int SeparatorCount,
                                          int PixelsPerInch) noexcept {
  // Also guards the division below against a count of zero.
  if (SeparatorCount <= 0) return {};
  const int Share = std::min((DockWidth - NaturalWidth - TabBarWidth) / SeparatorCount, ScaledTo(64, PixelsPerInch));
  // Too little or negative free space ends here with the default result, so separators are not
  // stretched by a tiny amount.
  if (Share <= ScaledTo(8, PixelsPerInch)) return {};
  return {Share, Share <= ScaledTo(16, PixelsPerInch)};
}

// Fixed panels come first, then the progress text gets half the rest up to 220 and the counts take
// what remains. A rest of 680 gives 220 and 460; a rest of 300 gives 150 and 150.
TStatusPanelWidths EditorStatusPanelWidths(int ClientWidth, int BarHeight, int ReadOnlyPanel, int ModifiedPanel,
                                           int ProgressBarWidth, int ZoomButtonWidth) noexcept {
  TStatusPanelWidths W;
  W.Zoom = 1 + ZoomButtonWidth;
  W.Progress = 5 + ProgressBarWidth;
  const int Rest = ClientWidth - (BarHeight + ReadOnlyPanel + ModifiedPanel + W.Progress + W.Zoom);
  // A window narrower than the fixed panels makes the rest negative, so both flexible widths are
  // held at 0.
  W.ProgressText = std::max(0, std::min(Rest / 2, 220));
  W.Counts = std::max(0, Rest - W.ProgressText);
  return W;
}

}  // namespace iw
