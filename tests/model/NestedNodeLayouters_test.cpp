// The layout of maps: balanced and manual two-sided trees, the vertical twin, branch boxes,
// free-form routing in every connection style, and random maps of every layout mix laid out twice.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ModelTestKit.h"
#include "NativeFormatKit.h"
#include "RunProgram.h"
#include "TestKit.h"
#include "foundation/CairoContext.h"
#include "foundation/CairoSurfaces.h"
#include "foundation/ClassEx.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/filers/IWFilers.h"
#include "model/layout/NestedLayoutKit.h"
#include "model/layout/NestedNodeLayouters.h"

namespace iw {
namespace {

void ExpectPoint(const TFloatPoint& Actual, double X, double Y) {
  EXPECT_NEAR(Actual.X, X, 1e-6);
  EXPECT_NEAR(Actual.Y, Y, 1e-6);
}

// Own style values of topics, relations and maps.
void SetShape(TMindMapNode& Node, TNodeBorderStyle Shape) {
  Node.GetStyle().SetAssigned(TNodeStyleAttr::nsaShape, true);
  Node.GetStyle().SetBorderStyle(Shape);
}
void SetLineStyle(TMindMapNode& Node, TRelationLineStyle Style) {
  Node.GetParentRelation().GetStyle().SetAssigned(TRelationStyleAttr::rsaLineStyle, true);
  Node.GetParentRelation().GetStyle().SetLineStyle(Style);
}
void SetPathStyle(TMindMapNode& Node, TRelationPathStyle Style) {
  Node.GetParentRelation().GetStyle().SetAssigned(TRelationStyleAttr::rsaPathStyle, true);
  Node.GetParentRelation().GetStyle().SetPathStyle(Style);
}
void SetConnectionStyle(TMindMap& Map, TMapConnectionStyle Style) {
  Map.GetMapStyle().SetAssigned(TMapStyleAttr::msaConnectionStyle, true);
  Map.GetMapStyle().SetConnectionStyle(Style);
}

// Topics of exact sizes: the map is built and measured first, then the sizes are set and the
// driver runs alone, so that no re-measuring undoes them. Topics are text on a line (no box
// padding) unless a test gives them a box.
class Layout : public testing::Test {
 protected:
  void SetUp() override {
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Root = Map.GetCentralTheme(0);
    Root->SetPosition({0, 0});
    SetShape(*Root, sbsNone);
    Sizes[Root] = {100, 40};
  }
  void TearDown() override { EditorPreferences() = TModelEditorPreferences{}; }

  TMindMapNode* Add(TMindMapNode* Parent, const TFloatPoint& Size, const TFloatPoint& Position = {0, 0}) {
    TMindMapNode* N = Map.NewNode(Parent, Position);
    N->SetText("", tfPlain);
    SetShape(*N, sbsNone);
    Sizes[N] = Size;
    return N;
  }
  void SetKind(TMindMapNode* Node, TLayoutMode Mode, TLayoutDirection Direction = TLayoutDirection::ldAuto) {
    const TLayoutOptions Options(Mode, Direction, TLayoutFlow::lfDefault);
    Node->SetLayout(Mode, &Options);
  }
  void Lay() {
    TNestedNodeLayouter::PropagateLayoutKinds(Map);
    Map.UpdateLayout();
    for (auto& [Node, Size] : Sizes) {
      Node->SetStyleData(&Data);
      Node->Invalidate(nfText);
      Node->Validate();
      Node->SetSize(Size);
      ASSERT_EQ(Node->GetSize(), Size);
    }
    TNestedNodeLayouter::LayoutMap(Map);
  }

  iwtest::TTestStyles Styles;
  iwtest::TFixedMeasureData Data{0.1, 0.1, 0.1};
  TMindMap Map;
  TMindMapNode* Root = nullptr;
  std::map<TMindMapNode*, TFloatPoint> Sizes;
};

TEST_F(Layout, BalancedSidesOfTheHorizontalTreeAndItsVerticalTwin) {
  // Branch heights 20, 20, 20, 20, 100 with the level-0 gap 26: 4 children go right, 1 left.
  SetKind(Root, TLayoutMode::lmStrictHorizontal);
  std::vector<TMindMapNode*> C;
  for (double H : {20, 20, 20, 20, 100}) C.push_back(Add(Root, {60, H}));
  Lay();
  const double Ys[] = {-69, -23, 23, 69};
  for (int I = 0; I < 4; ++I) {
    SCOPED_TRACE(I);
    ExpectPoint(C[I]->Position(), 130, Ys[I]);
    EXPECT_EQ(C[I]->DirectionFlags, dfGrowsRight | dfGrowsDown);
    EXPECT_EQ(C[I]->LayoutSide, TLayoutSide::lsRight);
  }
  ExpectPoint(C[4]->Position(), -130, 0);
  EXPECT_EQ(C[4]->DirectionFlags, dfGrowsLeft | dfGrowsDown);
  EXPECT_EQ(C[4]->LayoutSide, TLayoutSide::lsLeft);
  ExpectPoint(Root->SubtreeSize, 320, 164);
  ExpectPoint(Root->SubtreeOffset, 160, 82);
  // Each side's relations start at the edge facing it.
  const double Inset = Root->GetBorderInset();
  EXPECT_DOUBLE_EQ(C[0]->GetParentRelation().GetPath().P0.X, 50 - Inset);
  EXPECT_DOUBLE_EQ(C[4]->GetParentRelation().GetPath().P0.X, -50 + Inset);
  EXPECT_DOUBLE_EQ(C[0]->GetParentRelation().GetPath().P3.X, 100 + C[0]->GetBorderInset());

  // Widths 30, 30, 30, 30, 150 on the vertical tree (gap 32): 4 children above, 1 below.
  SetKind(Root, TLayoutMode::lmStrictVertical);
  for (int I = 0; I < 5; ++I) Sizes[C[I]] = {I < 4 ? 30.0 : 150.0, 30};
  Lay();
  const double Xs[] = {-93, -31, 31, 93};
  for (int I = 0; I < 4; ++I) {
    SCOPED_TRACE(I);
    ExpectPoint(C[I]->Position(), Xs[I], -95);
    EXPECT_EQ(C[I]->DirectionFlags, dfGrowsRight | dfGrowsUp);
  }
  ExpectPoint(C[4]->Position(), 0, 95);
  EXPECT_EQ(C[4]->DirectionFlags, dfGrowsLeft | dfGrowsDown);
}

TEST_F(Layout, ManualAndClockwiseSides) {
  struct TCase {
    const char* Name;
    TLayoutDirection Direction;
    double Xs[4];  // initial x of the children: manual splits at the first one left of the root
    bool Right[4];
    bool ThirdAboveFourth;
  };
  const TCase Cases[] = {
      {"auto", TLayoutDirection::ldAuto, {0, 0, 0, 0}, {true, true, false, false}, true},
      {"auto clockwise", TLayoutDirection::ldAutoCW, {0, 0, 0, 0}, {true, true, false, false}, false},
      {"manual", TLayoutDirection::ldManual, {90, -90, 90, 90}, {true, false, false, false}, true},
  };
  std::vector<TMindMapNode*> C;
  for (int I = 0; I < 4; ++I) C.push_back(Add(Root, {60, 20}));
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    SetKind(Root, TLayoutMode::lmStrictHorizontal, Case.Direction);
    for (int I = 0; I < 4; ++I) C[I]->SetPosition({Case.Xs[I], 0});
    Lay();
    for (int I = 0; I < 4; ++I) EXPECT_EQ(C[I]->Position().X > 0, Case.Right[I]) << I;
    if (!Case.Right[2] && !Case.Right[3]) EXPECT_EQ(C[2]->Position().Y < C[3]->Position().Y, Case.ThirdAboveFourth);
  }
}

TEST_F(Layout, BranchBoxes) {
  SetKind(Root, TLayoutMode::lmStrictHorizontal);
  TMindMapNode* Only = Add(Root, {60, 20});
  TMindMapNode* Folded = Add(Only, {50, 30});
  Add(Folded, {40, 20});
  Add(Folded, {40, 20});
  Folded->EnsureHullStyle();
  Folded->SetCollapsed(true);
  Lay();
  // A collapsed topic: its own box plus the border's 10, not the 6 of a topic with children.
  ExpectPoint(Folded->SubtreeSize, 50, 40);
  // One child: it goes right and nothing is reserved on the left.
  EXPECT_GT(Only->Position().X, 0);
  EXPECT_DOUBLE_EQ(Root->SubtreeOffset.X, 50);
}

// A tapered line is wide at its topic's centre: at the child for a reverse-tapered pen (wide at
// P3), at the parent for a tapered one (wide at P0); both tree kinds agree.
TEST_F(Layout, TaperedLinesAnchorAtTheCentreOfTheirWideEnd) {
  for (TLayoutMode Kind : {TLayoutMode::lmStrictHorizontal, TLayoutMode::lmStrictVertical}) {
    SCOPED_TRACE(int(Kind));
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Root = Map.GetCentralTheme(0);
    Sizes.clear();
    Sizes[Root] = {100, 60};
    SetKind(Root, Kind,
            Kind == TLayoutMode::lmStrictHorizontal ? TLayoutDirection::ldRight : TLayoutDirection::ldBottom);
    TMindMapNode* A = Add(Root, {80, 50});
    TMindMapNode* B = Add(A, {80, 50});
    TMindMapNode* C = Add(Root, {80, 50});
    SetShape(*A, sbsRectangle);
    SetLineStyle(*A, penSolidThick);
    SetLineStyle(*B, penTapered);
    SetLineStyle(*C, penReverseTapered);
    Lay();
    EXPECT_EQ(A->GetParentRelation().GetPath().AnchorPoint, A->Position());
    EXPECT_EQ(C->GetParentRelation().GetPath().AnchorPoint, C->Position());
    EXPECT_EQ(B->GetParentRelation().GetPath().AnchorPoint, B->ConnectionPoint);
  }
}

TEST_F(Layout, FreeFormConnectionsInEveryStyle) {
  // Root at (0, 0) of kind 0: free form; its topics stay where they are.
  TMindMapNode* Child = Add(Root, {60, 20}, {100, 40});
  TMindMapNode* Grandchild = Add(Child, {60, 20}, {300, 40});
  SetConnectionStyle(Map, mcsCentered);
  Lay();
  ExpectPoint(Child->Position(), 100, 40);
  const TRelationPath& First = Child->GetParentRelation().GetPath();
  ExpectPoint(First.P1, 50, 10);
  ExpectPoint(First.P2, 50, 40);
  // The next generation's control points are clamped to half the first step.
  ExpectPoint(Grandchild->GetParentRelation().GetPath().P1, 150, 40);

  SetShape(*Child, sbsNone);
  SetConnectionStyle(Map, mcsBaseline);
  Lay();
  const TFloatRect B = Child->Bounds();
  const double Half = First.LineWidth / 2;
  ExpectPoint(First.P3, B.Left, B.Bottom() + Half);
  EXPECT_TRUE(First.HasUnderlineEnd);
  ExpectPoint(Grandchild->GetParentRelation().GetPath().P0, B.Right(), B.Bottom() + Half);

  SetShape(*Child, sbsRoundRect);
  Sizes[Child] = {60, 50};
  SetConnectionStyle(Map, mcsLeftRight);
  Lay();
  EXPECT_DOUBLE_EQ(First.P0.X, Root->Bounds().Right() - Root->GetBorderInset());
  EXPECT_DOUBLE_EQ(First.P3.X, Child->Bounds().Left + Child->GetBorderInset());
  EXPECT_FALSE(First.HasUnderlineEnd);
}

TEST_F(Layout, FreeFormBranchInsideATreeMovesWhole) {
  SetKind(Root, TLayoutMode::lmStrictHorizontal, TLayoutDirection::ldRight);
  TMindMapNode* Free = Add(Root, {60, 20}, {500, 500});
  SetKind(Free, TLayoutMode::lmFree);
  TMindMapNode* Leaf = Add(Free, {40, 20}, {600, 560});
  Lay();
  // The branch box (both topics) is centred where the tree puts the branch; the leaf keeps its
  // place relative to its parent.
  EXPECT_DOUBLE_EQ(Leaf->Position().X - Free->Position().X, 100);
  EXPECT_DOUBLE_EQ(Leaf->Position().Y - Free->Position().Y, 60);
  const TFloatRect Box{Free->Position().X - Free->SubtreeOffset.X, Free->Position().Y - Free->SubtreeOffset.Y,
                       Free->SubtreeSize.X, Free->SubtreeSize.Y};
  EXPECT_DOUBLE_EQ(Box.Left, 100);  // the root's right edge plus the generation gap
  EXPECT_NEAR(Box.Top + Box.Height / 2, 0, 1e-9);
}

TEST_F(Layout, ListItemsHangOffASpine) {
  // Three leaves 20 high under a topic 30 high: 9, 35 and 61 below its bottom edge.
  SetKind(Root, TLayoutMode::lmList);
  Sizes[Root] = {100, 30};
  std::vector<TMindMapNode*> C;
  for (int I = 0; I < 3; ++I) C.push_back(Add(Root, {60, 20}));
  Lay();
  for (int I = 0; I < 3; ++I) {
    SCOPED_TRACE(I);
    EXPECT_DOUBLE_EQ(C[I]->Bounds().Top, 15 + 9 + 26 * I);
    EXPECT_DOUBLE_EQ(C[I]->Bounds().Left, -50 + 30);
    EXPECT_EQ(C[I]->DirectionFlags, dfGrowsRight | dfGrowsDown);
    // The spine runs 10 inside the parent's near edge, from the previous item's line.
    const TRelationPath& Path = C[I]->GetParentRelation().GetPath();
    EXPECT_TRUE(Path.HasLeadIn);
    ExpectPoint(Path.LeadInPoint, -40, I == 0 ? 0 : C[I - 1]->Position().Y);
    ExpectPoint(Path.P0, -40, C[I]->Position().Y);
  }
  ExpectPoint(Root->SubtreeSize, 100, 30 + 3 + 3 * 26);
}

TEST_F(Layout, ATreeInsideAListIsMeasuredAtTheLevelItIsPlacedAt) {
  // A horizontal tree as the first item of a list: its three children stand 9 apart (the level-1
  // gap), and its box holds just them, with the 3 a topic with several children has above and
  // below; the next item follows 6 below that box.
  SetKind(Root, TLayoutMode::lmList);
  TMindMapNode* Tree = Add(Root, {60, 20});
  SetKind(Tree, TLayoutMode::lmStrictHorizontal);
  std::vector<TMindMapNode*> C;
  for (int I = 0; I < 3; ++I) C.push_back(Add(Tree, {40, 20}));
  TMindMapNode* Next = Add(Root, {60, 20});
  Lay();
  EXPECT_DOUBLE_EQ(C[1]->Bounds().Top - C[0]->Bounds().Bottom(), 9);
  EXPECT_DOUBLE_EQ(Tree->SubtreeSize.Y, 3 * 20 + 2 * 9 + 6);
  EXPECT_DOUBLE_EQ(Next->Bounds().Top, C[2]->Bounds().Bottom() + 3 + 6);
}

TEST_F(Layout, TopDownChildrenHangBelowTheirTopic) {
  SetKind(Root, TLayoutMode::lmTopDown);
  TMindMapNode* A = Add(Root, {60, 20});
  TMindMapNode* B = Add(Root, {60, 20});
  TMindMapNode* Item = Add(A, {40, 10});
  Lay();
  // A's column is 30 + 40 wide: the row spans 70 + 20 + 60.
  ExpectPoint(A->Position(), -45, 90);
  ExpectPoint(B->Position(), 45, 90);
  // Each relation runs straight down from 15 below the topic's bottom edge to the child's top.
  for (TMindMapNode* C : {A, B}) {
    const TRelationPath& Path = C->GetParentRelation().GetPath();
    ExpectPoint(Path.P0, C->Position().X, 20 + 15);
    ExpectPoint(Path.P3, C->Position().X, 80);
  }
  // A child heads a list column.
  EXPECT_DOUBLE_EQ(Item->Bounds().Left, A->Bounds().Left + 30);
  EXPECT_DOUBLE_EQ(Item->Bounds().Top, A->Bounds().Bottom() + 6);
  ExpectPoint(Root->SubtreeSize, 150, 40 + 60 + 20 + 6 + 10);
}

TEST_F(Layout, LinearRowsAlongTheSpine) {
  struct TCase {
    const char* Name;
    TLayoutDirection Direction;
    bool FirstAbove, SecondAbove;
    double SecondStart;  // box left of the second child
  };
  // Widths 100 and 40: alternating compact starts the second child 70 after the first.
  const TCase Cases[] = {
      {"alternating", TLayoutDirection::ldAlternating, true, false, 70 + 100 + 20},
      {"alternating compact", TLayoutDirection::ldAlternatingCompact, true, false, 70 + 70},
      {"top", TLayoutDirection::ldTop, true, true, 70 + 100 + 20},
      {"bottom", TLayoutDirection::ldBottom, false, false, 70 + 100 + 20},
  };
  TMindMapNode* A = Add(Root, {100, 20});
  TMindMapNode* B = Add(Root, {40, 20});
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    SetKind(Root, TLayoutMode::lmHLinear, Case.Direction);
    Lay();
    EXPECT_DOUBLE_EQ(A->Bounds().Left, 70);
    EXPECT_DOUBLE_EQ(B->Bounds().Left, Case.SecondStart);
    EXPECT_EQ(A->Position().Y < 0, Case.FirstAbove);
    EXPECT_EQ(B->Position().Y < 0, Case.SecondAbove);
    EXPECT_DOUBLE_EQ(std::abs(A->Position().Y), 24 + 10);
    // With every child above, the box's lower half is half the topic's height.
    const double Below = Case.FirstAbove && Case.SecondAbove ? 20 : 44;
    EXPECT_DOUBLE_EQ(Root->SubtreeSize.Y - Root->SubtreeOffset.Y, Below);
    // The spine runs from the previous child (or the topic) to each child.
    const TRelationPath& Path = B->GetParentRelation().GetPath();
    ExpectPoint(Path.LeadInPoint, A->Position().X, 0);
    ExpectPoint(Path.P3, B->Position().X, B->Position().Y);
  }
}

TEST_F(Layout, RadialRingsAndCrowdedNeighbours) {
  auto AngleOf = [&](const TMindMapNode* C) { return VectorAngle(Root->Position(), C->Position()); };
  SetKind(Root, TLayoutMode::lmRadial);
  // One child of a central theme: the half circle facing right, the child at angle 0.
  TMindMapNode* A = Add(Root, {40, 30});
  Lay();
  EXPECT_NEAR(AngleOf(A), 0, 1e-9);
  // Two of equal weight: right and left.
  TMindMapNode* B = Add(Root, {40, 30});
  Lay();
  EXPECT_NEAR(AngleOf(A), 0, 1e-9);
  EXPECT_NEAR(AngleOf(B), std::numbers::pi, 1e-9);
  // The first ring: (largest child diameter 50 + own diameter) / 2 + 24.
  const double Own = std::hypot(100, 40);
  EXPECT_NEAR(A->Position().X, std::round((50 + Own) / 2 + 24), 1e-9);
  // Many neighbours grow the ring until they stand their diameters apart.
  std::vector<TMindMapNode*> Ring{A, B};
  for (int I = 0; I < 10; ++I) Ring.push_back(Add(Root, {40, 30}));
  Lay();
  for (size_t I = 0; I < Ring.size(); ++I) {
    const TFloatPoint P = Ring[I]->Position(), Q = Ring[(I + 1) % Ring.size()]->Position();
    EXPECT_GE(std::hypot(P.X - Q.X, P.Y - Q.Y) * 1.05, 50 + 12) << I;
  }
}

TEST(MatrixLayout, CellsFillTheirColumnsAndTheHeaderWidth) {
  iwtest::EnsureTestStyles();
  TMindMap Map;
  Map.InitNew("A header far wider than its columns", "", TNewMapContent::nmCentralTheme);
  TMindMapNode* Root = Map.GetCentralTheme(0);
  const TLayoutOptions Options(TLayoutMode::lmMatrix);
  Root->SetLayout(TLayoutMode::lmMatrix, &Options);
  TMindMapNode* A = Map.NewNode(Root, {0, 0});
  TMindMapNode* Hidden = Map.NewNode(Root, {0, 0});
  TMindMapNode* B = Map.NewNode(Root, {0, 0});
  TMindMapNode* A1 = Map.NewNode(A, {0, 0});
  TMindMapNode* B1 = Map.NewNode(B, {0, 0});
  for (TMindMapNode* T : {A, Hidden, B, A1, B1}) T->SetText("c", tfPlain);
  B->SetText("wider cell", tfPlain);
  Hidden->SetHidden(true);
  Map.InvalidateLayout();
  Map.UpdateLayout();
  const TFloatRect R = Root->Bounds();
  // The first column as wide as its widest cell, the last one widened to the header's edge.
  EXPECT_NEAR(A->Bounds().Left, R.Left, 1e-3);
  EXPECT_NEAR(A->Bounds().Width, B->Bounds().Width, 1e-3);
  EXPECT_NEAR(A1->Bounds().Left, A->Bounds().Right(), 1e-3);
  EXPECT_NEAR(A1->Bounds().Right(), R.Right(), 1e-3);
  EXPECT_NEAR(B1->Bounds().Right(), R.Right(), 1e-3);
  EXPECT_NEAR(A->Bounds().Top, R.Bottom() + 5, 1e-3);
  // A hidden cell keeps its own size; its row takes its branch height.
  EXPECT_EQ(Hidden->GetSize(), Hidden->GetContentSize());
  EXPECT_NEAR(B->Bounds().Top, A->Bounds().Bottom() + 19, 1e-3);
  EXPECT_EQ(A->DirectionFlags, dfGrowsRight | dfGrowsDown);
}

TEST_F(Layout, ImportedRootsAreStackedSixtyApart) {
  TMindMap Empty;
  TNestedNodeLayouter::LayoutImportedMap(Empty);  // nothing to stack
  EXPECT_EQ(Empty.GetCentralThemeCount(), 0);

  Root->SetPosition({0, 500});
  Add(Root, {60, 20});
  TMindMapNode* Second = Map.CreateCentralTheme("Two");
  Second->SetPosition({400, -300});
  TMindMapNode* Third = Map.CreateCentralTheme("Three");
  Add(Add(Third, {60, 20}), {60, 20});
  TNestedNodeLayouter::LayoutImportedMap(Map);
  double Y = 0;
  for (TMindMapNode* Theme : Map.CentralThemes()) {
    EXPECT_EQ(Theme->GetLayoutMode(), TLayoutMode::lmStrictHorizontal);
    std::vector<TMindMapNode*> Branch;
    Theme->AddSubtreeToList(Branch);
    const TFloatRect B = TMindMapNode::NodesBounds(Branch, THiddenElements::heInclude, TRelationParts::rpInclude);
    EXPECT_NEAR(B.Top, Y, 1e-6);
    Y += B.Height + 60;
  }
}

TEST(LayoutGrid, TheInlineFloorIsTheLibrarysEverywhere) {
  using namespace nestedlayout;
  const double Inf = std::numeric_limits<double>::infinity();
  for (const double X : {0.0, 0.5, -0.5, 1.0, -1.0, -1e-300, 2.999999999, -2.000000001, 0x1p52 - 0.5, -0x1p52 + 0.5,
                         0x1p52, -0x1p53, 1e300, -1e300, Inf, -Inf})
    EXPECT_EQ(FloorOf(X), std::floor(X)) << X;
  EXPECT_TRUE(std::isnan(FloorOf(std::nan(""))));
  // Half a step rounds up, on both sides of zero; non-finite shifts are not on the grid.
  EXPECT_EQ(Snap(1.5 / SnapGrid), 2 / SnapGrid);
  EXPECT_EQ(Snap(-1.5 / SnapGrid), -1 / SnapGrid);
  EXPECT_TRUE(IsOnSnapGrid({-3 / SnapGrid, 1e12}));
  EXPECT_FALSE(IsOnSnapGrid({0.5 / SnapGrid, 0}));
  EXPECT_FALSE(IsOnSnapGrid({Inf, 0}));
}

TEST(LayoutOfDeepMaps, AChainDeeperThanTheLayoutGoesIsLaidOutAsFarAsItGoes) {
  iwtest::EnsureTestStyles();
  TMindMap Map;
  std::vector<TMindMapNode*> Chain;
  {
    TMapUpdate Update(Map);
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    const TLayoutOptions Options(TLayoutMode::lmStrictHorizontal);
    Map.GetCentralTheme(0)->SetLayout(TLayoutMode::lmStrictHorizontal, &Options);
    Chain.push_back(Map.GetCentralTheme(0));
    for (int I = 0; I < 3000; ++I) Chain.push_back(Map.NewNode(Chain.back(), {0, 0}));
  }
  Map.InvalidateLayout();
  Map.UpdateLayout();
  // Each generation one column further right, as deep as the layout goes.
  for (size_t I = 1; I < 500; ++I) EXPECT_GT(Chain[I]->Position().X, Chain[I - 1]->Position().X) << I;
}

// ---- Random maps

struct TRandomMap {
  std::mt19937 Rng;
  explicit TRandomMap(unsigned Seed) : Rng(Seed) {}
  int Pick(int N) { return static_cast<int>(Rng() % static_cast<unsigned>(N)); }

  // Count topics under one central theme, with every mix of layout kinds, directions and flows,
  // collapsed and hidden topics, path styles and shapes.
  void Build(TMindMap& Map, int Count) {
    TMapUpdate Update(Map);
    Map.InitNew("R", "", TNewMapContent::nmCentralTheme);
    SetConnectionStyle(Map, static_cast<TMapConnectionStyle>(Pick(3)));
    std::vector<TMindMapNode*> Topics{Map.GetCentralTheme(0)};
    for (int I = 1; I < Count; ++I) {
      // Mostly shallow trees with some long chains.
      TMindMapNode* Parent = Topics[Pick(4) == 0 ? Topics.size() - 1 : static_cast<size_t>(Pick(int(Topics.size())))];
      TMindMapNode* T = Map.NewNode(Parent, {Pick(2000) - 1000.0, Pick(2000) - 1000.0});
      T->SetText(std::string(1 + Pick(12), 'a' + Pick(26)), tfPlain);
      if (Pick(40) == 0) T->SetHidden(true);
      if (Pick(8) == 0) SetShape(*T, Pick(2) ? sbsNone : sbsEllipse);
      if (Pick(6) == 0) SetPathStyle(*T, static_cast<TRelationPathStyle>(Pick(4)));
      if (Pick(10) == 0) SetLineStyle(*T, static_cast<TRelationLineStyle>(Pick(10)));
      Topics.push_back(T);
    }
    for (TMindMapNode* T : Topics) {
      if (Pick(5) == 0 || !T->GetParent()) {
        const TLayoutMode Kind = static_cast<TLayoutMode>(Pick(LayoutModeCount));
        const TLayoutOptions Options(Kind, static_cast<TLayoutDirection>(Pick(10)), static_cast<TLayoutFlow>(Pick(5)));
        T->SetLayout(Kind, &Options);
      }
      if (Pick(30) == 0) T->SetCollapsed(true);
    }
    TNestedNodeLayouter::PropagateLayoutKinds(Map);
  }
};

// The kind that places a topic's children.
TLayoutMode PlacingKind(const TMindMapNode& T) {
  if (T.GetLayoutMode() != TLayoutMode::lmParent) return T.GetLayoutMode();
  return T.GetParent() ? T.GetInheritedLayoutMode() : TLayoutMode::lmFree;
}

TFloatRect BranchBox(const TMindMapNode& T) {
  return {T.Position().X - T.SubtreeOffset.X, T.Position().Y - T.SubtreeOffset.Y, T.SubtreeSize.X, T.SubtreeSize.Y};
}

bool Inside(const TFloatPoint& P, const TFloatRect& R, double Slack) {
  return P.X >= R.Left - Slack && P.X <= R.Right() + Slack && P.Y >= R.Top - Slack && P.Y <= R.Bottom() + Slack;
}

// In the order of the tree, which a document keeps.
std::vector<TFloatPoint> Positions(const TMindMap& Map) {
  std::vector<TMindMapNode*> Topics;
  for (TMindMapNode* Theme : Map.CentralThemes()) Theme->AddSubtreeToList(Topics);
  std::vector<TFloatPoint> P;
  for (const TMindMapNode* T : Topics) P.push_back(T->Position());
  return P;
}

void CheckLayout(const TMindMap& Map) {
  TImageSurface Surface = TImageSurface::Create(CAIRO_FORMAT_A8, 4, 4);
  TCairoContext Cr(Surface);
  for (int I = 0; I < Map.GetNodeCount(); ++I) {
    const TMindMapNode& T = *Map.GetNode(I);
    if (!T.IsVisible() || T.IsCollapsed()) continue;
    const TLayoutMode Kind = PlacingKind(T);
    const auto& Children = T.Children();
    // Sibling branches placed by an automatic kind never overlap; radial siblings are topics on a
    // ring, apart by their own bounds.
    if (Kind > TLayoutMode::lmFree)
      for (size_t A = 0; A < Children.size(); ++A)
        for (size_t B = A + 1; B < Children.size(); ++B) {
          const bool Radial = Kind == TLayoutMode::lmRadial;
          // A hidden topic stands for a small mark on a ring.
          if (Radial && (Children[A]->IsHidden() || Children[B]->IsHidden())) continue;
          TFloatRect RA = Radial ? Children[A]->Bounds() : BranchBox(*Children[A]);
          const TFloatRect RB = Radial ? Children[B]->Bounds() : BranchBox(*Children[B]);
          RA = {RA.Left + 0.01, RA.Top + 0.01, RA.Width - 0.02, RA.Height - 0.02};
          ASSERT_FALSE(FloatRectsIntersect(RA, RB))
              << "topic " << I << " kind " << int(Kind) << " children " << A << ", " << B << " boxes " << RA.Left << ","
              << RA.Top << " " << RA.Width << "x" << RA.Height << " and " << RB.Left << "," << RB.Top << " " << RB.Width
              << "x" << RB.Height;
        }
    // Every connector starts on its parent's box and ends on its child's, and its bounds hold
    // what is drawn.
    for (const TMindMapNode* C : Children) {
      TRelationPath& Path = C->GetParentRelation().GetPath();
      // A text-on-line topic's box reaches down to the middle of its underline.
      const double Slack = std::max(Path.LineWidth, T.GetParentRelation().GetPath().LineWidth) / 2 + 0.01;
      // Lists hang their items off a spine beside the parent; matrix cells draw no connector.
      const bool FromParent = Kind < TLayoutMode::lmList || Kind == TLayoutMode::lmRadial;
      ASSERT_TRUE(!FromParent || Inside(Path.P0, T.Bounds(), Slack))
          << "topic " << I << " start " << Path.P0.X << "," << Path.P0.Y << " parent " << T.Bounds().Left << ","
          << T.Bounds().Top << " " << T.Bounds().Right() << "," << T.Bounds().Bottom() << " child kind "
          << int(C->GetLayoutMode()) << " parent kind " << int(PlacingKind(T)) << " own kind " << int(T.GetLayoutMode())
          << " style " << int(Map.GetMapStyle().GetConnectionStyle()) << " shape " << int(T.GetStyle().GetBorderStyle())
          << " grandparent kind " << (T.GetParent() ? int(PlacingKind(*T.GetParent())) : -1);
      ASSERT_TRUE(Inside(Path.P3, C->Bounds(), Slack + (C->IsHidden() ? 8 : 0)))
          << "child of topic " << I << " end " << Path.P3.X << "," << Path.P3.Y << " child " << C->Bounds().Left << ","
          << C->Bounds().Top << " " << C->Bounds().Right() << "," << C->Bounds().Bottom() << " child kind "
          << int(C->GetLayoutMode()) << " parent kind " << int(PlacingKind(T)) << " hidden " << C->IsHidden()
          << " style " << int(Map.GetMapStyle().GetConnectionStyle());
      Cr.NewPath();
      const int Taper = Path.Taper;
      Path.Taper = 0;
      TraceRelationPath(Path, Cr);
      Path.Taper = Taper;
      double X1, Y1, X2, Y2;
      Cr.PathExtents(X1, Y1, X2, Y2);
      TFloatRect Bounds = RectFromPoints(Path.P0, Path.P3);
      Path.UnionBounds(Bounds);
      ASSERT_TRUE(Inside({X1, Y1}, Bounds, 0.01) && Inside({X2, Y2}, Bounds, 0.01))
          << "child of topic " << I << " kind " << int(Path.Kind) << " segments " << Path.SegmentCount << " lead-in "
          << Path.HasLeadIn << " extents " << X1 << "," << Y1 << " " << X2 << "," << Y2 << " bounds " << Bounds.Left
          << "," << Bounds.Top << " " << Bounds.Right() << "," << Bounds.Bottom() << " points " << Path.P0.X << ","
          << Path.P0.Y << " " << Path.P1.X << "," << Path.P1.Y << " " << Path.P2.X << "," << Path.P2.Y << " "
          << Path.P3.X << "," << Path.P3.Y << " custom " << C->GetParentRelation().HasCustomPath() << " parent kind "
          << int(PlacingKind(T)) << " style " << int(Map.GetMapStyle().GetConnectionStyle());
    }
  }
}

TEST(LayoutOfRandomMaps, BranchesApartConnectorsOnTheirTopicsAndASecondPassMovesNothing) {
  iwtest::EnsureTestStyles();
  std::vector<int> Counts;
  for (int N = 1; N <= 120; ++N) Counts.push_back(N);
  for (int N = 150; N <= 2000; N += 131) Counts.push_back(N);
  Counts.push_back(2000);
  for (int N : Counts) {
    SCOPED_TRACE(N);
    TMindMap Map;
    TRandomMap(static_cast<unsigned>(N)).Build(Map, N);
    Map.InvalidateLayout();
    Map.UpdateLayout();
    CheckLayout(Map);
    if (HasFatalFailure()) return;
    const std::vector<TFloatPoint> Before = Positions(Map);
    TNestedNodeLayouter::LayoutMap(Map);
    ASSERT_EQ(Positions(Map), Before);
  }
}

TEST(LayoutOfRandomMaps, AMapReadBackIsLaidOutWhereItWas) {
  iwtest::EnsureTestStyles();
  iwtest::TScopedNativeFormat Native;
  for (int N : {40, 700}) {
    SCOPED_TRACE(N);
    TMindMap Map;
    TRandomMap(static_cast<unsigned>(N) + 7).Build(Map, N);
    Map.InvalidateLayout();
    Map.UpdateLayout();
    TMindMap Read;
    Read.LoadFromText(Map.SaveToText(TMindMapFormatKind::mfkNative), "", TFailureMode::fmRaise,
                      TMindMapFormatKind::mfkNative);
    // Positions are stored to 0.01; a free-form branch read back stays where it was stored.
    const std::vector<TFloatPoint> Stored = Positions(Map), Laid = Positions(Read);
    ASSERT_EQ(Laid.size(), Stored.size());
    for (size_t I = 0; I < Laid.size(); ++I) {
      EXPECT_NEAR(Laid[I].X, Stored[I].X, 0.006) << I;
      EXPECT_NEAR(Laid[I].Y, Stored[I].Y, 0.006) << I;
    }
    const std::vector<TFloatPoint> Before = Positions(Read);
    TNestedNodeLayouter::LayoutMap(Read);
    EXPECT_EQ(Positions(Read), Before);
  }
}

// ---- A layout after an edit equals a layout of the whole map

// Everything a layout writes, exactly, one line per topic, connection, cross link and group border.
std::string LayoutDump(const TMindMap& Map) {
  std::ostringstream Out;
  Out.precision(17);
  auto P = [&Out](const TFloatPoint& Point) -> std::ostringstream& {
    Out << ' ' << Point.X << ',' << Point.Y;
    return Out;
  };
  auto Path = [&](const TRelationPath& R) {
    Out << "  path";
    for (const TFloatPoint& Point :
         {R.P0, R.P1, R.P2, R.P3, R.AnchorPoint, R.UnderlineEnd, R.LeadInPoint, R.MiddleCorner})
      P(Point);
    Out << " w=" << R.LineWidth << " n=" << R.SegmentCount << " k=" << int(R.Kind) << " d=" << int(R.Direction)
        << " end=" << R.EndAttached << " under=" << R.HasUnderlineEnd << " lead=" << R.HasLeadIn << '\n';
  };
  std::vector<TMindMapNode*> Topics;
  for (TMindMapNode* Theme : Map.CentralThemes()) Theme->AddSubtreeToList(Topics);
  for (const TMindMapNode* T : Topics) {
    Out << "topic '" << T->GetText() << "' level " << T->GetLevel();
    for (const TFloatPoint& Point : {T->Position(), T->GetSize(), T->SubtreeSize, T->SubtreeOffset, T->ConnectionPoint})
      P(Point);
    Out << " flags=" << T->DirectionFlags.Bits() << " side=" << int(T->LayoutSide) << '\n';
    Path(T->GetParentRelation().GetPath());
  }
  for (int I = 0; I < Map.GetCrossLinkCount(); ++I) Path(Map.GetCrossLink(I)->GetPath());
  for (int I = 0; I < Map.GetNodeGroupCount(); ++I) {
    const TFloatRect R = Map.GetNodeGroup(I)->Bounds();
    Out << "group " << R.Left << ',' << R.Top << ' ' << R.Width << 'x' << R.Height << '\n';
  }
  const TFloatRect B = Map.Bounds(THiddenElements::heInclude);
  Out << "map " << B.Left << ',' << B.Top << ' ' << B.Width << 'x' << B.Height << '\n';
  return Out.str();
}

// A generated tree under one central theme of kind Kind; about one topic in fifteen starts a
// branch of another kind.
void BuildKindMap(TMindMap& Map, TLayoutMode Kind, unsigned Seed, int Count) {
  std::mt19937 Rng(Seed);
  auto Pick = [&Rng](int N) { return static_cast<int>(Rng() % static_cast<unsigned>(N)); };
  TMapUpdate Update(Map);
  Map.InitNew("R", "", TNewMapContent::nmCentralTheme);
  SetConnectionStyle(Map, static_cast<TMapConnectionStyle>(Pick(3)));
  std::vector<TMindMapNode*> Topics{Map.GetCentralTheme(0)};
  const TLayoutOptions RootOptions(Kind, static_cast<TLayoutDirection>(Pick(10)), TLayoutFlow::lfDefault);
  Topics[0]->SetLayout(Kind, &RootOptions);
  for (int I = 1; I < Count; ++I) {
    TMindMapNode* Parent = Topics[static_cast<size_t>(Pick(int(Topics.size())))];
    TMindMapNode* T = Map.NewNode(Parent, {Pick(2000) - 1000.0, Pick(2000) - 1000.0});
    T->SetText(std::string(1 + Pick(12), 'a' + Pick(26)), tfPlain);
    if (Pick(15) == 0) {
      const TLayoutMode Other = static_cast<TLayoutMode>(1 + Pick(LayoutModeCount - 1));
      const TLayoutOptions Options(Other, static_cast<TLayoutDirection>(Pick(10)), static_cast<TLayoutFlow>(Pick(5)));
      T->SetLayout(Other, &Options);
    }
    if (Pick(10) == 0) SetShape(*T, Pick(2) ? sbsNone : sbsEllipse);
    Topics.push_back(T);
  }
  if (Pick(3) == 0) Map.NewNodeGroup({Topics[1 % Topics.size()], Topics[Topics.size() / 2]});
  TNestedNodeLayouter::PropagateLayoutKinds(Map);
}

// The layout kind of every topic, in tree order.
std::vector<TLayoutMode> TopicKinds(const TMindMap& Map) {
  std::vector<TMindMapNode*> Topics;
  for (TMindMapNode* Theme : Map.CentralThemes()) Theme->AddSubtreeToList(Topics);
  std::vector<TLayoutMode> Kinds;
  for (const TMindMapNode* T : Topics) Kinds.push_back(T->GetLayoutMode());
  return Kinds;
}

// The edits a user makes, each applied to both maps alike.
enum class TEdit {
  eAdd,
  eDelete,
  eMove,
  eReorder,
  eLonger,
  eShorter,
  eCollapse,
  eHide,
  eShape,
  eLine,
  ePath,
  eDrag,
  eUndo,
  eKind
};
constexpr int EditCount = 14;

// Applies the edit to Map. First and Second pick topics by their place in the tree, which maps
// built alike share; Value picks texts, styles and kinds.
void ApplyEdit(TMindMap& Map, TEdit Edit, int First, int Second, int Value) {
  if (Edit == TEdit::eUndo) {
    Map.Undo();
    return;
  }
  // Every fifth edit can be undone.
  if (Value % 5 == 0) Map.PushUndo("edit");
  std::vector<TMindMapNode*> Topics;
  for (TMindMapNode* Theme : Map.CentralThemes()) Theme->AddSubtreeToList(Topics);
  const int N = static_cast<int>(Topics.size());
  TMindMapNode* A = Topics[static_cast<size_t>(First % N)];
  TMindMapNode* B = Topics[static_cast<size_t>(Second % N)];
  switch (Edit) {
    case TEdit::eAdd: {
      TMindMapNode* New = Map.NewNode(A, A->Position());
      New->SetText(std::string(1 + Value % 9, 'n'), tfPlain);
      break;
    }
    case TEdit::eDelete:
      if (A->GetParent()) Map.DeleteNodeTree(A);
      break;
    case TEdit::eMove:
      // Not into its own branch.
      for (const TMindMapNode* P = B; P; P = P->GetParent())
        if (P == A) return;
      if (A->GetParent()) A->ChangeParent(B);
      break;
    case TEdit::eReorder:
      if (A->GetChildCount() > 1) A->MoveChild(0, A->GetChildCount() - 1);
      break;
    case TEdit::eLonger:
      A->SetText(A->GetText() + std::string(1 + Value % 20, 'w'), tfPlain);
      break;
    case TEdit::eShorter:
      A->SetText(A->GetText().substr(0, A->GetText().size() / 2), tfPlain);
      break;
    case TEdit::eCollapse:
      A->SetCollapsed(!A->IsCollapsed());
      break;
    case TEdit::eHide:
      if (A->GetParent()) A->SetHidden(!A->IsHidden());
      break;
    case TEdit::eShape:
      SetShape(*A, Value % 2 ? sbsNone : (Value % 3 ? sbsEllipse : sbsRoundRect));
      break;
    case TEdit::eLine:
      SetLineStyle(*A, static_cast<TRelationLineStyle>(Value % 10));
      break;
    case TEdit::ePath:
      SetPathStyle(*A, static_cast<TRelationPathStyle>(Value % 4));
      break;
    case TEdit::eDrag:
      // A topic moved by hand; automatic branches put it back.
      A->SetPosition({A->Position().X + 37, A->Position().Y - 23});
      break;
    case TEdit::eUndo:
      break;
    case TEdit::eKind: {
      const TLayoutMode Kind = static_cast<TLayoutMode>(Value % LayoutModeCount);
      const TLayoutOptions Options(Kind, static_cast<TLayoutDirection>(Value % 10), TLayoutFlow::lfDefault);
      A->SetLayout(Kind, &Options);
      TNestedNodeLayouter::PropagateLayoutKinds(Map);
      break;
    }
  }
}

// One case per layout kind of the central theme, so that shards share them.
class LayoutOfChangedBranches : public testing::TestWithParam<int> {};

TEST_P(LayoutOfChangedBranches, EqualsTheLayoutOfTheWholeMapAfterEveryEdit) {
  iwtest::EnsureTestStyles();
  // Undo steps are kept in the native format.
  iwtest::TScopedNativeFormat Native;
  const int K = GetParam();
  const TLayoutMode Kind = static_cast<TLayoutMode>(K);
  for (unsigned Seed : {1u, 2u}) {
    SCOPED_TRACE("seed " + std::to_string(Seed));
    // Changed branches only in one map, the whole map every time in the other.
    struct {
      TMindMap Map;
    } Changed, Whole;
    const int Count = Seed == 2 ? 160 : 100;
    BuildKindMap(Changed.Map, Kind, Seed, Count);
    BuildKindMap(Whole.Map, Kind, Seed, Count);
    Changed.Map.UpdateLayout();
    Whole.Map.UpdateLayout();
    ASSERT_EQ(LayoutDump(Changed.Map), LayoutDump(Whole.Map));
    std::mt19937 Rng(Seed * 31 + static_cast<unsigned>(K));
    // Mostly the edits that keep the kinds, so that kept boxes are taken again and again.
    for (int Step = 0; Step < 50; ++Step) {
      const TEdit Edit = static_cast<TEdit>(Rng() % (Step % 20 == 19 ? EditCount : EditCount - 1));
      const int First = static_cast<int>(Rng() % 100000), Second = static_cast<int>(Rng() % 100000);
      const int Value = static_cast<int>(Rng() % 1000);
      SCOPED_TRACE("step " + std::to_string(Step) + " edit " + std::to_string(int(Edit)));
      ApplyEdit(Changed.Map, Edit, First, Second, Value);
      ApplyEdit(Whole.Map, Edit, First, Second, Value);
      // The kinds normalised for the branches the edit touched are those of a normalisation of
      // the whole map.
      const std::vector<TLayoutMode> Kinds = TopicKinds(Changed.Map);
      TNestedNodeLayouter::PropagateLayoutKinds(Changed.Map);
      ASSERT_EQ(TopicKinds(Changed.Map), Kinds);
      // A free-form branch laid out again may move by a last bit: the whole map is laid out
      // when the edit calls for a layout, as the other is.
      const bool Dirty = Changed.Map.IsLayoutDirty();
      EXPECT_EQ(Whole.Map.IsLayoutDirty(), Dirty);
      Changed.Map.UpdateLayout();
      if (Dirty) Whole.Map.InvalidateWholeLayout();
      Whole.Map.UpdateLayout();
      ASSERT_EQ(LayoutDump(Changed.Map), LayoutDump(Whole.Map));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, LayoutOfChangedBranches, testing::Range(0, LayoutModeCount));

// A free-form branch that a tree moves takes its nested tree along inside the pass; the nested
// tree's topics must be placed from where they now stand, not shifted from where they stood.
TEST(LayoutOfChangedFreeFormBranches, PlacesATreeInsideAMovedOneAgain) {
  iwtest::EnsureTestStyles();
  iwtest::TScopedNativeFormat Native;
  struct TCase {
    TMindMap Map;
    TMindMapNode* Grown = nullptr;
  } Changed, Whole;
  for (TCase* C : {&Changed, &Whole}) {
    TMindMap& Map = C->Map;
    {
      TMapUpdate Update(Map);
      Map.InitNew("R", "", TNewMapContent::nmCentralTheme);
      TMindMapNode* Root = Map.GetCentralTheme(0);
      const TLayoutOptions Tree(TLayoutMode::lmStrictHorizontal, TLayoutDirection::ldRight, TLayoutFlow::lfDefault);
      Root->SetLayout(TLayoutMode::lmStrictHorizontal, &Tree);
      C->Grown = Map.NewNode(Root, {});
      TMindMapNode* Free = Map.NewNode(Root, {});
      const TLayoutOptions FreeForm(TLayoutMode::lmFree);
      Free->SetLayout(TLayoutMode::lmFree, &FreeForm);
      TMindMapNode* Nested = Map.NewNode(Free, {300, 0});
      Nested->SetLayout(TLayoutMode::lmStrictHorizontal, &Tree);
      for (const char* Text : {"x", "y", "z"}) Map.NewNode(Map.NewNode(Nested, {}), {})->SetText(Text, tfPlain);
      TNestedNodeLayouter::PropagateLayoutKinds(Map);
    }
    Map.UpdateLayout();
  }
  ASSERT_EQ(LayoutDump(Changed.Map), LayoutDump(Whole.Map));
  // Each new child under the first topic moves the free-form branch below it by whole steps.
  for (int Step = 0; Step < 3; ++Step) {
    for (TCase* C : {&Changed, &Whole}) C->Map.NewNode(C->Grown, {})->SetText("new", tfPlain);
    Changed.Map.UpdateLayout();
    Whole.Map.InvalidateWholeLayout();
    Whole.Map.UpdateLayout();
    ASSERT_EQ(LayoutDump(Changed.Map), LayoutDump(Whole.Map)) << "step " << Step;
  }
}

TEST(LayoutKinds, ABranchMovedToAnotherParentIsNormalisedForItsNewPlace) {
  iwtest::EnsureTestStyles();
  using enum TLayoutMode;
  TMindMap Map;
  Map.InitNew("R", "", TNewMapContent::nmCentralTheme);
  TMindMapNode* Root = Map.GetCentralTheme(0);
  auto Add = [&Map](TMindMapNode* Parent, TLayoutMode Kind) {
    TMindMapNode* N = Map.NewNode(Parent, {});
    const TLayoutOptions Options(Kind);
    if (Kind != lmParent) N->SetLayout(Kind, &Options);
    return N;
  };
  TMindMapNode* Horizontal = Add(Root, lmStrictHorizontal);
  // Below the free-form root both keep their kinds; each has a child that keeps its own too.
  TMindMapNode* Tree = Add(Root, lmStrictHorizontal);
  TMindMapNode* TreeChild = Add(Tree, lmStrictVertical);
  TMindMapNode* Plain = Add(Root, lmParent);
  TMindMapNode* PlainChild = Add(Plain, lmStrictHorizontal);
  TMindMapNode* Radial = Add(Root, lmRadial);
  TMindMapNode* RadialChild = Add(Radial, lmParent);
  TMindMapNode* Leaf = Add(RadialChild, lmParent);
  Map.HierarchyChanged();
  ASSERT_EQ(Tree->GetLayoutMode(), lmStrictHorizontal);
  ASSERT_EQ(PlainChild->GetLayoutMode(), lmStrictHorizontal);
  ASSERT_EQ(Radial->GetLayoutMode(), lmRadial);
  // The moves name only the child lists they change: what came in is normalised there.
  struct TCase {
    const char* Name;
    TMindMapNode* Moved;
    TMindMapNode* Parent;
    std::vector<std::pair<TMindMapNode*, TLayoutMode>> Expected;
  };
  const TCase Cases[] = {
      {"a tree under a tree of its kind", Tree, Horizontal, {{Tree, lmParent}, {TreeChild, lmStrictVertical}}},
      {"a branch whose child repeats the new kind", Plain, Horizontal, {{Plain, lmParent}, {PlainChild, lmParent}}},
      {"a radial branch outside a free-form one", Radial, Horizontal, {{Radial, lmParent}, {RadialChild, lmParent}}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    C.Moved->ChangeParent(C.Parent);
    for (const auto& [Topic, Kind] : C.Expected) EXPECT_EQ(Topic->GetLayoutMode(), Kind);
  }
  EXPECT_EQ(Leaf->GetLayoutMode(), lmParent);
}

TEST(LayoutAfterEdits, DeletingTheLastChildOfATopicLaysTheMapOutAgain) {
  iwtest::EnsureTestStyles();
  iwtest::TScopedNativeFormat Native;
  TMindMap Map;
  Map.InitNew("R", "", TNewMapContent::nmCentralTheme);
  const TLayoutOptions Horizontal(TLayoutMode::lmStrictHorizontal);
  Map.GetCentralTheme(0)->SetLayout(TLayoutMode::lmStrictHorizontal, &Horizontal);
  TMindMapNode* Parent = Map.NewNode(Map.GetCentralTheme(0), {});
  Map.NewNode(Map.GetCentralTheme(0), {});
  TMindMapNode* Last = Map.NewNode(Parent, {});
  Map.UpdateLayout();
  Map.Selection().SelectElement(Last);
  Map.StructureCommands().DeleteSelection();
  Map.UpdateLayout();
  // The parent's branch box shrinks to the parent and its sibling moves up to it.
  const std::string AfterDelete = LayoutDump(Map);
  Map.InvalidateWholeLayout();
  Map.UpdateLayout();
  EXPECT_EQ(AfterDelete, LayoutDump(Map));
}

// The numbers of a JSON text in order.
std::vector<double> Numbers(const std::string& Json) {
  std::vector<double> Out;
  for (size_t I = 0; I < Json.size();) {
    const char C = Json[I];
    if ((C >= '0' && C <= '9') || C == '-') {
      size_t End = I;
      while (End < Json.size() && std::string_view("0123456789-+.eE").find(Json[End]) != std::string_view::npos) ++End;
      Out.push_back(std::stod(Json.substr(I, End - I)));
      I = End;
    } else {
      ++I;
    }
  }
  return Out;
}

TEST(LayoutDriver, LaysOutAFileAndItsSavedCopyAlike) {
  iwtest::EnsureTestStyles();
  iwtest::TScopedNativeFormat Native;
  iwtest::TTempDir Dir;
  TMindMap Map;
  TRandomMap(99).Build(Map, 300);
  const std::string In = Dir.File("in.xml"), Saved = Dir.File("saved.iwdx");
  SaveUtf8File(In, Map.SaveToText(TMindMapFormatKind::mfkNative));

  const auto First = iwtest::RunProgram({IW_IWDEV_PATH, "layout", In, "--save", Saved});
  ASSERT_EQ(First.ExitCode, 0) << First.Err;
  EXPECT_EQ(First.Out.rfind(R"({"topics":[{"id":0,"x":)", 0), 0u) << First.Out.substr(0, 200);
  EXPECT_NE(First.Out.find(R"(],"connectors":[{"child":1,"points":[[)"), std::string::npos);
  EXPECT_NE(First.Out.find(R"(,"crosslinks":[)"), std::string::npos);
  const auto Second = iwtest::RunProgram({IW_IWDEV_PATH, "layout", Saved});
  ASSERT_EQ(Second.ExitCode, 0) << Second.Err;
  // The saved document keeps positions to 0.01.
  const std::vector<double> A = Numbers(First.Out), B = Numbers(Second.Out);
  ASSERT_EQ(A.size(), B.size());
  for (size_t I = 0; I < A.size(); ++I) ASSERT_NEAR(A[I], B[I], 0.006) << I;

  const auto Svg = iwtest::RunProgram({IW_IWDEV_PATH, "layout-svg", Saved, Dir.File("map.svg")});
  ASSERT_EQ(Svg.ExitCode, 0) << Svg.Err;
  EXPECT_NE(iwtest::ReadFile(Dir.File("map.svg")).find("<path d=\"M"), std::string::npos);
  EXPECT_NE(iwtest::RunProgram({IW_IWDEV_PATH, "layout", Dir.File("missing.xml")}).ExitCode, 0);

  // Three central themes placed in turn, each on the grown map's margin; a drop far off the map
  // lands nowhere, and a topic that does not exist is an error.
  const auto Placed = iwtest::RunProgram({IW_IWDEV_PATH, "place", Saved, "3"});
  ASSERT_EQ(Placed.ExitCode, 0) << Placed.Err;
  const std::vector<double> Points = Numbers(Placed.Out);
  ASSERT_EQ(Points.size(), 6u) << Placed.Out;
  EXPECT_NE(std::make_pair(Points[0], Points[1]), std::make_pair(Points[2], Points[3]));
  const auto Drop = iwtest::RunProgram({IW_IWDEV_PATH, "drop-marker", Saved, "5", "1e6", "1e6"});
  ASSERT_EQ(Drop.ExitCode, 0) << Drop.Err;
  EXPECT_EQ(Drop.Out, "null\n");
  EXPECT_NE(iwtest::RunProgram({IW_IWDEV_PATH, "drop-marker", Saved, "100000", "0", "0"}).ExitCode, 0);
}

}  // namespace
}  // namespace iw
