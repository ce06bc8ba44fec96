// The map document: lifecycle, lookups, title, bounds and the notifications it sends its view.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ModelTestKit.h"
#include "RecordingMindMapEditor.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"

namespace iw {
namespace {

using iwtest::TRecordingMindMapEditor;
using Calls = std::vector<std::string>;

// An outline panel that records what the map tells it, into the same log as the view.
class TRecordingListener : public TCustomHierarchyListener {
 public:
  // The log is held by reference and shared with the test, so it has to outlive the listener.
  explicit TRecordingListener(Calls& Log) : FLog(Log) {}
  void SelectionChanged(TMindMapElement*) override { FLog.push_back("Listener.SelectionChanged"); }
  void NoteChanged(TMindMapNode*) override { FLog.push_back("Listener.NoteChanged"); }
  void CommitEdits(TMindMapElement*) override { FLog.push_back("Listener.CommitEdits"); }
  void Clear() override { FLog.push_back("Listener.Clear"); }
  void HierarchyChanged() override { FLog.push_back("Listener.HierarchyChanged"); }

 private:
  Calls& FLog;
};

// Offers an unloaded map and a recording view that is not yet connected. Each test loads its own
// document and calls Attach when it wants the view to hear, since calls made before that are not
// recorded.
class MapDocument : public testing::Test {
 protected:
  void SetUp() override {
    iwtest::EnsureTestStyles();
    View = std::make_shared<TRecordingMindMapEditor>();
  }
  // The map and the fixture share ownership of the view, so the recorded calls can be read
  // whatever the map does with its editor.
  void Attach() { Map.SetEditor(View); }

  iwtest::TTestStyles Styles;
  TMindMap Map;
  std::shared_ptr<TRecordingMindMapEditor> View;
};

TEST_F(MapDocument, EmptyMapAnswers) {
  // Without topics there are no bounds to take a middle from, so a fixed point is returned.
  EXPECT_EQ(Map.Center(), (TFloatPoint{800, 800}));
  EXPECT_EQ(Map.GetTitle(), "");  // not loaded
  Map.InitNew("", "", TNewMapContent::nmEmpty);
  EXPECT_TRUE(Map.IsLoaded());
  EXPECT_FALSE(Map.IsModified());
  // A loaded map without a central theme gets this fixed title, whereas a map that is not loaded
  // has an empty one.
  EXPECT_EQ(Map.GetTitle(), "Empty Mind Map");
  EXPECT_EQ(Map.GetMainCentralTheme(), nullptr);
  EXPECT_EQ(Map.GetStyleSheet(), StyleManager().GetDefaultStyleSheet());
}

TEST_F(MapDocument, InitNewMakesASelectedCentralTheme) {
  Attach();
  Map.InitNew("", "GUID1", TNewMapContent::nmCentralTheme);
  ASSERT_EQ(Map.GetCentralThemeCount(), 1);
  TMindMapNode* Theme = Map.GetCentralTheme(0);
  // An empty title gives the new theme the default text, which HasDefaultText tells apart from
  // text typed by the user.
  EXPECT_EQ(Theme->GetText(), "Central Theme");
  EXPECT_EQ(Theme->GetTextFormat(), tfPlain);
  EXPECT_TRUE(Theme->HasDefaultText());
  EXPECT_EQ(Map.Selection().GetSelectedNode(), Theme);
  EXPECT_EQ(Map.GetTitle(), "Central Theme");
  // A GUID passed in counts both as the one read and as the one to write.
  EXPECT_EQ(Map.GetDocumentInfo().GuidRead, "GUID1");
  EXPECT_EQ(Map.GetDocumentInfo().GuidToWrite, "GUID1");
  EXPECT_EQ(View->Count("ScrollToElement"), 1);
  // Setting up the first theme and its selection does not count as an edit.
  EXPECT_FALSE(Map.IsModified());
}

TEST_F(MapDocument, TitleRules) {
  // A title of blanks is not replaced by the default theme text. It leaves the theme without
  // readable text, so the map falls back to the unnamed title.
  Map.InitNew("   ", "", TNewMapContent::nmCentralTheme);
  EXPECT_EQ(Map.GetTitle(), "Unnamed Mind Map");
  TMindMapNode* Theme = Map.GetCentralTheme(0);
  Theme->SetText("Plan\nfor 2025", tfPlain);
  // The title turns a line feed into a carriage return and so keeps the line break; the single
  // line form puts a blank there.
  EXPECT_EQ(Map.GetTitle(), "Plan\rfor 2025");
  EXPECT_EQ(Map.GetSingleLineTitle(), "Plan for 2025");
  // A title equal to the main central theme's text counts as no title.
  Theme->SetText(" Plan 2025 ", tfPlain);
  // The comparison ignores outer blanks and treats a line break as a blank: both sides read "Plan
  // 2025". Nothing is stored, so no undo step appears either.
  Map.SetTitle("Plan\r\n2025");
  EXPECT_FALSE(Map.HasCustomTitle());
  EXPECT_EQ(Map.GetUndoCount(), 0);
  Map.SetTitle("  Budget\r\nreview ");
  // A custom title is trimmed and joined into one line before it is stored; the two characters of
  // the line break become one blank.
  EXPECT_EQ(Map.GetTitle(), "Budget review");
  EXPECT_EQ(Map.GetUndoCount(), 1);
  EXPECT_EQ(Map.GetUndoCaption(), "Change Title");
  EXPECT_EQ(Map.GetSuggestedFileName(), "Budget review");

  Map.Close();
  // Closing drops the custom title along with the undo steps.
  EXPECT_EQ(Map.GetTitle(), "");
  EXPECT_FALSE(Map.CanUndo());
  EXPECT_FALSE(Map.IsLoaded());
}

TEST_F(MapDocument, MainCentralThemeFallsBackToTheFirst) {
  Map.InitNew("One", "", TNewMapContent::nmCentralTheme);
  TMindMapNode* Second = Map.CreateCentralTheme("Two");
  Map.SetMainCentralTheme(Second);
  EXPECT_EQ(Map.GetMainCentralTheme(), Second);
  // The main theme is deleted while it is still marked as main, so the map must forget it and
  // answer with the theme at index 0.
  Map.DeleteNode(Second);
  EXPECT_EQ(Map.GetMainCentralTheme(), Map.GetCentralTheme(0));
  EXPECT_EQ(Map.GetTitle(), "One");
}

TEST_F(MapDocument, FindElementByGuidSearchesLabelsAndMakesNoGuids) {
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  TMindMapNode* Child = Map.NewNode(Map.GetCentralTheme(0), {0, 0});
  TMindMapText* Label = Child->GetParentRelation().AddText();
  // Makes a GUID where there is none. The label hangs on a parent relation, so the map's search
  // has to look beyond topics and their own content.
  const std::string Guid = Label->EnsureGuid();
  EXPECT_EQ(Map.FindElementByGuid(Guid), Label);
  EXPECT_EQ(Map.FindElementByGuid(""), nullptr);
  EXPECT_FALSE(Child->HasGuid());
  // Child has no GUID at this point. Neither asking for it nor searching with the answer may
  // create one, which the next check confirms.
  EXPECT_EQ(Map.FindElementByGuid(Child->GetGuid()), nullptr);
  EXPECT_FALSE(Child->HasGuid());
  // Within one topic or relation: the first contained element with the GUID; none without one.
  TMindMapText* Unmarked = Child->AddText();
  TMindMapText* Marked = Child->AddText();
  // The same GUID is now on two elements on purpose: the search within Child must find Marked, and
  // the one within the relation must find Label.
  Marked->SetGuid(Guid);
  EXPECT_EQ(FindContainedElementByGuid(*Child, Guid), Marked);
  EXPECT_EQ(FindContainedElementByGuid(Child->GetParentRelation(), Guid), Label);
  // Unmarked has no GUID either, but an empty search text must not match it.
  EXPECT_EQ(FindContainedElementByGuid(*Child, ""), nullptr);
  EXPECT_FALSE(Unmarked->HasGuid());
  // Lookup by number goes through this scratch field, which the test fills by hand.
  Child->Scratch.DocumentId = 7;
  EXPECT_EQ(Map.FindNodeById(7), Child);
  EXPECT_EQ(Map.FindNodeById(-1), nullptr);
}

TEST_F(MapDocument, UsedImageKeysIncludeImagesOnParentRelationsAndCrossLinks) {
  using Keys = std::vector<std::string>;
  Map.InitNew("A", "", TNewMapContent::nmCentralTheme);
  TMindMapNode* A = Map.GetCentralTheme(0);
  TMindMapNode* B = Map.NewNode(A, {100, 0});
  TMindMapNode* C = Map.NewNode(A, {0, 100});
  EXPECT_FALSE(Map.HasImages());

  // Both keys passed to AddImage are reported, in the order given. The parent relation counts as
  // part of B, so B reports them as its own.
  B->GetParentRelation().AddImage("k1", "t1");
  EXPECT_EQ(Map.GetUsedImageKeys(), (Keys{"k1", "t1"}));
  EXPECT_TRUE(Map.HasImages());
  EXPECT_TRUE(B->UsesMapImages());
  Keys OfTopic;
  B->CollectImageKeys(OfTopic);
  EXPECT_EQ(OfTopic, (Keys{"k1", "t1"}));

  B->GetParentRelation().RemoveAllElements();
  EXPECT_FALSE(Map.HasImages());
  // A cross link belongs to the map and not to one of its ends: its image counts for the map, yet
  // B does not use it. The empty second key is left out of the list.
  Map.NewCrossLink(B, C)->AddImage("k2", "");
  EXPECT_EQ(Map.GetUsedImageKeys(), (Keys{"k2"}));
  EXPECT_TRUE(Map.HasImages());
  EXPECT_FALSE(B->UsesMapImages());
}

TEST_F(MapDocument, MarginsGrowRectanglesByTheFullMargin) {
  // The margin is added on each side, so the size grows by twice the margin: left 10 - 30 = -20,
  // width 100 + 60 = 160, top 20 - 30 = -10 and height 50 + 60 = 110.
  EXPECT_EQ(TMindMap::AddMargin30({10, 20, 100, 50}), (TFloatRect{-20, -10, 160, 110}));
  EXPECT_EQ(TMindMap::AddMargin18({0, 0, 0, 0}), (TFloatRect{-18, -18, 36, 36}));
}

TEST_F(MapDocument, BoundsAndCenterOfTopics) {
  Map.InitNew("", "", TNewMapContent::nmEmpty);
  TMindMapNode* A = Map.CreateCentralTheme("A");
  A->SetPosition({0, 0});
  TMindMapNode* B = Map.NewNode(A, {200, 100});
  Map.UpdateLayout();
  TFloatRect Bounds = Map.Bounds(THiddenElements::heInclude);
  // Taken while both topics are laid out and visible, as fixed values to compare with after A is
  // folded.
  const TFloatRect BA = A->Bounds(), BB = B->Bounds();
  EXPECT_DOUBLE_EQ(Bounds.Left, BA.Left);
  EXPECT_DOUBLE_EQ(Bounds.Right(), BB.Right());
  A->SetCollapsed(true);
  Bounds = Map.Bounds(THiddenElements::heSkip);
  // Folding A hides B, so the bounds without hidden elements end at A's right edge.
  EXPECT_DOUBLE_EQ(Bounds.Right(), BA.Right());
  // The centre still counts the hidden B: it is the middle between A's left and B's right edge, so
  // folding a branch does not shift it.
  EXPECT_DOUBLE_EQ(Map.Center().X, (BA.Left + BB.Right()) / 2);
  // The bounds are kept between changes and follow each one: a move, a branch shown again, and a
  // layout that places a new topic.
  EXPECT_DOUBLE_EQ(Map.Bounds(THiddenElements::heInclude).Right(), BB.Right());
  A->SetCollapsed(false);
  // No layout runs before the next check, so the move itself must make the kept bounds stale.
  B->SetPosition({400, 100});
  EXPECT_DOUBLE_EQ(Map.Bounds(THiddenElements::heSkip).Right(), B->Bounds().Right());
  TMindMapNode* C = Map.NewNode(B, {600, 300});
  Map.UpdateLayout();
  Bounds = Map.Bounds(THiddenElements::heSkip);
  // The expected edges come from the topics as they are after the layout, so the test does not
  // depend on where the layout puts C.
  EXPECT_DOUBLE_EQ(Bounds.Right(), std::max(B->Bounds().Right(), C->Bounds().Right()));
  EXPECT_DOUBLE_EQ(Bounds.Bottom(), std::max({A->Bounds().Bottom(), B->Bounds().Bottom(), C->Bounds().Bottom()}));
}

// ---- Notifications

TEST_F(MapDocument, OneBracketSendsEachRequestOnceInTheFixedOrder) {
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  Calls Log;
  TRecordingListener Listener(Log);
  Map.AddHierarchyListener(&Listener);
  Attach();
  // Pending layout work is done first and both logs are emptied, so what is recorded later comes
  // from the bracket alone.
  Map.UpdateLayout();
  View->Clear();
  Log.clear();
  TMindMapNode* Root = Map.GetCentralTheme(0);
  {
    // Opens the bracket. Its destructor closes it at the end of the block, and the collected
    // requests go out then.
    TMapUpdate Update(Map);
    TMindMapNode* Child = Map.NewNode(Root, {10, 10});
    Child->SetText("one", tfPlain);
    Map.Selection().SelectElement(Child);
    Root->SetText("Renamed", tfPlain);
    Root->SetText("Renamed again", tfPlain);
    // Five changes have been made by now, and the view must not have heard of one while the
    // bracket is open.
    EXPECT_TRUE(View->Calls.empty());
  }
  // The view's calls, in dispatch order: title, selection, repaint.
  EXPECT_EQ(View->Calls, (Calls{"MapTitleChanged", "SelectionChanged", "Invalidate"}));
  // The listener heard of the hierarchy before anything else and of the selection once.
  ASSERT_FALSE(Log.empty());
  // The commit of pending edits comes first in the listener's log, ahead of the news that the
  // hierarchy changed.
  EXPECT_EQ(Log.front(), "Listener.CommitEdits");
  EXPECT_EQ(std::count(Log.begin(), Log.end(), "Listener.HierarchyChanged"), 1);
  EXPECT_EQ(std::count(Log.begin(), Log.end(), "Listener.SelectionChanged"), 1);
  // The map lives in the fixture and outlasts this local listener, so the listener has to be
  // removed before the test ends.
  Map.RemoveHierarchyListener(&Listener);
}

TEST_F(MapDocument, HierarchyComesBeforeSelectionAndRepaint) {
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  Calls Log;
  TRecordingListener Listener(Log);
  Map.AddHierarchyListener(&Listener);
  Attach();
  View->Calls.clear();
  // One log for both, so the relative order shows.
  struct TSharedView : TRecordingMindMapEditor {
    std::vector<std::string>* Shared = nullptr;
    // These overrides write to the shared log and skip the base recorder. Calls that are not
    // overridden stay out of the log and cannot disturb the expected order.
    void SelectionChanged() override { Shared->push_back("View.SelectionChanged"); }
    void Invalidate() override { Shared->push_back("View.Invalidate"); }
  };
  auto Shared = std::make_shared<TSharedView>();
  Shared->Shared = &Log;
  Map.SetEditor(Shared);
  // Cleared after the view is swapped, so calls caused by attaching it do not count.
  Log.clear();
  {
    TMapUpdate Update(Map);
    Map.HierarchyChanged();
    Map.SelectionChanged();
    // No particular element is named; the request still leads to one repaint.
    Map.ElementChanged(nullptr);
  }
  // The hierarchy goes out first, so the listener has its topics up to date before it hears of a
  // selection. For the selection itself the view is told before the listener.
  EXPECT_EQ(Log, (Calls{"Listener.HierarchyChanged", "View.SelectionChanged", "Listener.SelectionChanged",
                        "View.Invalidate"}));
  Map.RemoveHierarchyListener(&Listener);
}

// A listener overrides only what it hears; its subscription ends with the token, a moved token
// keeps it, and a reset one ends it at once.
TEST_F(MapDocument, HierarchySubscriptionEndsWithItsToken) {
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  struct TCounter : TCustomHierarchyListener {
    int Heard = 0;
    void HierarchyChanged() override { ++Heard; }
  } Listener;
  // Each call adds one topic outside a bracket, so an active subscription hears exactly one change
  // per call.
  const auto Change = [this] { Map.NewNode(Map.GetCentralTheme(0), {10, 10}); };
  // Starts without a subscription and is declared after Listener, so it is destroyed first and
  // cannot outlast what it points to.
  THierarchySubscription Kept;
  {
    THierarchySubscription First = Map.ListenToHierarchy(Listener);
    Change();
    EXPECT_EQ(Listener.Heard, 1);
    // First is destroyed at the end of this block. Having been moved from, it must not end the
    // subscription that Kept now holds.
    Kept = std::move(First);
  }
  EXPECT_TRUE(Kept.IsActive());
  Change();
  EXPECT_EQ(Listener.Heard, 2) << "a moved token keeps listening";
  Kept.Reset();
  EXPECT_FALSE(Kept.IsActive());
  // The reset takes effect at once, while the token itself still exists, so the count stays at 2.
  Change();
  EXPECT_EQ(Listener.Heard, 2);
  { THierarchySubscription Scoped = Map.ListenToHierarchy(Listener); }
  Change();
  EXPECT_EQ(Listener.Heard, 2) << "a token gone ends the subscription";
}

TEST_F(MapDocument, RequestsWithoutViewAreDropped) {
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  {
    // This bracket closes with no view attached, so its requests have nowhere to go and must not
    // be saved up.
    TMapUpdate Update(Map);
    Map.GetCentralTheme(0)->SetText("Changed", tfPlain);
  }
  Attach();
  // An empty bracket would send anything still pending; the view stays silent, which shows the
  // earlier requests are gone.
  Map.BeginUpdate();
  Map.EndUpdate();
  EXPECT_TRUE(View->Calls.empty());
  // Showing the selection with nothing selected does nothing.
  Map.Selection().SelectElement(nullptr);
  View->Clear();
  {
    TMapUpdate Update(Map);
    // The request is made inside a bracket, so it is at dispatch that the missing selection has to
    // be noticed.
    Map.MakeSelectionVisible();
  }
  EXPECT_EQ(View->Count("MakeNodeVisible"), 0);
}

TEST_F(MapDocument, OutsideABracketNotifiersCallTheViewAtOnce) {
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  Attach();
  Map.UpdateLayout();
  View->Clear();
  // The new map has its central theme selected already, so selecting it again adds no call to the
  // log.
  Map.Selection().SelectElement(Map.GetCentralTheme(0));
  Map.SetViewState({150, 5, 6, true});
  Map.MakeSelectionVisible();
  Map.TitleChanged();
  EXPECT_EQ(View->Calls, (Calls{"SetViewState", "MakeNodeVisible", "MapTitleChanged"}));
  View->ViewState = {80, 1, 2, true};
  // The answer is read from the attached view. The state passed to SetViewState above, with 150
  // first, is not kept by the map as its own.
  EXPECT_EQ(Map.GetViewState(), (TViewState{80, 1, 2, true}));
}

TEST_F(MapDocument, RelayoutDuringADragLeavesTheLayoutDirty) {
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  Map.UpdateLayout();
  EXPECT_FALSE(Map.IsLayoutDirty());
  Map.InvalidateLayout();
  // While elements are being moved, Relayout leaves the layout as it is and the dirty mark stays
  // set. That way the work is not lost, and the first Relayout after the move does it.
  Map.BeginElementMove();
  Map.Relayout();
  EXPECT_TRUE(Map.IsLayoutDirty());
  Map.EndElementMove();
  Map.Relayout();
  EXPECT_FALSE(Map.IsLayoutDirty());
}

TEST_F(MapDocument, RollUpProgressAveragesFreshChildValues) {
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  TMindMapNode* Root = Map.GetCentralTheme(0);
  TMindMapNode* Mid = Map.NewNode(Root, {});
  TMindMapNode* Other = Map.NewNode(Root, {});
  TMindMapNode* Leaf1 = Map.NewNode(Mid, {});
  TMindMapNode* Leaf2 = Map.NewNode(Mid, {});
  Map.NewNode(Root, {});  // no check box: not counted
  Root->SetCheckboxMode(cbmRollUpProgress);
  Mid->SetCheckboxMode(cbmRollUpProgress);
  Other->SetCheckboxMode(cbmProgress);
  Other->SetProgress(20);
  Leaf1->SetCheckboxMode(cbmCheckbox);
  Leaf1->SetChecked(true);
  Leaf2->SetCheckboxMode(cbmProgress);
  Leaf2->SetProgress(51);
  // Settles the roll-ups from the leaves upward. Mid must be done before Root: with Mid still at
  // its old value, Root would not average 75 and 20. A ticked check box counts as 100.
  Map.UpdateLevels();
  EXPECT_EQ(Mid->GetProgress(), 75);   // (100 + 51) / 2, truncated
  EXPECT_EQ(Root->GetProgress(), 47);  // (75 + 20) / 2, truncated
}

TEST_F(MapDocument, RollUpProgressFollowsTheTreeWhileRollUpTopicsComeAndGo) {
  // The layout settles roll-ups only while the map holds any: each way a roll-up topic comes or
  // goes (mode set and reset, a branch with roll-ups deleted, a new document) must keep count.
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  TMindMapNode* Root = Map.GetCentralTheme(0);
  TMindMapNode* Branch = Map.NewNode(Root, {});
  // A roll-up topic inside a branch that rolls up as well, so deleting Branch later removes two of
  // them in one step.
  Map.NewNode(Branch, {})->SetCheckboxMode(cbmRollUpProgress);
  Branch->SetCheckboxMode(cbmRollUpProgress);
  TMindMapNode* Done = Map.NewNode(Root, {});
  Done->SetCheckboxMode(cbmCheckbox);
  Done->SetChecked(true);
  Root->SetCheckboxMode(cbmRollUpProgress);
  // Leaves the roll-up mode and enters it again, which must lower the count by one and then raise
  // it by one.
  Root->SetCheckboxMode(cbmProgress);
  Root->SetCheckboxMode(cbmRollUpProgress);
  // By the test's steps there are three roll-up topics before this call and one after it, Root. If
  // the count fell to zero here, the next layout would skip Root and its progress would not reach
  // 100.
  Map.DeleteNode(Branch);
  Map.UpdateLayout();
  // Done is the one child left, and it is ticked.
  EXPECT_EQ(Root->GetProgress(), 100);
  // A check box that is not ticked counts as 0, so Root falls to (100 + 0) / 2 = 50.
  Map.NewNode(Root, {})->SetCheckboxMode(cbmCheckbox);
  Map.UpdateLayout();
  EXPECT_EQ(Root->GetProgress(), 50);

  // The old document goes with its roll-up topic still in place, so the count has to start afresh
  // for the new one.
  Map.InitNew("Next", "", TNewMapContent::nmCentralTheme);
  TMindMapNode* Next = Map.GetCentralTheme(0);
  Next->SetCheckboxMode(cbmRollUpProgress);
  TMindMapNode* Half = Map.NewNode(Next, {});
  Half->SetCheckboxMode(cbmProgress);
  Half->SetProgress(40);
  Map.UpdateLayout();
  EXPECT_EQ(Next->GetProgress(), 40);
}

TEST_F(MapDocument, DeletingATopicMovesTheSelectionAndDropsItsLinks) {
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  TMindMapNode* Root = Map.GetCentralTheme(0);
  TMindMapNode* A = Map.NewNode(Root, {});
  TMindMapNode* B = Map.NewNode(A, {});
  TMindMapNode* C = Map.NewNode(Root, {});
  // The link starts at B, which is not deleted directly but goes along with its parent A. The link
  // must go too, although its other end C stays.
  Map.NewCrossLink(B, C);
  Map.Selection().SelectElement(A);
  Attach();
  View->Clear();
  Map.DeleteNode(A);
  // Four topics less A and B leave Root and C.
  EXPECT_EQ(Map.GetNodeCount(), 2);
  // The selection moves to the parent of the deleted topic, and the view is asked once to bring it
  // into sight.
  EXPECT_EQ(Map.Selection().GetSelectedNode(), Root);
  EXPECT_EQ(Map.GetCrossLinkCount(), 0);
  EXPECT_EQ(Root->GetChildCount(), 1);
  EXPECT_EQ(View->Count("MakeNodeVisible"), 1);
}

TEST_F(MapDocument, DeletingATopicWhoseRelationOrLabelIsSelectedLeavesNoDanglingSelection) {
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  TMindMapNode* Root = Map.GetCentralTheme(0);
  TMindMapNode* A = Map.NewNode(Root, {});
  TMindMapNode* B = Map.NewNode(Root, {});
  TMindMapText* Label = A->GetParentRelation().AddText();
  TMindMapText* Other = B->GetParentRelation().AddText();
  Map.Selection().SelectElement(Other);
  // Adds Label to the selection next to Other, so one of two selected texts is about to be
  // destroyed with A's parent relation.
  Map.Selection().ToggleSelected(Label, TSelectionRole::srAdded);
  ASSERT_EQ(Map.Selection().GetSelection(etsTexts).size(), 2u);
  Map.DeleteNode(A);
  // Label must leave the selection before it is destroyed, as the selection would otherwise point
  // to freed memory. Other stays selected as the main element.
  EXPECT_EQ(Map.Selection().GetSelection(etsTexts).size(), 1u);
  EXPECT_EQ(Map.Selection().GetSelectedElement(), Other);
}

TEST_F(MapDocument, StyleSheetApplicationLevelsTheTopics) {
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  TMindMapNode* Root = Map.GetCentralTheme(0);
  TMindMapNode* A = Map.NewNode(Root, {});
  TMindMapNode* B = Map.NewNode(A, {});
  TMindMapNode* C = Map.NewNode(B, {});
  Map.ApplyStyleSheet(Map.GetStyleSheet());
  // A chain of parent and child, so the index in this array is also the depth expected of the
  // topic.
  const TMindMapNode* Nodes[] = {Root, A, B, C};
  for (int L = 0; L < 4; ++L) {
    SCOPED_TRACE(L);
    EXPECT_EQ(Nodes[L]->GetLevel(), L);
    EXPECT_EQ(Nodes[L]->GetStyle().GetLevel(), L);
    // A parent relation takes the level of the topic it starts from, one less than its child: 0
    // for A, 1 for B and 2 for C. Root has no parent, so its relation stays at 0 and does not drop
    // to -1.
    EXPECT_EQ(Nodes[L]->GetParentRelation().GetStyle().GetLevel(), L > 0 ? L - 1 : 0);
    // The style data is compared by address: topics refer to the style manager's entry for their
    // level and hold no copy.
    EXPECT_EQ(Nodes[L]->GetStyleData(), &StyleManager().GetDataForLevel(L));
    EXPECT_EQ(Nodes[L]->GetPaletteFillColor(), iwtest::TestFill);
  }
}

}  // namespace
}  // namespace iw
