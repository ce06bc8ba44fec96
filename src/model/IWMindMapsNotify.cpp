// The map's update bracket, its change notifications, the style and image-store handlers and the
// derived-state pipeline that runs before painting.
#include "model/IWMindMaps.h"

#include <algorithm>

#include "model/IWMindMapsNodes.h"
#include "model/IWMindMapsRelations.h"
#include "model/IWStyleManager.h"
#include "model/NestedNodeLayouters.h"

namespace iw {

// ---- The bracket

void TMindMap::BeginUpdate() {
  if (FUpdateCount++ == 0) FChangeFlags = 0;
}

void TMindMap::EndUpdate() {
  if (FUpdateCount <= 0 || --FUpdateCount > 0) return;
  // The requests of this bracket are taken as they stand and the word is cleared before anything
  // is dispatched: a notifier that opens a bracket of its own during the dispatch starts from an
  // empty word and dispatches its own requests, so none of the outer requests can be lost on the
  // way, and a view that raises leaves no stale request behind. Without a view they are dropped.
  const TMindMapChanges Flags = FChangeFlags;
  FChangeFlags = 0;
  if (FEditor && Flags != 0) DispatchChanges(Flags);
}

void TMindMap::DispatchChanges(TMindMapChanges Flags) {
  if (Flags & mcHierarchy) HierarchyChanged();
  if ((Flags & mcViewState) && FEditor) FEditor->SetViewState(FViewState);
  if ((Flags & mcStyleSheet) && FEditor) FEditor->StyleSheetChanged(FStyleSheet);
  if ((Flags & mcTitle) && FEditor) FEditor->MapTitleChanged();
  if (Flags & mcSelection) SelectionChanged();
  if ((Flags & mcLayout) && FEditor) FEditor->LayoutChanged(nullptr);
  if ((Flags & mcContent) && FEditor) FEditor->Invalidate();
  if ((Flags & mcShowSelection) && GetSelectedElement()) MakeSelectionVisible();
  // The map search re-runs here once it exists (mcSearch while a search is active).
}

// ---- Notifiers

void TMindMap::ElementChanged(TMindMapElement*) {
  if (IsUpdating())
    FChangeFlags |= mcContent;
  else if (FEditor)
    FEditor->Invalidate();
}

void TMindMap::ElementLayoutChanged(TMindMapElement* Element) {
  if (IsUpdating()) {
    FChangeFlags |= mcContent | mcLayout;
    return;
  }
  if (!FEditor) return;
  FEditor->Invalidate();
  if (Element && Element == GetSelectedElement()) FEditor->LayoutChanged(Element);
}

void TMindMap::ElementSizeChanged(TMindMapElement* Element) {
  FLayoutDirty = true;
  ElementLayoutChanged(Element);
}

void TMindMap::SelectionChanged() {
  if (IsUpdating()) {
    FChangeFlags |= mcSelection;
    return;
  }
  TMindMapElement* Primary = GetSelectedElement();
  if (FEditor) FEditor->SelectionChanged();
  if (FModelessEditor) FModelessEditor->SelectionChanged(Primary);
  ForEachHierarchyListener([&](TCustomHierarchyListener& L) { L.SelectionChanged(Primary); });
}

void TMindMap::TitleChanged() {
  if (IsUpdating())
    FChangeFlags |= mcTitle;
  else if (FEditor)
    FEditor->MapTitleChanged();
}

void TMindMap::HierarchyChanged() {
  FLevelsDirty = true;
  if (IsUpdating()) {
    FChangeFlags |= mcHierarchy;
    return;
  }
  ForEachHierarchyListener([&](TCustomHierarchyListener& L) { L.HierarchyChanged(); });
  TNestedNodeLayouter::PropagateLayoutKinds(*this);
}

void TMindMap::CentralThemesChanged() {
  TMapUpdate Update(*this);
  for (auto& N : FNodes) N->Invalidate(nfSize | nfNumbering);
  FChangeFlags |= mcContent | mcHierarchy;
}

void TMindMap::SearchContentChanged() {
  if (IsUpdating()) {
    FChangeFlags |= mcSearch | mcHierarchy;
    FLevelsDirty = true;
  }
  // Outside a bracket the map search runs again at once, once the search exists.
}

void TMindMap::MakeSelectionVisible() {
  if (IsUpdating()) {
    FChangeFlags |= mcShowSelection;
    return;
  }
  TMindMapElement* Primary = GetSelectedElement();
  if (!FEditor || !Primary) return;
  if (FLayoutDirty) UpdateLayout();
  if (FEditor) FEditor->MakeNodeVisible(Primary, 0);
}

// ---- Styles

void TMindMap::SetStyleSheet(TStyleSheet* Sheet) {
  if (Sheet == FStyleSheet) return;
  if (!IsLoading()) PushUndo(ModelText("undoable_op_change_style", "Change Style"));
  ApplyStyleSheet(Sheet);
}

void TMindMap::ApplyStyleSheet(TStyleSheet* Sheet) {
  FStyleSheet = Sheet;
  if (!Sheet) return;
  TMapUpdate Update(*this);
  Sheet->ApplyTo(*this);
  FChangeFlags |= mcContent | mcStyleSheet;
  if (!IsLoading()) FModified = true;
}

void TMindMap::MapStyleChanged() {
  TMapUpdate Update(*this);
  StyleChanged();
  FLayoutDirty = true;
  FChangeFlags |= mcContent;
}

void TMindMap::StyleDefaultsChanged() {
  if (IsLoading()) return;
  TMapUpdate Update(*this);
  for (auto& N : FNodes) N->Invalidate(nfLineSize | nfSize);
  const std::vector<TMindMapNode*> Themes = FCentralThemes;
  for (TMindMapNode* Theme : Themes) {
    if (FStyleSheet) {
      FStyleSheet->ApplyToBranch(*Theme);
    } else {
      std::vector<TMindMapNode*> Branch;
      Theme->AddSubtreeToList(Branch);
      for (TMindMapNode* N : Branch) TStyleSheet::ApplyLevel(*N);
    }
  }
}

void TMindMap::StyleChanged() {
  TMapUpdate Update(*this);
  for (auto& N : FNodes) {
    N->TextStyleChanged();
    N->GetParentRelation().TextStyleChanged();
  }
  for (auto& L : FCrossLinks) L->TextStyleChanged();
}

void TMindMap::InvalidateAll() {
  TMapUpdate Update(*this);
  StyleChanged();
  for (auto& N : FNodes) N->Invalidate(nfText);
}

void TMindMap::NodeStyleDataChanged() {
  for (auto& N : FNodes) N->StyleDataChanged();
}

void TMindMap::StyleSheetChanged(TStyleSheet* Sheet) {
  if (Sheet && Sheet == FStyleSheet) ApplyStyleSheet(Sheet);
}

void TMindMap::StyleSheetDeleted(TStyleSheet* Sheet) {
  if (Sheet && Sheet == FStyleSheet) ApplyStyleSheet(StyleManager().GetDefaultStyleSheet());
}

void TMindMap::ImageStoreChanged(TNamedPngSurfaceCache* Store, std::string_view Key, int Change) {
  if (!Store || Store != FImageCache) return;
  TMapUpdate Update(*this);
  for (auto& N : FNodes) {
    N->ImageStoreChanged(Key, Change);
    N->GetParentRelation().ImageStoreChanged(Key, Change);
  }
  for (auto& L : FCrossLinks) L->ImageStoreChanged(Key, Change);
}

// ---- Derived state

void TMindMap::UpdateLayout() {
  TMapUpdate Update(*this);
  if (FLevelsDirty) UpdateLevels();
  for (auto& N : FNodes) {
    N->UpdateElementSizes();
    N->Validate();
    N->GetParentRelation().UpdateElementSizes();
  }
  for (auto& L : FCrossLinks) L->UpdateElementSizes();
  if (!FLayoutDirty) return;
  UpdateRelationGeometry();
  Relayout();
  UpdateCrossLinkPaths();
  UpdateNodeGroupBounds();
}

void TMindMap::Relayout() {
  if (FRelayoutRunning) return;
  FRelayoutRunning = true;
  struct TGuard {
    bool& Flag;
    ~TGuard() { Flag = false; }
  } Guard{FRelayoutRunning};
  if (FElementMoveCount > 0) {
    TMapUpdate Update(*this);
    TNestedNodeLayouter::FreeFormPostStep(*this);
    return;
  }
  for (auto& N : FNodes) {
    N->UpdateSize();
    N->ComputedAlign = staCenter;
    N->LayoutSide = 1;
  }
  TNestedNodeLayouter::LayoutMap(*this);
  FChangeFlags |= mcLayout | mcSelection;
  FLayoutDirty = false;
}

void TMindMap::UpdateLevels() {
  std::vector<TMindMapNode*> List;
  List.reserve(FNodes.size());
  for (TMindMapNode* Theme : FCentralThemes) Theme->AddSubtreeToList(List);
  // Children before their parents, so that a roll-up reads fresh values.
  for (auto It = List.rbegin(); It != List.rend(); ++It) (*It)->UpdateRollUpProgress();
  FLevelsDirty = false;
}

void TMindMap::UpdateRelationGeometry() {
  for (auto& N : FNodes) N->GetParentRelation().UpdateLineGeometry();
  for (auto& L : FCrossLinks) L->UpdateLineGeometry();
}

void TMindMap::UpdateCrossLinkPaths() {
  for (auto& L : FCrossLinks) L->UpdatePath();
}

void TMindMap::UpdateNodeGroupBounds() {
  for (auto& G : FNodeGroups) G->UpdateBounds();
}

void TMindMap::RefreshTopicLinks() {
  for (auto& N : FNodes)
    if (N->HasLink()) N->RefreshLink();
}

}  // namespace iw
