// Where topics dragged inside automatically laid-out branches would land: one tester per layout
// kind fills the map's rearrange marker (a bar between siblings, before the first or after the last
// child, a cell to drop into, the other side of a central theme).
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/Float2D.h"
#include "model/document/IWMindMaps.h"

namespace iw {

class TMindMap;
class TMindMapNode;

// TRearrangeMarkerKind is declared with the marker in the map's header.

// Tests each central theme's branch in order for Dragged (one of DraggedList) at the map point
// Point; the first match fills the map's rearrange marker and answers true. The marker is Valid
// when every dragged topic may move to the topic it refers to.
bool TestRearrangeMarker(TMindMap& Map, TMindMapNode* Dragged, const std::vector<TMindMapNode*>& DraggedList,
                         const TFloatPoint& Point);

}  // namespace iw
