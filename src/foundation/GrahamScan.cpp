// Graham's scan and the shape tests.
#include "foundation/GrahamScan.h"

#include <algorithm>
#include <cmath>

#include "platform/SysUtils.h"

namespace iw {

namespace {

// Builds convex hulls from points rounded to integers, and tests single points against polygons,
// ellipses and diamonds in floating point. AddPoint and AddRect append four corners each to a
// shared list; CalcHull sorts a copy of it by angle around a pivot and drops each corner that does
// not turn strictly. Sorting and turn test share the same exact cross product, so they cannot
// disagree. Adding points leaves the previous hull as it was until CalcHull runs again.
int32_t ClampCoordinate(double V) noexcept {
  // Clamping comes before rounding, so that infinities and huge values are brought into the
  // int32_t range first. NaN has to be caught by the caller, as FromFloat does.
  return Round(EnsureRange(V, -double(GrahamCoordinateLimit), double(GrahamCoordinateLimit)));
}

int64_t Cross(const TGrahamPoint& O, const TGrahamPoint& A, const TGrahamPoint& B) noexcept {
  // The differences are taken in 32 bits: within GrahamCoordinateLimit they stay below 2^30, and
  // each product below 2^60. Points made without FromFloat must keep to that limit too.
  return int64_t(A.X - O.X) * int64_t(B.Y - O.Y) - int64_t(A.Y - O.Y) * int64_t(B.X - O.X);
}

int64_t SquaredDistance(const TGrahamPoint& O, const TGrahamPoint& P) noexcept {
  int64_t Dx = P.X - O.X, Dy = P.Y - O.Y;
  return Dx * Dx + Dy * Dy;
}

}  // namespace

TGrahamPoint TGrahamPoint::FromFloat(double AX, double AY) noexcept {
  return {std::isnan(AX) ? 0 : ClampCoordinate(AX), std::isnan(AY) ? 0 : ClampCoordinate(AY)};
}

int TGrahamPoint::Turn(const TGrahamPoint& P0, const TGrahamPoint& P1, const TGrahamPoint& P2) noexcept {
  int64_t C = Cross(P0, P1, P2);
  return C > 0 ? 1 : (C < 0 ? -1 : 0);
}

bool TGrahamScan::AddPoint(double X, double Y) {
  double M = Margin;
  if (std::isnan(X) || std::isnan(Y) || std::isnan(M)) return false;
  FPoints.push_back(TGrahamPoint::FromFloat(X - M, Y - M));
  FPoints.push_back(TGrahamPoint::FromFloat(X - M, Y + M));
  FPoints.push_back(TGrahamPoint::FromFloat(X + M, Y - M));
  FPoints.push_back(TGrahamPoint::FromFloat(X + M, Y + M));
  return true;
}

bool TGrahamScan::AddRect(const TFloatRect& R) {
  if (std::isnan(R.Left) || std::isnan(R.Top) || std::isnan(R.Width) || std::isnan(R.Height) || std::isnan(Margin))
    return false;
  // Dx is negative when growing. For a width of 10, Margin 4 gives Dx -4 and a new width of 18;
  // Margin -8 gives min(5, 8) = 5 and a width of 0, the centre line, so the sides never cross.
  double Dx = std::min(R.Width / 2, -Margin);
  double Dy = std::min(R.Height / 2, -Margin);
  double L = R.Left + Dx, T = R.Top + Dy;
  double W = R.Width - 2 * Dx, H = R.Height - 2 * Dy;
  FPoints.push_back(TGrahamPoint::FromFloat(L, T));
  FPoints.push_back(TGrahamPoint::FromFloat(L, T + H));
  FPoints.push_back(TGrahamPoint::FromFloat(L + W, T));
  FPoints.push_back(TGrahamPoint::FromFloat(L + W, T + H));
  return true;
}

void TGrahamScan::UseBoundingBox() {
  if (FPoints.size() < 2) return;
  int32_t L = FPoints[0].X, R = L, T = FPoints[0].Y, B = T;
  for (const TGrahamPoint& P : FPoints) {
    L = std::min(L, P.X);
    R = std::max(R, P.X);
    T = std::min(T, P.Y);
    B = std::max(B, P.Y);
  }
  FPoints = {{L, T}, {L, B}, {R, T}, {R, B}};
}

void TGrahamScan::Clear() {
  FPoints.clear();
  FHull.clear();
}

const std::vector<TGrahamPoint>& TGrahamScan::CalcHull() {
  FHull.clear();
  if (FPoints.size() < 3) return FHull;

  // Pivot: smallest Y, then smallest X, then the first added.
  size_t PivotIndex = 0;
  for (size_t I = 1; I < FPoints.size(); ++I) {
    const TGrahamPoint& P = FPoints[I];
    const TGrahamPoint& Q = FPoints[PivotIndex];
    if (P.Y < Q.Y || (P.Y == Q.Y && P.X < Q.X)) PivotIndex = I;
  }
  // This reorders the stored points themselves, so Points() no longer lists them in the order they
  // were added.
  std::swap(FPoints[0], FPoints[PivotIndex]);
  const TGrahamPoint Pivot = FPoints[0];

  // Every other point lies at an angle in [0, pi) around the pivot, so the exact cross product
  // orders by angle. A floating-point pseudo-angle could rank two nearly parallel directions
  // against the integer turn test below and make the scan pop past the pivot.
  std::vector<TGrahamPoint> S(FPoints.begin(), FPoints.end());
  // Points in the same direction are ordered nearest first. Copies of the pivot have cross product
  // and distance 0, so they come right after it, where the loop on K skips them.
  std::sort(S.begin() + 1, S.end(), [&Pivot](const TGrahamPoint& A, const TGrahamPoint& B) {
    int64_t C = Cross(Pivot, A, B);
    if (C != 0) return C > 0;
    return SquaredDistance(Pivot, A) < SquaredDistance(Pivot, B);
  });

  FHull.push_back(Pivot);
  size_t K = 1;
  while (K < S.size() && S[K] == Pivot) ++K;
  if (K == S.size()) return FHull;
  size_t J = K + 1;
  while (J < S.size() && TGrahamPoint::Turn(Pivot, S[K], S[J]) == 0) ++J;
  if (J == S.size()) return FHull;
  // J stopped at the first point off the first ray, so S[J - 1] is the farthest point on that ray;
  // the nearer ones lie on the edge and are left out.
  FHull.push_back(S[J - 1]);

  for (size_t M = J; M < S.size(); ++M) {
    TGrahamPoint Popped = FHull.back();
    // The top is taken off so that it can be tested between its predecessor and the new point.
    // With pivot (0,0), then (4,0) and (2,2) on the stack, the new point (4,4) gives a cross
    // product of -8, so (2,2) is dropped and (4,0) goes back.
    FHull.pop_back();
    // The pivot stays at the bottom of the stack whatever the turns say.
    while (FHull.size() > 1 && TGrahamPoint::Turn(FHull.back(), Popped, S[M]) <= 0) {
      Popped = FHull.back();
      FHull.pop_back();
    }
    FHull.push_back(Popped);
    FHull.push_back(S[M]);
  }
  return FHull;
}

bool PointInPolygon(const TFloatPoints& Polygon, const TFloatPoint& P) noexcept {
  if (Polygon.size() < 3) return false;
  bool Inside = false;
  for (size_t I = 0, N = Polygon.size(); I < N; ++I) {
    const TFloatPoint& A = Polygon[I];
    const TFloatPoint& B = Polygon[(I + 1) % N];
    // One end counts as strictly smaller in Y, the other as equal or larger. A corner level with P
    // between a rising and a falling neighbour is thus counted once, and a horizontal edge never
    // gets to the division below.
    if ((A.Y < P.Y && P.Y <= B.Y) || (B.Y < P.Y && P.Y <= A.Y)) {
      if (P.X < A.X + (P.Y - A.Y) * (B.X - A.X) / (B.Y - A.Y)) Inside = !Inside;
    }
  }
  return Inside;
}

bool PointInEllipse(const TFloatRect& R, const TFloatPoint& P) noexcept {
  if (!PointInRect(R, P)) return false;
  double A = R.Width / 2, B = R.Height / 2;
  if (A == 0 || B == 0) return false;
  // Scales the ellipse to a unit circle. In a 100 by 50 rectangle at the origin, (90,45) gives 0.8
  // and 0.8, whose squares sum to 1.28: outside, though within the rectangle.
  double Nx = (P.X - (R.Left + A)) / A;
  double Ny = (P.Y - (R.Top + B)) / B;
  return Nx * Nx + Ny * Ny <= 1;
}

bool PointInDiamond(const TFloatRect& R, const TFloatPoint& P) noexcept {
  if (!PointInRect(R, P)) return false;
  double Cx = R.Left + R.Width / 2, Cy = R.Top + R.Height / 2;
  TFloatPoints Diamond{{R.Left, Cy}, {Cx, R.Top}, {R.Left + R.Width, Cy}, {Cx, R.Top + R.Height}};
  return PointInPolygon(Diamond, P);
}

}  // namespace iw
