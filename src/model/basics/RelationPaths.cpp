// Connector geometry: setting up paths, mid points, tips at topic borders, hit tests and bounds.
#include "model/basics/RelationPaths.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "foundation/CairoContext.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

// Both values describe one tolerance and have to change together; the square saves a root in the
// distance tests.
double GTolerance = 4;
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
// The sign tells on which side of A the vector B points, and the size divided by the length of A
// is the distance of B from the line along A.
double Cross(const TFloatPoint& A, const TFloatPoint& B) noexcept {
  return A.X * B.Y - A.Y * B.X;
}
double Length(const TFloatPoint& A) noexcept {
  return std::hypot(A.X, A.Y);
}
// A vector without a finite, positive length gives the zero vector instead of a division by zero,
// so callers must cope with a direction of (0, 0).
TFloatPoint Unit(const TFloatPoint& A) noexcept {
  const double L = Length(A);
  return L > 0 && std::isfinite(L) ? TFloatPoint{A.X / L, A.Y / L} : TFloatPoint{};
}
TFloatPoint Centre(const TFloatRect& R) noexcept {
  return {R.Left + R.Width / 2, R.Top + R.Height / 2};
}
bool Near(const TFloatPoint& A, const TFloatPoint& B) noexcept {
  return std::abs(A.X - B.X) <= GTolerance && std::abs(A.Y - B.Y) <= GTolerance;
}
// Inside the box of the points grown by the tolerance.
bool InGrownBox(std::initializer_list<TFloatPoint> Points, const TFloatPoint& P) noexcept {
  double L = HUGE_VAL, T = HUGE_VAL, R = -HUGE_VAL, B = -HUGE_VAL;
  for (const TFloatPoint& Q : Points) {
    L = std::min(L, Q.X);
    T = std::min(T, Q.Y);
    R = std::max(R, Q.X);
    B = std::max(B, Q.Y);
  }
  return P.X >= L - GTolerance && P.X <= R + GTolerance && P.Y >= T - GTolerance && P.Y <= B + GTolerance;
}
// Works on the edges and turns them back into a size at the end. The old rectangle always counts,
// even when it is empty.
void IncludePoint(TFloatRect& Rect, const TFloatPoint& P) noexcept {
  const double L = std::min(Rect.Left, P.X), T = std::min(Rect.Top, P.Y);
  const double R = std::max(Rect.Right(), P.X), B = std::max(Rect.Bottom(), P.Y);
  Rect = {L, T, R - L, B - T};
}

// Points beyond the ends miss here, unlike in NearSegment. For A (0, 0), B (10, 0) and P (12, 1)
// the projection gives T = 1.2 and no hit, while NearSegment clamps T to 1 and hits at a squared
// distance of 5 against the default 16.
bool SegmentHit(const TFloatPoint& A, const TFloatPoint& B, const TFloatPoint& P) noexcept {
  if (!InGrownBox({A, B}, P)) return false;
  const TFloatPoint D = Sub(B, A);
  const double L2 = Dot(D, D);
  // A segment without length is never hit; written as a negation so that NaN leaves here too.
  if (!(L2 > 0)) return false;
  const double T = Dot(Sub(P, A), D) / L2;
  if (T < 0 || T > 1) return false;
  const TFloatPoint Q = Sub(Add(A, Scaled(D, T)), P);
  return Dot(Q, Q) < GToleranceSquared;
}

// Within the tolerance of the segment from A to B, ends included.
bool NearSegment(const TFloatPoint& A, const TFloatPoint& B, const TFloatPoint& P) noexcept {
  const TFloatPoint D = Sub(B, A);
  const double L2 = Dot(D, D);
  // A segment without length is tested as the point A, which also avoids dividing by zero.
  const double T = L2 > 0 ? std::clamp(Dot(Sub(P, A), D) / L2, 0.0, 1.0) : 0;
  const TFloatPoint Q = Sub(Add(A, Scaled(D, T)), P);
  return Dot(Q, Q) < GToleranceSquared;
}

// How far a curve piece may stray from its chord and still be tested as that chord.
constexpr double FlatnessTolerance = 0.25;

bool IsFlat(const TFloatPoint& A, const TFloatPoint& B, const TFloatPoint& C, const TFloatPoint& D) noexcept {
  const TFloatPoint V = Sub(D, A);
  const double L2 = Dot(V, V);
  // Distance of a control point from the chord taken as a segment. Beyond the chord's ends it is
  // measured to the nearer end, because a control point on the chord's line but far outside it
  // still pulls the curve past the end.
  auto Off = [&](const TFloatPoint& Q) {
    if (!(L2 > 0)) return Length(Sub(Q, A));
    const double T = Dot(Sub(Q, A), V) / L2;
    if (T < 0) return Length(Sub(Q, A));
    if (T > 1) return Length(Sub(Q, D));
    return std::abs(Cross(Sub(Q, A), V)) / std::sqrt(L2);
  };
  // The curve lies in the hull of its control points: near the chord when they are.
  return Off(B) <= FlatnessTolerance && Off(C) <= FlatnessTolerance;
}

// Splits the curve at its middle until each piece is as good as straight, skipping pieces whose
// control box lies too far away, and tests the pieces' chords.
bool CurveHit(const TFloatPoint& A, const TFloatPoint& B, const TFloatPoint& C, const TFloatPoint& D,
              const TFloatPoint& P, int Depth) noexcept {
  if (!InGrownBox({A, B, C, D}, P)) return false;
  // The depth limit ends the recursion where the pieces never become flat enough; the chord then
  // stands in for the piece.
  if (Depth >= 24 || IsFlat(A, B, C, D)) return NearSegment(A, D, P);
  // De Casteljau's construction at t = 0.5: M lies on the curve and both halves share it, so no
  // gap opens between them.
  const TFloatPoint AB = Middle(A, B), BC = Middle(B, C), CD = Middle(C, D);
  const TFloatPoint ABC = Middle(AB, BC), BCD = Middle(BC, CD);
  const TFloatPoint M = Middle(ABC, BCD);
  return CurveHit(A, AB, ABC, M, P, Depth + 1) || CurveHit(M, BCD, CD, D, P, Depth + 1);
}

// The last point of the segment A (inside) to B (outside) that lies outside R.
TFloatPoint LeaveSegment(const TFloatRect& R, const TFloatPoint& Inside, const TFloatPoint& Outside) noexcept {
  TFloatPoint In = Inside, Out = Outside;
  // Each step halves the stretch and keeps In inside and Out outside, until they are at most the
  // square root of 2 apart. A stretch of 100 needs 7 halvings (100 / 128 = 0.78); 13 bound the
  // loop for very long ones.
  for (int I = 0; I < 13 && Length(Sub(Out, In)) > std::sqrt(2.0); ++I) {
    const TFloatPoint M = Middle(In, Out);
    (PointInRect(R, M) ? In : Out) = M;
  }
  return Out;
}

}  // namespace

void SetRelationHitTolerance(double Factor) noexcept {
  // Zero, negative, infinite and NaN factors leave the tolerance as it was.
  if (!(Factor > 0) || !std::isfinite(Factor)) return;
  // The factor applies to the basic 4, not to the current value, so repeated calls do not add up:
  // factor 2 always gives 8 and a square of 64.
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

void TRelationPath::InitLine(const TFloatPoint& A, const TFloatPoint& B) noexcept {
  Kind = rpkLine;
  // The control points sit on the ends, so all four points are defined for a line as well.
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

TFloatRect Grown(const TFloatRect& R, double D) noexcept {
  return {R.Left - D, R.Top - D, R.Width + 2 * D, R.Height + 2 * D};
}
bool WithinX(const TFloatRect& R, double X) noexcept {
  return X >= R.Left && X <= R.Right();
}
bool WithinY(const TFloatRect& R, double Y) noexcept {
  return Y >= R.Top && Y <= R.Bottom();
}
int Sign(double V) noexcept {
  return (V > 0) - (V < 0);
}
// Quadrant of D: 0 right and down, 1 left and down, 2 left and up, 3 right and up.
int Quadrant(const TFloatPoint& D) noexcept {
  if (D.Y >= 0) return D.X >= 0 ? 0 : 1;
  return D.X < 0 ? 2 : 3;
}

}  // namespace

// Routes through a point M that CustomOffset places relative to the middle of the two centres, so
// the offset must be set before this call. Where M lies against the box around both topics decides
// between two, three and four segments.
void TRelationPath::InitRectToRect(const TFloatRect& SourceRect, const TFloatRect& TargetRect, bool Rounded) noexcept {
  Kind = Rounded ? rpkRoundedElbow : rpkElbow;
  P0 = Centre(SourceRect);
  P3 = Centre(TargetRect);
  SegmentCount = 3;
  const TFloatRect S = Grown(SourceRect, 8), T = Grown(TargetRect, 8);
  const TFloatRect U = UnionFloatRect(S, T);
  const TFloatPoint M = Add(Middle(P0, P3), CustomOffset);
  // How far M lies outside the joint box on each axis; 0 while it is within.
  const double DX = std::max({U.Left - M.X, M.X - U.Right(), 0.0});
  const double DY = std::max({U.Top - M.Y, M.Y - U.Bottom(), 0.0});
  if ((DX > 0) != (DY > 0)) {
    // Outside on one axis: the middle segment runs beyond both topics.
    if (DX <= DY) {
      // For centres (0, 0) and (200, 100) and an offset of (0, 200), M is (100, 250). With topics
      // 40 high the box ends at 128, so the route goes down to 250, across, and back up to the
      // target.
      P1 = {P0.X, M.Y};
      P2 = {P3.X, M.Y};
    } else {
      P1 = {M.X, P0.Y};
      P2 = {M.X, P3.Y};
    }
  } else if (DX > 0) {
    // Outside on both axes: three corners, the middle one at M.
    SegmentCount = 4;
    MiddleCorner = M;
    // Q is the quadrant of M as seen from the middle, counted from the direction source to target:
    // 0 lies beyond the target, 2 behind the source, 1 and 3 to the sides. Adding 4 before the
    // second remainder keeps it from being negative.
    const int E = Quadrant(Sub(P3, P0));
    const int Q = ((Quadrant(Sub(M, Middle(P0, P3))) - E) % 4 + 4) % 4;
    // A means leaving the source vertically and reaching the target horizontally; otherwise it is
    // the reverse.
    bool A = Q == 0 || Q == 3;
    if (Q == 0 || Q == 2) {
      // Beyond the target or behind the source both ways round are possible, and the axis on which
      // M lies further out decides.
      const bool VerticalFurther = DY > DX;
      if (E == 0 || E == 2)
        A = A == VerticalFurther;
      else if (DY >= DX)
        A = !A;
    }
    // In these two quadrants the picture is mirrored, which swaps the roles of the axes.
    if (E == 1 || E == 3) A = !A;
    if (A) {
      // With centres (0, 0) and (200, 100), topics 40 by 40 and M at (300, 400), the route is (0,
      // 0), (0, 400), (300, 400), (300, 100), (200, 100).
      P1 = {P0.X, M.Y};
      P2 = {M.X, P3.Y};
    } else {
      P1 = {M.X, P0.Y};
      P2 = {P3.X, M.Y};
    }
  } else {
    // Inside: the diagonals of the ends' box tell whether the middle segment runs across or along.
    const int S1 = Sign(Cross(Sub(P3, P0), Sub(M, P0)));
    const TFloatPoint D0{P0.X, P3.Y}, D1{P3.X, P0.Y};
    const int S2 = Sign(Cross(Sub(D1, D0), Sub(M, D0)));
    // S and T already hold a margin of 8, so these reach 16 beyond the topics.
    const TFloatRect SW = Grown(S, 8), TW = Grown(T, 8);
    if (S1 == S2) {
      P1 = {M.X, P0.Y};
      P2 = {M.X, P3.Y};
      // A vertical segment this close to the source would leave no proper first leg, so the route
      // drops to one corner and leaves the source vertically. Near the target the corner moves so
      // that the route arrives vertically.
      if (WithinX(SW, M.X)) {
        P1 = {P0.X, P3.Y};
        SegmentCount = 2;
      } else if (WithinX(TW, M.X)) {
        P1 = {P3.X, P0.Y};
        SegmentCount = 2;
      }
    } else {
      P1 = {P0.X, M.Y};
      P2 = {P3.X, M.Y};
      // The same with the axes exchanged: near the source the route leaves it horizontally, near
      // the target it arrives horizontally.
      if (WithinY(SW, M.Y)) {
        P1 = {P3.X, P0.Y};
        SegmentCount = 2;
      } else if (WithinY(TW, M.Y)) {
        P1 = {P0.X, P3.Y};
        SegmentCount = 2;
      }
    }
  }
  // With a single corner both points hold it, so reading either one gives the same place.
  if (SegmentCount == 2) P2 = P1;
}

// Routes by the positions of the topics alone and does not read CustomOffset. Depending on the
// room between them the result has three segments, two, or a single straight one.
void TRelationPath::InitRectToRectAlt(const TFloatRect& SourceRect, const TFloatRect& TargetRect,
                                      bool Rounded) noexcept {
  Kind = Rounded ? rpkRoundedElbow : rpkElbow;
  const TFloatRect& A = SourceRect;
  const TFloatRect& B = TargetRect;
  P0 = Centre(A);
  P3 = Centre(B);
  P1 = P0;
  P2 = P3;
  const double DX = std::abs(P3.X - P0.X), DY = std::abs(P3.Y - P0.Y);
  // Centres less than 1 apart on either axis are joined directly, as an elbow there would have a
  // leg of almost no length; the negation also catches NaN.
  if (!(DX >= 1 && DY >= 1)) {
    SegmentCount = 1;
    return;
  }
  // The free room between the topics on each axis after a margin of 8 on both sides; negative when
  // the grown topics overlap on that axis.
  const double GX = DX - (A.Width + B.Width) / 2 - 16, GY = DY - (A.Height + B.Height) / 2 - 16;
  if (GX >= 0 || GY >= 0) {
    // A gap between the topics: the middle segment runs through its middle.
    SegmentCount = 3;
    // The axis with more room carries the gap. With both topics 100 wide and centres 300 apart, GX
    // is 184 and X is 184 / 2 + 8 = 100 beyond the right edge of the source, the middle of the 200
    // between them.
    if (GX < GY) {
      const double Y = P3.Y <= P0.Y ? A.Top - (GY / 2 + 8) : A.Bottom() + GY / 2 + 8;
      P1 = {P0.X, Y};
      P2 = {P3.X, Y};
    } else {
      const double X = P3.X <= P0.X ? A.Left - (GX / 2 + 8) : A.Right() + GX / 2 + 8;
      P1 = {X, P0.Y};
      P2 = {X, P3.Y};
    }
    return;
  }
  const TFloatRect W = Grown(A, 8);
  const bool InsideY = P3.Y > W.Top && P3.Y < W.Bottom();
  const bool InsideX = P3.X > W.Left && P3.X < W.Right();
  // The target's centre lies within the grown source, which leaves no room for a corner.
  if (InsideY && InsideX) {
    SegmentCount = 1;
    return;
  }
  SegmentCount = 2;
  // A target level with the source is reached by leaving sideways, otherwise the route leaves
  // vertically.
  P1 = InsideY ? TFloatPoint{P3.X, P0.Y} : TFloatPoint{P0.X, P3.Y};
  P2 = P1;
}

void TRelationPath::InitCustom(const TFloatPoint& A, const TFloatPoint& B) noexcept {
  Kind = rpkCustomCurve;
  P0 = A;
  P3 = B;
  // The control point of the quadratic curve through the middle plus the offset at t = 0.5.
  const TFloatPoint C = Add(Middle(A, B), Scaled(CustomOffset, 2));
  // Raises the quadratic curve to the cubic one of the same shape, so the cubic formulas serve
  // both. From (0, 0) to (100, 0) with offset (0, 30), C is (50, 60), both control points get Y =
  // 40, and the curve passes through (50, 30) at t = 0.5.
  P1 = Add(Scaled(A, 1.0 / 3), Scaled(C, 2.0 / 3));
  P2 = Add(Scaled(B, 1.0 / 3), Scaled(C, 2.0 / 3));
}

void TRelationPath::SetCustomPoint(const TFloatPoint& Point) noexcept {
  // Stores the offset only, measured from the present ends. The path takes it up when InitCustom
  // or InitRectToRect runs again.
  CustomOffset = Sub(Point, Middle(P0, P3));
}

void TRelationPath::SetLeadIn(bool Enabled) noexcept {
  HasLeadIn = Enabled;
  // The radius is reset on every call, so it has to be set after this one.
  LeadInRadius = 0;
}

// ---- Queries

bool TRelationPath::IsEmpty() const noexcept {
  // Looks at the ends alone; corners and control points do not count.
  return P0 == ZeroFloatPoint && P3 == ZeroFloatPoint;
}

int TRelationPath::GetElbowPoints(TFloatPoint (&Points)[5]) const noexcept {
  int N = 0;
  Points[N++] = P0;
  // The clamp keeps a stray SegmentCount from writing past the array: four segments fill all 5
  // points, which is the most there can be.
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

double TRelationPath::GetCornerRadius() const noexcept {
  if (Kind != rpkRoundedElbow) return 0;
  TFloatPoint Q[5];
  const int N = GetElbowPoints(Q);
  double R = HUGE_VAL;
  // Legs run along one axis, so the larger difference is their length. Half of the shortest leg
  // lets two arcs share a leg without overlapping: legs of 30, 10 and 40 give a radius of 5.
  for (int I = 0; I + 1 < N; ++I)
    R = std::min(R, std::max(std::abs(Q[I + 1].X - Q[I].X), std::abs(Q[I + 1].Y - Q[I].Y)) / 2);
  return std::isfinite(R) ? R : 0;
}

TFloatPoint TRelationPath::GetMidPoint() const noexcept {
  // For elbows P1 and P2 are corners and not control points, so the curve formula would give a
  // point off the route.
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
  if (Kind == rpkLine) return Add(P0, Scaled(Sub(P3, P0), T));
  const double U = 1 - T;
  // The Bernstein weights of the cubic curve, which sum to 1; T is the curve parameter and not a
  // share of its length.
  const double A = U * U * U, B = 3 * U * U * T, C = 3 * U * T * T, D = T * T * T;
  return {A * P0.X + B * P1.X + C * P2.X + D * P3.X, A * P0.Y + B * P1.Y + C * P2.Y + D * P3.Y};
}

// The derivative of GetPointAt, not brought to length 1. It vanishes at an end whose control point
// coincides with it, which is why the tips mostly sample a little inside the curve.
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
      // Radii below 0.5 are drawn as sharp corners by TraceCorner, so they are tested as such.
      const double R = GetCornerRadius() >= 0.5 ? GetCornerRadius() : 0;
      for (int I = 0; I + 1 < N; ++I) {
        const TFloatPoint U = Unit(Sub(Q[I + 1], Q[I]));
        // The straight part of a segment ends R before each corner.
        const TFloatPoint A = I > 0 ? Add(Q[I], Scaled(U, R)) : Q[I];
        const TFloatPoint B = I + 2 < N ? Sub(Q[I + 1], Scaled(U, R)) : Q[I + 1];
        // Corners count whole: a point just outside a joint is on the line as drawn.
        if (NearSegment(A, B, Point)) return true;
        if (R > 0 && I + 2 < N) {
          const TFloatPoint Out = Unit(Sub(Q[I + 2], Q[I + 1]));
          const TFloatPoint Enter = Sub(Q[I + 1], Scaled(U, R)), Leave = Add(Q[I + 1], Scaled(Out, R));
          // For a corner at (100, 0) between (0, 0) and (100, 50) with R = 10, the arc goes from
          // (90, 0) to (100, 10) around (90, 10).
          const TFloatPoint ArcCentre = Add(Enter, Scaled(Out, R));
          const double D = Length(Sub(Point, ArcCentre));
          // A hit lies in the ring around the arc's radius; the box keeps the other three quarters
          // of the circle from counting.
          if (InGrownBox({Enter, Leave}, Point) && D >= std::max(R - GTolerance, 0.0) && D <= R + GTolerance)
            return true;
        }
      }
      return false;
    }
    default:
      // Near either end, or within the tolerance of the curve.
      return Near(P0, Point) || Near(P3, Point) || CurveHit(P0, P1, P2, P3, Point, 0);
  }
}

// Grows Rect by what may reach beyond the ends. P0 and P3 themselves are not added, so Rect must
// already hold them for the result to cover the path.
void TRelationPath::UnionBounds(TFloatRect& Rect) const noexcept {
  const TFloatPoint M = Middle(P0, P3);
  if (HasLeadIn) IncludePoint(Rect, LeadInPoint);
  if (IsElbow()) {
    IncludePoint(Rect, Add(M, CustomOffset));
    // Corners may lie beyond the ends, where a route steps out before it turns back.
    TFloatPoint Q[5];
    const int N = GetElbowPoints(Q);
    for (int I = 1; I + 1 < N; ++I) IncludePoint(Rect, Q[I]);
    return;
  }
  if (Kind == rpkCurve) {
    // Where the curve turns on either axis (the derivative's roots inside (0, 1)).
    auto AddTurns = [&](double A, double B, double C, double D) {
      // Coefficients of the derivative divided by 3, which leaves its roots where they are.
      const double QA = -A + 3 * B - 3 * C + D, QB = 2 * (A - 2 * B + C), QC = B - A;
      auto Add = [&](double T) {
        if (T > 0 && T < 1) IncludePoint(Rect, GetPointAt(T));
      };
      // Without a square term the derivative is linear and has one root at most; the quadratic
      // formula would divide by nearly zero.
      if (std::abs(QA) < 1e-12) {
        if (std::abs(QB) > 1e-12) Add(-QC / QB);
        return;
      }
      const double Disc = QB * QB - 4 * QA * QC;
      if (Disc < 0) return;
      const double R = std::sqrt(Disc);
      Add((-QB + R) / (2 * QA));
      Add((-QB - R) / (2 * QA));
    };
    AddTurns(P0.X, P1.X, P2.X, P3.X);
    AddTurns(P0.Y, P1.Y, P2.Y, P3.Y);
    return;
  }
  if (Kind != rpkCustomCurve) return;
  // The quadratic control point as InitCustom computes it. The curve itself is read from P1 and
  // P2, so InitCustom must have run with the present offset.
  const TFloatPoint C = Add(M, Scaled(CustomOffset, 2));
  auto AddExtreme = [&](double C0, double S0, double E0) {
    const double Denominator = 2 * C0 - S0 - E0;
    if (std::abs(Denominator) < 1e-10) return;
    // The parameter where a quadratic curve turns on this axis: ends at 0 and a control value of
    // 60 give 60 / 120 = 0.5. A denominator near 0 means that the axis runs evenly and has no
    // turn.
    const double T = (C0 - S0) / Denominator;
    if (!(T > 0 && T < 1)) return;
    const TFloatPoint P = GetPointAt(T);
    IncludePoint(Rect, {P.X - 6, P.Y - 6});
    IncludePoint(Rect, {P.X + 6, P.Y + 6});
  };
  AddExtreme(C.X, P0.X, P3.X);
  AddExtreme(C.Y, P0.Y, P3.Y);
}

TPathTip TRelationPath::GetSourceTip(const TFloatRect& SourceRect) const noexcept {
  if (IsElbow()) {
    TFloatPoint Q[5];
    GetElbowPoints(Q);
    const TFloatPoint Corner = Q[1];
    // The direction points from the path back towards the source. An end already outside the topic
    // is the tip as it stands.
    if (!PointInRect(SourceRect, P0)) return {P0, Unit(Sub(P0, Corner))};
    // Only the first leg is searched for the border; if its corner is still inside the topic, the
    // corner becomes the tip.
    const TFloatPoint Tip = PointInRect(SourceRect, Corner) ? Corner : LeaveSegment(SourceRect, P0, Corner);
    return {Tip, Unit(Sub(P0, Corner))};
  }
  // The path runs away from the source, so its direction is negated to point at the topic.
  if (!PointInRect(SourceRect, P0)) return {P0, Unit(Scaled(GetDirectionAt(0.02), -1))};
  if (HasLeadIn) return {P0, Unit(Scaled(GetDirectionAt(0.05), -1))};
  // With both ends inside there is no known outside point to start the search from.
  if (PointInRect(SourceRect, P3)) return {P3, Unit(Scaled(GetDirectionAt(1), -1))};
  double In = 0, Out = 1;
  // Bisects the curve parameter with In inside and Out outside the topic. If the curve crosses the
  // border several times, one of the crossings is found.
  for (int I = 0; I < 13 && Length(Sub(GetPointAt(Out), GetPointAt(In))) > std::sqrt(2.0); ++I) {
    const double M = (In + Out) / 2;
    (PointInRect(SourceRect, GetPointAt(M)) ? In : Out) = M;
  }
  // The direction is taken a little further along than the tip, at 0.51 for Out = 0.5.
  return {GetPointAt(Out), Unit(Scaled(GetDirectionAt(0.98 * Out + 0.02), -1))};
}

TPathTip TRelationPath::GetTargetTip(const TFloatRect& TargetRect) const noexcept {
  if (IsElbow()) {
    TFloatPoint Q[5];
    const int N = GetElbowPoints(Q);
    // The last point before the end; for a single segment this is P0.
    const TFloatPoint Corner = Q[N - 2];
    if (!PointInRect(TargetRect, P3)) return {P3, Unit(Sub(P3, Corner))};
    const TFloatPoint Tip = PointInRect(TargetRect, Corner) ? Corner : LeaveSegment(TargetRect, P3, Corner);
    return {Tip, Unit(Sub(P3, Corner))};
  }
  if (!PointInRect(TargetRect, P3)) return {P3, Unit(GetDirectionAt(0.98))};
  if (EndAttached) return {P3, Unit(GetDirectionAt(0.95))};
  if (PointInRect(TargetRect, P0)) return {P0, Unit(GetDirectionAt(0))};
  // The mirror image of the search in GetSourceTip: here the curve starts outside and ends inside,
  // and its direction already points at the topic.
  double Out = 0, In = 1;
  for (int I = 0; I < 13 && Length(Sub(GetPointAt(Out), GetPointAt(In))) > std::sqrt(2.0); ++I) {
    const double M = (In + Out) / 2;
    (PointInRect(TargetRect, GetPointAt(M)) ? In : Out) = M;
  }
  return {GetPointAt(Out), Unit(GetDirectionAt(0.98 * Out))};
}

// ---- Tracing

namespace {

// A corner at K between the previous point A and the next point B, of radius R: sharp below 0.5,
// an arc for rounded elbows, else a quadratic bend (only lead-in corners of plain paths bend).
void TraceCorner(TCairoContext& Context, const TFloatPoint& A, const TFloatPoint& K, const TFloatPoint& B, double R,
                 bool Arc) {
  const TFloatPoint In = Sub(K, A), Out = Sub(B, K);
  // The longer component of the incoming leg decides its axis, and the outgoing leg is taken on
  // the other one.
  const bool Vertical = std::abs(In.Y) >= std::abs(In.X);
  // Unit directions along the axes: the incoming and the outgoing leg of the corner.
  const TFloatPoint U = Vertical ? TFloatPoint{0, double(Sign(In.Y))} : TFloatPoint{double(Sign(In.X)), 0};
  const TFloatPoint V = Vertical ? TFloatPoint{double(Sign(Out.X)), 0} : TFloatPoint{0, double(Sign(Out.Y))};
  if (!Arc)
    R = std::min(
        {R, (Vertical ? std::abs(In.Y) : std::abs(In.X)) / 2, 4.5, (Vertical ? std::abs(Out.X) : std::abs(Out.Y)) / 2});
  // A leg without length on its axis has no direction to bend into, so the corner stays a plain
  // point.
  if (R < 0.5 || (U.X == 0 && U.Y == 0) || (V.X == 0 && V.Y == 0)) {
    Context.LineTo(K.X, K.Y);
    return;
  }
  const TFloatPoint Start = Sub(K, Scaled(U, R)), End = Add(K, Scaled(V, R));
  Context.LineTo(Start.X, Start.Y);
  if (!Arc) {
    Context.QuadCurveTo(K.X, K.Y, End.X, End.Y);
    return;
  }
  const TFloatPoint C = Add(Start, Scaled(V, R));
  const double A1 = std::atan2(Start.Y - C.Y, Start.X - C.X), A2 = std::atan2(End.Y - C.Y, End.X - C.X);
  double D = A2 - A1;
  // Brings the sweep to the shorter way round: from 170 to -100 degrees the difference is -270,
  // which becomes 90.
  if (D > std::numbers::pi) D -= 2 * std::numbers::pi;
  if (D < -std::numbers::pi) D += 2 * std::numbers::pi;
  // The sign of the sweep picks the call, because cairo's two arc calls run in opposite senses and
  // the wrong one would draw the rest of the circle.
  if (D > 0)
    Context.Arc(C.X, C.Y, R, A1, A1 + D);
  else
    Context.ArcNegative(C.X, C.Y, R, A1, A1 + D);
}

}  // namespace

void TraceRelationPath(TRelationPath& Path, TCairoContext& Context) {
  Path.Closed = false;
  if (Path.HasLeadIn) {
    Context.MoveTo(Path.LeadInPoint.X, Path.LeadInPoint.Y);
    TraceCorner(Context, Path.LeadInPoint, Path.P0, Path.P3, Path.LeadInRadius >= 1 ? Path.LeadInRadius : 0,
                Path.Kind == rpkRoundedElbow);
  } else {
    Context.MoveTo(Path.P0.X, Path.P0.Y);
  }
  const TFloatPoint &P0 = Path.P0, &P1 = Path.P1, &P2 = Path.P2, &P3 = Path.P3;
  if (Path.IsElbow()) {
    TFloatPoint Q[5];
    const int N = Path.GetElbowPoints(Q);
    const double R = Path.GetCornerRadius();
    // For sharp elbows GetCornerRadius gives 0, which TraceCorner turns into plain lines.
    for (int I = 1; I + 1 < N; ++I) TraceCorner(Context, Q[I - 1], Q[I], Q[I + 1], R, true);
    Context.LineTo(P3.X, P3.Y);
    return;
  }
  TFloatPoint O;
  if (Path.Taper != 0) {
    // The sign of Taper picks the wide end, P3 when negative and P0 when positive, and the
    // direction is taken there. O is the offset to each side: Taper 5 on a line from (0, 0) to
    // (100, 0) gives (0, 5) and a wide end of 10.
    const TFloatPoint N = Unit(Path.GetDirectionAt(Path.Taper < 0 ? 1 : 0));
    O = Scaled(TFloatPoint{-N.Y, N.X}, Path.Taper);
  }
  // Also true when the direction at the wide end is zero; the path is then traced without a taper.
  if (O == ZeroFloatPoint) {
    if (Path.Kind == rpkLine)
      Context.LineTo(P3.X, P3.Y);
    else
      Context.CurveTo(P1.X, P1.Y, P2.X, P2.Y, P3.X, P3.Y);
    return;
  }
  // A tapered line: a closed outline from the wide end to a point at the narrow one.
  if (Path.Kind == rpkLine) {
    const TFloatPoint& Wide = Path.Taper < 0 ? P3 : P0;
    const TFloatPoint& Narrow = Path.Taper < 0 ? P0 : P3;
    Context.MoveTo(Wide.X + O.X, Wide.Y + O.Y);
    Context.LineTo(Narrow.X, Narrow.Y);
    Context.LineTo(Wide.X - O.X, Wide.Y - O.Y);
  } else if (Path.Taper < 0) {
    Context.MoveTo(P3.X + O.X, P3.Y + O.Y);
    // The control points are shifted by about two thirds and one third of O, so the width shrinks
    // gradually to nothing at P0. The second curve comes back on the other side.
    Context.CurveTo(P2.X + 0.66 * O.X, P2.Y + 0.66 * O.Y, P1.X + 0.33 * O.X, P1.Y + 0.33 * O.Y, P0.X, P0.Y);
    Context.CurveTo(P1.X - 0.33 * O.X, P1.Y - 0.33 * O.Y, P2.X - 0.66 * O.X, P2.Y - 0.66 * O.Y, P3.X - O.X, P3.Y - O.Y);
  } else {
    Context.MoveTo(P0.X + O.X, P0.Y + O.Y);
    Context.CurveTo(P1.X + 0.66 * O.X, P1.Y + 0.66 * O.Y, P2.X + 0.33 * O.X, P2.Y + 0.33 * O.Y, P3.X, P3.Y);
    Context.CurveTo(P2.X - 0.33 * O.X, P2.Y - 0.33 * O.Y, P1.X - 0.66 * O.X, P1.Y - 0.66 * O.Y, P0.X - O.X, P0.Y - O.Y);
  }
  Context.ClosePath();
  // Closing returns the current point to the wide end's edge, so it is moved to the target end,
  // where the other branches finish too.
  Context.MoveTo(P3.X, P3.Y);
  Path.Closed = true;
}

}  // namespace iw
