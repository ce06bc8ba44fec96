// Arrow keys per layout kind: (start, key) -> the topic selected afterwards.
#include <gtest/gtest.h>

#include "EditorTestKit.h"
#include "editor/KeyboardNavigator.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/filers/IWFilers.h"
#include "model/layout/NestedNodeLayouters.h"

namespace iw {
namespace {

using enum TLayoutMode;
using enum TArrowKey;

// The navigator on a map without a view: nothing lays the map out again, so the topics stay where
// the tests put them, with the direction flags the tests give them.
class Navigation : public testing::Test {
 protected:
  // One key press. Expected equal to Start means that the key has nowhere to go; nullptr as Start
  // means that nothing is selected.
  struct TCase {
    TMindMapElement* Start;
    TArrowKey Key;
    TMindMapElement* Expected;
  };
  // The root sits at the origin, so the coordinates in the tests read as offsets from it. Its free
  // layout is only the starting point; tests of another kind set theirs first.
  Navigation() {
    InstallNativeFormat();
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Root = Map.GetCentralTheme(0);
    Root->SetPosition({0, 0});
    Root->SetLayoutMode(lmFree);
  }
  // The flags matter as much as the position: no layouter derives them here, so a topic placed on
  // the left must also be given dfGrowsLeft, as L1 in Horizontal is.
  TMindMapNode* Node(TMindMapNode* Parent, double X, double Y, TDirectionFlags Flags = dfGrowsRight | dfGrowsDown) {
    TMindMapNode* N = Map.NewNode(Parent, {X, Y});
    N->SetPosition({X, Y});
    N->DirectionFlags = Flags;
    return N;
  }
  // Each row selects its own start, so a wrong result in one does not shift the following ones.
  // The size check catches a navigator that adds the new topic but leaves the old one selected.
  void Check(std::initializer_list<TCase> Cases) {
    int Row = 0;
    for (const TCase& C : Cases) {
      SCOPED_TRACE(testing::Message() << "row " << Row++);
      Map.Selection().SelectElement(C.Start);
      Nav.Navigate(C.Key);
      EXPECT_EQ(Map.Selection().GetSelectedElement(), C.Expected);
      EXPECT_EQ(Map.Selection().GetSelection(etsAll).size(), C.Expected ? 1u : 0u);
    }
  }
  iwtest::TTestStyles Styles;
  TMindMap Map;
  TMindMapNode* Root = nullptr;
  // Built from Map, so it must stay declared below it: members are constructed in the order of
  // their declaration.
  TKeyboardNavigator Nav{Map};
};

// Right and left mean away from or towards the parent depending on the side: right from R1 enters
// its child, right from L1 returns to the root. R1 and R2 are equally far from the root, and the
// first one is taken.
TEST_F(Navigation, Horizontal) {
  Root->SetLayoutMode(lmStrictHorizontal);
  TMindMapNode* R1 = Node(Root, 200, -50);
  TMindMapNode* R2 = Node(Root, 200, 50);
  TMindMapNode* L1 = Node(Root, -200, 0, dfGrowsLeft | dfGrowsDown);
  TMindMapNode* R1a = Node(R1, 400, -50);
  Check({{Root, akRight, R1},
         {Root, akLeft, L1},
         {R1, akRight, R1a},
         {R1, akLeft, Root},
         {R1, akDown, R2},
         {R2, akUp, R1},
         {L1, akRight, Root},
         {L1, akLeft, L1},
         {R1a, akLeft, R1}});
}

TEST_F(Navigation, CollapsedCentralThemeExpands) {
  Root->SetLayoutMode(lmStrictHorizontal);
  Node(Root, 200, 0);
  Root->SetCollapsed(true);
  // The first press only opens the branch and leaves the selection where it is. The caption below
  // shows that the expansion is recorded as an undo step.
  Check({{Root, akRight, Root}});
  EXPECT_FALSE(Root->IsCollapsed());
  EXPECT_EQ(Map.GetUndoCaption(), "Expand");
}

// The horizontal rules turned by a quarter: down enters the first child, up returns to the parent,
// and left and right walk the siblings. Nothing lies above the root, so up stays there.
TEST_F(Navigation, Vertical) {
  Root->SetLayoutMode(lmStrictVertical);
  TMindMapNode* D1 = Node(Root, -100, 150);
  TMindMapNode* D2 = Node(Root, 100, 150);
  TMindMapNode* D1a = Node(D1, -100, 300);
  Check({{Root, akDown, D1},
         {Root, akUp, Root},
         {D1, akDown, D1a},
         {D1, akUp, Root},
         {D1, akRight, D2},
         {D2, akLeft, D1},
         {D1a, akUp, D1}});
}

// Down walks the list as it is read: L, I1, I1a, I2. I1a has no next sibling, so the search climbs
// to I1 and takes I2; after I2 it ends at L and does not leave for Root. Up runs the same way
// backwards, so I2 goes to I1a and not to I1.
TEST_F(Navigation, ListClimbsToTheLayoutRoot) {
  TMindMapNode* L = Node(Root, 0, 100);
  L->SetLayoutMode(lmList);
  TMindMapNode* I1 = Node(L, 50, 140);
  TMindMapNode* I1a = Node(I1, 100, 180);
  TMindMapNode* I2 = Node(L, 50, 220);
  Check({{L, akDown, I1},
         {I1, akDown, I1a},
         {I1a, akDown, I2},
         {I2, akDown, L},
         {I2, akUp, I1a},
         {I1, akUp, L},
         {I1a, akLeft, I1},
         {I1, akRight, I1a}});
}

// Unlike in a list, down at the end of a branch returns to that branch's top item: I1a goes to I1,
// neither on to I2 nor up to L. Left from the first item stays.
TEST_F(Navigation, TopDownStopsAtTheRootsChild) {
  Root->SetPosition({0, -200});
  TMindMapNode* L = Node(Root, 0, 0);
  L->SetLayoutMode(lmTopDown);
  TMindMapNode* I1 = Node(L, -100, 100);
  TMindMapNode* I2 = Node(L, 100, 100);
  TMindMapNode* I1a = Node(I1, -90, 200);
  Check({{I1, akRight, I2}, {I2, akLeft, I1}, {I1, akLeft, I1}, {I1, akUp, L}, {I1, akDown, I1a}, {I1a, akDown, I1}});
}

TEST_F(Navigation, LinearAndMirroredLinear) {
  // L has no direction flags at all, which reads as growing right, as the GrowthReaders test
  // shows.
  TMindMapNode* L = Node(Root, 0, 100, {});
  L->SetLayoutMode(lmHLinear);
  TMindMapNode* K1 = Node(L, 100, 100);
  TMindMapNode* K2 = Node(L, 200, 100);
  Check({{L, akRight, K1}, {K1, akLeft, L}, {K1, akRight, K2}, {K2, akLeft, K1}, {K1, akUp, L}});
  // Growing left, the keys mirror.
  L->DirectionFlags = dfGrowsLeft;
  // Flags and positions are both mirrored by hand, since nothing lays the map out again after the
  // change.
  K1->DirectionFlags = K2->DirectionFlags = dfGrowsLeft | dfGrowsDown;
  K1->SetPosition({-100, 100});
  K2->SetPosition({-200, 100});
  Check({{L, akLeft, K1}, {K1, akRight, L}, {K1, akLeft, K2}});
}

// C1 and C2 head columns of cells. Down runs through a column and then to the next head: C1a, C1b,
// C2. Right from a head enters its first cell, while left and up return to L.
TEST_F(Navigation, Matrix) {
  TMindMapNode* L = Node(Root, 0, 100);
  L->SetLayoutMode(lmMatrix);
  TMindMapNode* C1 = Node(L, -100, 200);
  TMindMapNode* C2 = Node(L, 100, 200);
  TMindMapNode* C1a = Node(C1, -100, 260);
  TMindMapNode* C1b = Node(C1, -100, 320);
  Node(C2, 100, 260);
  Check({{L, akDown, C1},
         {C1a, akDown, C1b},
         {C1b, akDown, C2},
         {C1a, akUp, C1},
         {C1, akUp, L},
         {C1, akRight, C1a},
         {C1, akLeft, L}});
}

// The nearest topic in the key's direction wins: from the root F1 is about 250.2 away and its
// close neighbour 251.2. From F1 that neighbour is skipped, so right reaches F2. With nothing
// below F3, down stays.
TEST_F(Navigation, FreeLayoutSearchesByDirectionAndDistance) {
  TMindMapNode* F1 = Node(Root, 250, 10);
  TMindMapNode* F2 = Node(Root, 400, -5);
  TMindMapNode* F3 = Node(Root, 0, 350);
  Node(Root, -400, -30);
  Node(Root, 251, 10);  // one unit from F1: never chosen from there
  Check({{Root, akRight, F1}, {F1, akRight, F2}, {Root, akDown, F3}, {F1, akLeft, Root}, {F3, akDown, F3}});
}

// Y grows downwards, so North has a negative one. The child of East lies in the same direction but
// twice as far, so right stops at East.
TEST_F(Navigation, RadialHasNoStructuralRule) {
  Root->SetLayoutMode(lmRadial);
  TMindMapNode* East = Node(Root, 200, 0);
  TMindMapNode* North = Node(Root, 0, -200);
  Node(East, 400, 0);
  // Each key finds the nearest topic in its direction.
  Check({{Root, akUp, North}, {Root, akRight, East}, {North, akDown, Root}});
}

// The texts have no positions of their own here, so the order in which they were added decides:
// T1, T2, then back to the topic. Left leaves for the topic at once.
TEST_F(Navigation, FreeTextsWalkTheirTopic) {
  TMindMapText* T1 = Root->AddText();
  TMindMapText* T2 = Root->AddText();
  Check({{T1, akLeft, Root}, {T1, akDown, T2}, {T2, akDown, Root}, {T2, akUp, T1}, {T1, akUp, Root}});
}

TEST_F(Navigation, NothingSelectedDoesNothing) {
  Check({{nullptr, akRight, nullptr}, {nullptr, akUp, nullptr}});
}

// Right and down are the defaults: only dfGrowsLeft and dfGrowsUp change an answer, and each
// affects its own axis alone.
TEST(DirectionFlags, GrowthReaders) {
  TMindMap Map;
  Map.InitNew("x", "", TNewMapContent::nmCentralTheme);
  TMindMapNode& N = *Map.GetCentralTheme(0);
  struct TCase {
    TDirectionFlags Flags;
    bool Right, Down;
  } Cases[] = {{{}, true, true},           {dfGrowsRight, true, true},
               {dfGrowsLeft, false, true}, {dfGrowsLeft | dfGrowsDown, false, true},
               {dfGrowsUp, true, false},   {dfGrowsLeft | dfGrowsUp, false, false}};
  for (const TCase& C : Cases) {
    N.DirectionFlags = C.Flags;
    EXPECT_EQ(NodeGrowsRight(N), C.Right) << C.Flags.Bits();
    EXPECT_EQ(NodeGrowsDown(N), C.Down) << C.Flags.Bits();
  }
}

}  // namespace
}  // namespace iw

namespace iw {
namespace {

// Left from any item of a list goes to its parent, with the map laid out by the real layouter: under
// a horizontal, a vertical or a list central theme, on either side of it, from a last child as from a
// first one.
TEST(NavigationInALaidOutList, LeftGoesToTheParent) {
  InstallNativeFormat();
  iwtest::TTestStyles Styles;
  // The topics keep a pointer to this data, so it is declared outside the loops and outlives each
  // map.
  iwtest::TFixedMeasureData Data{0.1, 0.1, 0.1};
  for (TLayoutMode RootMode : {lmStrictHorizontal, lmStrictVertical, lmList}) {
    for (int MainTopics : {2, 4}) {
      SCOPED_TRACE(testing::Message() << "central theme's layout " << static_cast<int>(RootMode) << ", " << MainTopics
                                      << " main topics");
      TMindMap Map;
      Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
      TMindMapNode* Root = Map.GetCentralTheme(0);
      const TLayoutOptions RootOptions(RootMode, TLayoutDirection::ldAuto, TLayoutFlow::lfDefault);
      Root->SetLayout(RootMode, &RootOptions);
      // One fewer than MainTopics, because the list itself is the last one. The zero positions are
      // placeholders until LayoutMap places the topics.
      for (int I = 0; I < MainTopics - 1; ++I) Map.NewNode(Root, {0, 0});
      // The list is the last main topic: with four, the automatic sides put it left of the theme.
      TMindMapNode* List = Map.NewNode(Root, {0, 0});
      const TLayoutOptions ListOptions(lmList, TLayoutDirection::ldAuto, TLayoutFlow::lfDefault);
      List->SetLayout(lmList, &ListOptions);
      TMindMapNode* First = Map.NewNode(List, {0, 0});
      Map.NewNode(List, {0, 0});
      TMindMapNode* Last = Map.NewNode(List, {0, 0});
      Map.NewNode(Last, {0, 0});
      // Second child of the last item, so it has a sibling above it that left must not choose.
      TMindMapNode* Deepest = Map.NewNode(Last, {0, 0});
      // Layout kinds go first and sizes next, because LayoutMap at the end arranges the topics by
      // both.
      TNestedNodeLayouter::PropagateLayoutKinds(Map);
      Map.UpdateLayout();
      for (int I = 0; I < Map.GetNodeCount(); ++I) {
        TMindMapNode& N = *Map.GetNode(I);
        N.SetStyleData(&Data);
        N.Invalidate(nfText);
        N.Validate();
        // Set after Validate, so each topic enters the layout as 60 × 20 whatever its text
        // measured.
        N.SetSize({60, 20});
      }
      TNestedNodeLayouter::LayoutMap(Map);
      TKeyboardNavigator Nav{Map};
      for (TMindMapNode* Start : {Last, Deepest, First}) {
        Map.Selection().SelectElement(Start);
        Nav.Navigate(akLeft);
        // The parent is List for First and Last, and Last for Deepest. This also holds where the
        // list lies left of the theme, although left from L1 in Horizontal leads away from the
        // parent and stays put.
        EXPECT_EQ(Map.Selection().GetSelectedElement(), Start->GetParent());
      }
    }
  }
}

}  // namespace
}  // namespace iw
