// The element mover's state machine and the basic drops.
#include "editor/ElementMover.h"

#include <cmath>

#include "editor/SnapEngines.h"
#include "foundation/IWUndoManagers.h"
#include "foundation/Localization.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsHitTests.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"

namespace iw {

using enum TShiftStateItem;

namespace {

// Turns a press, its moves and its release into a drag of map elements. BeginDrag fixes the
// selection and stores in each element its offset from the press point; MouseMove waits for a
// threshold, opens an undo state and then places elements at pointer minus offset. A held press
// adds the branch through SelectSubtree. EndDrag takes the undo state out, calls Reset and passes
// the state to the drop commands or commits it. Reset cancels a state that is still pending, so a
// drag that ends any other way is undone.
TFloatPoint Minus(const TFloatPoint& A, const TFloatPoint& B) {
  return {A.X - B.X, A.Y - B.Y};
}

double Distance(const TFloatPoint& A, const TFloatPoint& B) {
  return std::hypot(A.X - B.X, A.Y - B.Y);
}

// Returned by value, so the loops that move elements do not walk a container owned by the
// selection.
std::vector<TMindMapElement*> SelectionCopy(const TMindMap& Map) {
  return Map.Selection().GetSelection(etsAll);
}

}  // namespace

// ---- The basic drops: the map's own drag commands

void TBasicMoveDrops::ReparentNodes(TMindMap& Map, TMindMapNode* NewParent, const std::vector<TMindMapNode*>& Nodes,
                                    const std::shared_ptr<TIWUndoState>& State, bool KeepRelative) {
  // EndDrag asks for KeepRelative when more than one element is selected.
  Map.StructureCommands().ReparentNodes(NewParent, Nodes, State,
                                        KeepRelative ? TBranchPlacement::bpKeepRelative : TBranchPlacement::bpReplace);
}

void TBasicMoveDrops::DropNodesAtMarker(TMindMap& Map, const std::vector<TMindMapNode*>& Nodes,
                                        const std::shared_ptr<TIWUndoState>& State, const TFloatPoint& Point) {
  Map.StructureCommands().DropNodesAtMarker(Nodes, State, Point);
}

void TBasicMoveDrops::ReattachElements(TMindMap& Map, TMindMapNode* Target,
                                       const std::vector<TMindMapElement*>& Elements,
                                       const std::shared_ptr<TIWUndoState>& State) {
  std::vector<TContainedElement*> Items;
  // The map's command takes contained elements only; others are left out without an error.
  for (TMindMapElement* E : Elements)
    if (auto* Item = dynamic_cast<TContainedElement*>(E)) Items.push_back(Item);
  Map.StructureCommands().ReattachElements(Target, Items, State, TDropKeys::dkNone);
}

// ---- The mover

TMindMapElementMover::TMindMapElementMover(IMindMapEditor& Editor, IMoveDropCommands* Drops)
    : FEditor(Editor), FDrops(Drops ? Drops : &FBasicDrops) {
  SetDoubleClickTime(400);
  FHoldTimer.OnTimer = [this](TTimerPoolComponent&) { SelectSubtree(); };
}

TMindMapElementMover::~TMindMapElementMover() = default;

void TMindMapElementMover::SetDoubleClickTime(int Ms) {
  // Holding takes 200 ms longer than a double click, so 400 gives 600 ms and the second press of a
  // double click comes before the branch is selected.
  FHoldTimer.SetInterval(Ms + 200);
}

TMindMap& TMindMapElementMover::Map() const {
  return *FEditor.GetMindMap();
}

void TMindMapElementMover::StoreRootTopics() {
  // Refreshed after the mover changes the topic selection, because the drop search, the marker and
  // EndDrag all use this list.
  FRootTopics = Map().Selection().GetSelectedRootNodes();
}

// Starts by ending any earlier press, including its pending undo state. A read-only view or a null
// element leaves the mover idle, and MouseMove and EndDrag then return false.
void TMindMapElementMover::BeginDrag(TMindMapElement* E, const TFloatPoint& P, TDragInput Input, TShiftState Shift) {
  Reset();
  if (FEditor.GetReadOnly() || !E) return;
  TMindMap& M = Map();
  FStartPoint = P;
  FElement = E;
  FKind = E->GetElementType();
  // Set together with the map's move brackets: Reset closes those brackets only while this flag is
  // true.
  FPressed = true;
  M.BeginElementMove();
  if (FKind == etText) M.BeginTextMove();

  auto* Node = AsMindMapNode(E);
  // Alt starts a branch drag only by mouse and on a topic with both a parent and children;
  // elsewhere Alt leaves an ordinary drag.
  FAltBranch =
      Input == TDragInput::diMouse && Shift.Contains(ssAlt) && Node && Node->GetParent() && Node->GetChildCount() > 0;
  if (FAltBranch) {
    M.Selection().SelectElement(E);
  } else if (Shift.Contains(ssCtrl)) {
    M.Selection().ToggleSelected(E, TSelectionRole::srPrimary);
  } else {
    // Pressing an element that is already selected keeps the whole selection, so several elements
    // can be dragged together.
    if (!E->Selected)
      M.Selection().SelectElement(E);
    else
      FMultiAtPress = M.Selection().HasMultiSelection();
    M.Selection().FocusElement(E);
  }
  // Ctrl may have toggled off the last selected element, which leaves nothing to drag.
  if (!M.Selection().GetSelectedElement()) {
    Reset();
    return;
  }
  // Counted before the branch is added, so a lone topic dragged with its branch still counts as
  // single and EndDrag reduces the selection to it again.
  FSingleSelection = M.Selection().GetSelection(etsAll).size() == 1;
  if (FKind == etNode || FKind == etParentRelation) {
    if (Input == TDragInput::diTouch || FAltBranch || Shift.Contains(ssShift))
      SelectSubtree();
    else
      FHoldTimer.SetEnabled(true);
  }
  if (FKind == etNode || FKind == etImage || FKind == etText) {
    // A press at (110, 60) on an element at (100, 50) stores (10, 10); moving to (150, 80) then
    // puts it at (140, 70). The pressed element is handled apart from the loop because Ctrl may
    // have deselected it.
    E->DragOffset = Minus(P, E->Position());
    for (TMindMapElement* S : M.Selection().GetSelection(etsAll))
      if (S->GetElementType() == FKind) S->DragOffset = Minus(P, S->Position());
  } else if (FKind == etNodeGroup) {
    // A group drag moves its members, selected or not, so each of them needs an offset.
    for (TMindMapNode* Member : static_cast<TNodeGroup*>(E)->Nodes()) Member->DragOffset = Minus(P, Member->Position());
  }
  if (FKind == etNode) StoreRootTopics();
}

void TMindMapElementMover::SelectSubtree() {
  FHoldTimer.SetEnabled(false);
  // The hold timer may only act on a press that is still down and has not become a drag.
  if (FDragging || !FPressed || !FElement) return;
  TMindMap& M = Map();
  TMindMapNode* Top = nullptr;
  if (FKind == etNode)
    Top = static_cast<TMindMapNode*>(FElement);
  else if (FKind == etParentRelation)
    Top = static_cast<TParentRelation*>(FElement)->GetChild();
  if (!Top) return;
  std::vector<TMindMapNode*> Subtree;
  Top->AddSubtreeToList(Subtree);
  TMapUpdate Update(M);
  // Starts at the first entry only if the press hit an existing multi-selection; otherwise that
  // entry keeps the selection and offset BeginDrag gave it.
  for (size_t I = FMultiAtPress ? 0 : 1; I < Subtree.size(); ++I) {
    TMindMapNode* N = Subtree[I];
    // Pressing a branch line selects the lines of the branch, not its topics.
    TMindMapElement* Toggled = FKind == etNode ? static_cast<TMindMapElement*>(N) : &N->GetParentRelation();
    if (N->IsVisible() || FElement->Selected) M.Selection().ToggleSelected(Toggled, TSelectionRole::srAdded);
    // Measured from the press point, so small pointer movements during the hold do not shift the
    // branch.
    N->DragOffset = Minus(FStartPoint, N->Position());
  }
  if (FKind == etNode) StoreRootTopics();
}

bool TMindMapElementMover::MouseMove(const TFloatPoint& P, TShiftState Shift) {
  if (!FPressed) return false;
  TMindMap& M = Map();
  TMindMapElement* Primary = M.Selection().GetSelectedElement();
  // Only a relation that is the sole selected element and has an editable path can be bent by
  // dragging.
  const bool PathDrag =
      FSingleSelection && Primary && Primary->IsRelation() && static_cast<TMindMapRelation*>(Primary)->IsPathEditable();
  if (!FDragging) {
    const double DX = P.X - FStartPoint.X, DY = P.Y - FStartPoint.Y;
    // FThreshold is compared with the squared distance: a value of 9 would mean 3 units. Until it
    // is reached the move is consumed without effect.
    if (DX * DX + DY * DY < FThreshold) return true;
    FDragging = true;
    // Opened before the first element moves and only for a real drag, so a plain click leaves no
    // undo state.
    FPendingUndo = M.BeginMoveOperation();
    if (OnDragStarted) OnDragStarted();
    if (PathDrag || FKind == etNodeGroup) M.Selection().KeepPrimarySelection();
  }
  // Once dragging, the hold must not add the branch any more.
  FHoldTimer.SetEnabled(false);
  switch (FKind) {
    case etNode:
      MoveTopics(P, Shift);
      break;
    case etImage:
    case etText:
      MoveContained(P, Shift);
      break;
    case etCrossLink:
    case etParentRelation:
      if (PathDrag) {
        // Without this flag EndDrag does not commit the operation.
        FPathMoved = true;
        static_cast<TMindMapRelation*>(Primary)->MoveCustomPoint(P);
      }
      break;
    case etNodeGroup:
      MoveGroup(P);
      break;
    case etNone:
      break;
  }
  return true;
}

void TMindMapElementMover::MoveTopics(const TFloatPoint& P, TShiftState Shift) {
  TMindMap& M = Map();
  TMapUpdate Update(M);
  M.SetHotNode(nullptr);
  auto* T = static_cast<TMindMapNode*>(FElement);
  if (FAltBranch) {
    MoveAltBranch(P);
  } else {
    TFloatPoint Q = P;
    if (FSnapEngine) {
      // Snapping works on the pressed topic's position, and the offset is added back to get a
      // corrected pointer for all topics. With pointer (150, 80) and offset (10, 10), a snap from
      // (140, 70) to (144, 70) gives (154, 80), so the whole selection shifts by 4.
      const TFloatPoint Centre = FSnapEngine->Snap(M, T, Minus(P, T->DragOffset), Shift);
      Q = {Centre.X + T->DragOffset.X, Centre.Y + T->DragOffset.Y};
    }
    for (TMindMapElement* S : SelectionCopy(M))
      if (S->GetElementType() == etNode) S->SetPosition(Minus(Q, S->DragOffset));
  }
  // The search for a new parent uses the real pointer, not the snapped one.
  M.SetHotNode(M.HitTests().FindDropParent(T, FRootTopics, P));
  // A parent under the pointer or a held Ctrl suppresses the marker, which EndDrag would prefer
  // over the parent.
  if (!M.GetHotNode() && !Shift.Contains(ssCtrl))
    UpdateRearrangeMarker(M, T, FRootTopics, P);
  else
    M.GetRearrangeMarker().Valid = false;
}

// The topic follows the pointer while the other selected topics turn around it by the angle its
// line from the parent has turned, keeping their distance. With the parent at (0, 0) and the topic
// dragged from (100, 0) to (0, 100), a child from (150, 0) lands at (0, 150).
void TMindMapElementMover::MoveAltBranch(const TFloatPoint& P) {
  TMindMap& M = Map();
  auto* T = static_cast<TMindMapNode*>(FElement);
  const TFloatPoint NewT = Minus(P, T->DragOffset);
  T->SetPosition(NewT);
  if (!T->GetParent()) return;
  const TFloatPoint O = Minus(FStartPoint, T->DragOffset);
  const TFloatPoint Q = T->GetParent()->Position();
  const double Turn = VectorAngle(Q, NewT) - VectorAngle(Q, O);
  for (TMindMapElement* S : SelectionCopy(M)) {
    if (S == T || S->GetElementType() != etNode) continue;
    // Start positions are recomputed from the press point on every move, so rounding errors do not
    // add up.
    const TFloatPoint Start = Minus(FStartPoint, S->DragOffset);
    S->SetPosition(PointAtAngle(NewT, VectorAngle(O, Start) + Turn, Distance(O, Start)));
  }
}

void TMindMapElementMover::MoveContained(const TFloatPoint& P, TShiftState Shift) {
  TMindMap& M = Map();
  TMapUpdate Update(M);
  for (TMindMapElement* S : SelectionCopy(M))
    if (S->GetElementType() == etImage || S->GetElementType() == etText) S->SetPosition(Minus(P, S->DragOffset));
  auto* E = static_cast<TContainedElement*>(FElement);
  M.SetHotNode(M.HitTests().FindContainerDropTarget(E, P, Shift.Contains(ssCtrl)));
  // The insertion marker appears only for a text over the topic that already contains it.
  if (M.GetHotNode() && M.GetHotNode() == E->GetContainer() && FKind == etText)
    FindContainerTextDropMarker(M, static_cast<TMindMapText*>(E), P);
  else
    M.GetLabelInsertionMarker().Valid = false;
}

void TMindMapElementMover::MoveGroup(const TFloatPoint& P) {
  TMindMap& M = Map();
  TMapUpdate Update(M);
  // Members placed by automatic layout are left where they are.
  for (TMindMapNode* Member : static_cast<TNodeGroup*>(FElement)->Nodes())
    if (!Member->IsAutoLayout()) Member->SetPosition(Minus(P, Member->DragOffset));
}

bool TMindMapElementMover::EndDrag() {
  if (!FPressed) return false;
  TMindMap& M = Map();
  // Moved out so that the Reset below does not cancel the operation. The fields and markers after
  // it are copied because Reset clears them.
  std::shared_ptr<TIWUndoState> State = std::move(FPendingUndo);
  const std::vector<TMindMapNode*> Roots = FRootTopics;
  const TMindMapElementType Kind = FKind;
  const bool Single = FSingleSelection, WasDragging = FDragging, AltBranch = FAltBranch, PathMoved = FPathMoved;
  TMindMapNode* Hot = M.GetHotNode();
  const bool MarkerShown = M.GetRearrangeMarker().Valid;
  // Cleared first so that Reset does not reduce the selection before the drop has used it.
  FDragging = false;
  Reset();
  if (WasDragging) {
    switch (Kind) {
      case etNode:
        // A visible marker wins over a parent under the pointer. A branch drag passes no parent at
        // all.
        if (MarkerShown) {
          FDrops->DropNodesAtMarker(M, Roots, State, FStartPoint);
        } else {
          FDrops->ReparentNodes(M, AltBranch ? nullptr : Hot, Roots, State, M.Selection().HasMultiSelection());
        }
        break;
      case etImage:
      case etText: {
        std::vector<TMindMapElement*> Items;
        for (TMindMapElement* S : M.Selection().GetSelection(etsAll))
          if (S->GetElementType() == Kind) Items.push_back(S);
        // Hot may be null when no topic was under the pointer; it is passed on as it is.
        FDrops->ReattachElements(M, Hot, Items, State);
        break;
      }
      case etCrossLink:
      case etParentRelation:
        if (PathMoved && State) M.CommitUndoableOperation(State);
        break;
      case etNodeGroup:
        if (State) M.CommitUndoableOperation(State);
        break;
      case etNone:
        break;
    }
    if (Single || AltBranch) M.Selection().KeepPrimarySelection();
  }
  // Runs after a plain click too, not only after a drag.
  M.Selection().DeselectInvisible(TSingleSelection::ssKeep);
  return true;
}

void TMindMapElementMover::Reset() {
  // Read before the next lines clear both flags.
  const bool SingleDrag = FSingleSelection && FDragging;
  const TMindMapElementType Kind = FKind;
  FSingleSelection = FDragging = FAltBranch = FPathMoved = FMultiAtPress = false;
  FElement = nullptr;
  FRootTopics.clear();
  FHoldTimer.SetEnabled(false);
  if (FSnapEngine) FSnapEngine->ClearGuideLines();
  if (FPressed) {
    FPressed = false;
    TMindMap& M = Map();
    M.EndElementMove();
    if (Kind == etText) M.EndTextMove();
    M.SetHotNode(nullptr);
    M.GetRearrangeMarker().Valid = false;
    M.GetLabelInsertionMarker().Valid = false;
    if (SingleDrag) M.Selection().KeepPrimarySelection();
    FEditor.Invalidate();
  }
  FKind = etNone;
  // A state still here means EndDrag did not take it, so the started move is cancelled. It leaves
  // the member first, so it cannot be cancelled twice.
  if (std::shared_ptr<TIWUndoState> State = std::move(FPendingUndo)) Map().CancelUndoableOperation(State);
}

}  // namespace iw
