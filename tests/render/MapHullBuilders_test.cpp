// The hull builder: shaded colours against the background, nesting, rectangles for list-like
// branches and the under-colour it leaves on topics.
#include "render/MapHullBuilders.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "RenderTestKit.h"
#include "model/document/IWMindMapsRelations.h"

namespace iw {
namespace {

// Checks the hulls that a builder computes for a small map and the under-colours it writes into
// the topics. The fixture lays out a chain of root, child and grandchild; tests that move, hide or
// style topics update the layout before they build. One builder serves a whole test, so its
// counters show whether a later build reused earlier hulls. The last test compares its results
// with those of a new builder, which has nothing to reuse.
class HullBuilder : public testing::Test {
 protected:
  void SetUp() override {
    Root = Map.CreateCentralTheme("Root");
    Root->SetPosition({0, 0});
    Child = Map.NewNode(Root, {200, 0});
    Grandchild = Map.NewNode(Child, {400, 0});
    Map.UpdateLayout();
  }
  void SetBackground(TColor Color) {
    Map.GetMapStyle().SetAssigned(TMapStyleAttr::msaBackgroundColor, true);
    Map.GetMapStyle().SetBackgroundColor(Color);
  }
  // Grows a zero-size box from the first point over the others, so the hull must have at least one
  // point.
  static TFloatRect Box(const TMapHull& Hull) {
    TFloatRect R{Hull.Points[0].X, Hull.Points[0].Y, 0, 0};
    for (const TFloatPoint& P : Hull.Points) R = UnionFloatRect(R, {P.X, P.Y, 0, 0});
    return R;
  }
  iwtest::TTestStyles Styles;
  TMindMap Map;
  TMapHullBuilder Builder;
  TMindMapNode *Root = nullptr, *Child = nullptr, *Grandchild = nullptr;
};

// On white the luminance falls with depth (227, then 216), on black it rises (45, then 65): a
// deeper hull moves further from the background.
TEST_F(HullBuilder, ShadesNestedHullsAgainstTheBackground) {
  // Red: hue 0, saturation 240. Luminance by background and depth, truncated.
  struct TCase {
    TColor Background;
    int Depth, Luminance;
  };
  for (const TCase C : {TCase{0xFFFFFF, 1, 227}, {0xFFFFFF, 2, 216}, {0x000000, 1, 45}, {0x000000, 2, 65}}) {
    SCOPED_TRACE(testing::Message() << std::hex << C.Background << std::dec << " depth " << C.Depth);
    SetBackground(C.Background);
    // ShadeColor is given only a colour and a depth, so the background has to reach the builder
    // through this call first.
    Builder.BuildHulls(Map);
    EXPECT_EQ(Builder.ShadeColor(0x0000FF, C.Depth), ColorHLSToRGB(0, C.Luminance, 240));
  }
  // No colour takes the background's.
  SetBackground(0xFFFFFF);
  Builder.BuildHulls(Map);
  EXPECT_EQ(Builder.ShadeColor(clNone, 1), ColorHLSToRGB(ColorRGBToHLS(0xFFFFFF).Hue, 227, 0));
}

TEST_F(HullBuilder, MapWithoutHullsGivesNoneAndClearsUnderColours) {
  // Plants a leftover colour, which must not survive a build in which no hull covers the topic.
  Child->Scratch.UnderColor = 0x123456;
  EXPECT_TRUE(Builder.BuildHulls(Map).empty());
  for (TMindMapNode* N : {Root, Child, Grandchild}) EXPECT_EQ(N->Scratch.UnderColor, clNone);
}

TEST_F(HullBuilder, InnerHullsComeFirstAndOuterOnesEncloseThem) {
  Root->EnsureHullStyle();
  TNodeHullStyle& Own = Child->EnsureHullStyle();
  Own.HasFill = true;
  Own.FillColor = 0x00FF00;
  Map.UpdateLayout();
  const auto& Hulls = Builder.BuildHulls(Map);
  ASSERT_EQ(Hulls.size(), 2u);
  // The inner hull uses its own fill unshaded; the topics inside take it as their under-colour.
  EXPECT_EQ(Hulls[0].FillColor, 0x00FF00u);
  EXPECT_EQ(Hulls[0].LineColor, DarkenColor(0x00FF00));
  EXPECT_EQ(Grandchild->Scratch.UnderColor, 0x00FF00u);
  // The root lies only in the outer hull, so it takes that hull's shaded colour and not the
  // child's green.
  EXPECT_EQ(Root->Scratch.UnderColor, Hulls[1].FillColor);
  const TFloatRect Inner = Box(Hulls[0]), Outer = Box(Hulls[1]);
  EXPECT_LE(Outer.Left, Inner.Left - 4);
  EXPECT_GE(Outer.Right(), Inner.Right() + 4);
  EXPECT_LE(Outer.Top, Inner.Top - 4);
  // The inner hull holds the child's and grandchild's boxes with the 4-unit margin.
  const TFloatRect C = Child->Bounds(), G = Grandchild->Bounds();
  // The margin is added before rounding to whole units. The left edge comes from the child, the
  // right edge from the grandchild further out.
  EXPECT_DOUBLE_EQ(Inner.Left, std::round(C.Left - 4));
  EXPECT_DOUBLE_EQ(Inner.Right(), std::round(G.Right() + 4));
}

TEST_F(HullBuilder, ListBranchesGetRectanglesAndCollapsedChildrenStayOut) {
  TMindMapNode* Second = Map.NewNode(Child, {300, 150});
  Child->EnsureHullStyle();
  Child->SetLayoutMode(TLayoutMode::lmList);
  Map.UpdateLayout();
  auto Hulls = Builder.BuildHulls(Map);
  ASSERT_EQ(Hulls.size(), 1u);
  EXPECT_EQ(Hulls[0].GetCount(), 4);
  // Taken before the collapse, because the hull must end higher once the two children no longer
  // count.
  const double Bottom = Box(Hulls[0]).Bottom();
  Child->SetCollapsed(true);
  Map.UpdateLayout();
  Hulls = Builder.BuildHulls(Map);
  ASSERT_EQ(Hulls.size(), 1u);
  EXPECT_LT(Box(Hulls[0]).Bottom(), Bottom);
  EXPECT_FALSE(Second->IsVisible());
}

TEST_F(HullBuilder, HiddenChildPullsTheHullToItsConnectorEnd) {
  Child->EnsureHullStyle();
  Map.UpdateLayout();
  const double Reach = Box(Builder.BuildHulls(Map)[0]).Right();
  Grandchild->SetHidden(true);
  Map.UpdateLayout();
  const TParentRelation& Relation = Grandchild->GetParentRelation();
  // The returned box is not used; the call comes first so that the path read next is worked out
  // for the new layout.
  Relation.Bounds();
  const double End = Relation.GetPath().P3.X;
  const TFloatRect Box1 = Box(Builder.BuildHulls(Map)[0]);
  EXPECT_DOUBLE_EQ(Box1.Right(), std::round(End + 4));
  EXPECT_LE(Box1.Right(), Reach);
}

TEST_F(HullBuilder, UnchangedMapsReuseTheirHullsAndChangesRebuildThem) {
  Child->EnsureHullStyle();
  Map.UpdateLayout();
  // A copy, so that it still holds the first build's points and colour after the rebuilds below.
  const TMapHull First = Builder.BuildHulls(Map)[0];
  Builder.BuildHulls(Map);
  EXPECT_EQ(Builder.GetComputedBuilds(), 1);
  // The under-colours are written again on every build.
  Grandchild->Scratch.UnderColor = clNone;
  Builder.BuildHulls(Map);
  EXPECT_EQ(Grandchild->Scratch.UnderColor, First.FillColor);
  Grandchild->SetPosition({400, 80});
  Map.UpdateLayout();
  const auto& Moved = Builder.BuildHulls(Map);
  EXPECT_EQ(Builder.GetComputedBuilds(), 2);
  EXPECT_GT(Box(Moved[0]).Bottom(), Box(First).Bottom());
  // No topic changes here: the background alone makes the hulls stale, since a hull without its
  // own fill is shaded against it.
  SetBackground(0x000000);
  Builder.BuildHulls(Map);
  EXPECT_EQ(Builder.GetComputedBuilds(), 3);
}

TEST_F(HullBuilder, AnEditRebuildsOnlyTheHullsAroundItAndGivesWhatAFreshBuildGives) {
  // Root holds a hull around two branches, each with a hull of its own.
  TMindMapNode* Other = Map.NewNode(Root, {200, 200});
  TMindMapNode* OtherChild = Map.NewNode(Other, {400, 200});
  Root->EnsureHullStyle();
  Child->EnsureHullStyle();
  Other->EnsureHullStyle();
  Map.UpdateLayout();
  ASSERT_EQ(Builder.BuildHulls(Map).size(), 3u);
  struct TEdit {
    const char* Name;
    std::function<void()> Apply;
    // How many hulls the build after the edit has to compute anew; the others are kept from the
    // build before.
    int Computed;
  };
  const TEdit Edits[] = {
      // The branch's own hull and the one around it; the other branch's hull is kept.
      {"a topic moves",
       [&] {
         Grandchild->SetPosition({400, 60});
       },
       2},
      {"a hull gets its own fill",
       [&] {
         Other->EnsureHullStyle() = {true, 0x00C0FF};
       },
       2},
      {"a topic is hidden", [&] { OtherChild->SetHidden(true); }, 2},
      // The inner hulls lose a level: the shaded one gets its colour again, the filled one is kept.
      {"an outer hull goes", [&] { Root->SetHullStyle(nullptr); }, 1},
      {"a hull comes", [&] { Grandchild->EnsureHullStyle(); }, 2},
  };
  // The edits pile up, each applied to the map the one before it left, so their order decides the
  // counts. With the root's hull gone, for example, the last edit computes the grandchild's new
  // hull and the child's around it, which makes 2.
  for (const TEdit& E : Edits) {
    SCOPED_TRACE(E.Name);
    E.Apply();
    Map.UpdateLayout();
    // The counter runs on across builds, so only the difference belongs to this edit.
    const int Before = Builder.GetComputedHulls();
    const std::vector<TMapHull>& Hulls = Builder.BuildHulls(Map);
    EXPECT_EQ(Builder.GetComputedHulls() - Before, E.Computed);
    TMapHullBuilder Fresh;
    const std::vector<TMapHull>& Expected = Fresh.BuildHulls(Map);
    ASSERT_EQ(Hulls.size(), Expected.size());
    for (size_t I = 0; I < Hulls.size(); ++I) {
      EXPECT_EQ(Hulls[I].Points, Expected[I].Points) << I;
      EXPECT_EQ(Hulls[I].FillColor, Expected[I].FillColor) << I;
      EXPECT_EQ(Hulls[I].LineColor, Expected[I].LineColor) << I;
    }
  }
}

}  // namespace
}  // namespace iw
