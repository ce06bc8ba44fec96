// The outline's rules without a display: the rows of each mode, row texts and check boxes, the
// enabling of the panel's actions, where dragged rows may land, and adding a topic whose text is
// typed next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorTestKit.h"
#include "editor/OutlinerRules.h"
#include "foundation/DateTimes.h"

using namespace iw;
using namespace iwtest;

namespace {

class OutlinerRules : public testing::Test, public TViewerFixture {
 protected:
  void SetUp() override {
    A = Add(Root, 100, 0, "A");
    A1 = Add(A, 200, 0, "A1");
    B = Add(Root, 100, 100, "B");
    C = Add(Root, 100, 200, "C");
    Map().UpdateLayout();
    Map().ResetHistory("");
    Map().SetModified(false);
  }
  std::vector<std::string> Texts(const std::vector<TMindMapNode*>& List) {
    std::vector<std::string> Result;
    for (const TMindMapNode* N : List) Result.push_back(N->GetText());
    return Result;
  }
  void SetProgress(TMindMapNode* N, int Progress) {
    N->SetCheckboxMode(cbmProgress);
    N->SetProgress(Progress);
  }

  TMindMapNode* A = nullptr;
  TMindMapNode* A1 = nullptr;
  TMindMapNode* B = nullptr;
  TMindMapNode* C = nullptr;
};

TEST_F(OutlinerRules, EachModeListsItsTopics) {
  SetProgress(A, 0);
  SetProgress(A1, 50);
  SetProgress(C, 100);
  // Equal dates sort by text without regard to case; B has no date and never appears.
  A->SetDate(45000);
  C->SetDate(44000);
  A1->SetDate(44000);
  A1->SetText("apple", tfPlain);
  C->SetText("Banana", tfPlain);
  struct TCase {
    TOutlinerMode Mode;
    std::vector<std::string> Rows;
  };
  const TCase Cases[] = {
      {TOutlinerMode::omCheckboxes, {"A", "apple", "Banana"}},
      {TOutlinerMode::omUnchecked, {"A", "apple"}},
      {TOutlinerMode::omChecked, {"Banana"}},
      {TOutlinerMode::omDate, {"apple", "Banana", "A"}},
  };
  TOutlinerRows Rows(Map());
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::string(OutlinerModeName(Case.Mode)));
    EXPECT_EQ(Rows.CalcRootNodeCount(Case.Mode), static_cast<int>(Case.Rows.size()));
    EXPECT_EQ(Texts(Rows.Topics()), Case.Rows);
    EXPECT_EQ(Rows.RootTopic(0)->GetText(), Case.Rows.front());
    EXPECT_EQ(Rows.ChildCount(*Rows.RootTopic(0)), 0) << "filtered rows have no children";
    EXPECT_EQ(Rows.RootTopic(static_cast<int>(Case.Rows.size())), nullptr);
  }
  // The hierarchy reads the map's tree.
  EXPECT_EQ(Rows.CalcRootNodeCount(TOutlinerMode::omHierarchy), 1);
  EXPECT_EQ(Rows.RootTopic(0), Root);
  EXPECT_EQ(Rows.ChildCount(*Root), 3);
  EXPECT_EQ(Rows.ChildTopic(*A, 0), A1);
  EXPECT_EQ(Rows.ParentTopic(*A1), A);
  EXPECT_EQ(Rows.RowIndex(*C), 2);
  EXPECT_EQ(Rows.ChildTopic(*A, 1), nullptr);
}

TEST_F(OutlinerRules, FilteredModesWithoutMatchesHaveNoRows) {
  TOutlinerRows Rows(Map());
  for (const TOutlinerMode Mode :
       {TOutlinerMode::omCheckboxes, TOutlinerMode::omUnchecked, TOutlinerMode::omChecked, TOutlinerMode::omDate})
    EXPECT_EQ(Rows.CalcRootNodeCount(Mode), 0) << OutlinerModeName(Mode);
  Map().Clear();
  EXPECT_EQ(Rows.CalcRootNodeCount(TOutlinerMode::omHierarchy), 0);
}

TEST_F(OutlinerRules, SignatureChangesWithTheStructureOnly) {
  TOutlinerRows Rows(Map());
  Rows.CalcRootNodeCount(TOutlinerMode::omHierarchy);
  std::vector<const void*> Before, After;
  Rows.StructureSignature(Before);
  B->SetText("B changed", tfPlain);
  SetProgress(C, 30);
  Rows.StructureSignature(After);
  EXPECT_EQ(After, Before);
  Map().NewNode(C, {0, 0});
  Rows.StructureSignature(After);
  EXPECT_NE(After, Before);
  // A topic that moves to another parent keeps the count of topics but not the shape.
  Map().Undo();
  Rows.CalcRootNodeCount(TOutlinerMode::omHierarchy);
  Rows.StructureSignature(Before);
  Map().StructureCommands().MoveNode(Find("B changed"), Find("A"), 0);
  Rows.StructureSignature(After);
  EXPECT_NE(After, Before);
}

TEST(OutlinerTexts, DisplayTextAndModeNames) {
  const std::pair<std::string, std::string> Cases[] = {
      {"  plain  ", "plain"}, {"two\rlines", "two lines"}, {"a\r\n\nb", "a  b"}, {"", ""}};
  for (const auto& [Text, Shown] : Cases) EXPECT_EQ(GetDisplayText(Text), Shown) << Text;
  for (int I = 0; I < OutlinerModeCount; ++I) {
    const auto Mode = static_cast<TOutlinerMode>(I);
    EXPECT_EQ(OutlinerModeFromName(OutlinerModeName(Mode)), Mode);
  }
  EXPECT_EQ(OutlinerModeName(TOutlinerMode::omUnchecked), "omUnchecked");
  EXPECT_FALSE(OutlinerModeFromName("omNothing").has_value());
  EXPECT_FALSE(OutlinerModeFromName("").has_value());
}

TEST_F(OutlinerRules, StaticTextAndCheckStates) {
  EXPECT_EQ(GetStaticText(*B), "");
  B->SetDate(45000);
  const std::string Date = "[" + FormatShortDate(45000) + "]";
  EXPECT_EQ(GetStaticText(*B), Date);
  Map().SetAutoNumberingStyle(TAutoNumberingStyle::ansInside);
  EXPECT_EQ(GetStaticText(*B), Date + " (" + B->GetNumbering() + ")");
  EXPECT_EQ(GetStaticText(*A1), "(" + A1->GetNumbering() + ")");
  EXPECT_FALSE(A1->GetNumbering().empty());

  EXPECT_EQ(OutlineCheckState(*A), TOutlineCheckState::ocsNone);
  const std::pair<int, TOutlineCheckState> Progress[] = {{0, TOutlineCheckState::ocsUnchecked},
                                                         {1, TOutlineCheckState::ocsMixed},
                                                         {50, TOutlineCheckState::ocsMixed},
                                                         {99, TOutlineCheckState::ocsMixed},
                                                         {100, TOutlineCheckState::ocsChecked}};
  for (const auto& [Value, State] : Progress) {
    SetProgress(A, Value);
    EXPECT_EQ(OutlineCheckState(*A), State) << Value;
  }
}

TEST_F(OutlinerRules, ActionEnabling) {
  using enum TOutlineAction;
  TOutlineActionContext Writable{.Focused = B, .TreeFocused = true, .CanUndo = true, .CanRedo = false};
  struct TCase {
    const char* Name;
    TOutlineActionContext Context;
    std::vector<TOutlineAction> Enabled;
  };
  TOutlineActionContext ReadOnly = Writable;
  ReadOnly.ReadOnly = true;
  TOutlineActionContext Unfocused = Writable;
  Unfocused.TreeFocused = false;
  TOutlineActionContext Filtered = Writable;
  Filtered.Mode = TOutlinerMode::omDate;
  TOutlineActionContext Theme = Writable;
  Theme.Focused = Root;
  TOutlineActionContext First = Writable;
  First.Focused = A;
  TOutlineActionContext Last = Writable;
  Last.Focused = C;
  const TCase Cases[] = {
      {"middle child",
       Writable,
       {oaCut, oaCopy, oaPaste, oaDelete, oaMoveUp, oaMoveDown, oaOrderUp, oaOrderDown, oaAddChild, oaAddSibling,
        oaInsertSibling, oaUndo, oaSetDate}},
      {"read-only keeps Copy", ReadOnly, {oaCopy}},
      {"tree without focus", Unfocused, {oaUndo}},
      {"filtered mode", Filtered, {oaCut, oaCopy, oaPaste, oaDelete, oaUndo, oaSetDate}},
      {"central theme", Theme, {oaCut, oaCopy, oaPaste, oaDelete, oaAddChild, oaUndo, oaSetDate}},
      {"first child",
       First,
       {oaCut, oaCopy, oaPaste, oaDelete, oaMoveDown, oaOrderUp, oaAddChild, oaAddSibling, oaInsertSibling, oaUndo,
        oaSetDate}},
      {"last child",
       Last,
       {oaCut, oaCopy, oaPaste, oaDelete, oaMoveUp, oaOrderUp, oaOrderDown, oaAddChild, oaAddSibling, oaInsertSibling,
        oaUndo, oaSetDate}},
  };
  for (const TCase& Case : Cases) {
    std::vector<TOutlineAction> Enabled;
    for (int I = 0; I < OutlineActionCount; ++I)
      if (IsOutlineActionEnabled(static_cast<TOutlineAction>(I), Case.Context))
        Enabled.push_back(static_cast<TOutlineAction>(I));
    EXPECT_EQ(Enabled, Case.Enabled) << Case.Name;
  }
}

TEST_F(OutlinerRules, DropRules) {
  struct TCase {
    const char* Name;
    TMindMapNode* Dragged;
    TMindMapNode* Target;
    TOutlineDropMode Mode;
    bool Allowed;
    TMindMapNode* Parent;
    int Index;
  };
  const TCase Cases[] = {
      {"onto itself", A, A, TOutlineDropMode::dmOnNode, false, nullptr, 0},
      {"onto its own descendant", A, A1, TOutlineDropMode::dmOnNode, false, nullptr, 0},
      {"below its own child", A, A1, TOutlineDropMode::dmBelow, false, nullptr, 0},
      {"nowhere", B, A, TOutlineDropMode::dmNowhere, false, nullptr, 0},
      {"onto a row: first child", C, A, TOutlineDropMode::dmOnNode, true, A, 0},
      {"above a row", C, A1, TOutlineDropMode::dmAbove, true, A, 0},
      {"below a row", A1, C, TOutlineDropMode::dmBelow, true, Root, 3},
      {"above a central theme", A1, Root, TOutlineDropMode::dmAbove, true, nullptr, 0},
  };
  for (const TCase& Case : Cases) {
    const TOutlineDrop Drop = PlanOutlineDrop(Case.Dragged, Case.Target, Case.Mode);
    EXPECT_EQ(Drop.Allowed, Case.Allowed) << Case.Name;
    if (!Case.Allowed) continue;
    EXPECT_EQ(Drop.Parent, Case.Parent) << Case.Name;
    EXPECT_EQ(Drop.Index, Case.Index) << Case.Name;
  }
}

TEST_F(OutlinerRules, ADropMovesTheTopicInOneStep) {
  EXPECT_FALSE(ExecuteOutlineDrop(Map(), A, A1, TOutlineDropMode::dmOnNode));
  EXPECT_EQ(Map().GetUndoCount(), 0);
  // Below B, within the same parent: C moves by its index counted before it is taken out.
  ASSERT_TRUE(ExecuteOutlineDrop(Map(), A, B, TOutlineDropMode::dmBelow));
  EXPECT_EQ(Texts(Root->Children()), (std::vector<std::string>{"B", "A", "C"}));
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Change Parent");
  // Above the central theme: the topic becomes a central theme.
  ASSERT_TRUE(ExecuteOutlineDrop(Map(), A1, Root, TOutlineDropMode::dmAbove));
  EXPECT_EQ(A1->GetParent(), nullptr);
  EXPECT_EQ(Map().GetCentralThemeCount(), 2);
  EXPECT_EQ(Map().GetUndoCount(), 2);
  Map().Undo();
  EXPECT_EQ(Find("A1")->GetParent(), Find("A"));
}

TEST_F(OutlinerRules, CancelledNewTopicLeavesTheMapAsItWas) {
  const std::string Before = Dump();
  Map().Selection().Select(B);
  TOutlinerEdits Edits(Map());
  for (const TOutlineAddKind Kind :
       {TOutlineAddKind::akChild, TOutlineAddKind::akSibling, TOutlineAddKind::akInsertSibling}) {
    TMindMapNode* New = Edits.AddTopic(B, Kind);
    ASSERT_NE(New, nullptr);
    EXPECT_TRUE(Edits.HasPendingUndo());
    EXPECT_EQ(Map().Selection().GetSelectedNode(), New);
    EXPECT_EQ(Map().GetNodeCount(), 6);
    Edits.CancelText();
    EXPECT_FALSE(Edits.HasPendingUndo());
    EXPECT_EQ(Dump(), Before);
    EXPECT_EQ(Map().GetUndoCount(), 0);
    EXPECT_FALSE(Map().IsModified());
    EXPECT_EQ(Map().Selection().GetSelectedNode(), B);
  }
}

TEST_F(OutlinerRules, CancellingRemovesTheNewTopicWhereverTheSelectionWent) {
  TOutlinerEdits Edits(Map());
  TMindMapNode* New = Edits.AddTopic(A, TOutlineAddKind::akChild);
  ASSERT_NE(New, nullptr);
  // The focus moved on before the edit ended: the other topic stays.
  Map().Selection().Select(C);
  Edits.CancelText();
  EXPECT_EQ(Texts(Root->Children()), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(A->GetChildCount(), 1);
  EXPECT_EQ(Map().GetNodeCount(), 5);
  EXPECT_EQ(Map().GetUndoCount(), 0);
}

TEST_F(OutlinerRules, AcceptedNewTopicIsOneStep) {
  TOutlinerEdits Edits(Map());
  B->OutlineCollapsed = true;
  TMindMapNode* New = Edits.AddTopic(B, TOutlineAddKind::akChild);
  ASSERT_NE(New, nullptr);
  EXPECT_FALSE(B->OutlineCollapsed) << "the new topic's row is shown";
  const std::string Initial = New->GetText();
  // Enter without typing keeps the topic with its initial text.
  EXPECT_TRUE(Edits.AcceptText(New, GetDisplayText(*New)));
  EXPECT_FALSE(Edits.HasPendingUndo());
  EXPECT_EQ(New->GetParent(), B);
  EXPECT_EQ(New->GetText(), Initial);
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Add Topic");
  Map().Undo();
  EXPECT_EQ(Map().GetNodeCount(), 5);

  // A typed text goes into the same step.
  New = Edits.AddTopic(Find("B"), TOutlineAddKind::akInsertSibling);
  ASSERT_NE(New, nullptr);
  EXPECT_EQ(New->GetIndex(), 1) << "inserted before B";
  EXPECT_TRUE(Edits.AcceptText(New, "typed"));
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(New->GetText(), "typed");
  Map().Undo();
  EXPECT_EQ(Find("typed"), nullptr);
}

TEST_F(OutlinerRules, EditingATopicText) {
  TOutlinerEdits Edits(Map());
  EXPECT_FALSE(Edits.AcceptText(B, "B")) << "an unchanged text is no step";
  EXPECT_EQ(Map().GetUndoCount(), 0);
  EXPECT_TRUE(Edits.AcceptText(B, "Bee"));
  EXPECT_EQ(B->GetText(), "Bee");
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Edit Text");
  // No topic, or one that is gone, is no edit.
  EXPECT_FALSE(Edits.AcceptText(nullptr, "x"));
  EXPECT_EQ(Edits.AddTopic(nullptr, TOutlineAddKind::akChild), nullptr);
  EXPECT_FALSE(Edits.HasPendingUndo());
}

}  // namespace
