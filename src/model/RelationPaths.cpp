// Connector geometry: setting up paths, mid points, tips at topic borders, hit tests and bounds.
#include "model/RelationPaths.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "platform/SysUtils.h"

namespace iw {

namespace {

// Builds the geometry of a connector as a line, a cubic curve or an elbow of straight runs, and
// answers questions about it. The Init functions fill the four control points, and the queries
// read them, so a path has to be set up before it is hit-tested or asked for tips. A dragged point
// is stored as an offset from the middle of the ends and takes effect when the path is next set up
// by a function that reads it. Hit tests share one tolerance for the whole program, while tips are
// found by halving towards the topic's border.
double GTolerance = 4;
// Kept equal to the square of GTolerance so that distances can be compared without a square root;
// SetRelationHitTolerance updates both together.
double GToleranceSquared = 16;

TFloatPoint Add(const TFloatPoint& A, const TFloatPoint& B) noexcept {
  return {A.X + B.X, A.Y + B.Y};
}
TFloatPoint Sub(const TFloatPoint& A, const TFloatPoint& B) noexcept {
  return {A.X - B.X, A.Y - B.Y};
}
TFloatPoint Scaled(const TFloatPoint& A, double F) noexcept {
  return {A.X * F, A.Y * F};
}
TFloatPoint Middle(const TFloatPoint& A, const TFloatPoint& B) noexcept {
  return {(A.X + B.X) / 2, (A.Y + B.Y) / 2};
}
double Dot(const TFloatPoint& A, const TFloatPoint& B) noexcept {
  return A.X * B.X + A.Y * B.Y;
}
double Cross(const TFloatPoint& A, const TFloatPoint& B) noexcept {
  return A.X * B.Y - A.Y * B.X;
}
double Length(const TFloatPoint& A) noexcept {
  return std::hypot(A.X, A.Y);
}
// A vector of zero or non-finite length gives the zero vector instead of a division by zero, so
// callers can receive a direction of (0, 0).
TFloatPoint Unit(const TFloatPoint& A) noexcept {
  const double L = Length(A);
  return L > 0 && std::isfinite(L) ? TFloatPoint{A.X / L, A.Y / L} : TFloatPoint{};
}
TFloatPoint Centre(const TFloatRect& R) noexcept {
  return {R.Left + R.Width / 2, R.Top + R.Height / 2};
}
// The test is a square around B, not a circle, so a point 4 off in both axes still counts at the
// default tolerance.
bool Near(const TFloatPoint& A, const TFloatPoint& B) noexcept {
  return std::abs(A.X - B.X) <= GTolerance && std::abs(A.Y - B.Y) <= GTolerance;
}
// Inside the box of the points grown by the tolerance.
bool InGrownBox(std::initializer_list<TFloatPoint> Points, const TFloatPoint& P) noexcept {
  // The limits start inverted at infinity so that the first point sets all four.
  double L = HUGE_VAL, T = HUGE_VAL, R = -HUGE_VAL, B = -HUGE_VAL;
  for (const TFloatPoint& Q : Points) {
    L = std::min(L, Q.X);
    T = std::min(T, Q.Y);
    R = std::max(R, Q.X);
    B = std::max(B, Q.Y);
  }
  return P.X >= L - GTolerance && P.X <= R + GTolerance && P.Y >= T - GTolerance && P.Y <= B + GTolerance;
}
void IncludePoint(TFloatRect& Rect, const TFloatPoint& P) noexcept {
  const double L = std::min(Rect.Left, P.X), T = std::min(Rect.Top, P.Y);
  const double R = std::max(Rect.Right(), P.X), B = std::max(Rect.Bottom(), P.Y);
  Rect = {L, T, R - L, B - T};
}

// Projects P onto the segment and compares the squared distance to its foot. The foot must lie
// between the ends, so the tolerance does not extend the segment lengthwise. A segment without
// length is never hit.
bool SegmentHit(const TFloatPoint& A, const TFloatPoint& B, const TFloatPoint& P) noexcept {
  if (!InGrownBox({A, B}, P)) return false;
  const TFloatPoint D = Sub(B, A);
  const double L2 = Dot(D, D);
  if (!(L2 > 0)) return false;
  const double T = Dot(Sub(P, A), D) / L2;
  if (T < 0 || T > 1) return false;
  const TFloatPoint Q = Sub(Add(A, Scaled(D, T)), P);
  return Dot(Q, Q) < GToleranceSquared;
}

// Rounds halfway points to whole units while a curve is split. The comparison is negated so that
// NaN also returns unchanged.
TFloatPoint RoundPoint(const TFloatPoint& P) noexcept {
  // Coordinates far beyond any map are left alone rather than overflowing the integer rounding.
  if (!(std::abs(P.X) < 1e9 && std::abs(P.Y) < 1e9)) return P;
  return {double(Round(P.X)), double(Round(P.Y))};
}

// Tells whether the chord A to D may stand in for the curve. Both control points must lie within 6
// units of the chord's line, at most 6 units behind their own end and no further along than half
// the chord. With A (0, 0) and D (100, 0), a B of (30, 5) passes, but (60, 5) fails because 2 *
// 6000 exceeds 10000.
bool IsFlat(const TFloatPoint& A, const TFloatPoint& B, const TFloatPoint& C, const TFloatPoint& D) noexcept {
  const TFloatPoint V = Sub(D, A);
  const double L = Dot(V, V);
  // A chord no longer than the tolerance ends the splitting, which also keeps a zero length out of
  // the tests below.
  if (L <= GToleranceSquared) return true;
  const double C1 = Cross(Sub(B, A), V), C2 = Cross(Sub(C, A), V);
  if (C1 * C1 > 36 * L || C2 * C2 > 36 * L) return false;
  const double Behind = -6 * std::sqrt(L);
  const double D1 = Dot(Sub(B, A), V), D2 = Dot(Sub(C, D), Sub(A, D));
  return D1 >= Behind && D2 >= Behind && L >= 2 * D1 && L >= 2 * D2;
}

// Splits the curve until a piece is flat (or five levels deep) and tests its chord.
bool CurveHit(const TFloatPoint& A, const TFloatPoint& B, const TFloatPoint& C, const TFloatPoint& D,
              const TFloatPoint& P, int Depth) noexcept {
  // The ends are tested by themselves because SegmentHit rejects points beyond a chord's end and
  // chords without length.
  if (Near(A, P) || Near(D, P)) return true;
  // A Bezier curve stays within the hull of its control points, so a point outside their grown box
  // rules out the whole piece early.
  if (!InGrownBox({A, B, C, D}, P)) return false;
  if (Depth >= 5 || IsFlat(A, B, C, D)) return SegmentHit(A, D, P);
  // De Casteljau halving: the midpoints of midpoints give the control points of both halves, which
  // share M, so no gap opens between them. Five levels give at most 32 pieces.
  const TFloatPoint AB = RoundPoint(Middle(A, B)), BC = RoundPoint(Middle(B, C)), CD = RoundPoint(Middle(C, D));
  const TFloatPoint ABC = RoundPoint(Middle(AB, BC)), BCD = RoundPoint(Middle(BC, CD));
  const TFloatPoint M = RoundPoint(Middle(ABC, BCD));
  return CurveHit(A, AB, ABC, M, P, Depth + 1) || CurveHit(M, BCD, CD, D, P, Depth + 1);
}

// The last point of the segment A (inside) to B (outside) that lies outside R.
TFloatPoint LeaveSegment(const TFloatRect& R, const TFloatPoint& Inside, const TFloatPoint& Outside) noexcept {
  // In stays inside and Out stays outside at each halving, so the result lies outside R even when
  // the 13 steps run out before the gap has shrunk to the square root of 2.
  TFloatPoint In = Inside, Out = Outside;
  for (int I = 0; I < 13 && Length(Sub(Out, In)) > std::sqrt(2.0); ++I) {
    const TFloatPoint M = Middle(In, Out);
    (PointInRect(R, M) ? In : Out) = M;
  }
  return Out;
}

}  // namespace

// Scales the base tolerance of 4, not the current one, so repeated calls do not add up: a factor
// of 2 gives 8 and a square of 64. Zero, negative, infinite and NaN factors leave the old value in
// place.
void SetRelationHitTolerance(double Factor) noexcept {
  if (!(Factor > 0) || !std::isfinite(Factor)) return;
  GTolerance = 4 * Factor;
  GToleranceSquared = GTolerance * GTolerance;
}

double GetRelationHitTolerance() noexcept {
  return GTolerance;
}

// ---- Setting up

void TRelationPath::InitBezier(const TFloatPoint& A, const TFloatPoint& B, const TFloatPoint& C,
                               const TFloatPoint& D) noexcept {
  Kind = rpkCurve;
  P0 = A;
  P1 = B;
  P2 = C;
  P3 = D;
}

// The control points collapse onto the ends, so code that reads all four points still finds valid
// ones.
void TRelationPath::InitLine(const TFloatPoint& A, const TFloatPoint& B) noexcept {
  Kind = rpkLine;
  P0 = P1 = A;
  P2 = P3 = B;
}

void TRelationPath::InitElbow(const TFloatPoint& A, const TFloatPoint& B, const TFloatPoint& C, const TFloatPoint& D,
                              bool Rounded) noexcept {
  Kind = Rounded ? rpkRoundedElbow : rpkElbow;
  P0 = A;
  P1 = B;
  P2 = C;
  P3 = D;
  SegmentCount = 3;
}

namespace {
// Joins the centres of two rectangles by an elbow whose middle run crosses the longer axis. Only
// the offset's component along that axis moves the run: centres (0, 0) and (100, 40) with offset
// (10, 5) give M (60, 25) and corners (60, 0) and (60, 40).
void InitPlainElbow(TRelationPath& Path, const TFloatRect& S, const TFloatRect& T, bool Rounded,
                    const TFloatPoint& Offset) noexcept {
  Path.Kind = Rounded ? rpkRoundedElbow : rpkElbow;
  Path.P0 = Centre(S);
  Path.P3 = Centre(T);
  const TFloatPoint M = Add(Middle(Path.P0, Path.P3), Offset);
  const double DX = std::abs(Path.P3.X - Path.P0.X), DY = std::abs(Path.P3.Y - Path.P0.Y);
  // Centres less than one unit apart in either axis get a single straight run, and the offset has
  // no effect.
  if (DX < 1 || DY < 1) {
    Path.SegmentCount = 1;
    Path.P1 = Path.P0;
    Path.P2 = Path.P3;
  } else if (DX >= DY) {
    Path.SegmentCount = 3;
    Path.P1 = {M.X, Path.P0.Y};
    Path.P2 = {M.X, Path.P3.Y};
  } else {
    Path.SegmentCount = 3;
    Path.P1 = {Path.P0.X, M.Y};
    Path.P2 = {Path.P3.X, M.Y};
  }
}
}  // namespace

void TRelationPath::InitRectToRect(const TFloatRect& SourceRect, const TFloatRect& TargetRect, bool Rounded) noexcept {
  InitPlainElbow(*this, SourceRect, TargetRect, Rounded, CustomOffset);
}

// Ignores the dragged offset for this set-up but leaves it stored, so a later InitRectToRect
// applies it again.
void TRelationPath::InitRectToRectAlt(const TFloatRect& SourceRect, const TFloatRect& TargetRect,
                                      bool Rounded) noexcept {
  InitPlainElbow(*this, SourceRect, TargetRect, Rounded, ZeroFloatPoint);
}

void TRelationPath::InitCustom(const TFloatPoint& A, const TFloatPoint& B) noexcept {
  Kind = rpkCustomCurve;
  P0 = A;
  P3 = B;
  // The control point of the quadratic curve through the middle plus the offset at t = 0.5.
  const TFloatPoint C = Add(Middle(A, B), Scaled(CustomOffset, 2));
  // Raises the quadratic curve to a cubic of the same shape and parameter. Ends (0, 0) and (60, 0)
  // with offset (0, 15) give C (30, 30), P1 (20, 20) and P2 (40, 20), and the curve passes (30,
  // 15) at t = 0.5.
  P1 = Add(Scaled(A, 1.0 / 3), Scaled(C, 2.0 / 3));
  P2 = Add(Scaled(B, 1.0 / 3), Scaled(C, 2.0 / 3));
}

// Measures from the current P0 and P3, so the ends must be set first. The control points stay as
// they are until the path is set up again.
void TRelationPath::SetCustomPoint(const TFloatPoint& Point) noexcept {
  CustomOffset = Sub(Point, Middle(P0, P3));
}

void TRelationPath::SetLeadIn(bool Enabled) noexcept {
  HasLeadIn = Enabled;
  LeadInRadius = 0;
}

// ---- Queries

bool TRelationPath::IsEmpty() const noexcept {
  return P0 == ZeroFloatPoint && P3 == ZeroFloatPoint;
}

// Writes the corner points in path order and returns their number, one more than the runs.
// Clamping SegmentCount to 1..4 keeps the count within the five places of the array.
int TRelationPath::GetElbowPoints(TFloatPoint (&Points)[5]) const noexcept {
  int N = 0;
  Points[N++] = P0;
  switch (std::clamp(SegmentCount, 1, 4)) {
    case 2:
      Points[N++] = P1;
      break;
    case 3:
      Points[N++] = P1;
      Points[N++] = P2;
      break;
    case 4:
      Points[N++] = P1;
      Points[N++] = MiddleCorner;
      Points[N++] = P2;
      break;
    default:
      break;
  }
  Points[N++] = P3;
  return N;
}

// Half the shortest run, so that the arcs at both ends of a run cannot overlap: runs of 60, 40 and
// 60 give 20. The larger coordinate difference serves as the length, which is exact for runs
// parallel to an axis.
double TRelationPath::GetCornerRadius() const noexcept {
  if (Kind != rpkRoundedElbow) return 0;
  TFloatPoint Q[5];
  const int N = GetElbowPoints(Q);
  double R = HUGE_VAL;
  for (int I = 0; I + 1 < N; ++I)
    R = std::min(R, std::max(std::abs(Q[I + 1].X - Q[I].X), std::abs(Q[I + 1].Y - Q[I].Y)) / 2);
  return std::isfinite(R) ? R : 0;
}

TFloatPoint TRelationPath::GetMidPoint() const noexcept {
  if (IsElbow()) {
    switch (std::clamp(SegmentCount, 1, 4)) {
      case 2:
        return P1;
      case 3:
        return Middle(P1, P2);
      case 4:
        return MiddleCorner;
      default:
        return Middle(P0, P3);
    }
  }
  return GetPointAt(0.5);
}

TFloatPoint TRelationPath::GetPointAt(double T) const noexcept {
  // A line is interpolated directly because the cubic formula with collapsed control points would
  // move unevenly: at T = 0.25 it would be only about 0.16 of the way along.
  if (Kind == rpkLine) return Add(P0, Scaled(Sub(P3, P0), T));
  const double U = 1 - T;
  const double A = U * U * U, B = 3 * U * U * T, C = 3 * U * T * T, D = T * T * T;
  return {A * P0.X + B * P1.X + C * P2.X + D * P3.X, A * P0.Y + B * P1.Y + C * P2.Y + D * P3.Y};
}

// The derivative of the path, not scaled to unit length; it is zero at an end whose control point
// coincides with it.
TFloatPoint TRelationPath::GetDirectionAt(double T) const noexcept {
  if (Kind == rpkLine) return Sub(P3, P0);
  const double U = 1 - T;
  const double A = 3 * U * U, B = 6 * U * T, C = 3 * T * T;
  return {A * (P1.X - P0.X) + B * (P2.X - P1.X) + C * (P3.X - P2.X),
          A * (P1.Y - P0.Y) + B * (P2.Y - P1.Y) + C * (P3.Y - P2.Y)};
}

bool TRelationPath::HitTest(const TFloatPoint& Point) const noexcept {
  if (HasLeadIn && SegmentHit(LeadInPoint, P0, Point)) return true;
  switch (Kind) {
    case rpkLine:
      return SegmentHit(P0, P3, Point);
    case rpkElbow:
    case rpkRoundedElbow: {
      TFloatPoint Q[5];
      const int N = GetElbowPoints(Q);
      // Radii under half a unit are treated as sharp corners, leaving the runs at full length.
      const double R = GetCornerRadius() >= 0.5 ? GetCornerRadius() : 0;
      for (int I = 0; I + 1 < N; ++I) {
        const TFloatPoint U = Unit(Sub(Q[I + 1], Q[I]));
        // The straight part of a segment ends R before each corner.
        const TFloatPoint A = I > 0 ? Add(Q[I], Scaled(U, R)) : Q[I];
        const TFloatPoint B = I + 2 < N ? Sub(Q[I + 1], Scaled(U, R)) : Q[I + 1];
        if (SegmentHit(A, B, Point)) return true;
        if (R > 0 && I + 2 < N) {
          const TFloatPoint Out = Unit(Sub(Q[I + 2], Q[I + 1]));
          const TFloatPoint Enter = Sub(Q[I + 1], Scaled(U, R)), Leave = Add(Q[I + 1], Scaled(Out, R));
          // The arc's centre lies R from both tangent points. For a corner at (60, 0) entered
          // rightwards and left downwards with R = 20, Enter is (40, 0), Leave (60, 20) and the
          // centre (40, 20). The box around Enter and Leave limits the ring to that quarter.
          const TFloatPoint ArcCentre = Add(Enter, Scaled(Out, R));
          const double D = Length(Sub(Point, ArcCentre));
          if (InGrownBox({Enter, Leave}, Point) && D >= std::max(R - GTolerance, 0.0) && D <= R + GTolerance)
            return true;
        }
      }
      return false;
    }
    default:
      return CurveHit(P0, P1, P2, P3, Point, 0);
  }
}

// Adds only what the ends do not cover: the dragged middle of an elbow or the bulge of a custom
// curve. Lines and plain curves add nothing, so the caller's Rect has to account for the ends
// itself.
void TRelationPath::UnionBounds(TFloatRect& Rect) const noexcept {
  const TFloatPoint M = Middle(P0, P3);
  if (IsElbow()) {
    IncludePoint(Rect, Add(M, CustomOffset));
    return;
  }
  if (Kind != rpkCustomCurve) return;
  const TFloatPoint C = Add(M, Scaled(CustomOffset, 2));
  auto AddExtreme = [&](double C0, double S0, double E0) {
    // The quadratic's derivative in one axis is zero at T. With ends at 0 and C at 30 the
    // denominator is 60, T is 0.5 and the extreme is 15, entered with a margin as 9 to 21. A
    // denominator near zero, or a T outside 0..1, means the ends are the extremes.
    const double Denominator = 2 * C0 - S0 - E0;
    if (std::abs(Denominator) < 1e-10) return;
    const double T = (C0 - S0) / Denominator;
    if (!(T > 0 && T < 1)) return;
    const TFloatPoint P = GetPointAt(T);
    IncludePoint(Rect, {P.X - 6, P.Y - 6});
    IncludePoint(Rect, {P.X + 6, P.Y + 6});
  };
  AddExtreme(C.X, P0.X, P3.X);
  AddExtreme(C.Y, P0.Y, P3.Y);
}

// Finds where the path leaves the source topic, with a unit direction pointing back towards the
// source. An end already outside the rectangle is used as it stands.
TPathTip TRelationPath::GetSourceTip(const TFloatRect& SourceRect) const noexcept {
  if (IsElbow()) {
    TFloatPoint Q[5];
    GetElbowPoints(Q);
    const TFloatPoint Corner = Q[1];
    if (!PointInRect(SourceRect, P0)) return {P0, Unit(Sub(P0, Corner))};
    // When the first corner is still inside the rectangle, the tip goes to that corner and the
    // later runs are not searched.
    const TFloatPoint Tip = PointInRect(SourceRect, Corner) ? Corner : LeaveSegment(SourceRect, P0, Corner);
    return {Tip, Unit(Sub(P0, Corner))};
  }
  if (!PointInRect(SourceRect, P0)) return {P0, Unit(Scaled(GetDirectionAt(0.02), -1))};
  if (HasLeadIn) return {P0, Unit(Scaled(GetDirectionAt(0.05), -1))};
  if (PointInRect(SourceRect, P3)) return {P3, Unit(Scaled(GetDirectionAt(1), -1))};
  // Halves the parameter range, relying on P0 being inside and P3 outside, which the returns above
  // have ensured.
  double In = 0, Out = 1;
  for (int I = 0; I < 13 && Length(Sub(GetPointAt(Out), GetPointAt(In))) > std::sqrt(2.0); ++I) {
    const double M = (In + Out) / 2;
    (PointInRect(SourceRect, GetPointAt(M)) ? In : Out) = M;
  }
  // The direction is sampled slightly beyond the tip, on the part outside the topic: Out = 0.5
  // samples at 0.51.
  return {GetPointAt(Out), Unit(Scaled(GetDirectionAt(0.98 * Out + 0.02), -1))};
}

// Mirrors GetSourceTip from the other end: the last run or the end of the parameter range is
// searched, and the direction points forwards along the path into the target.
TPathTip TRelationPath::GetTargetTip(const TFloatRect& TargetRect) const noexcept {
  if (IsElbow()) {
    TFloatPoint Q[5];
    const int N = GetElbowPoints(Q);
    const TFloatPoint Corner = Q[N - 2];
    if (!PointInRect(TargetRect, P3)) return {P3, Unit(Sub(P3, Corner))};
    const TFloatPoint Tip = PointInRect(TargetRect, Corner) ? Corner : LeaveSegment(TargetRect, P3, Corner);
    return {Tip, Unit(Sub(P3, Corner))};
  }
  if (!PointInRect(TargetRect, P3)) return {P3, Unit(GetDirectionAt(0.98))};
  if (EndAttached) return {P3, Unit(GetDirectionAt(0.95))};
  if (PointInRect(TargetRect, P0)) return {P0, Unit(GetDirectionAt(0))};
  // Here Out starts at P0 and In at P3, so the search closes in on a crossing from the outside,
  // and the direction is taken just before it.
  double Out = 0, In = 1;
  for (int I = 0; I < 13 && Length(Sub(GetPointAt(Out), GetPointAt(In))) > std::sqrt(2.0); ++I) {
    const double M = (In + Out) / 2;
    (PointInRect(TargetRect, GetPointAt(M)) ? In : Out) = M;
  }
  return {GetPointAt(Out), Unit(GetDirectionAt(0.98 * Out))};
}

}  // namespace iw
