// Connector path data: set-up, mid points, tips at topic borders, hit tolerance and bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "foundation/CairoContext.h"
#include "foundation/CairoSurfaces.h"

#include "model/basics/RelationPaths.h"
#include "platform/SysUtils.h"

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

TEST(RelationPath, RoutesBetweenRectangles) {
  struct TCase {
    const char* Name;
    TFloatRect Source, Target;
    TFloatPoint Offset;
    bool Alt;
    int Segments;
    TFloatPoint P1, P2;
  };
  const TCase Cases[] = {
      // The gap between the topics is wider than tall: a vertical middle segment in its middle.
      {"alt across a gap", {-20, -10, 40, 20}, {180, 90, 40, 20}, {}, true, 3, {100, 0}, {100, 100}},
      // The gap is taller than wide: a horizontal middle segment halfway down.
      {"alt down a gap", {-20, -10, 40, 20}, {20, 290, 40, 20}, {}, true, 3, {0, 150}, {40, 150}},
      // The target's centre within the source widened by 8: straight.
      {"alt inside", {-50, -50, 100, 100}, {40, 40, 20, 20}, {}, true, 1, {0, 0}, {50, 50}},
      // Overlapping side by side: one corner beside the source.
      {"alt beside", {-50, -50, 100, 100}, {60, 10, 40, 40}, {}, true, 2, {80, 0}, {80, 0}},
      // The handle dragged below both topics: the middle segment runs below them.
      {"handle below", {-20, -10, 40, 20}, {180, 90, 40, 20}, {0, 200}, false, 3, {0, 250}, {200, 250}},
      // The handle beyond both axes: three corners, the middle one at the handle.
      {"handle beyond", {-20, -10, 40, 20}, {180, 90, 40, 20}, {200, 200}, false, 4, {0, 250}, {300, 100}},
      // The handle in the middle, inside the topics' box: across the ends' diagonals.
      {"handle inside", {-20, -10, 40, 20}, {180, 90, 40, 20}, {}, false, 3, {100, 0}, {100, 100}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TRelationPath Path;
    Path.CustomOffset = C.Offset;
    if (C.Alt)
      Path.InitRectToRectAlt(C.Source, C.Target, false);
    else
      Path.InitRectToRect(C.Source, C.Target, false);
    EXPECT_EQ(Path.SegmentCount, C.Segments);
    if (C.Segments > 1) {
      ExpectPoint(Path.P1, C.P1.X, C.P1.Y);
      if (C.Segments > 2) ExpectPoint(Path.P2, C.P2.X, C.P2.Y);
    }
  }
}

// The traced path as cairo sees it: hit tests against cairo's own stroke test, extents against
// the path's bounds.
class TracedPath {
 public:
  TImageSurface Surface = TImageSurface::Create(CAIRO_FORMAT_A8, 4, 4);
  TCairoContext Cr{Surface};

  TracedPath() {
    Cr.SetTolerance(0.01);
    Cr.SetLineJoin(CAIRO_LINE_JOIN_ROUND);
  }
  void Trace(TRelationPath& Path) {
    Cr.NewPath();
    TraceRelationPath(Path, Cr);
  }
  bool InStroke(const TFloatPoint& P, double Width) {
    Cr.SetLineWidth(Width);
    return Cr.InStroke(P.X, P.Y);
  }
};

TEST(RelationPath, TracingTapersAndRoundsCorners) {
  TracedPath T;
  TRelationPath Path;
  Path.InitLine({0, 0}, {100, 0});
  Path.Taper = -3;
  T.Trace(Path);
  EXPECT_TRUE(Path.Closed);
  double X1, Y1, X2, Y2;
  T.Cr.PathExtents(X1, Y1, X2, Y2);
  EXPECT_DOUBLE_EQ(Y2 - Y1, 6);  // 6 wide at P3
  EXPECT_TRUE(T.Cr.InFill(99, 2.5));
  EXPECT_FALSE(T.Cr.InFill(1, 2.5));

  Path.Taper = 0;
  T.Trace(Path);
  EXPECT_FALSE(Path.Closed);

  // A sharp elbow passes through its corner; a rounded one cuts it.
  Path.InitElbow({0, 0}, {100, 0}, {100, 100}, {200, 100}, false);
  T.Trace(Path);
  EXPECT_TRUE(T.InStroke({100, 0}, 1));
  Path.InitElbow({0, 0}, {100, 0}, {100, 100}, {200, 100}, true);
  T.Trace(Path);
  EXPECT_FALSE(T.InStroke({100, 0}, 1));
  const double D = 50 / std::sqrt(2.0);
  EXPECT_TRUE(T.InStroke({50 + D, 50 - D}, 1));
}

TEST(RelationPath, HitTestsAgreeWithCairoAndBoundsHoldTheTrace) {
  TracedPath T;
  std::mt19937 Random(15);
  std::uniform_real_distribution<double> Coord(-150, 150), Unit(0, 1);
  // A hit needs the point within the tolerance of the line; near a point means within a square of
  // that half side, so a miss is certain only beyond its corner.
  const double Inner = 2 * (GetRelationHitTolerance() - 0.75);
  const double Outer = 2 * (GetRelationHitTolerance() * std::sqrt(2.0) + 0.75);
  for (int I = 0; I < 300; ++I) {
    TRelationPath Path;
    const TFloatPoint A{Coord(Random), Coord(Random)}, B{Coord(Random), Coord(Random)};
    const double MX = (A.X + B.X) / 2;
    switch (I % 5) {
      case 0:
        Path.InitLine(A, B);
        break;
      case 1:  // the layouters' curves: control points level with the ends
        Path.InitBezier(A, {A.X + (B.X - A.X) * (0.2 + 0.6 * Unit(Random)), A.Y}, {MX, B.Y}, B);
        break;
      case 2:  // any curve
        Path.InitBezier(A, {Coord(Random), Coord(Random)}, {Coord(Random), Coord(Random)}, B);
        break;
      case 3:
        Path.InitRectToRectAlt({A.X - 20, A.Y - 10, 40, 20}, {B.X - 30, B.Y - 15, 60, 30}, I % 2 == 0);
        break;
      case 4:
        Path.CustomOffset = {Coord(Random) / 2, Coord(Random) / 2};
        Path.InitRectToRect({A.X - 20, A.Y - 10, 40, 20}, {B.X - 30, B.Y - 15, 60, 30}, I % 3 == 0);
        break;
    }
    SCOPED_TRACE(I);
    // A straight line ends where it ends; curves and elbows are hit around their ends and joints.
    T.Cr.SetLineCap(Path.Kind == rpkLine ? CAIRO_LINE_CAP_BUTT : CAIRO_LINE_CAP_ROUND);
    T.Trace(Path);
    double X1, Y1, X2, Y2;
    T.Cr.PathExtents(X1, Y1, X2, Y2);
    TFloatRect Bounds = RectFromPoints(Path.P0, Path.P3);
    Path.UnionBounds(Bounds);
    EXPECT_LE(Bounds.Left, X1 + 0.01);
    EXPECT_LE(Bounds.Top, Y1 + 0.01);
    EXPECT_GE(Bounds.Right(), X2 - 0.01);
    EXPECT_GE(Bounds.Bottom(), Y2 - 0.01);
    // Points around the path: clearly within the tolerance they hit, clearly beyond they miss.
    for (int K = 0; K < 60; ++K) {
      const TFloatPoint P{Coord(Random) / 3 + MX, Coord(Random) / 3 + (A.Y + B.Y) / 2};
      if (T.InStroke(P, Inner)) EXPECT_TRUE(Path.HitTest(P)) << P.X << "," << P.Y;
      if (!T.InStroke(P, Outer)) EXPECT_FALSE(Path.HitTest(P)) << P.X << "," << P.Y;
    }
    for (double U = 0.05; U < 1; U += 0.1) {
      // Points just off the curve itself, where most wrong answers would hide.
      const TFloatPoint On = Path.IsElbow() ? Path.GetMidPoint() : Path.GetPointAt(U);
      for (const TFloatPoint P : {On, TFloatPoint{On.X + 2.5, On.Y}, TFloatPoint{On.X, On.Y - 6}}) {
        if (T.InStroke(P, Inner)) EXPECT_TRUE(Path.HitTest(P)) << P.X << "," << P.Y;
        if (!T.InStroke(P, Outer)) EXPECT_FALSE(Path.HitTest(P)) << P.X << "," << P.Y;
      }
    }
  }
}

}  // namespace
}  // namespace iw
