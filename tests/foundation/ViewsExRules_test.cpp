// The extended views' rules without a display: the label-edit guard, moving items, the filling
// last column, the empty text's place, the saved selection, automatic scrolling while dragging,
// the tree's keys, the hot key control's keys and copying an image between lists.
#include "foundation/ViewsExRules.h"

#include <gtest/gtest.h>

#include "platform/ImageLists.h"
#include "platform/Pictures.h"

using namespace iw;

TEST(LabelEditGuard, TheFocusingClickNeverEdits) {
  TLabelEditGuard G;
  // Focus, click: no edit, and only once.
  G.FocusIn();
  G.ButtonDown();
  EXPECT_FALSE(G.MayEdit());
  EXPECT_TRUE(G.MayEdit());
  // A second click of the focused control edits.
  G.ButtonDown();
  EXPECT_TRUE(G.MayEdit());

  // A key or losing the focus between focusing and clicking lets the click edit.
  for (auto Between : {&TLabelEditGuard::KeyDown, &TLabelEditGuard::FocusOut}) {
    G.FocusIn();
    (G.*Between)();
    G.ButtonDown();
    EXPECT_TRUE(G.MayEdit());
  }
  // Two clicks after focusing: the second resets, so editing is allowed.
  G.FocusIn();
  G.ButtonDown();
  G.ButtonDown();
  EXPECT_TRUE(G.MayEdit());
  // A programmatic edit right after the focusing click starts.
  G.FocusIn();
  G.ButtonDown();
  G.Reset();
  EXPECT_TRUE(G.MayEdit());

  TLabelEditGuard Off;
  Off.Enabled = false;
  Off.FocusIn();
  Off.ButtonDown();
  EXPECT_EQ(Off.State(), TLabelEditState::lesIdle);
  EXPECT_TRUE(Off.MayEdit());
}

TEST(ViewsExRules, MovedItemIndexAndLastColumnAndEmptyTextTop) {
  EXPECT_EQ(MovedItemIndex(3, 5), 4);  // one place down passes index + 2
  EXPECT_EQ(MovedItemIndex(3, 2), 2);  // one place up passes index - 1
  EXPECT_EQ(MovedItemIndex(0, 0), 0);
  EXPECT_EQ(MovedItemIndex(4, 4), 4);

  EXPECT_EQ(LastColumnWidth(300, {}), std::nullopt);
  EXPECT_EQ(LastColumnWidth(300, {50}), 300);
  EXPECT_EQ(LastColumnWidth(300, {100, 20}), 200);
  EXPECT_EQ(LastColumnWidth(300, {100, 150, 20}), 50);
  EXPECT_EQ(LastColumnWidth(300, {300, 20}), 0);
  EXPECT_EQ(LastColumnWidth(300, {301, 20}), std::nullopt);

  // 1.5 x H rounded toward zero must be below the height; H / 2 rounded toward zero.
  EXPECT_EQ(EmptyTextTop(20, 100, 15), 27);
  EXPECT_EQ(EmptyTextTop(20, 23, 15), 27);  // 22 < 23
  EXPECT_EQ(EmptyTextTop(20, 22, 15), 20);  // 22 is not below 22
  EXPECT_EQ(EmptyTextTop(0, 5, 15), 0);
}

TEST(SavedSelection, RestoredOnlyWhenItStillFitsAndOnce) {
  TSavedSelection S;
  EXPECT_EQ(S.TakeSelection(0), std::nullopt);
  S.Save({false, true, true}, 2);
  EXPECT_TRUE(S.Saved());
  EXPECT_EQ(S.TakeSelection(3), (std::vector<bool>{false, true, true}));
  EXPECT_FALSE(S.Saved());
  EXPECT_EQ(S.TakeSelection(3), std::nullopt);
  EXPECT_EQ(S.TakeFocused(), 2);
  EXPECT_EQ(S.TakeFocused(), -1);

  // Items changed while the window was gone: the selection is dropped.
  S.Save({true, false}, 0);
  EXPECT_EQ(S.TakeSelection(3), std::nullopt);
  EXPECT_FALSE(S.Saved());
}

TEST(AutoScroller, ZonesDirectionsAndSpeedUp) {
  TAutoScroller A;
  // 200 pixels, rows of 20: zones of 20 + 20 at the top and 20 at the bottom.
  A.Enter(200, 20, true, 100);
  EXPECT_EQ(A.TopZone().Bottom, 40);
  EXPECT_EQ(A.BottomZone().Top, 180);
  EXPECT_EQ(A.Direction(), TAutoScrollDirection::asdNone);
  EXPECT_FALSE(A.TimerRunning());

  A.Move(190, true);
  EXPECT_EQ(A.Direction(), TAutoScrollDirection::asdDown);
  ASSERT_TRUE(A.TimerRunning());
  std::vector<int> Intervals{A.Interval()};
  for (int I = 0; I < 6; ++I) {
    EXPECT_EQ(A.Tick(3, 9, 50), 20);
    Intervals.push_back(A.Interval());
  }
  EXPECT_EQ(Intervals, (std::vector<int>{250, 187, 140, 105, 78, 78, 78}));
  // At the end of the list nothing scrolls; at the top the way up is closed.
  EXPECT_EQ(A.Tick(41, 9, 50), 0);
  A.Move(10, true);
  EXPECT_EQ(A.Direction(), TAutoScrollDirection::asdUp);
  EXPECT_EQ(A.Interval(), 250);
  EXPECT_EQ(A.Tick(0, 9, 50), 0);
  EXPECT_EQ(A.Tick(5, 9, 50), -20);
  EXPECT_EQ(A.Tick(-1, 9, 50), 0);  // no top item: no tick
  EXPECT_EQ(A.Interval(), 140);
  // A lower interval set while scrolling takes over at once.
  A.SetAutoScrollInterval(60);
  A.Tick(5, 9, 50);
  EXPECT_EQ(A.Interval(), 60);
  A.Leave();
  EXPECT_FALSE(A.TimerRunning());
  EXPECT_EQ(A.Direction(), TAutoScrollDirection::asdNone);

  // A short client area: the zones shrink to the row, never below nothing.
  A.Enter(30, 20, true, 0);
  EXPECT_EQ(A.TopZone().Bottom, 20);
  EXPECT_EQ(A.BottomZone().Top, 30);
  // Without items nothing starts; disabled nothing happens.
  TAutoScroller Empty;
  Empty.Enter(200, 0, false, 190);
  EXPECT_FALSE(Empty.TimerRunning());
  TAutoScroller Off;
  Off.Enabled = false;
  Off.Enter(200, 20, true, 190);
  EXPECT_FALSE(Off.TimerRunning());
}

TEST(AutoScroller, IntervalsStayAtLeast50AndMinNeverAboveStart) {
  TAutoScroller A;
  A.SetAutoScrollInterval(10);
  EXPECT_EQ(A.AutoScrollInterval(), 50);
  A.SetMinAutoScrollInterval(20);
  EXPECT_EQ(A.MinAutoScrollInterval(), 50);
  A.SetAutoScrollInterval(80);
  A.SetMinAutoScrollInterval(100);
  A.SettingsLoaded();
  EXPECT_EQ(A.MinAutoScrollInterval(), 80);
}

TEST(ViewsExRules, TreeAndHotKeyKeys) {
  const struct {
    const char* Key;
    TTreeKeyCommand Command;
  } Tree[] = {
      {"Ctrl+Left", TTreeKeyCommand::tkcCollapseAll},
      {"Ctrl+Right", TTreeKeyCommand::tkcExpandAll},
      {"Shift+Left", TTreeKeyCommand::tkcCollapseSiblings},
      {"Shift+Right", TTreeKeyCommand::tkcExpandSiblings},
      {"Left", TTreeKeyCommand::tkcNone},
      {"Shift+Ctrl+Left", TTreeKeyCommand::tkcNone},
      {"Alt+Right", TTreeKeyCommand::tkcNone},
  };
  for (const auto& C : Tree) EXPECT_EQ(TreeKeyCommand(TextToShortCut(C.Key)), C.Command) << C.Key;

  const struct {
    TShortCut Key;
    THotKeyAction Action;
  } Hot[] = {
      {TextToShortCut("Shift+Ctrl+Del"), THotKeyAction::hkaSet},
      {TextToShortCut("Alt+Del"), THotKeyAction::hkaSet},
      {TextToShortCut("Ctrl+Q"), THotKeyAction::hkaSet},
      {TextToShortCut("F5"), THotKeyAction::hkaSet},
      {TextToShortCut("Del"), THotKeyAction::hkaClear},
      {TextToShortCut("BkSp"), THotKeyAction::hkaClear},
      {TextToShortCut("Tab"), THotKeyAction::hkaPass},
      {TextToShortCut("Esc"), THotKeyAction::hkaPass},
      {static_cast<TShortCut>(scCtrl | vkControl), THotKeyAction::hkaPass},
  };
  for (const auto& C : Hot) {
    const THotKeyKey R = HotKeyKey(C.Key);
    EXPECT_EQ(R.Action, C.Action) << ShortCutToText(C.Key);
    EXPECT_EQ(R.HotKey, C.Action == THotKeyAction::hkaSet ? C.Key : scNone) << ShortCutToText(C.Key);
  }
}

TEST(ViewsExRules, AddImageToListAppendsAndAnswersTheNewIndex) {
  TImageList Source(16, 16), Target(16, 16);
  Source.Add(TRasterImage(16, 16, 0xFF0000FF));
  Source.Add(TRasterImage(16, 16, 0xFF00FF00));
  Target.Add(TRasterImage(16, 16, 0xFFFF0000));
  EXPECT_EQ(AddImageToList(Source, Target, 1), 1);
  EXPECT_EQ(Target.Count(), 2);
  EXPECT_EQ(Target.Get(1).Pixel(3, 3), 0xFF00FF00u);
  EXPECT_THROW(AddImageToList(Source, Target, 5), std::exception);
  EXPECT_EQ(Target.Count(), 2);
}
