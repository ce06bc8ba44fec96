// What the sub-layouters of the layout driver share inside the model: grid snapping of placed
// positions, small topic queries, and the makers of the list, top-down, linear, radial and matrix
// sub-layouters.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>

#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/layout/NestedNodeLayouters.h"

namespace iw::nestedlayout {

// Deeper generations are laid out as leaves: the passes recurse once per generation.
inline constexpr int MaxLayoutDepth = 1000;

// Placed positions lie on a grid of 1/65536 unit, so that they do not depend on the last bits of
// the positions they were computed from (a second pass, or a map read back from a document,
// places its topics exactly where the first did). A tidy tree puts each point at a point of the
// grid plus an offset put on the grid: the sums are exact, so a branch placed from a point some
// grid steps away lands that many steps away, bit for bit. The rounding goes half up, the same at
// every place.
inline constexpr double SnapGrid = 65536;
// std::floor, inline: the baseline x86-64 has no rounding instruction, so std::floor is a call into
// the C library, and a tidy tree snaps about eight numbers per topic (BM_Place, 5 000 topics, kind
// 2, medians of rounds run alternately: 0.575 ms with std::floor, 0.551 ms with this). From 2^52 on every double is a
// whole number (and infinities and NaN come back as they are); below it the conversion to an integer is exact.
inline double FloorOf(double X) {
  if (!(std::abs(X) < 0x1p52)) return X;
  const double T = static_cast<double>(static_cast<int64_t>(X));
  return T > X ? T - 1 : T;
}
inline double Snap(double V) {
  return FloorOf(V * SnapGrid + 0.5) / SnapGrid;
}
// Whether D is a whole number of grid steps on both axes.
inline bool IsOnSnapGrid(const TFloatPoint& D) {
  const double X = D.X * SnapGrid, Y = D.Y * SnapGrid;
  return std::isfinite(X) && std::isfinite(Y) && FloorOf(X) == X && FloorOf(Y) == Y;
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
