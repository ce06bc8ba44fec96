// Convex hulls on integer coordinates (Graham's scan) and the point-in-shape tests used to hit-test
// round and diamond-shaped topics and group borders.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/Float2D.h"

namespace iw {

// Coordinates beyond this magnitude are clamped, so that the 64-bit turn test and squared distances
// can never overflow, whatever a file holds.
inline constexpr int32_t GrahamCoordinateLimit = (1 << 29) - 1;

struct TGrahamPoint {
  int32_t X = 0;
  int32_t Y = 0;

  TGrahamPoint() = default;
  constexpr TGrahamPoint(int32_t AX, int32_t AY) noexcept : X(AX), Y(AY) {}
  // Each value clamped to +-GrahamCoordinateLimit and rounded half to even; NaN gives 0.
  static TGrahamPoint FromFloat(double AX, double AY) noexcept;
  static TGrahamPoint FromFloat(const TFloatPoint& P) noexcept { return FromFloat(P.X, P.Y); }
  TFloatPoint ToFloatPoint() const noexcept { return {double(X), double(Y)}; }
  // Sign (1, 0, -1) of the cross product (P1 - P0) x (P2 - P0); positive turns clockwise on screen.
  static int Turn(const TGrahamPoint& P0, const TGrahamPoint& P1, const TGrahamPoint& P2) noexcept;
  friend bool operator==(const TGrahamPoint&, const TGrahamPoint&) = default;
};

class TGrahamScan {
 public:
  // Half the side of the square added around a point, and the growth of a rectangle.
  double Margin = 4.0;

  // Adds the corners of the square of half-side Margin around (X, Y): top-left, bottom-left,
  // top-right, bottom-right. A coordinate that is not a number (or a NaN Margin) is refused:
  // nothing is added and the result is false.
  bool AddPoint(double X, double Y);
  bool AddFloatPoint(const TFloatPoint& P) { return AddPoint(P.X, P.Y); }
  // Adds the corners of R grown by Margin on every side (a negative Margin shrinks it, at most down
  // to its centre lines), in the order top-left, bottom-left, top-right, bottom-right. Refused like
  // AddPoint.
  bool AddRect(const TFloatRect& R);
  // Replaces the points by the four corners of their bounding box (when there are at least two).
  void UseBoundingBox();
  void Clear();

  // Computes the hull: it starts at the topmost (then leftmost) point and runs clockwise on screen;
  // three consecutive points always turn strictly, so duplicates and points on edges are dropped.
  // Fewer than three input points give an empty hull; input on one line gives the pivot alone.
  const std::vector<TGrahamPoint>& CalcHull();

  const std::vector<TGrahamPoint>& Points() const noexcept { return FPoints; }
  // The result of the last CalcHull.
  const std::vector<TGrahamPoint>& Hull() const noexcept { return FHull; }

 private:
  std::vector<TGrahamPoint> FPoints;
  std::vector<TGrahamPoint> FHull;
};

// Even-odd rule; false for fewer than three points. Bounds as the crossing rule gives them.
bool PointInPolygon(const TFloatPoints& Polygon, const TFloatPoint& P) noexcept;
// Inside the ellipse inscribed in R (bounds inclusive); false for a rectangle without width or height.
bool PointInEllipse(const TFloatRect& R, const TFloatPoint& P) noexcept;
// Inside the diamond whose corners are the midpoints of R's edges.
bool PointInDiamond(const TFloatRect& R, const TFloatPoint& P) noexcept;

}  // namespace iw
