// The map's selection: the primary element, typed selection queries, selecting, toggling and
// focusing, ending the view's interaction, revealing topics, hit testing and the drop targets of
// drags.
#include "model/document/IWMindMaps.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "model/basics/LayoutOpts.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/MindNodeStyleData.h"
#include "platform/MainLoop.h"
#include "platform/ProgramHooks.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

template <class T>
T* PrimaryOfType(TMindMapElement* E, TMindMapElementTypes Types) {
  return E && (Types & ElementTypeBit(E->GetElementType())) ? static_cast<T*>(E) : nullptr;
}

struct TFlagGuard {
  bool& Flag;
  explicit TFlagGuard(bool& F) : Flag(F) { Flag = true; }
  ~TFlagGuard() { Flag = false; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;
};

}  // namespace

// ---- Queries

TMindMapElement* TMindMap::GetSelectedElement() const noexcept {
  return FDoc.Selection.empty() ? nullptr : FDoc.Selection.front();
}

TMindMapElementType TMindMap::GetSelectedElementType() const {
  TMindMapElement* E = GetSelectedElement();
  return E ? E->GetElementType() : etNone;
}

TMindMapNode* TMindMap::GetSelectedNode() const {
  return AsMindMapNode(GetSelectedElement());
}

TMindMapImage* TMindMap::GetSelectedImage() const {
  return PrimaryOfType<TMindMapImage>(GetSelectedElement(), etsImages);
}

TMindMapText* TMindMap::GetSelectedText() const {
  return PrimaryOfType<TMindMapText>(GetSelectedElement(), etsTexts);
}

TNodeGroup* TMindMap::GetSelectedNodeGroup() const {
  return PrimaryOfType<TNodeGroup>(GetSelectedElement(), etsNodeGroups);
}

TMindMapRelation* TMindMap::GetSelectedRelation() const {
  return PrimaryOfType<TMindMapRelation>(GetSelectedElement(), etsCrossLinks | etsParentRelations);
}

TContainedElement* TMindMap::GetSelectedContainedElement() const {
  return PrimaryOfType<TContainedElement>(GetSelectedElement(), etsImages | etsTexts);
}

const std::vector<TMindMapElement*>& TMindMap::GetSelection(TMindMapElementTypes Types) const {
  for (TMindMapElement* E : FDoc.Selection)
    if (!(Types & ElementTypeBit(E->GetElementType()))) return FEmptyList;
  return FDoc.Selection;
}

bool TMindMap::SelectionHasType(TMindMapElementTypes Types) const {
  return std::any_of(FDoc.Selection.begin(), FDoc.Selection.end(),
                     [Types](TMindMapElement* E) { return (Types & ElementTypeBit(E->GetElementType())) != 0; });
}

std::vector<TMindMapNode*> TMindMap::GetSelectedRootNodes() const {
  std::vector<TMindMapNode*> List;
  const std::vector<TMindMapElement*>& Selection = GetSelection(etsNodes);
  if (Selection.empty()) return List;
  std::unordered_set<const TMindMapNode*> Selected;
  Selected.reserve(Selection.size());
  for (TMindMapElement* E : Selection) Selected.insert(static_cast<TMindMapNode*>(E));
  // Roots grouped by parent (nil for the central themes), groups in order of first appearance.
  // Each group is then sorted by sibling index alone, which is a strict weak order; comparing
  // siblings by index and everything else by selection position in one comparison is not one.
  std::vector<std::vector<TMindMapNode*>> Groups;
  std::unordered_map<const TMindMapNode*, size_t> GroupOfParent;
  for (TMindMapElement* E : Selection) {
    auto* N = static_cast<TMindMapNode*>(E);
    bool Covered = false;
    for (const TMindMapNode* P = N->GetParent(); P && !Covered; P = P->GetParent()) Covered = Selected.count(P) > 0;
    if (Covered) continue;
    auto [It, Added] = GroupOfParent.try_emplace(N->GetParent(), Groups.size());
    if (Added) Groups.emplace_back();
    Groups[It->second].push_back(N);
  }
  for (auto& Group : Groups) {
    std::vector<std::pair<int, TMindMapNode*>> Keyed;
    Keyed.reserve(Group.size());
    for (TMindMapNode* N : Group) Keyed.emplace_back(N->GetIndex(), N);
    std::stable_sort(Keyed.begin(), Keyed.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    for (auto& [Index, N] : Keyed) List.push_back(N);
  }
  return List;
}

std::vector<std::string> TMindMap::EnsureSelectedRootGuids() {
  std::vector<std::string> Guids;
  for (TMindMapNode* N : GetSelectedRootNodes()) Guids.push_back(N->EnsureGuid());
  return Guids;
}

bool TMindMap::SelectionHoldsAllCentralThemes() const {
  const std::vector<TMindMapNode*> Roots = GetSelectedRootNodes();
  if (Roots.empty() || Roots.size() != FDoc.CentralThemes.size()) return false;
  return std::all_of(Roots.begin(), Roots.end(), [](TMindMapNode* N) { return N->GetParent() == nullptr; });
}

std::string TMindMap::GetSelectedElementGuid() const {
  TMindMapElement* E = GetSelectedElement();
  return E ? E->GetGuid() : std::string();
}

TElementFont TMindMap::GetFontStyleOf(TMindMapElement* Element) const {
  if (TMindMapNode* N = AsMindMapNode(Element)) return {&N->GetStyle(), N->GetFontStyles(), N->GetFontSize()};
  if (Element && Element->GetElementType() == etText) {
    TTextStyle& Style = static_cast<TMindMapText*>(Element)->GetStyle();
    if (Style.IsFontDefined()) return {&Style, Style.GetFontStyles(), Style.GetFontSize()};
    const TMindNodeStyleData& Data = StyleManager().GetTextData();
    return {&Style, Data.GetFontStyles(), Round(Data.GetFontSize())};
  }
  return {};
}

TElementFont TMindMap::GetSelectedFontStyle() const {
  return GetFontStyleOf(GetSelectedElement());
}

// ---- Changing the selection

void TMindMap::SelectElement(TMindMapElement* Element) {
  if (Element && FDoc.Selection.size() == 1 && FDoc.Selection.front() == Element) return;
  NotifyBeforeSelectionChange(GetSelectedElement());
  for (TMindMapElement* E : FDoc.Selection) E->Selected = false;
  FDoc.Selection.clear();
  if (Element) {
    FDoc.Selection.push_back(Element);
    Element->Selected = true;
  }
  SelectionChanged();
}

void TMindMap::ToggleSelected(TMindMapElement* Element, TSelectionRole Role) {
  if (!Element) return;
  NotifyBeforeSelectionChange(GetSelectedElement());
  if (!Element->Selected) {
    TMindMapElement* Primary = GetSelectedElement();
    if (Primary && Primary->GetElementType() != Element->GetElementType() &&
        !(Primary->IsRelation() && Element->IsRelation())) {
      for (TMindMapElement* E : FDoc.Selection) E->Selected = false;
      FDoc.Selection.clear();
    }
    if (Role == TSelectionRole::srPrimary)
      FDoc.Selection.insert(FDoc.Selection.begin(), Element);
    else
      FDoc.Selection.push_back(Element);
    Element->Selected = true;
  } else {
    FDoc.Selection.erase(std::remove(FDoc.Selection.begin(), FDoc.Selection.end(), Element), FDoc.Selection.end());
    Element->Selected = false;
  }
  SelectionChanged();
}

void TMindMap::FocusElement(TMindMapElement* Element) {
  if (!Element) return;
  if (!Element->Selected) {
    SelectElement(Element);
    return;
  }
  if (Element == GetSelectedElement()) return;
  NotifyBeforeSelectionChange(GetSelectedElement());
  auto It = std::find(FDoc.Selection.begin(), FDoc.Selection.end(), Element);
  if (It != FDoc.Selection.end()) FDoc.Selection.erase(It);
  FDoc.Selection.insert(FDoc.Selection.begin(), Element);
  Element->Selected = true;
  SelectionChanged();
}

void TMindMap::KeepPrimarySelection() {
  if (FDoc.Selection.size() < 2) return;
  while (FDoc.Selection.size() > 1) {
    FDoc.Selection.back()->Selected = false;
    FDoc.Selection.pop_back();
  }
  if (FEditor) FEditor->SelectionChanged();
}

void TMindMap::ResetSelection() {
  FDoc.Selection.clear();
  if (FModelessEditor) FModelessEditor->Clear();
  ForEachHierarchyListener([&](TCustomHierarchyListener& L) { L.Clear(); });
}

void TMindMap::DeselectInvisible(TSingleSelection Single) {
  if (FDoc.Selection.size() > 1) {
    TMapUpdate Update(*this);
    for (size_t I = FDoc.Selection.size(); I-- > 0;) {
      if (I >= FDoc.Selection.size()) continue;
      TMindMapElement* E = FDoc.Selection[I];
      if (!E->IsVisible()) ToggleSelected(E, TSelectionRole::srAdded);
    }
    return;
  }
  TMindMapElement* Primary = GetSelectedElement();
  if (Single == TSingleSelection::ssDeselect && Primary && !Primary->IsVisible()) SelectElement(nullptr);
}

void TMindMap::DeselectContainedElements(TCompositeElement* Composite) {
  if (!Composite) return;
  for (int I = 0; I < Composite->GetElementCount(); ++I) {
    TContainedElement* E = Composite->GetElement(I);
    if (!E->Selected) continue;
    if (E == GetSelectedElement()) {
      SelectElement(nullptr);
      return;
    }
    FDoc.Selection.erase(std::remove(FDoc.Selection.begin(), FDoc.Selection.end(), E), FDoc.Selection.end());
    E->Selected = false;
  }
}

bool TMindMap::SelectElementByGuid(std::string_view Guid) {
  TMindMapElement* E = FindElementByGuid(Guid);
  if (!E) return false;
  SelectElement(E);
  RevealNode(AsMindMapNode(E));
  MakeSelectionVisible();
  return true;
}

void TMindMap::SelectNodesByGuids(const std::vector<std::string>& Guids) {
  if (Guids.empty()) return;
  TMapUpdate Update(*this);
  bool First = true;
  for (const std::string& Guid : Guids) {
    TMindMapNode* N = FindNodeByGuid(Guid);
    if (!N) continue;
    if (First) {
      SelectElement(N);
      RevealNode(N);
      First = false;
    } else if (!N->Selected) {
      ToggleSelected(N, TSelectionRole::srAdded);
    }
    FChangeFlags |= mcShowSelection;
  }
}

void TMindMap::NotifyBeforeSelectionChange(TMindMapElement* Element) {
  if (FModelessEditor) FModelessEditor->CommitEdits(Element);
  ForEachHierarchyListener([&](TCustomHierarchyListener& L) { L.CommitEdits(Element); });
}

void TMindMap::CommitPendingEdits() {
  if (!FModelessEditor || FCommitRunning) return;
  TFlagGuard Guard(FCommitRunning);
  NotifyBeforeSelectionChange(GetSelectedElement());
}

TMindMapNode* TMindMap::EndEditorInteraction() {
  // The selection is read only once the interaction is over: closing the in-place editor of a new
  // topic left empty deletes that topic, and a topic taken before would then be gone.
  if (FEditor && !FInteractionRunning) {
    TFlagGuard Guard(FInteractionRunning);
    FEditor->CancelInteraction();
  }
  return FLoaded ? GetSelectedNode() : nullptr;
}

void TMindMap::EditSelected() {
  if (!GetSelectedElement()) return;
  EndEditorInteraction();
  KeepPrimarySelection();
  // Read after the interaction ended, which may have freed the element selected before.
  TMindMapElement* E = GetSelectedElement();
  if (!E || !FEditor || !E->IsVisible()) return;
  if (TMindMapNode* N = AsMindMapNode(E))
    FEditor->EditNodeText(N);
  else if (E->GetElementType() == etText)
    FEditor->OpenInplaceEditor(static_cast<TMindMapText*>(E), nullptr, false);
}

// ---- Reveal

void TMindMap::RevealNode(TMindMapNode* Node) {
  if (!Node) return;
  Node->SetHidden(false);
  for (TMindMapNode* P = Node->GetParent(); P; P = P->GetParent()) {
    P->SetCollapsed(false);
    P->SetHidden(false);
  }
}

void TMindMap::RevealElement(TMindMapElement* Element) {
  if (!Element) return;
  switch (Element->GetElementType()) {
    case etNode:
      RevealNode(static_cast<TMindMapNode*>(Element));
      return;
    case etImage:
    case etText: {
      TCompositeElement* Container = static_cast<TContainedElement*>(Element)->GetContainer();
      if (!Container) return;
      if (TMindMapNode* N = AsMindMapNode(Container)) {
        RevealNode(N);
      } else if (Container->IsRelation()) {
        auto* R = static_cast<TMindMapRelation*>(Container);
        RevealNode(R->GetSource());
        RevealNode(R->GetTarget());
      }
      return;
    }
    case etNone:
    case etCrossLink:
    case etParentRelation:
    case etNodeGroup:
      return;
  }
}

void TMindMap::SetHotNode(TMindMapNode* Node) {
  if (Node == FDoc.HotNode) return;
  if (FDoc.HotNode) FDoc.HotNode->FHot = false;
  FDoc.HotNode = Node;
  if (Node) Node->FHot = true;
  ElementChanged(Node);
}

// ---- Hit testing

TMindMapElement* TMindMap::HitTest(const TFloatPoint& Point, const TMindMapNode* Exclude,
                                   TContainedElements Contained) const {
  for (auto It = FDoc.CentralThemes.rbegin(); It != FDoc.CentralThemes.rend(); ++It)
    if (TMindMapElement* E = (*It)->FindAt(Point, Exclude, Contained)) return E;
  return nullptr;
}

TMindMapNode* TMindMap::FindTopicAt(const TFloatPoint& Point, const TMindMapNode* Exclude) const {
  return AsMindMapNode(HitTest(Point, Exclude, TContainedElements::ceSkip));
}

TMindMapNode* TMindMap::FindNodeAt(const TFloatPoint& Point) const {
  for (auto It = FDoc.CentralThemes.rbegin(); It != FDoc.CentralThemes.rend(); ++It)
    if (TMindMapNode* N = (*It)->FindIndicatorAt(Point)) return N;
  return nullptr;
}

TMindMapElement* TMindMap::FindRelationAt(const TFloatPoint& Point) const {
  auto Test = [&Point](TMindMapRelation& R) -> TMindMapElement* {
    if (!R.IsVisible()) return nullptr;
    if (TContainedElement* E = R.FindElementAt(Point, nullptr)) return E;
    return R.HitTest(Point) ? &R : nullptr;
  };
  for (auto It = FDoc.CrossLinks.rbegin(); It != FDoc.CrossLinks.rend(); ++It)
    if (TMindMapElement* E = Test(**It)) return E;
  for (auto& N : FDoc.Nodes)
    if (TMindMapElement* E = Test(N->GetParentRelation())) return E;
  return nullptr;
}

TNodeGroup* TMindMap::FindNodeGroupAt(const TFloatPoint& Point) const {
  for (auto It = FDoc.NodeGroups.rbegin(); It != FDoc.NodeGroups.rend(); ++It)
    if ((*It)->HitTest(Point)) return It->get();
  return nullptr;
}

TMindMapNode* TMindMap::FindDropParent(TMindMapNode* Node, const std::vector<TMindMapNode*>& Nodes,
                                       const TFloatPoint& Point) const {
  if (!Node || Nodes.empty()) return nullptr;
  TMindMapNode* Candidate = FindTopicAt(Point, Node);
  if (!Candidate) return nullptr;
  const TLayoutMode Own = Candidate->GetLayoutMode();
  const TLayoutMode Effective = Own != TLayoutMode::lmParent ? Own : Candidate->GetInheritedLayoutMode();
  if (Effective == TLayoutMode::lmMatrix || Candidate == Node->GetParent()) return nullptr;
  for (TMindMapNode* N : Nodes)
    if (N && (N->GetParent() == Candidate || !N->CanMoveTo(Candidate))) return nullptr;
  return Candidate;
}

TMindMapNode* TMindMap::FindContainerDropTarget(TContainedElement* Element, const TFloatPoint& Point,
                                                bool CtrlDown) const {
  if (!Element) return nullptr;
  TMindMapNode* Own = AsMindMapNode(Element->GetContainer());
  if (!Own) return nullptr;
  TMindMapNode* Target = FindTopicAt(Point, nullptr);
  if (Target != Own) return Target;
  if (IsNestedLabel(Element)) return Target;
  return CtrlDown ? nullptr : Target;
}

namespace {
TRearrangeMarkerTest& MarkerTest() {
  AssertMainThread();
  static TRearrangeMarkerTest Test = nullptr;
  return Test;
}
}  // namespace

void SetRearrangeMarkerTest(TRearrangeMarkerTest Test) noexcept {
  NoteHookInstalled("SetRearrangeMarkerTest", static_cast<bool>(Test));
  MarkerTest() = Test;
}

void UpdateRearrangeMarker(TMindMap& Map, TMindMapNode* Node, const std::vector<TMindMapNode*>& Nodes,
                           const TFloatPoint& Point) {
  const TRearrangeMarkerTest Test = MarkerTest();
  if (!Test || !Test(Map, Node, Nodes, Point)) Map.GetRearrangeMarker().Clear();
}

void FindContainerTextDropMarker(TMindMap& Map, TMindMapText* Text, const TFloatPoint& Point) {
  TRearrangeMarker& Marker = Map.GetLabelInsertionMarker();
  TCompositeElement* Container = Text ? Text->GetContainer() : nullptr;
  if (Container && Text->IsNested()) {
    TContainedElement* Under = Container->FindElementAt(Point, Text);
    if (IsNestedLabel(Under)) {
      Marker.Rect = Under->Bounds();
      Marker.Valid = true;
      return;
    }
  }
  Marker.Valid = false;
}

}  // namespace iw
