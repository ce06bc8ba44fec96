// Hit testing of a map, in map coordinates: the element, topic, indicator, relation or group
// border under a point, and the drop targets and markers of drags.
#pragma once

#include <vector>

#include "model/document/IWMindMaps.h"

namespace iw {

class TMapHitTests {
 public:
  explicit TMapHitTests(const TMindMap& Map) noexcept : FMap(Map) {}
  TMapHitTests(const TMapHitTests&) = delete;
  TMapHitTests& operator=(const TMapHitTests&) = delete;

  // Searches the branches of the central themes (the later theme, the later sibling and a
  // descendant win), skipping Exclude itself but not its descendants; with ceInclude the free
  // texts and images of a topic come before its shape.
  TMindMapElement* HitTest(const TFloatPoint& Point, const TMindMapNode* Exclude, TContainedElements Contained) const;
  TMindMapNode* FindTopicAt(const TFloatPoint& Point, const TMindMapNode* Exclude) const;
  // The topic whose collapsed-branch indicator or hidden-topic marker is at Point.
  TMindMapNode* FindNodeAt(const TFloatPoint& Point) const;
  // A free text or image of a visible relation, or the relation whose path is hit; cross links
  // (the last first) before parent relations.
  TMindMapElement* FindRelationAt(const TFloatPoint& Point) const;
  // The topmost group border at Point.
  TNodeGroup* FindNodeGroupAt(const TFloatPoint& Point) const;
  // The topic under Point that the dragged topics (Node among Nodes) may move under, or nil: not
  // a matrix, not the current parent of a dragged topic, not one of them or their descendants.
  TMindMapNode* FindDropParent(TMindMapNode* Node, const std::vector<TMindMapNode*>& Nodes,
                               const TFloatPoint& Point) const;
  // The topic under Point that a dragged free text or image of a topic may move into, or nil;
  // with CtrlDown the element's own topic is refused except for a nested label.
  TMindMapNode* FindContainerDropTarget(TContainedElement* Element, const TFloatPoint& Point, bool CtrlDown) const;

 private:
  const TMindMap& FMap;
};

// Drag support of the map editor. The drop-position test of the layout code fills the rearrange
// marker for topics dragged to Point; when it finds none (or none is installed) the marker is
// cleared and hidden.
using TRearrangeMarkerTest = bool (*)(TMindMap& Map, TMindMapNode* Node, const std::vector<TMindMapNode*>& Nodes,
                                      const TFloatPoint& Point);
void SetRearrangeMarkerTest(TRearrangeMarkerTest Test) noexcept;
void UpdateRearrangeMarker(TMindMap& Map, TMindMapNode* Node, const std::vector<TMindMapNode*>& Nodes,
                           const TFloatPoint& Point);
// Shows the label insertion marker over the nested label of Text's container under Point, when
// Text is a nested label; hides it otherwise.
void FindContainerTextDropMarker(TMindMap& Map, TMindMapText* Text, const TFloatPoint& Point);

}  // namespace iw
