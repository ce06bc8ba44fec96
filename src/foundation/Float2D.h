// Value types of map geometry (points, point lists, rectangles of doubles) and the few helpers the
// layout, the connectors, the hit tests and the painter share. y grows downwards.
#pragma once

#include <vector>

namespace iw {

// A point in map units; also a size, with X as width and Y as height.
struct TFloatPoint {
  double X = 0;
  double Y = 0;
  friend bool operator==(const TFloatPoint&, const TFloatPoint&) = default;
};

using TFloatPoints = std::vector<TFloatPoint>;

// Left, Top, Width, Height: a size, not a right and bottom.
struct TFloatRect {
  double Left = 0;
  double Top = 0;
  double Width = 0;
  double Height = 0;
  double Right() const noexcept { return Left + Width; }
  double Bottom() const noexcept { return Top + Height; }
  TFloatPoint Size() const noexcept { return {Width, Height}; }
  friend bool operator==(const TFloatRect&, const TFloatRect&) = default;
};

inline constexpr TFloatRect EmptyFloatRect{0, 0, 0, 0};
inline constexpr TFloatPoint ZeroFloatPoint{0, 0};
inline constexpr TFloatPoint ZeroFloatSize{0, 0};

// The rectangle spanned by two corners given in any order; never of negative size.
TFloatRect RectFromPoints(const TFloatPoint& P1, const TFloatPoint& P2) noexcept;
// True when the rectangles overlap with a positive area; touching edges or corners do not count.
bool FloatRectsIntersect(const TFloatRect& A, const TFloatRect& B) noexcept;
// The smallest rectangle that holds both.
TFloatRect UnionFloatRect(const TFloatRect& A, const TFloatRect& B) noexcept;
// True when P lies in R, edges included.
inline bool PointInRect(const TFloatRect& R, const TFloatPoint& P) noexcept {
  return P.X >= R.Left && P.X <= R.Right() && P.Y >= R.Top && P.Y <= R.Bottom();
}

// Rectangles united one by one. The first one counts as it is, even when empty: a union started
// from an empty rectangle would reach out to the origin.
class TFloatRectUnion {
 public:
  void Add(const TFloatRect& R) noexcept {
    FRect = FHasRect ? UnionFloatRect(FRect, R) : R;
    FHasRect = true;
  }
  bool HasRect() const noexcept { return FHasRect; }
  // The empty rectangle at the origin until something was added.
  const TFloatRect& Rect() const noexcept { return FRect; }

 private:
  TFloatRect FRect;
  bool FHasRect = false;
};
// True when the width or the height (X or Y) is below 1e-4, or not a number.
bool IsEmptyFloatSize(const TFloatPoint& Size) noexcept;
// The direction from P1 to P2 in radians, in [-pi/2, 3pi/2); pi/2 when the points coincide.
double VectorAngle(const TFloatPoint& P1, const TFloatPoint& P2) noexcept;
// P moved by Distance in the direction Angle; the inverse of VectorAngle.
TFloatPoint PointAtAngle(const TFloatPoint& P, double Angle, double Distance) noexcept;

}  // namespace iw
