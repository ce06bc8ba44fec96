// Shape outlines, connector tracing and paint selections: the outlines checked by what they
// enclose, the selections by what they list and frame.
#include "render/MapPaintSelections.h"

#include <gtest/gtest.h>

#include <vector>

#include "RenderTestKit.h"
#include "foundation/CairoContext.h"
#include "model/basics/RelationPaths.h"
#include "model/document/IWFilerBases.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "render/RelationPathTracer.h"

namespace iw {
namespace {

// Tests shape outlines and connector paths by asking Cairo whether chosen points lie inside the
// fill or under the stroke, without drawing anything. The outline and tracing tests share one
// surface and context, whose current path collects what is added to it, so they start a new path
// before each shape. The selection tests use a separate fixture with two trees, a chain of three
// topics under A and the lone theme B. They compare the topics a selection would paint with the
// frame it reports, which need not cover the same topics.
class Outlines : public testing::Test {
 protected:
  // Eight pixels a side are enough, because Cairo's hit tests look at the path's geometry and not
  // at the surface's size. The surface is declared first since the context is constructed from it.
  TImageSurface Surface{CAIRO_FORMAT_ARGB32, 8, 8};
  TCairoContext Cr{Surface};
};

TEST_F(Outlines, RectangleShapesEncloseWhatTheyShould) {
  const TFloatRect R{10, 20, 100, 50};
  struct TCase {
    const char* Name;
    // A plain function pointer, so the lambdas in the table must capture nothing; each one fixes
    // the radius or slant its shape needs.
    void (*Add)(TCairoContext&, const TFloatRect&);
    TFloatPoint In, Out;
  };
  // The points sit close to the edges. The rectangle spans x 10 to 110 and y 20 to 70, so the
  // diamond's centre is (60, 45): (59, 22) gives 1/50 + 23/25 = 0.94, just inside, while (30, 25)
  // gives 30/50 + 20/25 = 1.4, outside.
  const std::vector<TCase> Cases{
      {"round rect radius 0 is a rectangle",
       [](TCairoContext& C, const TFloatRect& Q) { AddRoundRectPath(C, Q, 0); },
       {10.5, 20.5},
       {9.5, 20.5}},
      {"round rect cuts its corners",
       [](TCairoContext& C, const TFloatRect& Q) { AddRoundRectPath(C, Q, 10); },
       {15, 25},
       {11, 21}},
      {"half-round keeps the top-left corner square",
       [](TCairoContext& C, const TFloatRect& Q) { AddHalfRoundRectPath(C, Q, 10); },
       {10.5, 20.5},
       {109.5, 20.5}},
      {"ellipse", [](TCairoContext& C, const TFloatRect& Q) { AddEllipsePath(C, Q); }, {60, 21}, {12, 22}},
      {"diamond", [](TCairoContext& C, const TFloatRect& Q) { AddDiamondPath(C, Q); }, {59, 22}, {30, 25}},
      {"parallelogram leans right",
       [](TCairoContext& C, const TFloatRect& Q) { AddParallelogramPath(C, Q, 20); },
       {105, 21},
       {12, 21}},
      {"parallelogram's foot lies left",
       [](TCairoContext& C, const TFloatRect& Q) { AddParallelogramPath(C, Q, 20); },
       {12, 69},
       {105, 69}},
      {"cloud holds its centre",
       [](TCairoContext& C, const TFloatRect& Q) { AddCloudPath(C, Q); },
       {60, 45},
       {10.5, 20.5}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Without this the previous case's shape would stay in the path and could hold the point that
    // must lie outside.
    Cr.NewPath();
    C.Add(Cr, R);
    EXPECT_TRUE(Cr.InFill(C.In.X, C.In.Y));
    EXPECT_FALSE(Cr.InFill(C.Out.X, C.Out.Y));
  }
}

TEST_F(Outlines, EllipseOfASquareIsACircle) {
  Cr.NewPath();
  AddEllipsePath(Cr, {0, 0, 40, 40});
  // Points 19.5 units from the centre lie inside in every direction, 20.5 units outside.
  for (int A = 0; A < 16; ++A) {
    // Sixteen steps of 22.5 degrees, which take in the diagonals, where a poor curve approximation
    // would show.
    const double Angle = A * 3.14159265358979 / 8;
    EXPECT_TRUE(Cr.InFill(20 + 19.5 * std::cos(Angle), 20 + 19.5 * std::sin(Angle)));
    EXPECT_FALSE(Cr.InFill(20 + 20.5 * std::cos(Angle), 20 + 20.5 * std::sin(Angle)));
  }
}

TEST_F(Outlines, RightAndLeftArrowsAreMirrorImages) {
  const TFloatRect R{0, 0, 100, 40};
  for (double X = 0.5; X < 100; X += 3)
    for (double Y = 0.5; Y < 40; Y += 3) {
      Cr.NewPath();
      AddRightArrowPath(Cr, R, 15);
      const bool Right = Cr.InFill(X, Y);
      Cr.NewPath();
      AddLeftArrowPath(Cr, R, 15);
      // The rectangle is 100 wide and starts at 0, so X mirrors to 100 - X: 0.5 is compared with
      // 99.5.
      EXPECT_EQ(Cr.InFill(100 - X, Y), Right) << X << "," << Y;
    }
  // The head on the right, the notch in the tail.
  Cr.NewPath();
  AddRightArrowPath(Cr, R, 15);
  EXPECT_TRUE(Cr.InFill(99, 20));
  EXPECT_FALSE(Cr.InFill(99, 2));
  EXPECT_FALSE(Cr.InFill(5, 20));
}

TEST_F(Outlines, CloudComesFromTheResourceAndFitsItsRectangle) {
  const TFloatRect R{100, 50, 366, 208};
  const TCloudOutline P = CalcCloudOutline(R);
  // The outline starts and ends at the design point (79, 224), which lands on (140, 93) here.
  EXPECT_EQ(P.front(), (TFloatPoint{140, 93}));
  EXPECT_EQ(P.back(), P.front());
  Cr.NewPath();
  AddCloudPath(Cr, R);
  double X1, Y1, X2, Y2;
  Cr.FillExtents(X1, Y1, X2, Y2);
  EXPECT_GE(X1, R.Left - 1);
  EXPECT_LE(X2, R.Right() + 1);
  // Its bumps reach somewhat beyond the rectangle above and below.
  EXPECT_GE(Y1, R.Top - 0.2 * R.Height);
  EXPECT_LE(Y2, R.Bottom() + 0.2 * R.Height);
  // It fills most of the rectangle.
  EXPECT_GT((X2 - X1) * (Y2 - Y1), 0.8 * R.Width * R.Height);
  // The anchor lies right of the centre by 133/366 of the width: 10 + 50 + 36.34 gives about
  // 96.34.
  EXPECT_DOUBLE_EQ(CloudShapeAnchorX({10, 0, 100, 10}), 10 + 50 + 100 * 133.0 / 366);
}

// ---- Connector tracing

class Tracing : public Outlines {};

TEST_F(Tracing, TaperedLineIsAClosedTriangleWideAtItsEnd) {
  TRelationPath Path;
  Path.InitLine({0, 0}, {100, 0});
  // The negative taper widens the line towards its end, 3 units to either side. At x 99 the
  // half-width is 2.97, so 2.8 is inside and 3.2 outside; at x 2 it is only 0.06. The result is
  // true for a closed outline and false for an open line.
  Path.Taper = -3;
  Cr.NewPath();
  EXPECT_TRUE(TraceRelationPath(Cr, Path));
  EXPECT_TRUE(Cr.InFill(99, 2.8));
  EXPECT_TRUE(Cr.InFill(99, -2.8));
  EXPECT_FALSE(Cr.InFill(99, 3.2));
  EXPECT_FALSE(Cr.InFill(2, 1));
  Path.Taper = 0;
  Cr.NewPath();
  EXPECT_FALSE(TraceRelationPath(Cr, Path));
  EXPECT_FALSE(Cr.InFill(99, 0.5));
}

TEST_F(Tracing, TaperedCurveIsClosedAndAPlainCurveIsNot) {
  TRelationPath Path;
  Path.InitBezier({0, 0}, {40, 0}, {100, 0}, {60, 0});
  Path.Taper = 4;
  Cr.NewPath();
  EXPECT_TRUE(TraceRelationPath(Cr, Path));
  // A positive taper is wide at the start instead, so close to x 0 the half-width is still nearly
  // 4.
  EXPECT_TRUE(Cr.InFill(1, 3.5));
  Path.Taper = 0;
  Cr.NewPath();
  EXPECT_FALSE(TraceRelationPath(Cr, Path));
}

TEST_F(Tracing, RoundedElbowsRoundTheirCornersAndSharpOnesDoNot) {
  TRelationPath Path;
  // A 3-unit middle segment: corners of radius 1.5.
  Path.InitElbow({0, 0}, {0, 20}, {3, 20}, {3, 40}, true);
  ASSERT_DOUBLE_EQ(Path.GetCornerRadius(), 1.5);
  Cr.SetLineWidth(0.2);
  Cr.NewPath();
  TraceRelationPath(Cr, Path);
  EXPECT_FALSE(Cr.InStroke(0, 20));
  // The arc that replaces the corner (0, 20) is centred on (1.5, 18.5), and its middle lies at
  // about (0.44, 19.56). That is some 0.62 units from the corner, well beyond the stroke's
  // half-width of 0.1.
  EXPECT_TRUE(Cr.InStroke(1.5 - 1.5 * std::sqrt(0.5), 18.5 + 1.5 * std::sqrt(0.5)));
  Path.InitElbow({0, 0}, {0, 20}, {3, 20}, {3, 40}, false);
  Cr.NewPath();
  TraceRelationPath(Cr, Path);
  EXPECT_TRUE(Cr.InStroke(0, 20));
}

TEST_F(Tracing, LeadInRunsFromItsPointIntoThePath) {
  TRelationPath Path;
  Path.InitLine({50, 0}, {100, 0});
  Path.SetLeadIn(true);
  Path.LeadInPoint = {0, 0};
  Cr.SetLineWidth(0.5);
  Cr.NewPath();
  TraceRelationPath(Cr, Path);
  EXPECT_TRUE(Cr.InStroke(25, 0));
  EXPECT_TRUE(Cr.InStroke(75, 0));
}

// ---- Paint selections

class Selections : public testing::Test {
 protected:
  void SetUp() override {
    A = Map.CreateCentralTheme("A");
    A->SetPosition({0, 0});
    A1 = Map.NewNode(A, {200, 0});
    A11 = Map.NewNode(A1, {400, 0});
    B = Map.CreateCentralTheme("B");
    B->SetPosition({0, 400});
    Map.UpdateLayout();
  }
  iwtest::TTestStyles Styles;
  TMindMap Map;
  TMindMapNode *A = nullptr, *A1 = nullptr, *A11 = nullptr, *B = nullptr;
};

TEST_F(Selections, AllCoversEveryThemeAndOnlyVisibleCrossLinks) {
  TCrossLink* Shown = Map.StructureCommands().AddCrossLink(A1, B);
  Map.StructureCommands().AddCrossLink(A11, B);
  // Collapsing A1 hides A11 and with it the second link's end, while A1 itself stays visible and
  // keeps the first link.
  A1->SetCollapsed(true);
  Map.UpdateLayout();
  TMindMapPaintSelection S(Map);
  S.SelectAll();
  EXPECT_EQ(S.TopNodes(), (std::vector<TMindMapNode*>{A, B}));
  EXPECT_EQ(S.CrossLinks(), std::vector<TCrossLink*>{Shown});
  EXPECT_EQ(S.Bounds, Map.Bounds(THiddenElements::heSkip));
}

TEST_F(Selections, NodesFrameTheListedTopicsButPaintTheWholeMap) {
  TMindMapPaintSelection S(Map);
  S.SelectNodes({});
  EXPECT_EQ(S.TopNodes().size(), 2u);
  // An empty list gives an empty frame, yet both themes are still listed for painting.
  EXPECT_EQ(S.Bounds, EmptyFloatRect);
  S.SelectNodes({A1, A11});
  EXPECT_EQ(S.TopNodes().size(), 2u);
  EXPECT_EQ(S.Bounds, UnionFloatRect(A1->Bounds(), A11->Bounds()));
}

TEST_F(Selections, SelectedBranchesPaintAnAncestorOnceWithItsGroupBorders) {
  Map.Selection().SelectElement(A1);
  Map.Selection().ToggleSelected(A11, TSelectionRole::srAdded);
  // The group joins a topic that gets painted with one that does not, as B is outside the
  // selection.
  TNodeGroup* G = Map.NewNodeGroup({A11, B});
  Map.UpdateLayout();
  TMindMapPaintSelection S(Map);
  S.Select(TMindMapPaintSelection::TScope::psSelectedBranches);
  // A11 is selected too but already belongs to A1's branch; listing both would paint it twice.
  EXPECT_EQ(S.TopNodes(), std::vector<TMindMapNode*>{A1});
  // The group border counts with one painted member.
  const TFloatRect Expected = UnionFloatRect(UnionFloatRect(A1->Bounds(), A11->Bounds()), G->Bounds());
  EXPECT_EQ(S.Bounds, Expected);
}

TEST_F(Selections, AWritersScopePaintsWhatTheWriterWrites) {
  Map.Selection().SelectElement(A1);
  TMindMapPaintSelection S(Map);
  S.Select(PaintScopeOf(TMapScope::msSelectedBranches));
  EXPECT_EQ(S.TopNodes(), std::vector<TMindMapNode*>{A1});
  // The same object is selected again: the new scope replaces the earlier list and adds nothing to
  // it.
  S.Select(PaintScopeOf(TMapScope::msWholeMap));
  EXPECT_EQ(S.TopNodes(), (std::vector<TMindMapNode*>{A, B}));
  EXPECT_EQ(PaintScopeOf(TMapScope::msWholeMap), TMindMapPaintSelection::TScope::psAll);
  EXPECT_EQ(PaintScopeOf(TMapScope::msSelectedBranches), TMindMapPaintSelection::TScope::psSelectedBranches);
}

}  // namespace
}  // namespace iw
