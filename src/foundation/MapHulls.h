// One computed hull as the painter draws it and a group border tests against it: a polygon in map
// coordinates with its fill and outline colours.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/Float2D.h"
#include "foundation/GrahamScan.h"

namespace iw {

class TMapHull {
 public:
  // Colours are $00BBGGRR values; the builder sets them (clNone means no fill, no outline).
  uint32_t FillColor = 0;
  TFloatPoints Points;
  uint32_t LineColor = 0;
  double LineWidth = 0.5;

  // Points becomes a copy of the hull, in its order.
  void SetPoints(const std::vector<TGrahamPoint>& Hull);
  int GetCount() const noexcept { return static_cast<int>(Points.size()); }
  // ZeroFloatPoint when the polygon is empty.
  TFloatPoint GetFirstPoint() const noexcept { return Points.empty() ? ZeroFloatPoint : Points.front(); }
  TFloatPoint GetLastPoint() const noexcept { return Points.empty() ? ZeroFloatPoint : Points.back(); }
  bool ContainsPoint(const TFloatPoint& P) const noexcept { return PointInPolygon(Points, P); }
};

}  // namespace iw
