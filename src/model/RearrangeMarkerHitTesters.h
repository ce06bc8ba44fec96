// Where topics dragged inside automatically laid-out branches would land: one tester per layout
// kind fills the map's rearrange marker (a bar between siblings, before the first or after the last
// child, a cell to drop into, the other side of a central theme).
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/Float2D.h"

namespace iw {

class TMindMap;
class TMindMapNode;

// What a rearrange marker (TRearrangeMarker::Kind) stands for.
enum class TRearrangeMarkerKind : uint8_t {
  rmkInsert,             // insert at Index
  rmkBefore,             // before child Index
  rmkAfter,              // after child Index
  rmkAfterLast,          // after the last child
  rmkBeforeFirst,        // before the first child
  rmkSecondGroup,        // to the second group of a two-sided central theme
  rmkFirstGroup,         // to its first group
  rmkFirstChildOfLeaf,   // first child of the leaf cell Parent
  rmkChildGrowingRight,  // child of the cell Parent, branch growing right
  rmkChildGrowingLeft,   // the same growing left
};

// Tests each central theme's branch in order for Dragged (one of DraggedList) at the map point
// Point; the first match fills the map's rearrange marker and answers true. The marker is Valid
// when every dragged topic may move to the topic it refers to.
bool TestRearrangeMarker(TMindMap& Map, TMindMapNode* Dragged, const std::vector<TMindMapNode*>& DraggedList,
                         const TFloatPoint& Point);

}  // namespace iw
