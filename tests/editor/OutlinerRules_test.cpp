// The outline's rules without a display: the rows of each mode, row texts and check boxes, the
// enabling of the panel's actions, where dragged rows may land, adding a topic whose text is typed
// next, the focus leaving a row's edit, and following the map's changes row by row.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EditorTestKit.h"
#include "editor/OutlinerRules.h"
#include "foundation/DateTimes.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"

using namespace iw;
using namespace iwtest;

namespace {

// Checks the outline's rules against a small real map, with no widget involved. Each test starts
// from one central theme, Root, with the children A, B and C, and A1 below A: five topics, an
// empty undo history and no unsaved changes. The tests call the rule functions, the row lists or
// the pending-edit object directly, then compare texts, positions and undo counts with that start.
// The last tests attach a listener that replays row changes on a copy of the rows and compares the
// copy with the map.
class OutlinerRules : public testing::Test, public TViewerFixture {
 protected:
  void SetUp() override {
    A = Add(Root, 100, 0, "A");
    A1 = Add(A, 200, 0, "A1");
    B = Add(Root, 100, 100, "B");
    C = Add(Root, 100, 200, "C");
    Map().UpdateLayout();
    // The history and the modified mark are reset after the topics are added, since tests expect
    // an undo count of 0 and an unmodified map before their own first edit.
    Map().ResetHistory("");
    Map().SetModified(false);
  }
  // Keeps the order of the list, so comparing the result checks the positions of the topics as
  // well as which ones are there.
  std::vector<std::string> Texts(const std::vector<TMindMapNode*>& List) {
    std::vector<std::string> Result;
    for (const TMindMapNode* N : List) Result.push_back(N->GetText());
    return Result;
  }
  // The mode comes first: a topic without a check box mode reports ocsNone and is not listed by
  // the check box modes.
  void SetProgress(TMindMapNode* N, int Progress) {
    N->SetCheckboxMode(cbmProgress);
    N->SetProgress(Progress);
  }

  // The map owns these topics. Undo can put other objects in their place, so after an undo a test
  // looks topics up again with Find instead of using these pointers.
  TMindMapNode* A = nullptr;
  TMindMapNode* A1 = nullptr;
  TMindMapNode* B = nullptr;
  TMindMapNode* C = nullptr;
};

TEST_F(OutlinerRules, EachModeListsItsTopics) {
  // Progress 0 and 50 both count as unchecked and only 100 as checked. B gets no check box, so
  // none of the three check box modes lists it.
  SetProgress(A, 0);
  SetProgress(A1, 50);
  SetProgress(C, 100);
  // Equal dates sort by text without regard to case; B has no date and never appears.
  A->SetDate(45000);
  C->SetDate(44000);
  A1->SetDate(44000);
  A1->SetText("apple", tfPlain);
  // The capital matters: by plain character codes "Banana" would come before "apple", so the order
  // apple, Banana holds only when case is ignored.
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
  // One object serves all modes, so each count must replace the rows of the mode before it.
  TOutlinerRows Rows(Map());
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(std::string(OutlinerModeName(Case.Mode)));
    // The count comes first because it takes the mode and sets up the rows; Topics, RootTopic and
    // ChildCount take no mode and answer for the last one counted.
    EXPECT_EQ(Rows.CalcRootNodeCount(Case.Mode), static_cast<int>(Case.Rows.size()));
    EXPECT_EQ(Texts(Rows.Topics()), Case.Rows);
    EXPECT_EQ(Rows.RootTopic(0)->GetText(), Case.Rows.front());
    EXPECT_EQ(Rows.ChildCount(*Rows.RootTopic(0)), 0) << "filtered rows have no children";
    // The index one past the last row gives null, not an error.
    EXPECT_EQ(Rows.RootTopic(static_cast<int>(Case.Rows.size())), nullptr);
  }
  // The hierarchy reads the map's tree.
  EXPECT_EQ(Rows.CalcRootNodeCount(TOutlinerMode::omHierarchy), 1);
  EXPECT_EQ(Rows.RootTopic(0), Root);
  EXPECT_EQ(Rows.ChildCount(*Root), 3);
  EXPECT_EQ(Rows.ChildTopic(*A, 0), A1);
  EXPECT_EQ(Rows.ParentTopic(*A1), A);
  // A, B and C have the indexes 0, 1 and 2 below Root, so C's row index is 2.
  EXPECT_EQ(Rows.RowIndex(*C), 2);
  EXPECT_EQ(Rows.ChildTopic(*A, 1), nullptr);
}

// The fixture's topics have neither check boxes nor dates, so every filtered mode starts out
// empty.
TEST_F(OutlinerRules, FilteredModesWithoutMatchesHaveNoRows) {
  TOutlinerRows Rows(Map());
  for (const TOutlinerMode Mode :
       {TOutlinerMode::omCheckboxes, TOutlinerMode::omUnchecked, TOutlinerMode::omChecked, TOutlinerMode::omDate})
    EXPECT_EQ(Rows.CalcRootNodeCount(Mode), 0) << OutlinerModeName(Mode);
  // An emptied map has no central theme either, so even the hierarchy has no root row.
  Map().Clear();
  EXPECT_EQ(Rows.CalcRootNodeCount(TOutlinerMode::omHierarchy), 0);
}

TEST_F(OutlinerRules, SignatureChangesWithTheStructureOnly) {
  TOutlinerRows Rows(Map());
  Rows.CalcRootNodeCount(TOutlinerMode::omHierarchy);
  std::vector<const void*> Before, After;
  Rows.StructureSignature(Before);
  // Neither a new text nor a new progress adds, removes or moves a row, so the signature must stay
  // equal.
  B->SetText("B changed", tfPlain);
  SetProgress(C, 30);
  Rows.StructureSignature(After);
  EXPECT_EQ(After, Before);
  Map().NewNode(C, {0, 0});
  Rows.StructureSignature(After);
  EXPECT_NE(After, Before);
  // A topic that moves to another parent keeps the count of topics but not the shape.
  Map().Undo();
  // The undo may have replaced the topic objects, and the signature holds addresses, so the rows
  // are counted again and a new baseline is taken before the move.
  Rows.CalcRootNodeCount(TOutlinerMode::omHierarchy);
  Rows.StructureSignature(Before);
  // Five topics before and after: a signature that only counted them would miss this move.
  Map().StructureCommands().MoveNode(Find("B changed"), Find("A"), 0);
  Rows.StructureSignature(After);
  EXPECT_NE(After, Before);
}

TEST(OutlinerTexts, DisplayTextAndModeNames) {
  // Outer blanks are trimmed and each line break becomes one space. In the third text "\r\n" is
  // one break and the following "\n" a second, which gives two spaces between a and b.
  const std::pair<std::string, std::string> Cases[] = {
      {"  plain  ", "plain"}, {"two\rlines", "two lines"}, {"a\r\n\nb", "a  b"}, {"", ""}};
  for (const auto& [Text, Shown] : Cases) EXPECT_EQ(GetDisplayText(Text), Shown) << Text;
  // Casting the counter needs the mode values to run from 0 to OutlineModeCount - 1 without gaps;
  // each name must lead back to its own mode.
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
  // The date comes first, then a space and the numbering in parentheses. A1 below has no date, so
  // its text must start with the parenthesis and not with a space.
  EXPECT_EQ(GetStaticText(*B), Date + " (" + B->GetNumbering() + ")");
  EXPECT_EQ(GetStaticText(*A1), "(" + A1->GetNumbering() + ")");
  // Without this check, an empty numbering would let the comparison above pass with a bare "()".
  EXPECT_FALSE(A1->GetNumbering().empty());

  EXPECT_EQ(OutlineCheckState(*A), TOutlineCheckState::ocsNone);
  // The values sit on the borders: 0 is unchecked, 100 is checked, and 1 and 99 are already mixed.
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
  // B has a sibling on either side, so both moves are possible. CanRedo is false, so no case
  // expects a redo action.
  TOutlineActionContext Writable{.Focused = B, .TreeFocused = true, .CanUndo = true, .CanRedo = false};
  struct TCase {
    const char* Name;
    TOutlineActionContext Context;
    std::vector<TOutlineAction> Enabled;
  };
  // Each variant copies Writable and changes one field, so a difference in its list comes from
  // that field alone.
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
  // The neighbours decide the moves: the first child loses oaMoveUp and oaOrderDown, the last
  // child only oaMoveDown. The central theme has no parent and loses all moves and both sibling
  // actions, but keeps oaAddChild. The date mode also drops oaAddChild.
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
    // Actions are collected in the order of the enumeration, so the expected lists must be written
    // in that order too.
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
  // A may not land on or below A1, since A would then be inside its own branch. Dropping below C,
  // which has index 2 under Root, gives index 3. Above a central theme there is no parent, so
  // Parent is null and the index counts among the central themes.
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
    // A refused drop has no meaningful parent or index, so the nullptr and 0 in those cases are
    // only fillers.
    if (!Case.Allowed) continue;
    EXPECT_EQ(Drop.Parent, Case.Parent) << Case.Name;
    EXPECT_EQ(Drop.Index, Case.Index) << Case.Name;
  }
}

TEST_F(OutlinerRules, ADropMovesTheTopicInOneStep) {
  // A refused drop returns false and must not leave an empty undo step.
  EXPECT_FALSE(ExecuteOutlineDrop(Map(), A, A1, TOutlineDropMode::dmOnNode));
  EXPECT_EQ(Map().GetUndoCount(), 0);
  // Below B, within the same parent: C moves by its index counted before it is taken out.
  ASSERT_TRUE(ExecuteOutlineDrop(Map(), A, B, TOutlineDropMode::dmBelow));
  // B has index 1, so "below B" is index 2 while A still stands at 0. Once A is taken out, that
  // place is index 1, which gives B, A, C and not B, C, A.
  EXPECT_EQ(Texts(Root->Children()), (std::vector<std::string>{"B", "A", "C"}));
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Change Parent");
  // Above the central theme: the topic becomes a central theme.
  ASSERT_TRUE(ExecuteOutlineDrop(Map(), A1, Root, TOutlineDropMode::dmAbove));
  EXPECT_EQ(A1->GetParent(), nullptr);
  EXPECT_EQ(Map().GetCentralThemeCount(), 2);
  EXPECT_EQ(Map().GetUndoCount(), 2);
  Map().Undo();
  // Both topics are looked up by text, because the undo may have replaced the objects that A and
  // A1 point to.
  EXPECT_EQ(Find("A1")->GetParent(), Find("A"));
}

TEST_F(OutlinerRules, CancelledNewTopicLeavesTheMapAsItWas) {
  const std::string Before = Dump();
  // B is selected first so that the test can tell whether cancelling brings the earlier selection
  // back.
  Map().Selection().Select(B);
  TOutlinerEdits Edits(Map());
  for (const TOutlineAddKind Kind :
       {TOutlineAddKind::akChild, TOutlineAddKind::akSibling, TOutlineAddKind::akInsertSibling}) {
    TMindMapNode* New = Edits.AddTopic(B, Kind);
    ASSERT_NE(New, nullptr);
    EXPECT_TRUE(Edits.HasPendingUndo());
    EXPECT_EQ(Map().Selection().GetSelectedNode(), New);
    EXPECT_EQ(Map().GetNodeCount(), 6);
    // Cancelling must restore text, history, modified mark and selection together. B is used again
    // in the next round and compared by address, so its object has to survive the cancel.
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
  // The edit has to remember its own new topic. Deleting whatever is selected would remove C here.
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
  // A single undo removes both the typed text and the topic, so the two really share one step.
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
  // Without a focused topic nothing is added, and no undo is left pending for a later cancel to
  // take back.
  EXPECT_EQ(Edits.AddTopic(nullptr, TOutlineAddKind::akChild), nullptr);
  EXPECT_FALSE(Edits.HasPendingUndo());
}

TEST_F(OutlinerRules, FocusLeavingAnEditAcceptsTheTextUnlessTheEntryMenuTookIt) {
  TOutlinerEdits Edits(Map());
  struct TCase {
    const char* Name;
    std::function<void()> Before;
    TOutlineFocusLoss Expected;
  };
  const TCase Cases[] = {
      {"another widget or window", [] {}, TOutlineFocusLoss::flAcceptText},
      {"the entry's own menu", [&] { Edits.EntryMenuOpened(); }, TOutlineFocusLoss::flKeepEditing},
      {"once the entry's menu closed",
       [&] {
         Edits.EntryMenuOpened();
         Edits.EntryMenuClosed();
       },
       TOutlineFocusLoss::flAcceptText},
      {"a new edit after one that ended with its menu open",
       [&] {
         Edits.EntryMenuOpened();
         Edits.EditStarted();
       },
       TOutlineFocusLoss::flAcceptText},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // All cases share one Edits object, so each starts a new edit to clear the menu state left by
    // the one before. The case's own calls must come after this.
    Edits.EditStarted();
    Case.Before();
    EXPECT_EQ(Edits.FocusLeftEdit(), Case.Expected);
  }
}

// ---- Following the map's changes row by row

// A tree view's rows as the row changes tell them: an inserted row reads its branch from the map
// then, as a view reads the rows below a row it opens.
struct TToldRow {
  // Not owned, and null in the top row. It may point to a topic that is already deleted, so the
  // told rows only compare the address and never read through it.
  TMindMapNode* Topic = nullptr;
  std::vector<TToldRow> Children;
};

TToldRow ReadBranch(TMindMapNode* Topic) {
  TToldRow Row{Topic, {}};
  for (TMindMapNode* C : Topic->Children()) Row.Children.push_back(ReadBranch(C));
  return Row;
}

// The unnamed top row holds the central themes as its children, so the first number of a change's
// path picks a theme.
TToldRow ReadRows(TMindMap& Map) {
  TToldRow Top;
  for (TMindMapNode* Theme : Map.CentralThemes()) Top.Children.push_back(ReadBranch(Theme));
  return Top;
}

// Compares addresses and order, not texts: a topic replaced by another one with the same text
// counts as a difference.
bool SameRows(const TToldRow& A, const TToldRow& B) {
  if (A.Topic != B.Topic || A.Children.size() != B.Children.size()) return false;
  for (size_t I = 0; I < A.Children.size(); ++I)
    if (!SameRows(A.Children[I], B.Children[I])) return false;
  return true;
}

// Tells the rows of every hierarchy notice as the outline panel does; a notice the shape cannot
// follow reads the rows anew.
class TRowFollower : public TCustomHierarchyListener {
 public:
  // Shape and rows are read from the same state of the map before the listener is added, so the
  // first notice finds both in step.
  explicit TRowFollower(TMindMap& Map) : FMap(Map) {
    Shape.Build(Map);
    Rows = ReadRows(Map);
    Map.AddHierarchyListener(this);
  }
  // The map keeps calling its listeners, so the follower must leave the list before it goes and
  // must not outlive the map.
  ~TRowFollower() override { FMap.RemoveHierarchyListener(this); }
  void SelectionChanged(TMindMapElement*) override {}
  void NoteChanged(TMindMapNode*) override {}
  void CommitEdits(TMindMapElement*) override {}
  void Clear() override {}
  void HierarchyChanged() override {
    // Apply adds to the end of Changes, which may still hold earlier ones. First marks where this
    // notice's changes begin.
    const size_t First = Changes.size();
    if (!Shape.Apply(FMap, FMap.DispatchedHierarchyChanges(), Changes)) {
      // A failed Apply may have added some changes already. They are dropped, since the rows are
      // read anew and telling them as well would apply them twice.
      Changes.resize(First);
      ++Rereads;
      Shape.Build(FMap);
      Rows = ReadRows(FMap);
      return;
    }
    // The order matters: each path is followed through the rows as the changes before it have left
    // them.
    for (size_t I = First; I < Changes.size(); ++I) Tell(Changes[I]);
    AllChanges += Changes.size() - First;
  }

  TOutlineShape Shape;
  TToldRow Rows;
  // The changes told since the test last cleared them.
  std::vector<TOutlineRowChange> Changes;
  // Unlike Changes, this total is not reset by a test, and notices that led to a reread do not
  // count in it.
  size_t AllChanges = 0;
  int Rereads = 0;
  // A change whose path did not lead to a row.
  bool Lost = false;

 private:
  // A path lists child indexes from the top row down, and its last number is the row's place
  // within its parent. In the fixture's map {0, 1} means the first theme's second child, which is
  // B.
  void Tell(const TOutlineRowChange& C) {
    if (C.Path.empty()) {
      Lost = true;
      return;
    }
    TToldRow* Parent = &Rows;
    // Stops one short of the end, because the last number may name a row that does not exist yet
    // when the change is an insertion.
    for (size_t D = 0; D + 1 < C.Path.size(); ++D) {
      const auto I = static_cast<size_t>(C.Path[D]);
      if (I >= Parent->Children.size()) {
        Lost = true;
        return;
      }
      Parent = &Parent->Children[I];
    }
    const auto I = static_cast<size_t>(C.Path.back());
    auto At = Parent->Children.begin() + static_cast<std::ptrdiff_t>(I);
    switch (C.Kind) {
      case TOutlineRowChangeKind::rcDeleted:
        if (I >= Parent->Children.size())
          Lost = true;
        else
          Parent->Children.erase(At);
        break;
      case TOutlineRowChangeKind::rcInserted:
        // An index equal to the number of children is valid here and appends the row; for a
        // deletion the same index is out of range.
        if (I > Parent->Children.size())
          Lost = true;
        else
          Parent->Children.insert(At, ReadBranch(C.Topic));
        break;
      case TOutlineRowChangeKind::rcHasChildToggled:
        // The rows hold no flag for having children, so nothing is changed; the path only has to
        // lead to the topic named.
        if (I >= Parent->Children.size() || Parent->Children[I].Topic != C.Topic) Lost = true;
        break;
    }
  }
  TMindMap& FMap;
};

TEST_F(OutlinerRules, TheShapeFollowsEveryKindOfEditRowByRow) {
  TRowFollower Follower(Map());
  // Every step edits the map in its own way; a fixed seed keeps the run the same every time.
  uint32_t Seed = 12345;
  // A small linear generator whose unsigned arithmetic wraps by definition, so every platform gets
  // the same steps. The shift drops the lowest bits, which repeat after short periods. Below must
  // not be 0.
  auto Next = [&Seed](uint32_t Below) {
    Seed = Seed * 1103515245u + 12345u;
    return (Seed >> 8) % Below;
  };
  auto AnyTopic = [&]() { return Map().GetNode(static_cast<int>(Next(static_cast<uint32_t>(Map().GetNodeCount())))); };
  for (int Step = 0; Step < 400; ++Step) {
    TMindMapNode* T = AnyTopic();
    // Adding has two of the seven cases, so the map tends to grow and the other edits find topics
    // to work on.
    switch (Next(7)) {
      case 0:
      case 1:
        Map().Selection().SelectElement(T);
        if (!T->IsCollapsed()) Map().StructureCommands().AddChild();
        break;
      case 2:
        // A topic without a parent is never deleted, so at least one topic remains and AnyTopic
        // does not ask for a number below 0.
        if (T->GetParent()) {
          Map().Selection().SelectElement(T);
          Map().StructureCommands().DeleteSelection();
        }
        break;
      case 3: {
        // Anywhere, except into its own branch.
        TMindMapNode* To = AnyTopic();
        bool Inside = false;
        // Walks from the target up to its theme. Meeting T on the way, or starting at it, means
        // the move would put T inside itself.
        for (const TMindMapNode* P = To; P; P = P->GetParent()) Inside |= P == T;
        if (!Inside && T->GetParent())
          Map().StructureCommands().MoveNode(T, To, static_cast<int>(Next(To->GetChildCount() + 1u)));
        break;
      }
      case 4: {
        // A topic deleted and another made in one change: the new one may take the old one's
        // address.
        if (!T->GetParent() || T->GetParent() == Root) break;
        // The parent is read first, as T may not be used once it is deleted.
        TMindMapNode* Parent = T->GetParent();
        // Holds the deletion and the addition together in one notice. Leaving the case ends the
        // update, so the follower has heard of it before the checks below the switch.
        TMapUpdate Update(Map());
        Map().DeleteNode(T);
        Add(Parent, 10, 10, "again");
        break;
      }
      case 5:
        if (T->GetChildCount() > 1) {
          TMapUpdate Update(Map());
          T->MoveChild(0, T->GetChildCount() - 1);
        }
        break;
      case 6:
        if (Next(4) == 0 && Map().CanUndo()) Map().Undo();
        break;
    }
    // Checked after every step, so a failure names the first edit that went wrong. A lost path
    // comes first, because the rows would differ anyway after it.
    ASSERT_FALSE(Follower.Lost) << "step " << Step;
    // The replayed rows must equal a fresh reading of the map, and the shape must match it as
    // well, or the next notice would be compared with a stale state.
    ASSERT_TRUE(SameRows(Follower.Rows, ReadRows(Map()))) << "step " << Step;
    ASSERT_TRUE(Follower.Shape.Matches(Map())) << "step " << Step;
  }
  // Undo swaps whole documents in: only then are the rows read anew.
  EXPECT_GT(Follower.AllChanges, 400u);
  EXPECT_GT(Follower.Rereads, 0);
}

TEST_F(OutlinerRules, AnEditTellsOnlyTheRowsItChanged) {
  // A wide map: the rows told must not grow with it.
  {
    TMapUpdate Update(Map());
    // Adds 50 topics with 20 children each, 1050 in all, so telling the whole map anew would stand
    // out at once against lists of at most four changes.
    for (int I = 0; I < 50; ++I) {
      TMindMapNode* N = Add(B, 0, I, "N");
      for (int J = 0; J < 20; ++J) Add(N, 0, J, "M");
    }
  }
  // Created after the map is filled, so the filling itself is not among the told changes.
  TRowFollower Follower(Map());
  struct TCase {
    const char* Name;
    std::function<void()> Edit;
    std::vector<TOutlineRowChangeKind> Told;
  };
  using K = TOutlineRowChangeKind;
  // The cases run in order on one map and build on each other: the last one deletes the branch
  // that the move before it put below A1. Deleting a branch of 21 topics is told as a single
  // rcDeleted, since the rows below go with it.
  const TCase Cases[] = {
      {"a first child", [&] { Add(C, 0, 0, "new"); }, {K::rcInserted, K::rcHasChildToggled}},
      {"a further child", [&] { Add(B->GetChild(3), 0, 0, "new"); }, {K::rcInserted, K::rcHasChildToggled}},
      {"a branch deleted", [&] { Map().DeleteNode(B->GetChild(7)); }, {K::rcDeleted}},
      {"a branch moved",
       [&] { Map().StructureCommands().MoveNode(B->GetChild(0), A1, 0); },
       {K::rcDeleted, K::rcInserted, K::rcHasChildToggled, K::rcHasChildToggled}},
      {"the last child gone", [&] { Map().DeleteNode(A1->GetChild(0)); }, {K::rcDeleted, K::rcHasChildToggled}},
  };
  for (const TCase& Case : Cases) {
    // Cleared before the edit, so the list then holds this case's changes alone.
    Follower.Changes.clear();
    Case.Edit();
    std::vector<K> Told;
    for (const TOutlineRowChange& C : Follower.Changes) Told.push_back(C.Kind);
    EXPECT_EQ(Told, Case.Told) << Case.Name;
    EXPECT_TRUE(SameRows(Follower.Rows, ReadRows(Map()))) << Case.Name;
  }
  // A reread would also make the rows equal, so this makes sure that every edit was followed by
  // row changes instead.
  EXPECT_EQ(Follower.Rereads, 0);
}

}  // namespace
