// The cloud outline: read from its resource, closed, scaled to a rectangle around its centre, and
// a malformed text never failing.
#include "model/basics/CloudShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace iw {
namespace {

// Points along the nine Bezier segments.
std::vector<TFloatPoint> Sampled(const TCloudOutline& P) {
  std::vector<TFloatPoint> S;
  for (int Seg = 0; Seg < 9; ++Seg) {
    // Neighbouring segments share a point: segment 0 uses points 0 to 3 and segment 8 uses 24 to
    // 27, which makes 28 points.
    const TFloatPoint &A = P[3 * Seg], &B = P[3 * Seg + 1], &C = P[3 * Seg + 2], &D = P[3 * Seg + 3];
    // T stops at 0.95, because T = 1 is the start of the next segment; the result is 180 points
    // without doubled joints.
    for (int I = 0; I < 20; ++I) {
      const double T = I / 20.0, U = 1 - T;
      auto Mix = [&](double a, double b, double c, double d) {
        return U * U * U * a + 3 * U * U * T * b + 3 * U * T * T * c + T * T * T * d;
      };
      S.push_back({Mix(A.X, B.X, C.X, D.X), Mix(A.Y, B.Y, C.Y, D.Y)});
    }
  }
  return S;
}

bool Inside(const std::vector<TFloatPoint>& Polygon, const TFloatPoint& P) {
  bool In = false;
  // Even-odd rule: each edge crossed to the right of P flips the answer. J starts at the last
  // point, so the closing edge counts.
  for (size_t I = 0, J = Polygon.size() - 1; I < Polygon.size(); J = I++) {
    const TFloatPoint &A = Polygon[I], &B = Polygon[J];
    // A horizontal edge fails the first test, so the division by B.Y - A.Y is never by zero.
    if ((A.Y > P.Y) != (B.Y > P.Y) && P.X < (B.X - A.X) * (P.Y - A.Y) / (B.Y - A.Y) + A.X) In = !In;
  }
  return In;
}

TEST(CloudOutline, ClosedAroundItsRectangle) {
  const TFloatRect Design{0, 0, 366, 208};
  const TCloudOutline P = CalcCloudOutline(Design);
  EXPECT_EQ(P.front(), P.back());
  EXPECT_NEAR(P[0].X, 40, 1e-9);
  EXPECT_NEAR(P[0].Y, 43, 1e-9);
  EXPECT_NEAR(P[27].X, 40, 1e-9);
  // The curve runs around the rectangle's middle and keeps near its edges.
  for (const TFloatRect& R : {Design, TFloatRect{-50, 20, 120, 40}}) {
    const std::vector<TFloatPoint> Curve = Sampled(CalcCloudOutline(R));
    EXPECT_TRUE(Inside(Curve, {R.Left + R.Width / 2, R.Top + R.Height / 2}));
    EXPECT_TRUE(Inside(Curve, {R.Left + R.Width * 0.2, R.Top + R.Height * 0.5}));
    for (const TFloatPoint& Q : Curve) {
      EXPECT_GE(Q.X, R.Left - 0.01 * R.Width);
      EXPECT_LE(Q.X, R.Right() + 0.01 * R.Width);
      // For the rectangle at 20 with height 40 this allows 12 to 68.
      EXPECT_GE(Q.Y, R.Top - 0.2 * R.Height);
      EXPECT_LE(Q.Y, R.Bottom() + 0.2 * R.Height);
    }
  }
  EXPECT_NEAR(CloudShapeAnchorX(Design), 183 + 133, 1e-9);
}

TEST(CloudOutline, MalformedLinesAreSkippedAndTheRestPadded) {
  // Only the first and last lines hold two numbers, so 300,100 becomes point 1: (300 - 222) / 366
  // and, with Y turned over, (163 - 100) / 208.
  const TCloudOutline P = ParseCloudOutline(" 222 , 163 \r\n\r\n1,2,3\nx,5\n  \n300,100");
  EXPECT_EQ(P[0], (TFloatPoint{0, 0}));
  EXPECT_NEAR(P[1].X, 78.0 / 366, 1e-12);
  EXPECT_NEAR(P[1].Y, 63.0 / 208, 1e-12);
  for (size_t I = 2; I < P.size(); ++I) EXPECT_EQ(P[I], ParseCloudOutline("")[0]) << I;
  EXPECT_NEAR(ParseCloudOutline("")[0].X, (79.0 - 222) / 366, 1e-12);
}

}  // namespace
}  // namespace iw
