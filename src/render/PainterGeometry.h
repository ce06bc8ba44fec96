// Small geometry questions the painter asks of laid-out topics.
#pragma once

#include "model/IWMindMapsNodes.h"

namespace iw {

// The direction bits the layouters leave on a topic: 1 right, 2 left, 4 down, 8 up. A topic grows
// right (down) when its right (down) bit is set or neither horizontal (vertical) bit is.
inline bool NodeGrowsRight(const TMindMapNode& Node) noexcept {
  return (Node.DirectionFlags & 0x01) || !(Node.DirectionFlags & 0x03);
}
inline bool NodeGrowsDown(const TMindMapNode& Node) noexcept {
  return (Node.DirectionFlags & 0x04) || !(Node.DirectionFlags & 0x0C);
}

}  // namespace iw

namespace iw {

// Until the matrix layouter reports its cells: a cell is the rectangle of the cell topic's visible
// branch grown by 4, and a matrix's grid the rectangle of the matrix topic with its whole visible
// branch.
TFloatRect GetMatrixNodeRect(const TMindMapNode& Node);
TFloatRect GetLayoutItemRect(const TMindMapNode& Node);

}  // namespace iw
