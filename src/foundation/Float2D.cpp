// Map geometry helpers.
#include "foundation/Float2D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace iw {

// Rectangles are computed through their edges and turned back into position and size, while
// directions are angles in radians that VectorAngle measures and PointAtAngle applies.
TFloatRect RectFromPoints(const TFloatPoint& P1, const TFloatPoint& P2) noexcept {
  TFloatRect R;
  R.Left = std::min(P1.X, P2.X);
  R.Top = std::min(P1.Y, P2.Y);
  R.Width = std::max(P1.X, P2.X) - R.Left;
  R.Height = std::max(P1.Y, P2.Y) - R.Top;
  return R;
}

TFloatRect UnionFloatRect(const TFloatRect& A, const TFloatRect& B) noexcept {
  const double L = std::min(A.Left, B.Left), T = std::min(A.Top, B.Top);
  const double R = std::max(A.Right(), B.Right()), Bo = std::max(A.Bottom(), B.Bottom());
  return {L, T, R - L, Bo - T};
}

bool FloatRectsIntersect(const TFloatRect& A, const TFloatRect& B) noexcept {
  // Strict comparison leaves out touching edges, and a rectangle without width or height meets
  // nothing.
  return std::max(A.Left, B.Left) < std::min(A.Right(), B.Right()) &&
         std::max(A.Top, B.Top) < std::min(A.Bottom(), B.Bottom());
}

bool IsEmptyFloatSize(const TFloatPoint& Size) noexcept {
  // Written as "not at least" so that NaN counts as empty.
  return !(Size.X >= 1e-4) || !(Size.Y >= 1e-4);
}

double VectorAngle(const TFloatPoint& P1, const TFloatPoint& P2) noexcept {
  double Dx = P2.X - P1.X;
  double Dy = P2.Y - P1.Y;
  // atan covers only the right half plane, so leftward directions are shifted by pi: from (0,0) to
  // (-1,-1) atan gives pi/4 and the result is 5pi/4. Vertical directions are handled apart to
  // avoid dividing by zero.
  if (Dx != 0) {
    double A = std::atan(Dy / Dx);
    return Dx < 0 ? A + std::numbers::pi : A;
  }
  return Dy >= 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
}

TFloatPoint PointAtAngle(const TFloatPoint& P, double Angle, double Distance) noexcept {
  return {P.X + std::cos(Angle) * Distance, P.Y + std::sin(Angle) * Distance};
}

}  // namespace iw
