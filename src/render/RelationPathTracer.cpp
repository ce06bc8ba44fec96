// Tracing connector paths onto a cairo context.
#include "render/RelationPathTracer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/CairoContext.h"
#include "model/RelationPaths.h"

namespace iw {

namespace {

TFloatPoint Add(const TFloatPoint& A, const TFloatPoint& B) {
  return {A.X + B.X, A.Y + B.Y};
}
TFloatPoint Sub(const TFloatPoint& A, const TFloatPoint& B) {
  return {A.X - B.X, A.Y - B.Y};
}
TFloatPoint Scaled(const TFloatPoint& A, double F) {
  return {A.X * F, A.Y * F};
}
double Sign(double V) {
  return V > 0 ? 1 : (V < 0 ? -1 : 0);
}

enum class TCornerLook { ckQuadratic, ckArc };

// A corner at K between the previous point A and the next point B, of radius R: a line to where
// the rounding starts, then a quadratic curve through K or a quarter arc tangent to both segments.
// The segments are taken as axis-parallel: the incoming one along its longer axis.
void AddCorner(TCairoContext& Cr, const TFloatPoint& A, const TFloatPoint& K, const TFloatPoint& B, double R,
               TCornerLook Look) {
  if (R < 0.5) {
    Cr.LineTo(K.X, K.Y);
    return;
  }
  const bool Tall = std::abs(K.Y - A.Y) >= std::abs(K.X - A.X);
  const TFloatPoint In = Tall ? TFloatPoint{0, Sign(K.Y - A.Y)} : TFloatPoint{Sign(K.X - A.X), 0};
  const TFloatPoint Out = Tall ? TFloatPoint{Sign(B.X - K.X), 0} : TFloatPoint{0, Sign(B.Y - K.Y)};
  if ((In.X == 0 && In.Y == 0) || (Out.X == 0 && Out.Y == 0)) {
    Cr.LineTo(K.X, K.Y);
    return;
  }
  const TFloatPoint S = Sub(K, Scaled(In, R));
  const TFloatPoint E = Add(K, Scaled(Out, R));
  Cr.LineTo(S.X, S.Y);
  if (Look == TCornerLook::ckQuadratic) {
    Cr.QuadCurveTo(K.X, K.Y, E.X, E.Y);
    return;
  }
  const TFloatPoint C = Add(S, Scaled(Out, R));
  const double A1 = std::atan2(S.Y - C.Y, S.X - C.X);
  double Sweep = std::atan2(E.Y - C.Y, E.X - C.X) - A1;
  if (Sweep > std::numbers::pi) Sweep -= 2 * std::numbers::pi;
  if (Sweep < -std::numbers::pi) Sweep += 2 * std::numbers::pi;
  if (Sweep >= 0)
    Cr.Arc(C.X, C.Y, R, A1, A1 + Sweep);
  else
    Cr.ArcNegative(C.X, C.Y, R, A1, A1 + Sweep);
}

// The radius of the lead-in corner of a sharp elbow: small, and at most half of either segment.
double SharpElbowLeadInRadius(const TFloatPoint& A, const TFloatPoint& K, const TFloatPoint& B) {
  const bool Tall = std::abs(K.Y - A.Y) >= std::abs(K.X - A.X);
  if (Tall) return std::min({std::abs(K.Y - A.Y) / 2, 4.5, std::abs(B.X - K.X) / 2});
  return std::min({std::abs(K.X - A.X) / 2, 4.5, std::abs(B.Y - K.Y) / 2});
}

}  // namespace

bool TraceRelationPath(TCairoContext& Cr, const TRelationPath& Path) {
  const TFloatPoint &P0 = Path.P0, &P1 = Path.P1, &P2 = Path.P2, &P3 = Path.P3;
  TFloatPoint Q[5];
  const int N = Path.IsElbow() ? Path.GetElbowPoints(Q) : 0;
  if (Path.HasLeadIn) {
    Cr.MoveTo(Path.LeadInPoint.X, Path.LeadInPoint.Y);
    const TFloatPoint Next = N > 1 ? Q[1] : P3;
    if (Path.LeadInRadius >= 1) {
      double R = Path.LeadInRadius;
      if (Path.Kind == rpkElbow) R = SharpElbowLeadInRadius(Path.LeadInPoint, P0, Next);
      const TCornerLook Look = Path.Kind == rpkRoundedElbow ? TCornerLook::ckArc : TCornerLook::ckQuadratic;
      AddCorner(Cr, Path.LeadInPoint, P0, Next, R, Look);
    } else {
      Cr.LineTo(P0.X, P0.Y);
    }
  } else {
    Cr.MoveTo(P0.X, P0.Y);
  }

  switch (Path.Kind) {
    case rpkLine:
    case rpkCurve:
    case rpkCustomCurve: {
      const bool Line = Path.Kind == rpkLine;
      TFloatPoint O;
      bool Tapered = Path.Taper != 0;
      if (Tapered) {
        const TFloatPoint D = Path.GetDirectionAt(Path.Taper < 0 ? 1.0 : 0.0);
        const double Len = std::hypot(D.X, D.Y);
        if (Len > 0)
          O = Scaled({-D.Y / Len, D.X / Len}, Path.Taper);
        else
          Tapered = false;
      }
      if (!Tapered) {
        if (Line)
          Cr.LineTo(P3.X, P3.Y);
        else
          Cr.CurveTo(P1.X, P1.Y, P2.X, P2.Y, P3.X, P3.Y);
        return false;
      }
      // The wide end: P3 for a negative taper, P0 for a positive one.
      const bool WideAtEnd = Path.Taper < 0;
      const TFloatPoint& W = WideAtEnd ? P3 : P0;
      const TFloatPoint& Narrow = WideAtEnd ? P0 : P3;
      const TFloatPoint &CW = WideAtEnd ? P2 : P1, &CN = WideAtEnd ? P1 : P2;
      const TFloatPoint WA = Add(W, O), WB = Sub(W, O);
      Cr.MoveTo(WA.X, WA.Y);
      if (Line) {
        Cr.LineTo(Narrow.X, Narrow.Y);
        Cr.LineTo(WB.X, WB.Y);
      } else {
        const TFloatPoint C1 = Add(CW, Scaled(O, 0.66)), C2 = Add(CN, Scaled(O, 0.33));
        const TFloatPoint C3 = Sub(CN, Scaled(O, 0.33)), C4 = Sub(CW, Scaled(O, 0.66));
        Cr.CurveTo(C1.X, C1.Y, C2.X, C2.Y, Narrow.X, Narrow.Y);
        Cr.CurveTo(C3.X, C3.Y, C4.X, C4.Y, WB.X, WB.Y);
      }
      Cr.ClosePath();
      Cr.MoveTo(P3.X, P3.Y);
      return true;
    }
    case rpkElbow:
    case rpkRoundedElbow: {
      const double R = Path.Kind == rpkRoundedElbow ? Path.GetCornerRadius() : 0;
      for (int I = 1; I + 1 < N; ++I) AddCorner(Cr, Q[I - 1], Q[I], Q[I + 1], R, TCornerLook::ckArc);
      Cr.LineTo(P3.X, P3.Y);
      return false;
    }
    default:
      Cr.LineTo(P3.X, P3.Y);
      return false;
  }
}

}  // namespace iw
