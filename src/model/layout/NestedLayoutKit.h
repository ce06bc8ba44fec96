// What the sub-layouters of the layout driver share inside the model: grid snapping of placed
// positions, small topic queries, and the makers of the list, top-down, linear, radial and matrix
// sub-layouters.
#pragma once

#include <cmath>
#include <memory>

#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/layout/NestedNodeLayouters.h"

namespace iw::nestedlayout {

// Deeper generations are laid out as leaves: the passes recurse once per generation.
inline constexpr int MaxLayoutDepth = 1000;

// Placed positions lie on a grid of 1/1024 unit, so that they do not depend on the last bits of
// the positions they were computed from (a second pass, or a map read back from a document,
// places its topics exactly where the first did).
inline double Snap(double V) {
  return std::round(V * 1024) / 1024;
}
inline TFloatPoint Snap(const TFloatPoint& P) {
  return {Snap(P.X), Snap(P.Y)};
}

inline bool IsTextOnLine(const TMindMapNode& Topic) {
  return Topic.GetStyle().GetBorderStyle() == sbsNone;
}
inline bool HasShownChildren(const TMindMapNode& Topic) {
  return !Topic.IsCollapsed() && Topic.GetChildCount() > 0;
}
inline double ParentLineWidth(const TMindMapNode& Topic) {
  return Topic.GetParentRelation().GetPath().LineWidth;
}
inline TFloatPoint Centre(const TFloatRect& R) {
  return {R.Left + R.Width / 2, R.Top + R.Height / 2};
}

std::unique_ptr<TSubLayouter> CreateListLayouter(TNestedNodeLayouter& Driver, TMindMapNode& Topic);
std::unique_ptr<TSubLayouter> CreateTopDownLayouter(TNestedNodeLayouter& Driver, TMindMapNode& Topic);
std::unique_ptr<TSubLayouter> CreateLinearLayouter(TNestedNodeLayouter& Driver, TMindMapNode& Topic);
std::unique_ptr<TSubLayouter> CreateRadialLayouter(TNestedNodeLayouter& Driver, TMindMapNode& Topic);
std::unique_ptr<TSubLayouter> CreateMatrixLayouter(TNestedNodeLayouter& Driver, TMindMapNode& Topic);

}  // namespace iw::nestedlayout
