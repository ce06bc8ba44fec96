// The tool handles: their places around a topic, which show in a read-only view, click versus
// drag, the placing drags, rotation as one step, and the pending step settled on every exit.
#include "editor/NodeCreatorTools.h"

#include <gtest/gtest.h>

#include <numbers>

#include "EditorTestKit.h"
#include "editor/EditorOptions.h"
#include "editor/SnapEngines.h"
#include "foundation/IWUndoManagers.h"

namespace iw {
namespace {

class TRecordingTools : public INodeCreatorToolsEditor {
 public:
  std::vector<std::string> Calls;
  void DropAddChildTool(const TFloatPoint& P) override {
    Calls.push_back("drop " + std::to_string(int(P.X)) + "," + std::to_string(int(P.Y)));
  }
  void DragAddChildTool(int Index) override { Calls.push_back("drag " + std::to_string(Index)); }
  void ShowToolMenu(int Index, const TFloatPoint&) override { Calls.push_back("menu " + std::to_string(Index)); }
  void DropRelationEnd(int Index, const TFloatPoint&) override { Calls.push_back("end " + std::to_string(Index)); }
  void DragRelationEnd(int) override {}
};

class Tools : public testing::Test, public iwtest::TViewerFixture {
 protected:
  void SetUp() override {
    A = Add(Root, 300, 0, "A");
    A1 = Add(A, 500, 0, "A1");
    A2 = Add(A, 500, 100, "A2");
    Map().UpdateLayout();
    Map().ResetHistory("");
    Map().SelectElement(A);
    A->SetSize({100, 20});
    T.LayoutTools();
  }
  TFloatPoint Offset(int I) const {
    const TToolRecord R = T.GetTool(I);
    return {R.X, R.Y};
  }
  std::vector<int> VisibleTools() const {
    std::vector<int> V;
    for (int I = 0; I < NodeCreatorToolCount; ++I)
      if (T.GetTool(I).Visible) V.push_back(I);
    return V;
  }
  TRecordingTools Recorder;
  TSnapEngine Snap;
  TNodeCreatorTools T{*Viewer, Recorder, &Snap, TToolInputMode::timNormal};
  TMindMapNode *A, *A1, *A2;
};

TEST_F(Tools, PlacesAroundATopicGrowingRight) {
  EXPECT_EQ(Offset(nctAddChild), (TFloatPoint{57, 0}));
  EXPECT_EQ(Offset(nctCollapse), (TFloatPoint{-57, 0}));
  // The topic's content keeps it taller than 20; its short text pulls the element handle inwards.
  const double Above = 7 + A->GetSize().Y / 2;
  EXPECT_EQ(Offset(nctNote), (TFloatPoint{36, -Above}));
  EXPECT_EQ(Offset(nctElementTools), (TFloatPoint{-5, -Above}));
  EXPECT_EQ(Offset(nctAddSibling), (TFloatPoint{-5, Above}));
  EXPECT_EQ(Offset(nctRotate), (TFloatPoint{0, Above + 16})) << "the near element handle pushes it out";
  EXPECT_EQ(T.GetToolPosition(nctAddChild), (TFloatPoint{357, 0}));
  EXPECT_EQ(T.HitTest({357 + 7, 7}), nctAddChild) << "edges included";
  EXPECT_EQ(T.HitTest({357 + 7.5, 0}), -1);
  EXPECT_FALSE(T.GetTool(14).Visible);

  EditorOptions().SetTopicsHaveResizeTool(true);
  A->SetSize({100, 20});
  T.LayoutTools();
  EXPECT_EQ(Offset(nctResizeTopic), (TFloatPoint{57, 0}));
  EXPECT_EQ(Offset(nctAddChild), (TFloatPoint{75, 0}));
  EXPECT_TRUE(T.GetTool(nctResizeTopic).Visible);
  EditorOptions().SetTopicsHaveResizeTool(false);
}

TEST_F(Tools, ReadOnlyViewShowsOnlyTheViewingHandles) {
  EXPECT_EQ(VisibleTools(), (std::vector<int>{0, 2, 3, 5, 6, 10}));
  Viewer->SetReadOnly(true);
  T.UpdateVisibility();
  EXPECT_EQ(VisibleTools(), (std::vector<int>{6})) << "no note, so no note handle";
  A->SetNote("n", tfPlain);
  T.UpdateVisibility();
  EXPECT_EQ(VisibleTools(), (std::vector<int>{3, 6}));
}

TEST_F(Tools, SmallMoveIsAClickAndAddsAChildAsOneStep) {
  const TFloatPoint P = T.GetToolPosition(nctAddChild);
  T.MouseDown(nctAddChild, P);
  T.MouseMove({P.X + 4, P.Y});
  EXPECT_FALSE(T.IsDragging());
  EXPECT_EQ(T.MouseUp(), nctAddChild);
  EXPECT_EQ(iwtest::FindTopic(Map(), "A")->GetChildCount(), 3);
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Add Topic");
  EXPECT_TRUE(Recorder.Calls.empty());
}

TEST_F(Tools, DragOfTheChildHandleDropsAtTheHandle) {
  const TFloatPoint P = T.GetToolPosition(nctAddChild);
  T.MouseDown(nctAddChild, P);
  T.MouseMove({P.X + 6, P.Y});
  EXPECT_TRUE(T.IsDragging());
  EXPECT_TRUE(T.IsPlacingDrag());
  EXPECT_EQ(VisibleTools(), (std::vector<int>{0})) << "the others hide while dragging";
  T.MouseMove({P.X + 100, P.Y + 40});
  T.MouseUp();
  EXPECT_EQ(Recorder.Calls, (std::vector<std::string>{"drag 0", "drag 0", "drop 457,40"}));
  EXPECT_FALSE(T.HasActiveTool());
}

TEST_F(Tools, SiblingHandleDoesNotDragInAnAutomaticLayout) {
  A1->GetParent()->SetLayoutMode(TLayoutMode::lmStrictHorizontal);
  Map().UpdateLayout();
  Map().ResetHistory("");
  Map().SelectElement(A1);
  T.LayoutTools();
  const TFloatPoint P = T.GetToolPosition(nctAddSibling);
  T.MouseDown(nctAddSibling, P);
  T.MouseMove({P.X + 50, P.Y + 50});
  EXPECT_FALSE(T.IsDragging());
  T.MouseUp();
  EXPECT_TRUE(Recorder.Calls.empty()) << "no drag";
  EXPECT_EQ(iwtest::FindTopic(Map(), "A")->GetChildCount(), 3) << "the release still adds a sibling";
  EXPECT_EQ(Map().GetUndoCount(), 1);
}

TEST_F(Tools, RotationIsOneStepAndCancelRestoresTheBranch) {
  const std::string Before = Dump();
  const TFloatPoint C = A->Position();
  const TFloatPoint P = T.GetToolPosition(nctRotate);
  T.MouseDown(nctRotate, P);
  T.MouseMove({C.X + 30, C.Y});  // a quarter turn
  EXPECT_TRUE(T.IsDragging());
  EXPECT_NE(Dump(), Before);
  T.Cancel();
  EXPECT_EQ(Dump(), Before);
  EXPECT_EQ(Map().GetUndoCount(), 0);

  A = iwtest::FindTopic(Map(), "A");
  Map().SelectElement(A);
  T.LayoutTools();
  T.MouseDown(nctRotate, T.GetToolPosition(nctRotate));
  T.MouseMove({A->Position().X + 30, A->Position().Y});
  T.MouseUp();
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Rotate");
  EXPECT_EQ(Map().GetPendingUndo(), nullptr);
}

TEST_F(Tools, ReLayoutMidDragSettlesThePendingStep) {
  T.MouseDown(nctRotate, T.GetToolPosition(nctRotate));
  ASSERT_NE(Map().GetPendingUndo(), nullptr);
  T.LayoutTools();
  EXPECT_EQ(Map().GetPendingUndo(), nullptr) << "a press without a drag leaves no step";
  EXPECT_EQ(Map().GetUndoCount(), 0);

  T.MouseDown(nctRotate, T.GetToolPosition(nctRotate));
  T.MouseMove({A->Position().X + 30, A->Position().Y});
  T.LayoutTools();
  EXPECT_FALSE(T.HasActiveTool());
  EXPECT_EQ(Map().GetPendingUndo(), nullptr);
  EXPECT_EQ(Map().GetUndoCount(), 1) << "the dragged change is kept as its step";
}

TEST_F(Tools, LongPressOpensTheMenu) {
  T.MouseDown(nctCollapse, T.GetToolPosition(nctCollapse));
  EXPECT_TRUE(T.HoldTimer().Enabled());
  T.HoldTimerFired();
  EXPECT_EQ(Recorder.Calls, (std::vector<std::string>{"menu 6"}));
  EXPECT_FALSE(T.HasActiveTool());
}

TEST(ToolMath, ScaleStepsAndRotationSnap) {
  EXPECT_DOUBLE_EQ(SnapImageScale(2.0), 300.0 / 145);
  EXPECT_DOUBLE_EQ(SnapImageScale(1.0), 1.0);
  EXPECT_DOUBLE_EQ(SnapImageScale(9.0), 300.0 / 96);
  const double Deg = std::numbers::pi / 180;
  EXPECT_NEAR(SnapRotationAngle(10 * Deg) / Deg, 11.25, 1e-9);
  EXPECT_DOUBLE_EQ(ToolAngle({0, 5}), 0);
  EXPECT_DOUBLE_EQ(ToolAngle({-3, 0}), -std::numbers::pi / 2);
}

}  // namespace
}  // namespace iw
