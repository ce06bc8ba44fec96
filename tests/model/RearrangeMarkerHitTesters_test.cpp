// Drop markers in every automatic layout kind: the gaps between siblings, the bars before the
// first and after the last child, the far half of a matrix cell, side switches of a manual central
// theme, and markers whose target lies inside the dragged branch.
#include "model/layout/RearrangeMarkerHitTesters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModelTestKit.h"
#include "NativeFormatKit.h"
#include "model/basics/LayoutOpts.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/layout/NestedLayoutKit.h"

namespace iw {
namespace {

TFloatPoint CentreOf(const TFloatRect& R) {
  return {R.Left + R.Width / 2, R.Top + R.Height / 2};
}

class DropMarkers : public testing::Test {
 protected:
  void SetUp() override { iwtest::EnsureTestStyles(); }
  // A central theme of Kind with Count children; the first child gets Grandchildren children.
  void Build(TLayoutMode Kind, int Count, int Grandchildren = 0,
             TLayoutDirection Direction = TLayoutDirection::ldAuto) {
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Root = Map.GetCentralTheme(0);
    const TLayoutOptions Options(
        Kind, Direction == TLayoutDirection::ldAuto ? TLayoutOptions::GetPreset(Kind).Direction : Direction,
        TLayoutOptions::GetPreset(Kind).Flow);
    Root->SetLayout(Kind, &Options);
    C.clear();
    for (int I = 0; I < Count; ++I) {
      C.push_back(Map.NewNode(Root, {0, 0}));
      C.back()->SetText("Child " + std::to_string(I), tfPlain);
    }
    for (int I = 0; I < Grandchildren; ++I) Map.NewNode(C[0], {0, 0})->SetText("Grandchild", tfPlain);
    Map.InvalidateLayout();
    Map.UpdateLayout();
  }
  const TRearrangeMarker* Test(TMindMapNode* Dragged, const TFloatPoint& P) {
    if (!TestRearrangeMarker(Map, Dragged, {Dragged}, P)) return nullptr;
    return &Map.GetRearrangeMarker();
  }
  TMindMapNode* Grandchild(int I) const { return C[0]->Children()[static_cast<size_t>(I)]; }

  TMindMap Map;
  TMindMapNode* Root = nullptr;
  std::vector<TMindMapNode*> C;
};

TEST_F(DropMarkers, GapsAndEndsInTreesAndLists) {
  struct TCase {
    const char* Name;
    TLayoutMode Kind;
  };
  for (const TCase& Case : {TCase{"horizontal", TLayoutMode::lmStrictHorizontal}, TCase{"list", TLayoutMode::lmList}}) {
    SCOPED_TRACE(Case.Name);
    Build(Case.Kind, 2, 3);
    TMindMapNode* Dragged = C[1];
    // Between the first and the second grandchild, stacked vertically.
    const TFloatRect A = Grandchild(0)->Bounds(), B = Grandchild(1)->Bounds();
    const TRearrangeMarker* M = Test(Dragged, {A.Left + 2, (A.Bottom() + B.Top) / 2});
    ASSERT_NE(M, nullptr);
    EXPECT_EQ(M->Kind, TRearrangeMarkerKind::rmkInsert);
    EXPECT_EQ(M->Index, 1);
    EXPECT_EQ(M->Parent, C[0]);
    EXPECT_TRUE(M->StackedVertically);
    EXPECT_TRUE(M->Valid);
    // Just above the first grandchild and just below the last.
    M = Test(Dragged, {A.Left + 2, A.Top - 5});
    ASSERT_NE(M, nullptr);
    EXPECT_EQ(M->Kind, TRearrangeMarkerKind::rmkBefore);
    EXPECT_EQ(M->Index, 0);
    const TFloatRect Last = Grandchild(2)->Bounds();
    M = Test(Dragged, {Last.Left + 2, Last.Bottom() + 5});
    ASSERT_NE(M, nullptr);
    EXPECT_EQ(M->Kind, TRearrangeMarkerKind::rmkAfter);
    EXPECT_EQ(M->Index, 2);
    // No gap next to a selected sibling.
    Grandchild(0)->Selected = true;
    M = Test(Dragged, {A.Left + 2, (A.Bottom() + B.Top) / 2});
    EXPECT_TRUE(M == nullptr || M->Parent != C[0] || M->Kind != TRearrangeMarkerKind::rmkInsert);
    Grandchild(0)->Selected = false;
    // A target inside the dragged branch is reported, but not valid.
    M = Test(C[0], {A.Left + 2, (A.Bottom() + B.Top) / 2});
    ASSERT_NE(M, nullptr);
    EXPECT_FALSE(M->Valid);
    // Dragging a central theme never gives a marker.
    EXPECT_EQ(Test(Root, {A.Left + 2, (A.Bottom() + B.Top) / 2}), nullptr);
  }
}

TEST_F(DropMarkers, RowsOfTopDownAndLinearTopics) {
  for (TLayoutMode Kind : {TLayoutMode::lmTopDown, TLayoutMode::lmHLinear}) {
    SCOPED_TRACE(int(Kind));
    Build(Kind, 3, 0, Kind == TLayoutMode::lmHLinear ? TLayoutDirection::ldBottom : TLayoutDirection::ldAuto);
    TMindMapNode* Dragged = C[2];
    const TFloatRect A = C[0]->Bounds(), B = C[1]->Bounds();
    // Between the first two children, side by side.
    const TRearrangeMarker* M = Test(Dragged, {(A.Right() + B.Left) / 2, A.Top + 2});
    ASSERT_NE(M, nullptr);
    EXPECT_EQ(M->Kind, TRearrangeMarkerKind::rmkInsert);
    EXPECT_EQ(M->Index, 1);
    EXPECT_EQ(M->Parent, Root);
    EXPECT_FALSE(M->StackedVertically);
    // Left of the first child.
    M = Test(Dragged, {A.Left - 5, A.Top + 2});
    ASSERT_NE(M, nullptr);
    EXPECT_EQ(M->Kind, TRearrangeMarkerKind::rmkBefore);
    EXPECT_EQ(M->Index, 0);
  }
}

TEST_F(DropMarkers, CentralThemeSidesAndSideSwitch) {
  Build(TLayoutMode::lmStrictHorizontal, 4);
  // Auto: two children right (0, 1), two left (2, 3); the gap between the right ones.
  ASSERT_GT(C[1]->Position().X, Root->Position().X);
  ASSERT_LT(C[2]->Position().X, Root->Position().X);
  const TFloatRect A = C[0]->Bounds(), B = C[1]->Bounds();
  const TRearrangeMarker* M = Test(C[3], {A.Left + 2, (A.Bottom() + B.Top) / 2});
  ASSERT_NE(M, nullptr);
  EXPECT_EQ(M->Kind, TRearrangeMarkerKind::rmkInsert);
  EXPECT_EQ(M->Index, 1);
  // Just above the first child of the left group: insert at its index.
  const TFloatRect L = C[2]->Bounds();
  M = Test(C[0], {L.Left + 2, L.Top - 10});
  ASSERT_NE(M, nullptr);
  EXPECT_EQ(M->Kind, TRearrangeMarkerKind::rmkInsert);
  EXPECT_EQ(M->Index, 2);

  // Manual: a root child dragged where no bar is goes to the other side of the central theme.
  Build(TLayoutMode::lmStrictHorizontal, 2, 0, TLayoutDirection::ldManual);
  const TFloatRect R = Root->Bounds();
  M = Test(C[0], {R.Left - 500, R.Top - 500});
  ASSERT_NE(M, nullptr);
  EXPECT_EQ(M->Parent, Root);
  EXPECT_EQ(M->Kind, C[0]->Position().X >= Root->Position().X ? TRearrangeMarkerKind::rmkFirstGroup
                                                              : TRearrangeMarkerKind::rmkSecondGroup);
  if (M->Kind == TRearrangeMarkerKind::rmkFirstGroup) EXPECT_EQ(M->Rect, (TFloatRect{R.Right(), R.Top, 50, R.Height}));
}

TEST_F(DropMarkers, MatrixCellsNearAndFarHalves) {
  Build(TLayoutMode::lmMatrix, 3, 1);
  TMindMapNode* Dragged = C[2];
  const TFloatRect Cell = C[1]->Bounds();
  const TFloatPoint Mid = CentreOf(Cell);
  // Near half: insert before the cell in its column.
  const TRearrangeMarker* M = Test(Dragged, {Cell.Left + 2, Mid.Y});
  ASSERT_NE(M, nullptr);
  EXPECT_EQ(M->Kind, TRearrangeMarkerKind::rmkInsert);
  EXPECT_EQ(M->Parent, Root);
  EXPECT_EQ(M->Index, 1);
  EXPECT_EQ(M->Rect, Cell);
  // Far half: into the cell.
  M = Test(Dragged, {Cell.Right() - 2, Mid.Y});
  ASSERT_NE(M, nullptr);
  EXPECT_EQ(M->Kind, TRearrangeMarkerKind::rmkChildGrowingRight);
  EXPECT_EQ(M->Parent, C[1]);
  // Far half of the cell the dragged topic already belongs to: nothing from that cell.
  TMindMapNode* Own = Grandchild(0);
  const TFloatRect First = C[0]->Bounds();
  M = Test(Own, {First.Right() - 2, CentreOf(First).Y});
  EXPECT_TRUE(M == nullptr || M->Parent != C[0] || M->Kind != TRearrangeMarkerKind::rmkChildGrowingRight);
  // Right of a leaf cell: its first child.
  M = Test(Dragged, {Cell.Right() + 10, Mid.Y});
  ASSERT_NE(M, nullptr);
  EXPECT_EQ(M->Kind, TRearrangeMarkerKind::rmkFirstChildOfLeaf);
  EXPECT_EQ(M->Parent, C[1]);
}

// A chain of topics far deeper than the layout goes, as a native document may hold one: the layout
// places the first MaxLayoutDepth generations and leaves the topics below where they stand; the
// testers go as deep as the layout and no further.
TEST(DropMarkersInDeepMaps, TestsGoAsDeepAsTheLayout) {
  iwtest::EnsureTestStyles();
  iwtest::TScopedNativeFormat Native;
  constexpr int Depth = nestedlayout::MaxLayoutDepth;
  constexpr int Topics = 50000;
  // A leaf beside the chain to drag.
  std::string Text = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE ideaweave-mindmaps>
<ideaweave-mindmaps generator="IdeaweaveWin32" gen-version="2.0.0" doc-version="3"><mindmap><topics>
<topic id="0"/><topic id="1" parent="0"/>)";
  for (int I = 1; I < Topics; ++I)
    Text += "<topic id=\"" + std::to_string(I + 1) + "\" parent=\"" + std::to_string(I == 1 ? 0 : I) + "\"/>";
  Text += "</topics></mindmap></ideaweave-mindmaps>";
  for (TLayoutMode Kind : {TLayoutMode::lmStrictHorizontal, TLayoutMode::lmList, TLayoutMode::lmMatrix}) {
    SCOPED_TRACE(int(Kind));
    TMindMap Map;
    Map.LoadFromText(Text, "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
    ASSERT_EQ(Map.GetNodeCount(), Topics + 1);
    TMindMapNode* Root = Map.GetCentralTheme(0);
    const TLayoutOptions Options(Kind, TLayoutOptions::GetPreset(Kind).Direction, TLayoutOptions::GetPreset(Kind).Flow);
    Root->SetLayout(Kind, &Options);
    TMindMapNode* Dragged = Root->Children()[0];
    std::vector<TMindMapNode*> Chain{Root};
    while (Chain.back()->GetChildCount() > 0) Chain.push_back(Chain.back()->Children().back());
    ASSERT_EQ(static_cast<int>(Chain.size()), Topics);
    Map.InvalidateLayout();
    Map.UpdateLayout();
    // Above the last topic the layout placed: a bar of its parent.
    const TFloatRect Last = Chain[Depth]->Bounds();
    ASSERT_TRUE(TestRearrangeMarker(Map, Dragged, {Dragged}, {Last.Left + 2, Last.Top - 5}));
    const TRearrangeMarker& M = Map.GetRearrangeMarker();
    EXPECT_EQ(M.Parent, Chain[Depth - 1]);
    EXPECT_EQ(M.Index, 0);
    EXPECT_EQ(M.Kind, TRearrangeMarkerKind::rmkBefore);
    // Above the first topic the layout left alone, moved away from the rest: none of its parent's
    // bars, nor any below.
    Chain[Depth + 1]->SetPosition({-1e6, -1e6});
    const TFloatRect Unplaced = Chain[Depth + 1]->Bounds();
    EXPECT_FALSE(TestRearrangeMarker(Map, Dragged, {Dragged}, {Unplaced.Left + 2, Unplaced.Top - 5}));
  }
}

}  // namespace
}  // namespace iw
