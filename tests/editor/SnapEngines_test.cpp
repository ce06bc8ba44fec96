// Snapping: the Ctrl inversion, automatic layouts, alignment with the nearest candidate, edges only
// with a dragged topic, the grid rounding and the stored settings.
#include "editor/SnapEngines.h"

#include <gtest/gtest.h>

#include "EditorTestKit.h"
#include "foundation/Dictionaries.h"

namespace iw {
namespace {

using enum TGuideLine;

// Checks where the snap engine puts a point and which guide lines it leaves behind. Snap takes the
// map, the dragged topic or null, the wanted point and the modifier keys; it returns the adjusted
// point, and the guides of that call are then read from the engine. The fixture has its own
// options and engine and one topic A, centred at (0, 300) and 100 wide. The drag test goes through
// the viewer's engine instead, which follows the program's shared options.
class Snap : public testing::Test, public iwtest::TViewerFixture {
 protected:
  void SetUp() override {
    Options.SetSnapEnabled(true);
    A = Add(Root, 0, 300, "A");
    A->SetSize({100, 20});
  }
  TSnapEngineOptions Options;
  TSnapEngine Engine{&Options};
  TMindMapNode* A;
};

TEST_F(Snap, CentresAlignWithinTheToleranceAndCtrlInvertsTheSetting) {
  // X 5 is close enough to the centre of A at 0 and is pulled there; Y has nothing near and stays
  // 600. The guide runs from the snapped point to the centre of A.
  TFloatPoint P = Engine.Snap(Map(), nullptr, {5, 600}, {});
  EXPECT_EQ(P, (TFloatPoint{0, 600}));
  ASSERT_EQ(Engine.GetGuideLineCount(), 1);
  EXPECT_EQ(Engine.GetGuideLine(0).StartPoint, (TFloatPoint{0, 600}));
  EXPECT_EQ(Engine.GetGuideLine(0).EndPoint, (TFloatPoint{0, 300}));

  // 9 units is beyond the tolerance: the point comes back unchanged and the guide of the previous
  // call is gone.
  EXPECT_EQ(Engine.Snap(Map(), nullptr, {9, 600}, {}), (TFloatPoint{9, 600}));
  EXPECT_EQ(Engine.GetGuideLineCount(), 0);

  // Puts a guide back first, so that the next call can show that Ctrl removes it.
  Engine.Snap(Map(), nullptr, {5, 600}, {});
  EXPECT_EQ(Engine.Snap(Map(), nullptr, {5, 600}, {TShiftStateItem::ssCtrl}), (TFloatPoint{5, 600}));
  EXPECT_EQ(Engine.GetGuideLineCount(), 0) << "Ctrl with snapping on clears the guides";
  Options.SetSnapEnabled(false);
  EXPECT_EQ(Engine.Snap(Map(), nullptr, {5, 600}, {TShiftStateItem::ssCtrl}), (TFloatPoint{0, 600}));
  EXPECT_EQ(Engine.Snap(Map(), nullptr, {5, 600}, {}), (TFloatPoint{5, 600}));
}

TEST_F(Snap, NearestCandidateWinsAndEdgesNeedTheDraggedTopic) {
  // Both topics are within reach of X 5, Near at a distance of 2 and A at 5, so the engine has to
  // choose one.
  TMindMapNode* Near = Add(Root, 3, 500, "Near");
  Near->SetSize({40, 20});
  TMindMapNode* Dragged = Add(Root, 900, 900, "Dragged");
  Dragged->SetSize({60, 20});
  EXPECT_EQ(Engine.Snap(Map(), Dragged, {5, 560}, {}).X, 3) << "Near is 60 away in Y, A 260";

  Options.SetActiveGuideLines({guideLeft});
  // Left edge of A is -50; a 60 wide topic at X -17 has its left edge at -47.
  EXPECT_EQ(Engine.Snap(Map(), Dragged, {-17, 700}, {}), (TFloatPoint{-20, 700}));
  // Without a topic there is no width, hence no left edge to align, and the point stays. With
  // Dragged, the edge at -47 moves 3 to -50 and takes the centre from -17 to -20.
  EXPECT_EQ(Engine.Snap(Map(), nullptr, {-17, 700}, {}), (TFloatPoint{-17, 700}));

  // A topic placed by its parent's automatic layout is not snapped at all, and no guide is shown
  // for it.
  Dragged->GetParent()->SetLayoutMode(TLayoutMode::lmStrictHorizontal);
  ASSERT_TRUE(Dragged->IsAutoLayout());
  EXPECT_EQ(Engine.Snap(Map(), Dragged, {-17, 700}, {}), (TFloatPoint{-17, 700}));
  EXPECT_EQ(Engine.GetGuideLineCount(), 0);
}

TEST_F(Snap, GridRoundsToNearestAndHalfWayTowardsZero) {
  // The grid is 20 here. 11 is nearer to 20 and goes up, while the halfway values 10, -10 and 30
  // go towards zero, to 0, 0 and 20.
  const std::pair<double, double> Cases[] = {{9, 0}, {10, 0}, {11, 20}, {-11, -20}, {-10, 0}, {30, 20}, {35, 40}};
  for (auto [In, Out] : Cases) EXPECT_EQ(Options.SnapToGrid(In), Out) << In;

  Options.SnapToGridEnabled = true;
  // The two axes are settled separately: X aligns with A, and Y, which finds no topic, is rounded
  // from 611 to 620.
  EXPECT_EQ(Engine.Snap(Map(), nullptr, {5, 611}, {}), (TFloatPoint{0, 620})) << "aligned in X, grid in Y";
  Options.SetActiveGuideLines({});
  EXPECT_EQ(Engine.Snap(Map(), nullptr, {5, 611}, {}), (TFloatPoint{0, 620}));
}

TEST_F(Snap, DraggedTopicSnapsAndTheGuidesGoWhenTheDragEnds) {
  TMindMapNode* B = Add(Root, 200, 600, "B");
  Map().UpdateLayout();
  SnapEngineOptions().SetSnapEnabled(true);
  TMindMapElementMover& M = Viewer->Mover();
  // The drag begins at the topic's own position, so the mouse point is where the topic would go: X
  // 6 is still within the tolerance and becomes 0.
  M.BeginDrag(B, B->Position(), TDragInput::diMouse, {});
  M.MouseMove({6, 560}, {});
  EXPECT_EQ(B->Position(), (TFloatPoint{0, 560}));
  EXPECT_EQ(Viewer->SnapEngine().GetGuideLineCount(), 1);
  M.EndDrag();
  EXPECT_EQ(Viewer->SnapEngine().GetGuideLineCount(), 0);
  // These options are shared by the program, so later tests would otherwise run with snapping on.
  SnapEngineOptions().SetSnapEnabled(false);
}

TEST(SnapEngineOptions, SettingsRoundTripAndClamp) {
  TSnapEngineOptions O;
  int Changes = 0;
  O.OnChange = [&](TSnapEngineOptions&) { ++Changes; };
  TDictionary In;
  In.Add("SnapEnabled", "True");
  // An unknown name is skipped without losing the names around it.
  In.Add("ActiveGuideLines", "[guideLeft,bogus,guideBottom]");
  In.Add("SnapGrid", "True");
  // Below the smallest size, so it is raised to 8 and half the grid becomes 4; 250 is lowered to
  // 100 further down. Loading four values reports one change.
  In.Add("GridSize", "5");
  O.LoadSettings(In);
  EXPECT_EQ(Changes, 1);
  EXPECT_TRUE(O.SnapEnabled());
  EXPECT_EQ(O.ActiveGuideLines(), (TGuideLines{guideLeft, guideBottom}));
  EXPECT_TRUE(O.SnapToGridEnabled);
  EXPECT_EQ(O.GridSize(), 8);
  EXPECT_EQ(O.HalfGrid(), 4);
  O.SetGridSize(250);
  EXPECT_EQ(O.GridSize(), 100);

  TDictionary Empty;
  Empty.Add("ActiveGuideLines", "");
  O.LoadSettings(Empty);
  EXPECT_EQ(O.ActiveGuideLines(), (TGuideLines{guideLeft, guideBottom})) << "an empty list changes nothing";

  TDictionary Out;
  O.SaveSettings(Out);
  EXPECT_EQ(Out.GetValue("ActiveGuideLines"), "[guideLeft,guideBottom]");
  EXPECT_EQ(Out.GetValue("GridSize"), "100");
  TSnapEngineOptions Back;
  Back.LoadSettings(Out);
  EXPECT_EQ(Back.ActiveGuideLines(), O.ActiveGuideLines());
  EXPECT_TRUE(Back.SnapEnabled());
}

}  // namespace
}  // namespace iw
