// The view's collaborators on their own: the coordinate mapping over a bare scroll window, the
// scroll limits and the reveal step as plain arithmetic, the scroll window routing its repaints and
// origins through the view, and the drag object each tool handle gets.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>

#include "EditorTestKit.h"
#include "editor/InfiniteScrollWindow.h"
#include "editor/NodeCreatorDrags.h"
#include "editor/NodeCreatorTools.h"
#include "editor/ViewScrolling.h"
#include "editor/ViewTransform.h"
#include "model/document/IWMindMapsNodes.h"

namespace iw {
namespace {

TEST(ViewTransform, MapsBothWaysThroughOriginAndScale) {
  TInfiniteScrollWindow W;
  W.Resize(400, 300);
  TViewTransform T(W, 1.5, 2);
  EXPECT_EQ(T.BaseScale(), 3);
  EXPECT_TRUE(T.SetZoom(0.5));
  EXPECT_FALSE(T.SetZoom(0.5)) << "no change";
  EXPECT_EQ(T.Scale(), 1.5);
  W.SetScrollOrigin({-30, 60});
  EXPECT_EQ(T.MapToClient({100, 100}), (TFloatPoint{180, 90}));
  EXPECT_EQ(T.ClientToMap({180, 90}), (TFloatPoint{100, 100}));
  EXPECT_EQ(T.VisibleMapRect(), (TFloatRect{-20, 40, 400 / 1.5, 200}));
  // A new editor scale keeps the zoom and changes the scale.
  T.SetEditorScale(1);
  EXPECT_EQ(T.Zoom(), 0.5);
  EXPECT_EQ(T.Scale(), 0.75);
  EXPECT_TRUE(T.SetZoom(1000));
  EXPECT_EQ(T.Zoom(), MaxZoom);
  EXPECT_TRUE(T.SetZoom(0));
  EXPECT_EQ(T.Zoom(), MinZoom);
}

TEST(ScrollLimits, KeepTheMapWithinReachAtEveryScale) {
  // The map from (0, 0) to (100, 50) in a 200 × 100 window: at most 85% of the window lies beyond
  // the map on either side.
  const TFloatRect Map{0, 0, 100, 50};
  struct TCase {
    TPoint Proposed;
    double Scale;
    TPoint Expected;
  } Cases[] = {
      {{0, 0}, 1, {0, 0}},          {{1000, 1000}, 1, {70, 35}},  {{-1000, -1000}, 1, {-170, -85}},
      {{1000, 1000}, 2, {170, 85}}, {{-1000, 0}, 0.5, {-170, 0}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Proposed.X << "," << C.Proposed.Y << " at " << C.Scale);
    EXPECT_EQ(LimitScrollOrigin(C.Proposed, Map, C.Scale, 200, 100), C.Expected);
  }
}

TEST(ScrollLimits, RevealMovesByTheLeastOrCentres) {
  const TFloatRect Visible{0, 0, 200, 100};
  struct TCase {
    TFloatRect Element;
    TFloatPoint Expected;
  } Cases[] = {
      {{50, 30, 20, 20}, {0, 0}},      // inside with its margin
      {{10, 10, 20, 20}, {-20, -20}},  // too close to the top left
      {{190, 80, 20, 20}, {40, 30}},   // beyond the bottom right
      {{0, 0, 300, 20}, {50, -30}},    // too wide: centred across, and short of the margin
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Element.Left << "," << C.Element.Top);
    EXPECT_EQ(RevealDelta(Visible, C.Element), C.Expected);
  }
}

TEST(ViewScrolling, TheWindowRepaintsAndLimitsThroughTheView) {
  int Repaints = 0;
  TViewScrolling S([&] { ++Repaints; }, [](TPoint P) { return TPoint{std::min(P.X, 50), P.Y}; });
  S.Window().ClearBufferDirty();
  S.ScrollBy({80, 20}, TScrollMotion::smJump);
  EXPECT_EQ(S.Window().ScrollOrigin(), (TPoint{50, 20}));
  EXPECT_EQ(Repaints, 1);
  EXPECT_FALSE(S.Window().BufferDirty()) << "the view decides what a repaint marks";
  S.RepaintWindow();
  EXPECT_TRUE(S.Window().BufferDirty());
  S.ScrollBy({0, 0}, TScrollMotion::smJump);
  EXPECT_EQ(Repaints, 1) << "no step, no repaint";
}

class ToolDrags : public testing::Test, public iwtest::TViewerFixture {
 protected:
  class TNoEditor : public INodeCreatorToolsEditor {
    void DropAddChildTool(const TFloatPoint&) override {}
    void DragAddChildTool(TToolId) override {}
    void ShowToolMenu(TToolId, const TFloatPoint&) override {}
    void DropRelationEnd(TToolId, const TFloatPoint&) override {}
    void DragRelationEnd(TToolId) override {}
  } Editor;
  TNodeCreatorTools Tools{*Viewer, Editor, nullptr, TToolInputMode::timNormal};
};

TEST_F(ToolDrags, EachHandleGetsTheDragOfItsKind) {
  TMindMapNode* A = Add(Root, 300, 0, "A");
  struct TCase {
    TToolId Id;
    bool Drags, Places, HoldMenu;
    double Threshold;
  } Cases[] = {
      {nctAddChild, true, true, false, 25},       {nctWordWrap, true, false, true, 25},
      {nctElementTools, false, false, false, 25}, {nctNote, false, false, false, 25},
      {nctPictureResize, true, false, false, 1},  {nctAddSibling, true, true, false, 25},
      {nctCollapse, false, false, true, 25},      {nctRelationSource, true, true, false, 25},
      {nctRelationTarget, true, true, false, 25}, {nctHide, false, false, true, 25},
      {nctRotate, true, false, true, 25},         {nctResizeTopic, true, false, false, 25},
      {nctLockPicture, false, false, false, 25},  {nctViewPicture, false, false, false, 25},
  };
  ASSERT_EQ(std::size(Cases), AllToolIds().size());
  for (const TCase& C : Cases) {
    SCOPED_TRACE(ToolIndex(C.Id));
    const std::unique_ptr<TToolDrag> D = MakeToolDrag(Tools, C.Id);
    EXPECT_EQ(D->Id(), C.Id);
    EXPECT_EQ(D->Drags(*A), C.Drags);
    EXPECT_EQ(D->Places(), C.Places);
    EXPECT_EQ(D->HasHoldMenu(), C.HoldMenu);
    EXPECT_EQ(D->Threshold(), C.Threshold);
  }
  // The sibling handle of a topic placed by its layout only clicks.
  Root->SetLayoutMode(TLayoutMode::lmStrictHorizontal);
  ASSERT_TRUE(A->IsAutoLayout());
  EXPECT_FALSE(MakeToolDrag(Tools, nctAddSibling)->Drags(*A));
}

}  // namespace
}  // namespace iw
