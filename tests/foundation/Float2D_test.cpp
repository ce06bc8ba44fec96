// Map geometry helpers: rectangles from corners, overlap, empty sizes and angles.
#include "foundation/Float2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace iw;

// Checks the geometry helpers with small rectangles and angles whose results can be worked out by
// hand. Rectangles are written as left, top, width and height, with y growing downwards. Overlap
// and containment treat edges differently: touching rectangles do not overlap, yet a point on an
// edge is inside.
TEST(Float2D, RectFromPointsInAnyOrder) {
  EXPECT_EQ(RectFromPoints({10, 5}, {2, 8}), (TFloatRect{2, 5, 8, 3}));
  EXPECT_EQ(RectFromPoints({2, 8}, {10, 5}), (TFloatRect{2, 5, 8, 3}));
}

TEST(Float2D, IntersectionNeedsPositiveArea) {
  TFloatRect A{0, 0, 10, 10};
  EXPECT_FALSE(FloatRectsIntersect(A, {10, 0, 5, 5}));   // shared edge
  EXPECT_FALSE(FloatRectsIntersect(A, {10, 10, 5, 5}));  // shared corner
  EXPECT_TRUE(FloatRectsIntersect(A, {9.999, 0, 5, 5}));
  EXPECT_TRUE(FloatRectsIntersect(A, {2, 2, 1, 1}));  // contained
}

TEST(Float2D, EmptySizes) {
  // One side below 0.0001 is enough to make a size empty; exactly 0.0001 is not.
  EXPECT_TRUE(IsEmptyFloatSize({0.00009, 50}));
  EXPECT_TRUE(IsEmptyFloatSize({50, 0}));
  EXPECT_FALSE(IsEmptyFloatSize({0.0001, 0.0001}));
  // Comparisons with NaN are false, so a plain "less than" test would miss this case.
  EXPECT_TRUE(IsEmptyFloatSize({std::numeric_limits<double>::quiet_NaN(), 5}));
}

TEST(Float2D, VectorAngleAndPointAtAngle) {
  using std::numbers::pi;
  EXPECT_DOUBLE_EQ(VectorAngle({0, 0}, {-1, 0}), pi);
  EXPECT_DOUBLE_EQ(VectorAngle({0, 0}, {0, -1}), -pi / 2);
  EXPECT_DOUBLE_EQ(VectorAngle({0, 0}, {0, 0}), pi / 2);
  EXPECT_DOUBLE_EQ(VectorAngle({0, 0}, {1, 1}), pi / 4);  // y down: clockwise on screen
  // Angles run from -pi/2 up to 3*pi/2, so this direction gives 5*pi/4 where atan2 would give
  // -3*pi/4.
  EXPECT_NEAR(VectorAngle({0, 0}, {-1, -1}), 5 * pi / 4, 1e-12);
  // A 3-4-5 triangle: the angle and the length 5 lead back to the point.
  TFloatPoint P = PointAtAngle({0, 0}, VectorAngle({0, 0}, {3, 4}), 5);
  EXPECT_NEAR(P.X, 3, 1e-12);
  EXPECT_NEAR(P.Y, 4, 1e-12);
}

TEST(Float2D, PointInRectIncludesTheEdges) {
  const TFloatRect R{10, 20, 5, 5};
  EXPECT_TRUE(PointInRect(R, {10, 20}));
  EXPECT_TRUE(PointInRect(R, {15, 25}));
  EXPECT_FALSE(PointInRect(R, {15.01, 25}));
  EXPECT_FALSE(PointInRect(R, {9.99, 22}));
}

TEST(Float2D, UnionTakesTheFirstRectangleAsItIs) {
  TFloatRectUnion U;
  EXPECT_FALSE(U.HasRect());
  EXPECT_EQ(U.Rect(), EmptyFloatRect);
  U.Add({10, 10, 0, 0});  // empty, far from the origin: the origin takes no part
  U.Add({12, 8, 3, 1});
  EXPECT_TRUE(U.HasRect());
  // The union spans x from 10 to 15 and y from 8 to 10. The second rectangle ends at y 9, so the
  // empty first one still extends the result.
  EXPECT_EQ(U.Rect(), (TFloatRect{10, 8, 5, 2}));
}
