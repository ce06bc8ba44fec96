// The paint cache: the order in which paints walk the topics, kept while the map's trees hold,
// pictures of branches that do not start at a root, and the branch boxes kept across edits.
#include "render/MapPaintCaches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "RenderTestKit.h"
#include "model/basics/LayoutOpts.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsContentCommands.h"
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
  EXPECT_FALSE(TMapPaintCache::For(Map).HoldsBranch(Loose));
  EXPECT_TRUE(TMapPaintCache::For(Map).HoldsBranch(*A1));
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

TFloatRect Around(const TFloatRect& R, double DX, double DY) {
  return {R.Left - DX, R.Top - DY, R.Width + 2 * DX, R.Height + 2 * DY};
}

// A strictly horizontal tree, Fanout children to a topic down to Depth generations, as the editor
// makes and lays it out: the layout keeps the boxes of the branches an edit leaves alone.
class KeptBranchBoxes : public testing::Test {
 protected:
  void Build(int Fanout, int Depth) {
    Root = Map.CreateCentralTheme("Root");
    std::vector<TMindMapNode*> Level{Root};
    int Number = 0;
    for (int D = 0; D < Depth; ++D) {
      std::vector<TMindMapNode*> Next;
      for (TMindMapNode* Parent : Level)
        for (int I = 0; I < Fanout; ++I) {
          Next.push_back(Map.NewNode(Parent, Parent->Position()));
          Next.back()->SetText("Topic " + std::to_string(++Number), tfPlain);
        }
      Level = std::move(Next);
    }
    const TLayoutOptions Horizontal(TLayoutMode::lmStrictHorizontal);
    Root->SetLayout(TLayoutMode::lmStrictHorizontal, &Horizontal);
    Map.UpdateLayout();
    Map.ResetHistory("");
  }
  TMapPaintCache& Cache() { return TMapPaintCache::For(Map); }
  std::vector<TFloatRect> Boxes() {
    std::vector<TFloatRect> Result;
    for (int I = 0; I < Map.GetNodeCount(); ++I) Result.push_back(Cache().BranchBox(*Map.GetNode(I)));
    return Result;
  }

  iwtest::TTestStyles Styles;
  TMindMap Map;
  TMindMapNode* Root = nullptr;
};

TEST_F(KeptBranchBoxes, EveryEditLeavesTheBoxesAndTheCulledPictureAsAFreshPaintMakesThem) {
  Build(3, 4);
  TMindMapNode* Inner = Root->GetChild(1)->GetChild(1);
  TMindMapNode* Other = Root->GetChild(2)->GetChild(0);
  TMindMapNode* Leaf = Root->GetChild(0)->GetChild(2)->GetChild(1)->GetChild(0);
  TMindMapNode* Folded = Root->GetChild(2)->GetChild(1);
  auto Select = [&](TMindMapNode* N) { Map.Selection().SelectElement(N); };
  struct TEdit {
    const char* Name;
    std::function<void()> Apply;
    // Whether the edit moves a branch to the other side of the root.
    bool Turns = false;
  };
  const TEdit Edits[] = {
      {"add a child",
       [&] {
         Select(Inner);
         Map.StructureCommands().AddChild();
       }},
      {"rename", [&] { Map.ContentCommands().SetNodeText(Inner, "A much longer text for the topic", tfPlain); }},
      {"move a leaf", [&] { Map.StructureCommands().MoveNode(Leaf, Other, 0); }},
      {"collapse",
       [&] {
         Select(Other);
         Map.StructureCommands().ToggleCollapsed();
       }},
      {"expand",
       [&] {
         Select(Other);
         Map.StructureCommands().ToggleCollapsed();
       }},
      // The root's last branch becomes so small that the branch before it joins it on its side,
      // with none of its topics changed.
      {"a side turns", [&] { Folded->SetCollapsed(true); }, true},
      {"and turns back", [&] { Folded->SetCollapsed(false); }, true},
      {"delete",
       [&] {
         Select(Leaf);
         Map.StructureCommands().DeleteSelection();
       }},
      {"undo", [&] { Map.Undo(); }},
  };
  Boxes();
  for (const TEdit& E : Edits) {
    SCOPED_TRACE(E.Name);
    std::vector<std::pair<TMindMapNode*, TDirectionFlags>> Sides;
    for (TMindMapNode* N : Root->Children()) Sides.emplace_back(N, N->DirectionFlags);
    E.Apply();
    Map.UpdateLayout();
    EXPECT_EQ(
        std::any_of(Sides.begin(), Sides.end(), [](const auto& S) { return S.first->DirectionFlags != S.second; }),
        E.Turns);
    // A view of the middle of the map repainted through the boxes kept across the edit, then
    // painted afresh, culled and whole.
    const TFloatRect View = Around(Inner->Bounds(), 160, 120);
    TMapPicture Repainted(View, 1), Fresh(View, 1), Whole(View, 1);
    Repainted.Paint(Map, pfClipCulling, View);
    const std::vector<TFloatRect> Kept = Boxes();
    Cache().ForgetBranchBoxes();
    Fresh.Paint(Map, pfClipCulling, View);
    Whole.Paint(Map, 0);
    int Drawn = 0;
    for (double Y = View.Top + 0.5; Y < View.Bottom(); Y += 1)
      for (double X = View.Left + 0.5; X < View.Right(); X += 1) {
        ASSERT_EQ(Repainted.At(X, Y), Fresh.At(X, Y)) << X << "," << Y;
        // Lines cut to the clip may round their edges a little differently.
        ASSERT_TRUE(NearColor(Repainted.At(X, Y), Whole.At(X, Y), 8)) << X << "," << Y;
        Drawn += Whole.At(X, Y) != clWhite;
      }
    EXPECT_GT(Drawn, 200);
    // The boxes kept, and made again where the layout changed the branches, are the fresh ones.
    const std::vector<TFloatRect> Made = Boxes();
    ASSERT_EQ(Kept.size(), Made.size());
    for (size_t I = 0; I < Kept.size(); ++I) {
      SCOPED_TRACE(Map.GetNode(static_cast<int>(I))->GetText());
      EXPECT_NEAR(Kept[I].Left, Made[I].Left, 0.01);
      EXPECT_NEAR(Kept[I].Top, Made[I].Top, 0.01);
      EXPECT_NEAR(Kept[I].Right(), Made[I].Right(), 0.01);
      EXPECT_NEAR(Kept[I].Bottom(), Made[I].Bottom(), 0.01);
    }
  }
}

TEST_F(KeptBranchBoxes, ARepaintAfterAnEditVisitsTheViewAndMakesOnlyTheChangedBranchesBoxes) {
  Build(4, 6);
  ASSERT_EQ(Map.GetNodeCount(), 5461);
  TMindMapNode* Inner = Root->GetChild(1)->GetChild(2)->GetChild(3);
  auto Repaint = [&] {
    const TFloatRect View = Around(Inner->Bounds(), 300, 200);
    TMapPicture Picture(View, 1);
    Picture.Paint(Map, pfClipCulling | pfEditing, View);
  };
  Repaint();
  const TMapPaintCache::TBoxCounts Before = Cache().BoxCounts();
  Map.Selection().SelectElement(Inner);
  Map.StructureCommands().AddChild();
  Map.UpdateLayout();
  Repaint();
  const TMapPaintCache::TBoxCounts After = Cache().BoxCounts();
  // The new topic and the topics above it, with the root's branch; every other branch keeps its
  // box though most of them moved. The walks visit the topics in view, their children and the
  // topics on the way down to them, in both the relations' pass and the topics' pass.
  EXPECT_LE(After.Made - Before.Made, 6u);
  EXPECT_LT(After.Asked - Before.Asked, 400u);
  // Without kept boxes a repaint makes them for every branch, and still visits only the view.
  Cache().ForgetBranchBoxes();
  Repaint();
  EXPECT_EQ(Cache().BoxCounts().Made - After.Made, static_cast<uint64_t>(Map.GetNodeCount()));
  // A view that holds the whole tree (the map fit to it) culls nothing: it asks the tree's box
  // once for each pass, not every branch's.
  const TFloatRect Whole = Around(Cache().BranchBox(*Root), 10, 10);
  const uint64_t Asked = Cache().BoxCounts().Asked;
  TMapPicture Picture(Whole, 0.05);
  Picture.Paint(Map, pfClipCulling | pfEditing, Whole);
  EXPECT_LE(Cache().BoxCounts().Asked - Asked, 4u);
}

}  // namespace
}  // namespace iw
