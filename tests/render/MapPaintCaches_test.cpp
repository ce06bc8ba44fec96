// The paint cache: the order in which paints walk the topics, kept while the map's trees hold,
// and pictures of branches that do not start at a root.
#include "render/MapPaintCaches.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RenderTestKit.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"

namespace iw {
namespace {

using iwtest::NearColor;
using iwtest::TMapPicture;

class PaintCache : public testing::Test {
 protected:
  void SetUp() override {
    Root = Map.CreateCentralTheme("R");
    A = Child(Root, "A", {200, -100});
    A1 = Child(A, "A1", {400, -140});
    A2 = Child(A, "A2", {400, -60});
    B = Child(Root, "B", {200, 100});
    B1 = Child(B, "B1", {400, 100});
    Map.UpdateLayout();
  }
  TMindMapNode* Child(TMindMapNode* Parent, const char* Text, const TFloatPoint& At) {
    TMindMapNode* N = Map.NewNode(Parent, At);
    N->SetText(Text, tfPlain);
    return N;
  }
  // The branch of Node as the paints walk it: each topic's text with the size of its branch.
  std::string Order(const TMindMapNode& Node) {
    std::vector<TPaintTopic> Scratch;
    std::string Text;
    for (const TPaintTopic& T : TMapPaintCache::For(Map).Branch(Node, Scratch))
      Text += (Text.empty() ? "" : " ") + T.Node->GetText() + "(" + std::to_string(T.BranchSize) + ")";
    return Text;
  }

  iwtest::TTestStyles Styles;
  TMindMap Map;
  TMindMapNode *Root, *A, *A1, *A2, *B, *B1;
};

TEST_F(PaintCache, BranchesComeInPaintOrderAndFollowEveryChangeOfTheTree) {
  EXPECT_EQ(Order(*Root), "R(6) A(3) A1(1) A2(1) B(2) B1(1)");
  EXPECT_EQ(Order(*A), "A(3) A1(1) A2(1)");
  EXPECT_EQ(Order(*B1), "B1(1)");
  // The cache holds pointers to the topics: a tree it kept must never outlive a change of it.
  struct TChange {
    const char* Name;
    std::function<void()> Apply;
    const char* Expected;
  };
  const TChange Changes[] = {
      {"another parent", [&] { B1->ChangeParent(A); }, "R(6) A(4) A1(1) A2(1) B1(1) B(1)"},
      {"another place among siblings", [&] { A->MoveChild(0, 1); }, "R(6) A(4) A2(1) A1(1) B1(1) B(1)"},
      {"deleted", [&] { Map.DeleteNode(A1); }, "R(5) A(3) A2(1) B1(1) B(1)"},
      {"new",
       [&] {
         Child(B, "B2", {400, 140});
       },
       "R(6) A(3) A2(1) B1(1) B(2) B2(1)"},
  };
  for (const TChange& C : Changes) {
    SCOPED_TRACE(C.Name);
    C.Apply();
    EXPECT_EQ(Order(*Root), C.Expected);
  }
}

TEST_F(PaintCache, ATopicOutsideTheTreesIsWalkedWithoutBeingCulled) {
  TMindMapNode Loose(&Map, TNodeCreation::ncNew, {900, 900}, nullptr);
  Loose.SetText("L", tfPlain);
  std::vector<TPaintTopic> Scratch;
  const auto Branch = TMapPaintCache::For(Map).Branch(Loose, Scratch);
  ASSERT_EQ(Branch.size(), 1u);
  EXPECT_EQ(Branch.data(), Scratch.data());
  EXPECT_TRUE(TMapPaintCache::For(Map).BranchMeets(Branch[0], {-5000, -5000, 1, 1}));
}

TEST_F(PaintCache, APictureOfABranchBelowTheRootShowsThatBranchCulledOrNot) {
  Map.Selection().SelectElement(A);
  TMindMapPaintSelection Branch(Map), Whole(Map);
  Branch.Select(TMindMapPaintSelection::TScope::psSelectedBranches);
  Whole.SelectAll();
  const TFloatRect Area = TMindMap::AddMargin30(Map.Bounds(THiddenElements::heSkip));
  TMapPicture All(Area, 1), Plain(Area, 1), Culled(Area, 1);
  TMindMapPainter::PaintMap(All.Surface(), All.Matrix(), Whole, pfNoLayoutUpdate, EmptyFloatRect);
  TMindMapPainter::PaintMap(Plain.Surface(), Plain.Matrix(), Branch, pfNoLayoutUpdate, EmptyFloatRect);
  TMindMapPainter::PaintMap(Culled.Surface(), Culled.Matrix(), Branch, pfNoLayoutUpdate | pfClipCulling, Area);
  // Inside A1 the branch's picture is the whole map's; B1 is not part of it.
  int Drawn = 0;
  for (const TMindMapNode* N : {A1, B1}) {
    const TFloatRect R = N->Bounds();
    for (double Y = R.Top + 0.5; Y < R.Bottom(); Y += 1)
      for (double X = R.Left + 0.5; X < R.Right(); X += 1) {
        const TColor Expected = N == A1 ? All.At(X, Y) : clWhite;
        ASSERT_TRUE(NearColor(Plain.At(X, Y), Expected, 0)) << N->GetText() << " " << X << "," << Y;
        ASSERT_TRUE(NearColor(Culled.At(X, Y), Expected, 0)) << N->GetText() << " " << X << "," << Y;
        Drawn += All.At(X, Y) != clWhite;
      }
  }
  EXPECT_GT(Drawn, 100);
}

}  // namespace
}  // namespace iw
