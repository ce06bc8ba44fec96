/*
 * Adds editing to the map viewer: text edits in place, the tool handles, the cross link and group
 * border modes and the choice of action bar. A text edit starts in BeginEdit, which keeps the
 * element, its new flag and the open undo state in fields; InplaceEditDone takes them back and
 * commits, discards or cancels that one undo step. Mouse and key input is offered first to the
 * open edit or the active handle and otherwise passes on to TMindMapViewer. Dialogs, bars and
 * menus are left to the owner through optional callbacks.
 */
#include "editor/IWMindMapEditor.h"

#include <algorithm>
#include <cmath>

#include "editor/CustomImageHandlers.h"
#include "editor/EditingOverlays.h"
#include "editor/EditorOptions.h"
#include "foundation/FileUtil.h"
#include "foundation/IWUndoManagers.h"
#include "foundation/Localization.h"
#include "foundation/ScopeExit.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsContentCommands.h"
#include "model/document/IWMindMapsHitTests.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/NodeDecorations.h"
#include "model/layout/IWNodeLayouters.h"
#include "model/pictures/CustomImageStores.h"
#include "model/pictures/ExifReaders.h"
#include "model/pictures/ImageSources.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/MindNodeStyleData.h"
#include "platform/Pictures.h"
#include "platform/SysUtils.h"
#include "platform/Utf8.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"
#include "storage/Providers.h"

namespace iw {

using enum TShiftStateItem;

namespace {

// Line breaks become CR; any other character below blank a blank.
std::string NormalizeEditedText(std::string_view Text) {
  return NormalizeLineBreaks(Text);
}

}  // namespace

// ---- The editor control

TMindMapEditor::TMindMapEditor() {
  FTools = std::make_unique<TNodeCreatorTools>(*this, *this, &SnapEngine(), SystemToolInputMode());
  FInplace.OnEditDone = [this](TInplaceEditResult R, TTextFormat F, const std::string& T) { InplaceEditDone(R, F, T); };
}

TMindMapEditor::~TMindMapEditor() {
  // The edit callback holds this editor. It is cleared first, so that an edit ending during
  // destruction cannot run InplaceEditDone on a half destroyed object.
  FInplace.OnEditDone = nullptr;
  FInplace.OnClose = nullptr;
  FTools->Reset();
}

void TMindMapEditor::EditNodeText(TMindMapNode* Node) {
  // No state is passed, so BeginEdit opens the undo step itself. As the topic is not new,
  // cancelling leaves it in the map.
  StartTopicTextEdit(Node, nullptr, false);
}

void TMindMapEditor::EditNodeTextUndoable(TMindMapNode* Node, std::shared_ptr<TIWUndoState> State) {
  // State was begun before the topic was added. Cancelling the edit can therefore take the topic
  // and its text away in one go.
  StartTopicTextEdit(Node, std::move(State), true);
}

namespace {

// The background the edit shows where the element has no fill.
TColor FillOrBackground(const TMindMap& M, TColor Fill) {
  // clNone and clDefault are no paintable colours, so the sheet's background stands in for them,
  // and white where the map has no sheet.
  if (Fill != clNone && Fill != clDefault) return Fill;
  const TStyleSheet* Sheet = M.GetStyleSheet();
  return Sheet ? Sheet->GetBackgroundColor() : clWhite;
}

// Where the text of a topic and of a free text lies.
TFloatRect TextRectOf(const TMindMapNode& N) {
  return TNodeDecorations(N).GetTextRect();
}
TFloatRect TextRectOf(const TMindMapText& T) {
  return T.GetTextRect();
}

// What a topic and a free text share; they share no base for their text.
template <class TElement>
TInplaceEditorElementData ElementData(const TMindMap& M, TElement& E) {
  TInplaceEditorElementData D;
  D.Element = &E;
  // Read from the element, so BeginEdit must set the element's edit state before it asks for this
  // data.
  D.EditState = E.EditState;
  D.FontSize = E.GetFontSize();
  D.FontStyles = E.GetFontStyles();
  D.Text = E.GetText();
  D.TextFormat = E.GetTextFormat();
  D.TextColor = E.GetTextColor();
  D.FillColor = FillOrBackground(M, E.GetFillColor());
  D.Alignment = E.GetEffectiveAlign();
  const TFloatRect R = TextRectOf(E);
  // The edit is placed by the centre of the text: a rectangle with Left 10 and Width 80 gives X =
  // 50.
  D.TextCentre = {R.Left + R.Width / 2, R.Top + R.Height / 2};
  return D;
}

TInplaceEditorElementData TopicData(const TMindMap& M, TMindMapNode& N) {
  TInplaceEditorElementData D = ElementData(M, N);
  const TMindNodeStyleData* Font = N.GetStyleData();
  // A topic without style data takes its font name from the style manager's text data, as free
  // texts do.
  D.FontName = (Font ? *Font : StyleManager().GetTextData()).GetFontName();
  D.StrokeColor = N.GetStrokeColor();
  D.BorderWidth = N.GetBorderWidth();
  D.FrameKind = N.GetStyle().GetBorderStyle() == sbsDropRoundRect ? TInplaceFrameKind::fkHalfRoundRect
                                                                  : TInplaceFrameKind::fkRoundRect;
  return D;
}

TInplaceEditorElementData FreeTextData(const TMindMap& M, TMindMapText& T) {
  TInplaceEditorElementData D = ElementData(M, T);
  D.FontName = StyleManager().GetTextData().GetFontName();
  D.StrokeColor = 0xA4A0A0;
  D.BorderWidth = 1.0;
  D.FrameKind = TInplaceFrameKind::fkRect;
  return D;
}

// Applies an ended edit to E and resets its edit state; Changed tells whether the text was set.
template <class TElement>
bool ApplyEdit(TElement& E, TInplaceEditResult Result, TTextFormat Format, const std::string& Text) {
  // Must be read before the next line resets the state, because it decides on the default wrap
  // below.
  const bool ReplacedAll = E.EditState == TEditState::esEditingReplaceAll;
  E.EditState = TEditState::esNotEdited;
  // A forced commit counts as a change even with equal text. A plain commit needs another text or
  // format: "A" over "A" in the same format sets nothing. A cancel never does.
  const bool Changed =
      Result == TInplaceEditResult::ierForcedCommit ||
      (Result == TInplaceEditResult::ierCommit && (Text != E.GetText() || Format != E.GetTextFormat()));
  if (Changed) {
    E.SetText(Text, Format);
    // Only an edit that opened with the whole text selected gets the default wrap; one that
    // altered existing text keeps the wrap it had.
    if (ReplacedAll && EditorOptions().UseDefaultWrap()) E.ApplyDefaultWrap(TDefaultWrap::dwWhenWide);
  }
  return Changed;
}

}  // namespace

void TMindMapEditor::StartTopicTextEdit(TMindMapNode* Node, std::shared_ptr<TIWUndoState> State, bool AsNew) {
  if (!Node) return;
  // Done before the edit opens, since its position is taken from the topic on screen.
  MakeNodeVisible(Node, TScrollMotion::smJump);
  // A topic that still shows its default text opens with that text selected, as a new one does;
  // only a topic made for this edit goes again when the edit is cancelled.
  const bool ReplaceAll = AsNew || Node->HasDefaultText();
  // AsNew is passed apart from the edit state: a topic with default text opens fully selected but
  // is not removed on cancel. The lambda may capture by reference because BeginEdit calls it
  // before returning.
  BeginEdit(*Node, std::move(State), ReplaceAll ? TEditState::esEditingReplaceAll : TEditState::esEditing, AsNew,
            [&] { return TopicData(MindMap(), *Node); });
}

void TMindMapEditor::OpenInplaceEditor(TMindMapText* Text, std::shared_ptr<TIWUndoState> State, bool SelectAll) {
  if (!Text) return;
  // SelectAll also serves as the new flag, so a free text opened this way is removed again when
  // the edit is cancelled or left empty.
  BeginEdit(*Text, std::move(State), SelectAll ? TEditState::esEditingReplaceAll : TEditState::esEditing, SelectAll,
            [&] { return FreeTextData(MindMap(), *Text); });
}

void TMindMapEditor::BeginEdit(TMindMapElement& E, std::shared_ptr<TIWUndoState> State, TEditState EditState,
                               bool IsNew, const std::function<TInplaceEditorElementData()>& Data) {
  TMindMap& M = MindMap();
  // The open edit has to end first: its InplaceEditDone still needs the element and undo state in
  // the fields overwritten below.
  if (FInplace.Editing()) FInplace.CommitIfOpen();
  M.Selection().KeepPrimarySelection();
  // Data reads the text rectangle later on, which is right only after the layout is up to date.
  M.UpdateLayout();
  // A caller that just added the element passes the state begun before that. Otherwise the step
  // begins here, before the text can change.
  if (!State) State = M.BeginUndoableOperation(Translate("undoable_op_edit_text", "Edit Text"));
  FPendingEdit = std::move(State);
  // Topics and free texts share no base for EditState, hence the casts. Whatever is not a topic is
  // taken for a free text, so callers may pass only these two types.
  if (E.GetElementType() == etNode)
    static_cast<TMindMapNode&>(E).EditState = EditState;
  else
    static_cast<TMindMapText&>(E).EditState = EditState;
  FEditedElement = &E;
  FEditedIsNew = IsNew;
  SetInlineEditing(true);
  UpdateToolsVisibility();
  Invalidate();
  // Data is a callback rather than a value so that it runs only now, after the layout and the edit
  // state are set.
  TInplaceEditorElementData D = Data();
  D.IsNew = IsNew;
  FInplace.SetLineBreakHint(EditorOptions().ShowLinefeedHint());
  FInplace.Open(D, Transform().Scale());
}

void TMindMapEditor::InplaceEditDone(TInplaceEditResult Result, TTextFormat Format, const std::string& RawText) {
  TMindMap& M = MindMap();
  // The fields are emptied at once. Should this be entered again while it runs, it finds no
  // element and merely closes.
  TMindMapElement* E = std::exchange(FEditedElement, nullptr);
  const bool WasNew = std::exchange(FEditedIsNew, false);
  std::shared_ptr<TIWUndoState> Pending = std::move(FPendingEdit);
  // Runs CloseEdit on every return below, so no path leaves the editor in its inline editing
  // state.
  TScopeExit Close([this] { CloseEdit(); });
  // The element may have gone while it was edited: then only close.
  bool Present = false;
  if (E) {
    for (int I = 0; I < M.GetNodeCount() && !Present; ++I) Present = M.GetNode(I) == E;
    if (!Present && E->GetElementType() == etText) Present = M.Selection().GetSelectedElement() == E;
  }
  if (!Present) return;
  const std::string Text = NormalizeEditedText(RawText);
  // A forced commit never counts as empty: with "" a plain commit removes a new childless topic, a
  // forced one keeps it.
  const bool Empty = Text.empty() && Result != TInplaceEditResult::ierForcedCommit;
  bool Changed = false, Remove = false;
  if (E->GetElementType() == etNode) {
    auto* N = static_cast<TMindMapNode*>(E);
    Changed = ApplyEdit(*N, Result, Format, Text);
    // Only topics outside auto layout are moved here, now that the final text has given them their
    // size.
    if (Changed && WasNew && !N->IsAutoLayout()) TIWNodeLayouter::MoveTopicOutOfOverlap(*N);
    // A new central theme, or a new topic that got children meanwhile, stays.
    Remove = WasNew && (Result == TInplaceEditResult::ierCancel || Empty) && N->GetParent() && N->GetChildCount() == 0;
  } else if (E->GetElementType() == etText) {
    auto* T = static_cast<TMindMapText*>(E);
    Changed = ApplyEdit(*T, Result, Format, Text);
    if (Changed && WasNew) {
      // The container places the text by its size, so the size must be brought up to the new text
      // first.
      T->UpdateSize();
      if (TCompositeElement* C = T->GetContainer()) C->PlaceElement(*T);
    }
    Remove = WasNew && (Result == TInplaceEditResult::ierCancel || Empty);
  } else {
    return;
  }
  if (Changed) {
    M.UpdateLayout();
    ShowSelection();
  }
  if (Remove) {
    // The element made for this edit goes with it: the snapshot taken before it was added comes
    // back, so no step is left behind.
    if (Pending) M.CancelUndoableOperation(Pending);
    return;
  }
  // An existing element left unchanged has its step discarded, so opening and closing an edit adds
  // nothing to the undo list. The comparison with the map's pending state keeps a step begun by
  // someone else from being dropped.
  if (!Pending) return;
  // A new element that stays changed the map even without a text of its own (a central theme, a
  // topic inserted above another): its step is kept, so that undo takes it away again.
  if (Changed || WasNew)
    M.CommitUndoableOperation(Pending);
  else if (M.GetPendingUndo() == Pending.get())
    M.DiscardPendingUndo();
}

void TMindMapEditor::CloseEdit() {
  SetInlineEditing(false);
  // The edit had the keyboard focus; without this, keys would not reach the map again. A scroll
  // window may have no host.
  if (IScrollWindowHost* H = ScrollWindow().GetHost()) H->TakeFocus();
  UpdateToolsVisibility();
  Invalidate();
}

void TMindMapEditor::CloseInplaceEditor() {
  FInplace.Cancel();
}

void TMindMapEditor::CommitInplaceEdit() {
  FInplace.CommitIfOpen();
}

void TMindMapEditor::EditorOptionsChanged() {
  TMindMapViewer::EditorOptionsChanged();
  // BeginEdit hands this option over only when it opens an edit, so a change of options has to
  // pass it on again.
  FInplace.SetLineBreakHint(EditorOptions().ShowLinefeedHint());
}

// ---- Modes

void TMindMapEditor::SetModeBar(TModeBarKind Kind, bool Visible) {
  // A reference into the array, one flag per kind. The flag is set before the callback runs, so
  // the owner hears only real changes, even if it calls back in from there.
  bool& Shown = FModeBars[static_cast<int>(Kind)];
  if (Shown == Visible) return;
  Shown = Visible;
  if (OnModeBar) OnModeBar(*this, Kind, Visible);
}

void TMindMapEditor::BeginCrossLinkMode() {
  CancelInteraction();
  TMindMap& M = MindMap();
  // The mode needs one definite source. With no topic selected it does not start, though the
  // running interaction is already cancelled and the selection reduced.
  M.Selection().KeepPrimarySelection();
  TMindMapNode* Source = M.Selection().GetSelectedNode();
  if (!Source) return;
  FModes.CrossLinkSource = Source;
  M.SetHotNode(Source);
  UpdateToolsVisibility();
  Invalidate();
  SetModeBar(TModeBarKind::mbkCrossLink, true);
}

void TMindMapEditor::EndCrossLinkMode() {
  // The hot node is cleared only if the mode was on, so that a call outside the mode leaves
  // another highlight alone.
  if (FModes.CrossLinkSource) {
    FModes.CrossLinkSource = nullptr;
    MindMap().SetHotNode(nullptr);
    UpdateToolsVisibility();
    Invalidate();
  }
  SetModeBar(TModeBarKind::mbkCrossLink, false);
}

void TMindMapEditor::BeginGroupBorderMode() {
  CancelInteraction();
  TMindMap& M = MindMap();
  M.Selection().KeepPrimarySelection();
  // Unlike the cross link mode, which starts from a topic, this one needs a selected group border
  // and otherwise ends here without showing the bar.
  FModes.EditedGroupBorder = M.Selection().GetSelectedNodeGroup();
  if (!FModes.EditedGroupBorder) return;
  Invalidate();
  SetModeBar(TModeBarKind::mbkGroupBorder, true);
}

void TMindMapEditor::EndGroupBorderMode() {
  if (FModes.EditedGroupBorder) {
    FModes.EditedGroupBorder = nullptr;
    Invalidate();
  }
  SetModeBar(TModeBarKind::mbkGroupBorder, false);
}

bool TMindMapEditor::ClickCheckbox(TMindMapNode& Node, int X, int Y) {
  // False tells the caller that the click was not used here, so it can be treated as an ordinary
  // one.
  if (GetReadOnly() || !Node.HasCheckbox()) return false;
  TMindMap& M = MindMap();
  // ToggleChecked is given no topic and works on the selection, so the clicked topic must be
  // selected first.
  M.Selection().SelectElement(&Node);
  if (Node.GetCheckboxMode() == cbmCheckbox)
    M.ContentCommands().ToggleChecked();
  else if (OnCheckboxPopup)
    OnCheckboxPopup(*this, Node, X, Y);
  return true;
}

// ---- Action bars

TActionBarPlacement PlaceActionBar(const TFloatPoint& Anchor, const TFloatPoint& AnchorTop, TPoint BarSize,
                                   TPoint ClientSize) noexcept {
  TActionBarPlacement P;
  // The bar needs its height plus 32 above the anchor. With AnchorTop.Y 50 and a height of 40,
  // Room is -22, so ScrollY becomes -22 and Y is 50 + 22 - 4 - 40 = 28. With AnchorTop.Y 200
  // nothing scrolls and Y is 156.
  const double Room = AnchorTop.Y - BarSize.Y - 32;
  if (Room < 0) P.ScrollY = static_cast<int>(std::floor(Room));
  // Centred on the anchor, then kept 4 from either side. For a bar 100 wide in a client 800 wide,
  // an anchor at 20 gives -30 and thus 4; one at 790 gives 740 and thus 696.
  int X = Round(Anchor.X - BarSize.X / 2.0);
  if (X <= 3)
    X = 4;
  else if (X + BarSize.X > ClientSize.X - 4)
    X = ClientSize.X - BarSize.X - 4;
  // Scrolling by a negative amount moves the map down by as much.
  int Y = Round(AnchorTop.Y - P.ScrollY - 4 - BarSize.Y);
  if (Y < 0) Y = 0;
  // An anchor beyond the lower edge would put the bar outside the client area, so it is pulled up
  // to end at that edge.
  if (Y + BarSize.Y > ClientSize.Y) Y = ClientSize.Y - BarSize.Y;
  P.Position = {X, Y};
  return P;
}

void TMindMapEditor::ShowActionBar() {
  TMindMap& M = MindMap();
  TMindMapElement* E = M.Selection().GetSelectedElement();
  if (!E || !OnShowActionBar) return;
  // A hint shown over the map would stand over the bar.
  if (IScrollWindowHost* H = ScrollWindow().GetHost()) H->SetHint("");
  TActionBarKind Kind;
  switch (E->GetElementType()) {
    case etNode:
      Kind = TActionBarKind::abkTopic;
      break;
    case etImage:
      Kind = TActionBarKind::abkImage;
      break;
    case etText:
      Kind = TActionBarKind::abkText;
      break;
    case etCrossLink:
    case etParentRelation:
      Kind = TActionBarKind::abkRelation;
      break;
    default:
      // Other element types have no bar, and leaving here means Kind is always set when the
      // callback is reached.
      return;
  }
  OnShowActionBar(*this, Kind, *E, M.Selection().HasMultiSelection());
}

// ---- Tool handles

void TMindMapEditor::DropAddChildTool(const TFloatPoint& P) {
  Invalidate();
  TMindMap& M = MindMap();
  TMindMapNode* Source = M.Selection().GetSelectedNode();
  if (!Source) return;
  TMindMapNode* Target = M.HitTests().FindTopicAt(P, nullptr);
  // Dropped back on its own topic, the handle does nothing. Another topic gets a cross link, and a
  // free spot gets a new child there whose text is edited at once.
  if (Target == Source) return;
  if (Target) {
    // Takes away the highlight that DragAddChildTool set while the handle was over the target.
    M.SetHotNode(nullptr);
    if (TCrossLink* L = M.StructureCommands().AddCrossLink(Source, Target)) M.Selection().SelectElement(L);
    return;
  }
  EditNewText(M.StructureCommands().AddChildAt(P));
}

void TMindMapEditor::DragAddChildTool(TToolId Id) {
  Invalidate();
  if (Id != nctAddChild) return;
  TMindMap& M = MindMap();
  const TFloatRect B = FTools->GetToolBounds(Id);
  TMindMapNode* Under = M.HitTests().FindTopicAt({B.Left, B.Top}, nullptr);
  // Only a topic that can take the link is highlighted. Passing null otherwise also clears the
  // highlight of a topic the handle has just left.
  M.SetHotNode(Under && TMindMap::CanCreateCrossLink(M.Selection().GetSelectedNode(), Under) ? Under : nullptr);
}

void TMindMapEditor::DropRelationEnd(TToolId Id, const TFloatPoint& P) {
  Invalidate();
  TMindMap& M = MindMap();
  TMindMapElement* E = M.Selection().GetSelectedElement();
  TMindMapNode* Topic = M.HitTests().FindTopicAt(P, nullptr);
  if (!E || !Topic) return;
  if (E->GetElementType() == etCrossLink) {
    // SetCrossLinkEnds takes both ends, so the end that was not dragged is passed on unchanged.
    auto* Link = static_cast<TCrossLink*>(E);
    if (Id == nctRelationSource)
      M.StructureCommands().SetCrossLinkEnds(Link, Topic, Link->Target);
    else if (Id == nctRelationTarget)
      M.StructureCommands().SetCrossLinkEnds(Link, Link->Source, Topic);
  } else if (E->GetElementType() == etParentRelation && Id == nctRelationSource) {
    // The relation's source end is the parent: the child moves below the topic dropped on.
    TMindMapNode* Child = static_cast<TParentRelation*>(E)->GetChild();
    // The child count as index appends the topic: below a parent with three children it goes to
    // index 3. A target that CanMoveTo refuses leaves the map as it was.
    if (Child && Child->CanMoveTo(Topic)) M.StructureCommands().MoveNode(Child, Topic, Topic->GetChildCount());
  }
}

void TMindMapEditor::UpdateToolsVisibility() {
  TMindMapViewer::UpdateToolsVisibility();
  // The handles are null until the constructor has made them; a call before that gets only the
  // viewer's part.
  if (!FTools) return;
  // The handles act on a single selected element, so a multiple selection switches them off.
  FTools->SetEnabled(ToolsVisible() && !MindMap().Selection().HasMultiSelection());
  if (!FTools->HasActiveTool()) FTools->LayoutTools();
}

void TMindMapEditor::LayoutChanged(TMindMapElement* Element) {
  TMindMapViewer::LayoutChanged(Element);
  // The handles follow the new layout; a drag of a handle keeps running, as its own changes
  // re-layout the map on every move.
  if (FTools && !FTools->HasActiveTool()) FTools->LayoutTools();
}

void TMindMapEditor::PaintOverlays(TCairoContext& C) {
  // Markers and handles first: the rubber band lies over them.
  PaintEditingOverlays(MindMap(), C, ToolsVisible() ? FTools.get() : nullptr);
  TMindMapViewer::PaintOverlays(C);
}

void TMindMapEditor::CancelInteraction() {
  if (FTools) FTools->Cancel();
  TMindMapViewer::CancelInteraction();
}

bool TMindMapEditor::KeyDown(uint8_t Key, TShiftState Shift) {
  // While a text is edited every key belongs to the edit, and its answer is returned unchanged, so
  // no map shortcut can act behind it.
  if (FInplace.Editing()) return FInplace.KeyDown(Key, Shift);
  // Only plain keys are taken here; Tab with Shift or Ctrl, for instance, goes on to the viewer,
  // as do all keys in slide mode or a read-only map.
  if (!SlideMode() && !GetReadOnly() && Shift.Empty()) {
    TMindMap& M = MindMap();
    if (Key == vkF1 + 1 && M.Selection().GetSelectedElement()) {  // F2
      EditSelected();
      return true;
    }
    if (Key == vkTab && M.Selection().GetSelectedNode()) {
      // The handles belong to the topic selected so far and are reset before the new child takes
      // over.
      FTools->Reset();
      EditNewText(M.StructureCommands().AddChild());
      return true;
    }
  }
  return TMindMapViewer::KeyDown(Key, Shift);
}

bool TMindMapEditor::StartEditByTyping() {
  if (FInplace.Editing() || SlideMode() || GetReadOnly()) return false;
  TMindMap& M = MindMap();
  // Typing needs one clear target, so none or several selected elements leave the key to others.
  if (M.Selection().GetSelection(etsAll).size() != 1) return false;
  const TMindMapElement* E = M.Selection().GetSelectedElement();
  if (!E || (E->GetElementType() != etNode && E->GetElementType() != etText)) return false;
  EditSelected();
  // Asks the edit itself, as EditSelected reports nothing; the caller learns whether an edit is
  // really open to receive the typed text.
  return FInplace.Editing();
}

void TMindMapEditor::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Handles take only a single left press. A double click on one goes to the viewer like a press
  // anywhere else.
  if (Button == TMouseButton::mbLeft && !SlideMode() && !Shift.Contains(ssDouble) && FTools->Enabled() &&
      ToolsVisible()) {
    const TFloatPoint P = Transform().ClientToMap({double(X), double(Y)});
    if (const std::optional<TToolId> Id = FTools->HitTest(P)) {
      FTools->SetShiftState(Shift);
      FTools->MouseDown(*Id, P);
      if (IScrollWindowHost* H = ScrollWindow().GetHost()) {
        H->TakeFocus();
        // With the mouse captured, moves and the release still arrive outside the window; MouseUp
        // gives the capture back.
        H->CaptureMouse();
      }
      return;
    }
  }
  TMindMapViewer::MouseDown(Button, Shift, X, Y);
}

void TMindMapEditor::MouseMove(TShiftState Shift, int X, int Y) {
  if (FTools->HasActiveTool()) {
    FTools->SetShiftState(Shift);
    FTools->MouseMove(Transform().ClientToMap({double(X), double(Y)}));
    // The viewer's own move handling is skipped during a handle drag, so the hover state is kept
    // current from here.
    Input().UpdateHover(Transform().ClientToMap({double(X), double(Y)}), Shift);
    return;
  }
  TMindMapViewer::MouseMove(Shift, X, Y);
}

void TMindMapEditor::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FTools->HasActiveTool()) {
    if (Button == TMouseButton::mbLeft) {
      FTools->SetShiftState(Shift);
      // A last move to the release point comes first, because MouseUp takes no position and would
      // otherwise drop at the last one reported.
      FTools->MouseMove(Transform().ClientToMap({double(X), double(Y)}));
      FTools->MouseUp();
    }
    if (IScrollWindowHost* H = ScrollWindow().GetHost(); H && H->HasMouseCapture()) H->ReleaseMouse();
    UpdateToolsVisibility();
    return;
  }
  TMindMapViewer::MouseUp(Button, Shift, X, Y);
}

// ---- What the picture commands and drops ask of the editor's owner

bool TMindMapEditor::QueryImageLink(TImageLinkData& Data) {
  // Without a handler the answer is false, the same as when the owner declines the link.
  return OnQueryImageLink && OnQueryImageLink(*this, Data);
}

std::optional<std::string> TMindMapEditor::SelectImageFile() {
  return OnSelectImageFile ? OnSelectImageFile(*this) : std::nullopt;
}

bool TMindMapEditor::ShowImagePreview(const std::string& FileName) {
  // False tells the caller that no preview was shown, so it can choose another way.
  if (!OnShowImagePreview) return false;
  OnShowImagePreview(*this, FileName);
  return true;
}

void TMindMapEditor::OpenImageLink(const std::string& Url) {
  if (OnOpenUrl) OnOpenUrl(*this, Url);
}

void TMindMapEditor::RequestImageDropMenu(std::shared_ptr<const TDropInformation> Drop,
                                          const std::vector<TImageDropMenuItem>& Items, TPoint ClientPoint) {
  if (OnImageDropMenu) OnImageDropMenu(*this, std::move(Drop), Items, ClientPoint);
}

}  // namespace iw
