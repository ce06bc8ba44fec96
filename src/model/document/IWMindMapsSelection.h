// The selection of a map: the primary element, typed selection queries, selecting, toggling and
// focusing. The selected elements travel with the document (undo restores them), so the list
// itself stays in the map; this object is the one place that reads and changes it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/document/IWMindMaps.h"

namespace iw {

class TMapSelection {
 public:
  explicit TMapSelection(TMindMap& Map) noexcept : FMap(Map) {}
  TMapSelection(const TMapSelection&) = delete;
  TMapSelection& operator=(const TMapSelection&) = delete;

  // The selection holds elements of one type, except that cross links and parent relations go
  // together; its first entry is the primary element.
  TMindMapElement* GetSelectedElement() const noexcept;
  TMindMapElementType GetSelectedElementType() const;
  TMindMapNode* GetSelectedNode() const;
  TMindMapImage* GetSelectedImage() const;
  TMindMapText* GetSelectedText() const;
  TNodeGroup* GetSelectedNodeGroup() const;
  // A primary cross link or parent relation.
  TMindMapRelation* GetSelectedRelation() const;
  // A primary free text or image.
  TContainedElement* GetSelectedContainedElement() const;
  bool HasMultiSelection() const noexcept { return List().size() > 1; }
  // The selection list itself when every selected element's type is in Types (an empty selection
  // too), else an empty list. The list changes with the selection: callers that change the map
  // while they walk it take a copy.
  const std::vector<TMindMapElement*>& GetSelection(TMindMapElementTypes Types) const;
  bool SelectionHasType(TMindMapElementTypes Types) const;
  // Appends the selected topics none of whose ancestors is selected: grouped by parent (central
  // themes form one group) in the order each group first appears in the selection, each group in
  // sibling order. Nothing for a selection that holds anything but topics.
  std::vector<TMindMapNode*> GetSelectedRootNodes() const;
  // The GUIDs of the selected root topics in that order, made where missing (which marks the map
  // modified).
  std::vector<std::string> EnsureSelectedRootGuids();
  // The selected root topics are exactly the central themes; false without selected topics.
  bool SelectionHoldsAllCentralThemes() const;
  // The primary element's GUID when it has one; none is made.
  std::string GetSelectedElementGuid() const;
  // The style that sets the font of the element (a topic's or free text's own style; nil for any
  // other element) with the font style bits and size in points it draws with.
  TElementFont GetFontStyleOf(TMindMapElement* Element) const;
  TElementFont GetSelectedFontStyle() const;

  void SelectElement(TMindMapElement* Element);
  void Select(TMindMapElement* Element) { SelectElement(Element); }
  // Deselects a selected element, or adds an unselected one (first for srPrimary); an element of
  // another type than the primary one replaces the selection.
  void ToggleSelected(TMindMapElement* Element, TSelectionRole Role);
  // Makes a selected element primary, or an unselected one the only selection.
  void FocusElement(TMindMapElement* Element);
  // Leaves only the primary element selected and tells the view (nothing else is told).
  void KeepPrimarySelection();
  void ResetSelection();
  // Deselects the elements that are not visible; a single selected element only for ssDeselect.
  void DeselectInvisible(TSingleSelection Single);
  // Removes the free texts and images of Composite from the selection.
  void DeselectContainedElements(TCompositeElement* Composite);
  // Selects the element alone, reveals it and asks for it to be shown; false when none has Guid.
  bool SelectElementByGuid(std::string_view Guid);
  // Selects the topics named (the first alone, the others added), revealed and to be shown.
  void SelectNodesByGuids(const std::vector<std::string>& Guids);

 private:
  // The map takes an element about to be freed out of the selection, without telling anyone.
  friend class TMindMap;
  void Forget(TMindMapElement* Element);

  std::vector<TMindMapElement*>& List() const noexcept;
  TMindMap& FMap;
  std::vector<TMindMapElement*> FEmptyList;
};

}  // namespace iw
