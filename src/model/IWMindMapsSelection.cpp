// The map's selection: the primary element, typed selection queries, selecting and toggling,
// ending the view's interaction and revealing topics.
#include <algorithm>

#include "model/IWMindMaps.h"
#include "model/IWMindMapsContained.h"
#include "model/IWMindMapsNodes.h"

namespace iw {

// Keeps the map's selection as an ordered list whose front is the primary element, mirrored by a
// Selected flag on each element. Selecting and toggling follow one order: pending edits are
// committed against the old primary, then list and flags change together, then SelectionChanged
// runs. Ending an interaction and committing edits are guarded against re-entry by flags on the
// map. Revealing a topic and marking the hot one leave the selection alone.
TMindMapElement* TMindMap::GetSelectedElement() const noexcept {
  return FSelection.empty() ? nullptr : FSelection.front();
}

TMindMapElementType TMindMap::GetSelectedElementType() const {
  TMindMapElement* E = GetSelectedElement();
  return E ? E->GetElementType() : etNone;
}

TMindMapNode* TMindMap::GetSelectedNode() const {
  return AsMindMapNode(GetSelectedElement());
}

// All or nothing: one element outside Types yields the empty list, not a filtered one. The
// reference is to the live selection, so copy it before a loop that selects or toggles.
const std::vector<TMindMapElement*>& TMindMap::GetSelection(TMindMapElementTypes Types) const {
  for (TMindMapElement* E : FSelection)
    if (!(Types & ElementTypeBit(E->GetElementType()))) return FEmptyList;
  return FSelection;
}

void TMindMap::SelectElement(TMindMapElement* Element) {
  // Selecting the sole selected element again does nothing. Null always goes on, clearing the
  // selection and notifying even if it was empty.
  if (Element && FSelection.size() == 1 && FSelection.front() == Element) return;
  NotifyBeforeSelectionChange(GetSelectedElement());
  for (TMindMapElement* E : FSelection) E->Selected = false;
  FSelection.clear();
  if (Element) {
    FSelection.push_back(Element);
    Element->Selected = true;
  }
  SelectionChanged();
}

void TMindMap::ToggleSelected(TMindMapElement* Element, bool AsPrimary) {
  if (!Element) return;
  NotifyBeforeSelectionChange(GetSelectedElement());
  if (!Element->Selected) {
    TMindMapElement* Primary = GetSelectedElement();
    // The selection holds one kind of element. Adding another kind starts afresh, except that
    // parent relations and cross links may be mixed.
    if (Primary && Primary->GetElementType() != Element->GetElementType() &&
        !(Primary->IsRelation() && Element->IsRelation())) {
      for (TMindMapElement* E : FSelection) E->Selected = false;
      FSelection.clear();
    }
    // The front is the primary element, so inserting there demotes the former one without
    // deselecting it.
    if (AsPrimary)
      FSelection.insert(FSelection.begin(), Element);
    else
      FSelection.push_back(Element);
    Element->Selected = true;
  } else {
    FSelection.erase(std::remove(FSelection.begin(), FSelection.end(), Element), FSelection.end());
    Element->Selected = false;
  }
  SelectionChanged();
}

// Only empties the list and clears the editors: no edits are committed, no Selected flag is
// touched and SelectionChanged is not called.
void TMindMap::ResetSelection() {
  FSelection.clear();
  if (FModelessEditor) FModelessEditor->Clear();
  ForEachHierarchyListener([&](TCustomHierarchyListener& L) { L.Clear(); });
}

void TMindMap::NotifyBeforeSelectionChange(TMindMapElement* Element) {
  if (FModelessEditor) FModelessEditor->CommitEdits(Element);
  ForEachHierarchyListener([&](TCustomHierarchyListener& L) { L.CommitEdits(Element); });
}

void TMindMap::CommitPendingEdits() {
  // Committing may lead back here, and the flag makes that inner call return at once. The guard
  // lowers it on every way out, exceptions included.
  if (!FModelessEditor || FCommitRunning) return;
  FCommitRunning = true;
  struct TGuard {
    bool& Flag;
    ~TGuard() { Flag = false; }
  } Guard{FCommitRunning};
  NotifyBeforeSelectionChange(GetSelectedElement());
}

TMindMapNode* TMindMap::EndEditorInteraction() {
  TMindMapNode* Node = GetSelectedNode();
  if (FEditor && !FInteractionRunning) {
    FInteractionRunning = true;
    struct TGuard {
      bool& Flag;
      ~TGuard() { Flag = false; }
    } Guard{FInteractionRunning};
    FEditor->CancelInteraction();
  }
  // The topic is read before the interaction is cancelled, so it is returned only if it is still
  // the primary element afterwards and the map is loaded.
  return FLoaded && Node && Node == GetSelectedElement() ? Node : nullptr;
}

void TMindMap::RevealNode(TMindMapNode* Node) {
  if (!Node) return;
  Node->SetHidden(false);
  // Every ancestor is both expanded and unhidden, since either state could keep the topic out of
  // sight. The topic's own collapsed state is left alone.
  for (TMindMapNode* P = Node->GetParent(); P; P = P->GetParent()) {
    P->SetCollapsed(false);
    P->SetHidden(false);
  }
}

void TMindMap::SetHotNode(TMindMapNode* Node) {
  if (Node == FHotNode) return;
  if (FHotNode) FHotNode->FHot = false;
  FHotNode = Node;
  if (Node) Node->FHot = true;
  ElementChanged(Node);
}

}  // namespace iw
