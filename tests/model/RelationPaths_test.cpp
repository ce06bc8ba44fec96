// Connector path data: set-up, mid points, tips at topic borders, hit tolerance and bounds.
#include <gtest/gtest.h>

#include <cmath>

#include "model/RelationPaths.h"

namespace iw {
namespace {

void ExpectPoint(const TFloatPoint& Actual, double X, double Y, double Tol = 1e-9) {
  EXPECT_NEAR(Actual.X, X, Tol);
  EXPECT_NEAR(Actual.Y, Y, Tol);
}

TEST(RelationPath, NeverSetUpIsEmptyWithMidPointAtOrigin) {
  TRelationPath Path;
  EXPECT_TRUE(Path.IsEmpty());
  EXPECT_EQ(Path.GetMidPoint(), ZeroFloatPoint);
  Path.InitLine({0, 0}, {0, 1});
  EXPECT_FALSE(Path.IsEmpty());
}

TEST(RelationPath, CustomCurvePassesThroughTheDraggedPoint) {
  TRelationPath Path;
  Path.InitLine({0, 0}, {100, 0});
  Path.SetCustomPoint({50, 30});
  ExpectPoint(Path.CustomOffset, 0, 30);
  Path.InitCustom({0, 0}, {100, 0});
  EXPECT_EQ(Path.Kind, rpkCustomCurve);
  // The quadratic's control point lies at (50, 60); the cubic takes 2/3 of it.
  ExpectPoint(Path.P1, 100.0 / 3, 40);
  ExpectPoint(Path.P2, 200.0 / 3, 40);
  ExpectPoint(Path.GetMidPoint(), 50, 30);
  EXPECT_TRUE(Path.HitTest({50, 30}));
  EXPECT_FALSE(Path.HitTest({50, 0}));
}

TEST(RelationPath, ElbowMidPointsBySegmentCount) {
  TRelationPath Path;
  Path.InitElbow({0, 0}, {50, 0}, {50, 80}, {100, 80}, false);
  Path.MiddleCorner = {7, 7};
  const struct {
    int Segments;
    TFloatPoint Mid;
  } Cases[] = {{1, {50, 40}}, {2, {50, 0}}, {3, {50, 40}}, {4, {7, 7}}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Segments);
    Path.SegmentCount = C.Segments;
    EXPECT_EQ(Path.GetMidPoint(), C.Mid);
  }
}

TEST(RelationPath, HitToleranceOfAStraightLine) {
  TRelationPath Path;
  Path.InitLine({0, 0}, {100, 0});
  EXPECT_TRUE(Path.HitTest({50, 3.9}));
  EXPECT_FALSE(Path.HitTest({50, 4}));
  EXPECT_FALSE(Path.HitTest({-5, 0}));  // beyond the end
  SetRelationHitTolerance(2);
  EXPECT_TRUE(Path.HitTest({50, 7.9}));
  SetRelationHitTolerance(0);  // refused: the tolerance stays
  EXPECT_DOUBLE_EQ(GetRelationHitTolerance(), 8);
  SetRelationHitTolerance(1);
  // A degenerate line is hit nowhere but near its ends' box and never throws.
  Path.InitLine({10, 10}, {10, 10});
  EXPECT_FALSE(Path.HitTest({30, 30}));
}

TEST(RelationPath, CurveHitFollowsTheCurveNotTheChord) {
  TRelationPath Path;
  Path.InitBezier({0, 0}, {0, 100}, {100, 100}, {100, 0});
  const TFloatPoint Mid = Path.GetMidPoint();
  ExpectPoint(Mid, 50, 75);
  EXPECT_TRUE(Path.HitTest({Mid.X, Mid.Y + 2}));
  EXPECT_FALSE(Path.HitTest({50, 0}));
  EXPECT_FALSE(Path.HitTest({50, 40}));
  EXPECT_TRUE(Path.HitTest({1, 1}));  // near an end
}

TEST(RelationPath, RoundedElbowCornersAndTheirHits) {
  TRelationPath Path;
  Path.InitElbow({0, 0}, {3, 0}, {3, 50}, {60, 50}, true);
  EXPECT_DOUBLE_EQ(Path.GetCornerRadius(), 1.5);
  Path.InitElbow({0, 0}, {3, 0}, {3, 50}, {60, 50}, false);
  EXPECT_DOUBLE_EQ(Path.GetCornerRadius(), 0);

  // A wide rounded elbow: the sharp corner is cut, the arc is hit.
  Path.InitElbow({0, 0}, {100, 0}, {100, 100}, {200, 100}, true);
  const double R = Path.GetCornerRadius();
  ASSERT_DOUBLE_EQ(R, 50);
  EXPECT_FALSE(Path.HitTest({100, 0}));
  const double D = R / std::sqrt(2.0);
  EXPECT_TRUE(Path.HitTest({50 + D, 50 - D}));
  EXPECT_TRUE(Path.HitTest({20, 0}));
  EXPECT_TRUE(Path.HitTest({100, 50}));
}

TEST(RelationPath, TipsWhereALineCrossesTheTopicBorders) {
  TRelationPath Path;
  Path.InitLine({0, 0}, {200, 0});
  const TFloatRect Source{-50, -20, 100, 40}, Target{150, -20, 100, 40};
  const TPathTip SourceTip = Path.GetSourceTip(Source);
  EXPECT_NEAR(SourceTip.Point.X, 50, 1.5);
  EXPECT_GE(SourceTip.Point.X, 50);  // the last point outside
  ExpectPoint(SourceTip.Direction, -1, 0);
  const TPathTip TargetTip = Path.GetTargetTip(Target);
  EXPECT_NEAR(TargetTip.Point.X, 150, 1.5);
  EXPECT_LE(TargetTip.Point.X, 150);
  ExpectPoint(TargetTip.Direction, 1, 0);

  // An end outside its rectangle is its own tip; an attached end needs no search.
  EXPECT_EQ(Path.GetTargetTip({0, 50, 10, 10}).Point, (TFloatPoint{200, 0}));
  Path.EndAttached = true;
  EXPECT_EQ(Path.GetTargetTip(Target).Point, (TFloatPoint{200, 0}));
  // Both ends inside: the far end.
  Path.EndAttached = false;
  EXPECT_EQ(Path.GetTargetTip({-10, -10, 300, 20}).Point, (TFloatPoint{0, 0}));
}

TEST(RelationPath, ElbowTipsSearchTheirEndSegments) {
  TRelationPath Path;
  Path.InitElbow({0, 0}, {0, 100}, {200, 100}, {200, 200}, false);
  const TPathTip Tip = Path.GetSourceTip({-30, -30, 60, 60});
  EXPECT_EQ(Tip.Point.X, 0);
  EXPECT_NEAR(Tip.Point.Y, 30, 1.5);
  ExpectPoint(Tip.Direction, 0, -1);
  const TPathTip End = Path.GetTargetTip({170, 170, 60, 60});
  EXPECT_NEAR(End.Point.Y, 170, 1.5);
  ExpectPoint(End.Direction, 0, 1);
}

TEST(RelationPath, UnionBoundsAddsTheBulgeOfACustomCurveOnly) {
  TRelationPath Path;
  Path.InitLine({0, 0}, {100, 0});
  TFloatRect Rect{0, -1, 100, 2};
  Path.UnionBounds(Rect);
  EXPECT_EQ(Rect, (TFloatRect{0, -1, 100, 2}));

  Path.CustomOffset = {0, 30};
  Path.InitCustom({0, 0}, {100, 0});
  Path.UnionBounds(Rect);
  // The curve's lowest point (50, 30) with a 12 x 12 box around it.
  EXPECT_DOUBLE_EQ(Rect.Bottom(), 36);

  Path.InitRectToRect({-10, -10, 20, 20}, {90, 90, 20, 20}, false);
  TFloatRect Elbow{0, 0, 100, 100};
  Path.UnionBounds(Elbow);
  EXPECT_DOUBLE_EQ(Elbow.Bottom(), 100);  // (50, 80) lies inside already
}

}  // namespace
}  // namespace iw
