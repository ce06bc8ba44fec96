// The map's selection: the primary element, typed selection queries, selecting, toggling and
// focusing.
#include "model/document/IWMindMapsSelection.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/MindNodeStyleData.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

// Types must name only element types whose class is T or derives from it, because the static_cast
// rests on that type test alone. A null E gives null, so the getters below work on an empty
// selection.
template <class T>
T* PrimaryOfType(TMindMapElement* E, TMindMapElementTypes Types) {
  return E && Types.Contains(E->GetElementType()) ? static_cast<T*>(E) : nullptr;
}

}  // namespace

// Hands out the map's own list rather than a copy, so a change made through it takes effect in the
// document at once, although the method is const.
std::vector<TMindMapElement*>& TMapSelection::List() const noexcept {
  return FMap.FDoc.Selection;
}

// Clears the flag even when the element was not in the list. If the primary element is forgotten,
// the entry behind it becomes primary without notice.
void TMapSelection::Forget(TMindMapElement* Element) {
  auto It = std::find(List().begin(), List().end(), Element);
  if (It != List().end()) List().erase(It);
  Element->Selected = false;
}

// ---- Queries

TMindMapElement* TMapSelection::GetSelectedElement() const noexcept {
  return List().empty() ? nullptr : List().front();
}

TMindMapElementType TMapSelection::GetSelectedElementType() const {
  TMindMapElement* E = GetSelectedElement();
  return E ? E->GetElementType() : etNone;
}

TMindMapNode* TMapSelection::GetSelectedNode() const {
  return AsMindMapNode(GetSelectedElement());
}

TMindMapImage* TMapSelection::GetSelectedImage() const {
  return PrimaryOfType<TMindMapImage>(GetSelectedElement(), etsImages);
}

TMindMapText* TMapSelection::GetSelectedText() const {
  return PrimaryOfType<TMindMapText>(GetSelectedElement(), etsTexts);
}

TNodeGroup* TMapSelection::GetSelectedNodeGroup() const {
  return PrimaryOfType<TNodeGroup>(GetSelectedElement(), etsNodeGroups);
}

TMindMapRelation* TMapSelection::GetSelectedRelation() const {
  return PrimaryOfType<TMindMapRelation>(GetSelectedElement(), etsCrossLinks | etsParentRelations);
}

TContainedElement* TMapSelection::GetSelectedContainedElement() const {
  return PrimaryOfType<TContainedElement>(GetSelectedElement(), etsImages | etsTexts);
}

// One element of a foreign type hides the whole selection; there is no filtering. FEmptyList is a
// member so that the reference returned in that case outlives the call.
const std::vector<TMindMapElement*>& TMapSelection::GetSelection(TMindMapElementTypes Types) const {
  for (TMindMapElement* E : List())
    if (!Types.Contains(E->GetElementType())) return FEmptyList;
  return List();
}

bool TMapSelection::SelectionHasType(TMindMapElementTypes Types) const {
  return std::any_of(List().begin(), List().end(),
                     [Types](TMindMapElement* E) { return Types.Contains(E->GetElementType()); });
}

// For a selection in the order B2, A1, B1, where A and B are unselected parents, the groups are B
// then A and the result is B1, B2, A1. If B is selected as well, B1 and B2 are covered by it and
// drop out.
std::vector<TMindMapNode*> TMapSelection::GetSelectedRootNodes() const {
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
    // Climbs to the central theme at most and stops at the first selected ancestor, however far
    // above N it is.
    for (const TMindMapNode* P = N->GetParent(); P && !Covered; P = P->GetParent()) Covered = Selected.count(P) > 0;
    if (Covered) continue;
    // Groups.size() is the index the new group will get, so the group has to be appended right
    // after a successful insertion and before anything else is added to Groups.
    auto [It, Added] = GroupOfParent.try_emplace(N->GetParent(), Groups.size());
    if (Added) Groups.emplace_back();
    Groups[It->second].push_back(N);
  }
  for (auto& Group : Groups) {
    std::vector<std::pair<int, TMindMapNode*>> Keyed;
    Keyed.reserve(Group.size());
    // The sibling index is read once for each topic and kept as the sort key, so sorting does not
    // ask the topics again.
    for (TMindMapNode* N : Group) Keyed.emplace_back(N->GetIndex(), N);
    std::stable_sort(Keyed.begin(), Keyed.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    for (auto& [Index, N] : Keyed) List.push_back(N);
  }
  return List;
}

std::vector<std::string> TMapSelection::EnsureSelectedRootGuids() {
  std::vector<std::string> Guids;
  for (TMindMapNode* N : GetSelectedRootNodes()) Guids.push_back(N->EnsureGuid());
  return Guids;
}

// The roots are distinct topics, so an equal count together with no parent on any of them means
// that every central theme is selected. With two central themes, one theme plus a topic below the
// other also gives two roots, but the second has a parent and the answer is false.
bool TMapSelection::SelectionHoldsAllCentralThemes() const {
  const std::vector<TMindMapNode*> Roots = GetSelectedRootNodes();
  if (Roots.empty() || Roots.size() != static_cast<size_t>(FMap.GetCentralThemeCount())) return false;
  return std::all_of(Roots.begin(), Roots.end(), [](TMindMapNode* N) { return N->GetParent() == nullptr; });
}

std::string TMapSelection::GetSelectedElementGuid() const {
  TMindMapElement* E = GetSelectedElement();
  return E ? E->GetGuid() : std::string();
}

TElementFont TMapSelection::GetFontStyleOf(TMindMapElement* Element) const {
  if (TMindMapNode* N = AsMindMapNode(Element)) return {&N->GetStyle(), N->GetFontStyles(), N->GetFontSize()};
  if (Element && Element->GetElementType() == etText) {
    TTextStyle& Style = static_cast<TMindMapText*>(Element)->GetStyle();
    // A text without a font of its own takes the bits and the rounded size from the style
    // manager's text data. The style returned is still the text's own, so a caller that changes
    // the font writes to the text and not to the shared data.
    if (Style.IsFontDefined()) return {&Style, Style.GetFontStyles(), Style.GetFontSize()};
    const TMindNodeStyleData& Data = StyleManager().GetTextData();
    return {&Style, Data.GetFontStyles(), Round(Data.GetFontSize())};
  }
  return {};
}

TElementFont TMapSelection::GetSelectedFontStyle() const {
  return GetFontStyleOf(GetSelectedElement());
}

// ---- Changing the selection

void TMapSelection::SelectElement(TMindMapElement* Element) {
  // Selecting the sole selected element again raises no notification. A null Element does not stop
  // here, so clearing an already empty selection still notifies.
  if (Element && List().size() == 1 && List().front() == Element) return;
  // Has to come before the flags and the list change, so that listeners are told while the old
  // selection is still in place.
  FMap.NotifyBeforeSelectionChange(GetSelectedElement());
  for (TMindMapElement* E : List()) E->Selected = false;
  List().clear();
  if (Element) {
    List().push_back(Element);
    Element->Selected = true;
  }
  FMap.SelectionChanged();
}

void TMapSelection::ToggleSelected(TMindMapElement* Element, TSelectionRole Role) {
  if (!Element) return;
  FMap.NotifyBeforeSelectionChange(GetSelectedElement());
  if (!Element->Selected) {
    TMindMapElement* Primary = GetSelectedElement();
    // Keeps the list to one type, with relations of both kinds counting as one. If a cross link is
    // primary and a topic is toggled, the link is deselected and the topic ends up alone; a parent
    // relation would join the link.
    if (Primary && Primary->GetElementType() != Element->GetElementType() &&
        !(Primary->IsRelation() && Element->IsRelation())) {
      for (TMindMapElement* E : List()) E->Selected = false;
      List().clear();
    }
    // An element added at the back becomes primary only when the list was empty.
    if (Role == TSelectionRole::srPrimary)
      List().insert(List().begin(), Element);
    else
      List().push_back(Element);
    Element->Selected = true;
  } else {
    // Removing the primary element passes that role to the next entry in the list.
    List().erase(std::remove(List().begin(), List().end(), Element), List().end());
    Element->Selected = false;
  }
  FMap.SelectionChanged();
}

void TMapSelection::FocusElement(TMindMapElement* Element) {
  if (!Element) return;
  if (!Element->Selected) {
    SelectElement(Element);
    return;
  }
  if (Element == GetSelectedElement()) return;
  FMap.NotifyBeforeSelectionChange(GetSelectedElement());
  // The old entry is taken out before the element goes to the front; otherwise it would be listed
  // twice. The other entries keep their order.
  auto It = std::find(List().begin(), List().end(), Element);
  if (It != List().end()) List().erase(It);
  List().insert(List().begin(), Element);
  Element->Selected = true;
  FMap.SelectionChanged();
}

void TMapSelection::KeepPrimarySelection() {
  if (List().size() < 2) return;
  // Popping from the back leaves the front entry, the primary element, untouched. With fewer than
  // two elements selected the method has already returned and the view hears nothing.
  while (List().size() > 1) {
    List().back()->Selected = false;
    List().pop_back();
  }
  if (IMindMapEditor* View = FMap.GetEditor()) View->SelectionChanged();
}

// Touches none of the listed elements, so their Selected flags stay as they are. SelectionChanged
// is not raised; the notes editor and the hierarchy listeners are cleared directly instead.
void TMapSelection::ResetSelection() {
  List().clear();
  if (TCustomModelessEditor* Notes = FMap.GetModelessEditor()) Notes->Clear();
  FMap.ForEachHierarchyListener([&](TCustomHierarchyListener& L) { L.Clear(); });
}

void TMapSelection::DeselectInvisible(TSingleSelection Single) {
  if (List().size() > 1) {
    TMapUpdate Update(FMap);
    // Runs backwards because ToggleSelected erases the entry at I, which leaves the lower indices
    // valid. Each call also notifies the map, so the bound is tested again in case the list has
    // shrunk further.
    for (size_t I = List().size(); I-- > 0;) {
      if (I >= List().size()) continue;
      TMindMapElement* E = List()[I];
      if (!E->IsVisible()) ToggleSelected(E, TSelectionRole::srAdded);
    }
    return;
  }
  TMindMapElement* Primary = GetSelectedElement();
  if (Single == TSingleSelection::ssDeselect && Primary && !Primary->IsVisible()) SelectElement(nullptr);
}

void TMapSelection::DeselectContainedElements(TCompositeElement* Composite) {
  if (!Composite) return;
  for (int I = 0; I < Composite->GetElementCount(); ++I) {
    TContainedElement* E = Composite->GetElement(I);
    if (!E->Selected) continue;
    // When the primary element belongs to Composite the whole selection is dropped with the usual
    // notifications, and nothing is left to look for. Other members are taken out one by one
    // without notifying.
    if (E == GetSelectedElement()) {
      SelectElement(nullptr);
      return;
    }
    List().erase(std::remove(List().begin(), List().end(), E), List().end());
    E->Selected = false;
  }
}

// An unknown GUID leaves the selection as it was.
bool TMapSelection::SelectElementByGuid(std::string_view Guid) {
  TMindMapElement* E = FMap.FindElementByGuid(Guid);
  if (!E) return false;
  SelectElement(E);
  FMap.RevealNode(AsMindMapNode(E));
  FMap.MakeSelectionVisible();
  return true;
}

void TMapSelection::SelectNodesByGuids(const std::vector<std::string>& Guids) {
  if (Guids.empty()) return;
  TMapUpdate Update(FMap);
  bool First = true;
  for (const std::string& Guid : Guids) {
    TMindMapNode* N = FMap.FindNodeByGuid(Guid);
    // Unknown GUIDs are skipped, and the first topic found replaces the old selection. If none is
    // found, the old selection stays.
    if (!N) continue;
    if (First) {
      SelectElement(N);
      FMap.RevealNode(N);
      First = false;
    } else if (!N->Selected) {
      ToggleSelected(N, TSelectionRole::srAdded);
    }
    FMap.RequestChanges(mcShowSelection);
  }
}

}  // namespace iw
