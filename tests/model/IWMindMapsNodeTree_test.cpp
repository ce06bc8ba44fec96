// Topic hierarchy: tree operations, collapse and visibility, numbering, levels, natural sort order,
// and deep branches read from files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ModelTestKit.h"
#include "RecordingMindMapEditor.h"
#include "model/basics/LayoutOpts.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/NodeDecorations.h"

namespace iw {
namespace {

using enum TLayoutMode;

// Fixture with a map of one central theme. The tests hang their topics below Root and check the
// tree through the topics' own queries.
class Hierarchy : public testing::Test {
 protected:
  void SetUp() override {
    iwtest::EnsureTestStyles();
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Root = Map.GetCentralTheme(0);
  }
  // The new topic becomes the last child of Parent, so the order of the calls is the order of the
  // siblings.
  TMindMapNode* Add(TMindMapNode* Parent, const char* Text = "") {
    TMindMapNode* N = Map.NewNode(Parent, {});
    N->SetText(Text, tfPlain);
    return N;
  }
  iwtest::TTestStyles Styles;
  TMindMap Map;
  TMindMapNode* Root = nullptr;
};

TEST_F(Hierarchy, TreeOperationsKeepParentAndChildListsInStep) {
  TMindMapNode* A = Add(Root);
  TMindMapNode* B = Add(Root);
  TMindMapNode* C = Add(A);
  EXPECT_EQ(C->GetParent(), A);
  EXPECT_EQ(B->GetIndex(), 1);
  EXPECT_EQ(B->GetPrevSibling(), A);
  EXPECT_EQ(A->GetNextSibling(), B);
  EXPECT_EQ(B->GetNextSibling(), nullptr);
  // Outline order visits a topic before its children and the children before the next sibling: A,
  // C, B. C has neither children nor a next sibling, so the walk climbs to A and goes on with B.
  EXPECT_EQ(A->GetNextInOutline(), C);
  EXPECT_EQ(C->GetNextInOutline(), B);
  // A topic can go neither below itself nor below one of its descendants, since either would close
  // a loop in the tree.
  EXPECT_FALSE(A->CanMoveTo(C));
  EXPECT_FALSE(A->CanMoveTo(A));
  EXPECT_TRUE(C->CanMoveTo(B));
  // One call changes both sides: C leaves A's list and enters B's.
  C->SetParent(B);
  EXPECT_EQ(A->GetChildCount(), 0);
  EXPECT_EQ(B->GetChild(0), C);
  Root->MoveChild(0, 1);
  EXPECT_EQ(Root->GetChild(0), B);
  std::vector<TMindMapNode*> Branch;
  Root->AddSubtreeToList(Branch);
  // The list starts with the topic it is asked of and continues in outline order. C now follows B,
  // its new parent.
  EXPECT_EQ(Branch, (std::vector<TMindMapNode*>{Root, B, C, A}));
  // Root is level 0 and B level 1.
  EXPECT_EQ(C->GetLevel(), 2);
}

TEST_F(Hierarchy, CollapseAndVisibilityRules) {
  TMindMapNode* A = Add(Root);
  TMindMapNode* B = Add(A);
  // A topic without children cannot be collapsed.
  B->SetCollapsed(true);
  EXPECT_FALSE(B->IsCollapsed());
  // Collapsing hides what is below a topic, not the topic itself.
  A->SetCollapsed(true);
  EXPECT_FALSE(B->IsVisible());
  EXPECT_TRUE(A->IsVisible());
  // Hiding a child of a collapsed topic keeps it invisible; showing it again does not show it yet.
  B->SetHidden(true);
  B->SetHidden(false);
  EXPECT_FALSE(B->IsVisible());
  A->SetCollapsed(false);
  EXPECT_TRUE(B->IsVisible());
  B->SetHidden(true);
  EXPECT_FALSE(B->IsVisible());
  // The relation of a hidden topic under an expanded parent stays visible, under a collapsed one not.
  EXPECT_TRUE(B->GetParentRelation().IsVisible());
  A->SetCollapsed(true);
  EXPECT_FALSE(B->GetParentRelation().IsVisible());
  // Removing the last child of a collapsed topic clears collapsed.
  Map.DeleteNode(B);
  EXPECT_FALSE(A->IsCollapsed());

  // D is out of sight for two reasons: its parent C is hidden and Root is collapsed. Revealing it
  // has to undo both along the path upwards.
  TMindMapNode* C = Add(Root);
  TMindMapNode* D = Add(C);
  C->SetHidden(true);
  Root->SetCollapsed(true);
  Map.RevealNode(D);
  EXPECT_FALSE(Root->IsCollapsed());
  EXPECT_FALSE(C->IsHidden());
  EXPECT_TRUE(D->IsVisible());
}

TEST_F(Hierarchy, NumberingWithOneAndWithSeveralCentralThemes) {
  Map.SetAutoNumberingStyle(TAutoNumberingStyle::ansInside);
  TMindMapNode* A = Add(Root);
  TMindMapNode* B = Add(Root);
  TMindMapNode* B1 = Add(B);
  // A single central theme has no number, and numbering starts at its children. B is the second
  // child, so its first child is 2.1.
  EXPECT_FALSE(Root->HasNumbering());
  EXPECT_EQ(Root->GetNumberingText(), "");
  EXPECT_EQ(A->GetNumberingText(), "1");
  EXPECT_EQ(B1->GetNumberingText(), "2.1");
  // With a second theme the themes are numbered too, and each number below gains its theme as a
  // prefix: B1 goes from 2.1 to 1.2.1.
  TMindMapNode* Second = Map.CreateCentralTheme("Second");
  TMindMapNode* S1 = Add(Second);
  EXPECT_EQ(S1->GetNumberingText(), "2.1");
  EXPECT_EQ(B1->GetNumberingText(), "1.2.1");
  EXPECT_EQ(Second->GetNumberingText(), "2");
  // Moving a child renumbers it and the siblings it passed.
  B->MoveChild(0, 0);
  // B is now ahead of A, which makes B1 1.1.1 and A 1.2.
  Root->MoveChild(1, 0);
  EXPECT_EQ(B1->GetNumberingText(), "1.1.1");
  EXPECT_EQ(A->GetNumberingText(), "1.2");
  Map.UpdateLayout();
  EXPECT_GE(A->GetNumberingWidth(), 16);
  // Asking for the number leaves the topic as it was: the next layout still renumbers and measures.
  Root->MoveChild(1, 0);
  // Copied before the number is asked for, so that the comparison below can show that the query
  // cleared nothing.
  const TNodeFlags Pending = A->GetInvalidationFlags();
  // Without a pending renumbering the comparison below would prove nothing, so the test stops
  // here.
  ASSERT_TRUE(Pending.Overlaps(nfNumbering));
  EXPECT_EQ(A->GetNumberingText(), "1.1");
  EXPECT_EQ(A->GetInvalidationFlags(), Pending);
  Map.UpdateLayout();
  EXPECT_EQ(A->GetNumberingText(), "1.1");
  // Puts B ahead of A again, which is why A ends as 1.2.
  Root->MoveChild(1, 0);
  // Without shown numbers nothing is measured, but the number can still be asked for.
  Map.SetAutoNumberingStyle(TAutoNumberingStyle::ansDisabled);
  Map.UpdateLayout();
  EXPECT_EQ(A->GetNumberingWidth(), 0);
  EXPECT_EQ(A->GetNumberingText(), "1.2");
}

TEST_F(Hierarchy, LevelsSetTheStyleDataOfEachLevel) {
  TMindMapNode* A = Add(Root);
  TMindMapNode* B = Add(A);
  TMindMapNode* C = Add(B);
  Map.UpdateLayout();
  // Addresses are compared because topics refer to the shared data of their level. C is at level 3
  // and uses the sub-branch data, as topics from level 2 on do here.
  EXPECT_EQ(Root->GetStyleData(), &StyleManager().GetCentralThemeData());
  EXPECT_EQ(A->GetStyleData(), &StyleManager().GetMainBranchData());
  EXPECT_EQ(C->GetStyleData(), &StyleManager().GetSubBranchData());
  // Moving a branch up a level re-levels it.
  B->ChangeParent(Root);
  // No layout runs after the move, so ChangeParent itself has to set the new levels, also for C
  // below the moved topic.
  EXPECT_EQ(B->GetStyle().GetLevel(), 1);
  EXPECT_EQ(C->GetStyle().GetLevel(), 2);
  EXPECT_EQ(B->GetStyleData(), &StyleManager().GetMainBranchData());
}

TEST_F(Hierarchy, SortingUsesNaturalOrder) {
  // Added out of order. Runs of digits compare as numbers, so file9b comes before file10, and case
  // is ignored, so File9 stands between file1 and file9b. A plain byte comparison would put File9
  // ahead of beta.
  for (const char* Text : {"file10", "File9", "file1", "beta", "Alpha", "file9b"}) Add(Root, Text);
  Root->SortChildren();
  std::vector<std::string> Order;
  for (TMindMapNode* N : Root->Children()) Order.push_back(N->GetPlainText());
  EXPECT_EQ(Order, (std::vector<std::string>{"Alpha", "beta", "file1", "File9", "file9b", "file10"}));
}

TEST_F(Hierarchy, FindAtPrefersTheTopmostElement) {
  TMindMapNode* A = Add(Root);
  TMindMapNode* B = Add(Root);
  A->SetPosition({500, 500});
  B->SetPosition({505, 500});
  Root->SetPosition({0, 0});
  Map.UpdateLayout();
  // The point lies on both topics, 3 units from A's centre and 2 from B's. B is the later sibling
  // and therefore on top.
  EXPECT_EQ(Root->FindAt({503, 500}, nullptr, TContainedElements::ceSkip), B);
  // The second argument is left out of the search, so what lies beneath it is found.
  EXPECT_EQ(Root->FindAt({503, 500}, B, TContainedElements::ceSkip), A);
  TMindMapImage* Image = A->AddImage("k", "");
  Image->SetRelativePosition({0, 0});
  // With contained elements included, the picture at A's centre wins over A itself. The cast gives
  // both sides of the comparison the same pointer type.
  EXPECT_EQ(Root->FindAt({500, 500}, B, TContainedElements::ceInclude), static_cast<TMindMapElement*>(Image));
  A->SetCollapsed(false);
  Root->SetCollapsed(true);
  EXPECT_EQ(Root->FindAt({503, 500}, nullptr, TContainedElements::ceSkip), nullptr);
}

TEST_F(Hierarchy, IndicatorOfASelectedCollapsedTopicIsNotFound) {
  TMindMapNode* A = Add(Root);
  // A needs a child, since a topic without one cannot be collapsed and would have no indicator to
  // find.
  Add(A);
  A->SetPosition({300, 0});
  Map.UpdateLayout();
  A->SetCollapsed(true);
  TFloatRect R = TNodeDecorations(*A).GetCollapsedIndicatorRect();
  const TFloatPoint Inside{R.Left + 8, R.Top + 8};
  EXPECT_EQ(Root->FindIndicatorAt(Inside), A);
  Map.Selection().SelectElement(A);
  EXPECT_EQ(Root->FindIndicatorAt(Inside), nullptr);
}

// A branch as deep as a hostile outline file can make: every walk over it must be iterative.
TEST(DeepBranches, TraversalsDoNotExhaustTheStack) {
  iwtest::EnsureTestStyles();
  constexpr int Depth = 20000;
  iwtest::TTestStyles Styles;
  TMindMap Map;
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  TMindMapNode* Root = Map.GetCentralTheme(0);
  TMindMapNode* Deepest = nullptr;
  {
    TMapUpdate Update(Map);
    TMindMapNode* Parent = Root;
    for (int I = 0; I < Depth; ++I) {
      // Each new topic becomes the parent of the next, which gives a single chain of 20000 topics
      // below Root.
      TMindMapNode* N = Map.CreateLoadingNode();
      N->SetParent(Parent);
      Parent = N;
    }
    Deepest = Parent;
    // Goes over the map's flat list, so ending the loading does not itself walk down the chain.
    for (int I = 0; I < Map.GetNodeCount(); ++I) Map.GetNode(I)->EndLoading();
  }
  Map.ApplyStyleSheet(Map.GetStyleSheet());
  EXPECT_EQ(Deepest->GetStyle().GetLevel(), Depth);
  Map.UpdateLayout();
  Root->SetCollapsed(true);
  EXPECT_FALSE(Deepest->IsVisible());
  Map.RevealNode(Deepest);
  EXPECT_TRUE(Deepest->IsVisible());
  Root->CollapseBranch();
  Root->ExpandBranch();
  Root->ClearStyle();
  // No topic is near this point, so the search cannot stop early and has to go through the whole
  // branch, which was expanded above.
  EXPECT_EQ(Root->FindAt({-1e9, -1e9}, nullptr, TContainedElements::ceInclude), nullptr);
  EXPECT_EQ(Root->FindIndicatorAt({-1e9, -1e9}), nullptr);
  std::vector<TMindMapNode*> Branch;
  Root->AddSubtreeToList(Branch);
  EXPECT_EQ(Branch.size(), static_cast<size_t>(Depth + 1));
  // The radial root and the list at the bottom lie a whole chain apart. That the deepest topic
  // falls back to its parent's kind shows that HierarchyChanged got down there.
  Root->SetLayoutMode(lmRadial);
  Deepest->SetLayoutMode(lmList);
  Map.HierarchyChanged();
  EXPECT_EQ(Deepest->GetLayoutMode(), lmParent);
  // Deleting the only child of Root must remove the entire chain with it and leave Root alone.
  Map.DeleteNode(Root->GetChild(0));
  EXPECT_EQ(Map.GetNodeCount(), 1);
}

}  // namespace
}  // namespace iw
