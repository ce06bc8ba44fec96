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

// Values of TRearrangeMarker::Kind.
inline constexpr uint8_t rmkInsert = 0;             // insert at Index
inline constexpr uint8_t rmkBefore = 1;             // before child Index
inline constexpr uint8_t rmkAfter = 2;              // after child Index
inline constexpr uint8_t rmkAfterLast = 3;          // after the last child
inline constexpr uint8_t rmkBeforeFirst = 4;        // before the first child
inline constexpr uint8_t rmkSecondGroup = 5;        // to the second group of a two-sided central theme
inline constexpr uint8_t rmkFirstGroup = 6;         // to its first group
inline constexpr uint8_t rmkFirstChildOfLeaf = 7;   // first child of the leaf cell Parent
inline constexpr uint8_t rmkChildGrowingRight = 8;  // child of the cell Parent, branch growing right
inline constexpr uint8_t rmkChildGrowingLeft = 9;   // the same growing left

// Tests each central theme's branch in order for Dragged (one of DraggedList) at the map point
// Point; the first match fills the map's rearrange marker and answers true. The marker is Valid
// when every dragged topic may move to the topic it refers to.
bool TestRearrangeMarker(TMindMap& Map, TMindMapNode* Dragged, const std::vector<TMindMapNode*>& DraggedList,
                         const TFloatPoint& Point);

}  // namespace iw
