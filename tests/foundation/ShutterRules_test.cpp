// The shutter's decisions without a display: geometry, cursor, hint and chevron by alignment and
// state, opening and closing the panel, and what presses and moves of the mouse do.
#include "foundation/ShutterRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace iw;
using enum TShutterAlign;
using enum TShutterCursor;

// Checks what a shutter bar decides, using a fake panel in place of a widget. The geometry,
// cursor, chevron and hint functions are tested with plain values first; the fixture then joins a
// TShutterCore to the fake and drives it through mouse calls. The panel is the shared state: the
// core takes open or closed from its visibility and writes its visibility and size, which the
// tests read back. A drag runs from LeftDown through MouseMove to LeftUp.
class TFakePanel : public IShutterPanel {
 public:
  bool PanelVisible() const override { return Visible; }
  void SetPanelVisible(bool Value) override {
    Visible = Value;
    // Counts calls rather than real changes, so a repeated call with the same value shows up too.
    ++VisibilityChanges;
  }
  int PanelSize() const override { return Size; }
  void SetPanelSize(int Value) override { Size = Value; }
  bool Visible = true;
  int Size = 200;
  int VisibilityChanges = 0;
};

TEST(ShutterGeometry, ThicknessFollowsTheDensityAndTheButtonSitsInTheMiddle) {
  // Thickness grows in proportion to the density from 8 at 96: 8 * 144 / 96 = 12 and 8 * 120 / 96
  // = 10.
  EXPECT_EQ(ShutterThickness(96), 8);
  EXPECT_EQ(ShutterThickness(144), 12);
  EXPECT_EQ(ShutterThickness(120), 10);
  // A right-aligned (vertical) bar of 8 x 479: the button is 79 long and centred along it.
  EXPECT_EQ(ShutterButtonArea(saRight, 8, 479), (TRect{0, 200, 8, 279}));
  // The hit area reaches one pixel past the button area at the right and bottom, 9 against 8 and
  // 280 against 279.
  EXPECT_EQ(ShutterButtonHitArea(saRight, 8, 479), (TRect{0, 200, 9, 280}));
  // The face is 6 x 11 and leaves room for the 4 x 7 chevron, the size of the ckLeft and ckRight
  // pictures; on a horizontal bar both sizes are turned.
  EXPECT_EQ(ShutterButtonFace(saRight, 8, 479), (TRect{1, 234, 7, 245}));
  EXPECT_EQ(ShutterChevronRect(saRight, 8, 479), (TRect{2, 236, 6, 243}));
  // A top-aligned (horizontal) bar of 279 x 8.
  EXPECT_EQ(ShutterButtonArea(saTop, 279, 8), (TRect{100, 0, 179, 8}));
  EXPECT_EQ(ShutterButtonFace(saTop, 279, 8), (TRect{134, 1, 145, 7}));
  EXPECT_EQ(ShutterChevronRect(saTop, 279, 8), (TRect{136, 2, 143, 6}));
}

TEST(ShutterLook, CursorAndChevronPointWhereTheClickMovesTheBar) {
  struct TCase {
    TShutterAlign Align;
    bool Closed;
    TShutterCursor OverButton, Elsewhere;
    TChevronKind Chevron;
  };
  // Closing moves the bar towards the side it is aligned to and opening moves it away, so the
  // arrow flips with Closed. Away from the button a closed bar shows scNoDrop, because it cannot
  // be dragged.
  const TCase Cases[] = {
      {saLeft, false, scArrowLeft, scHSplit, TChevronKind::ckLeft},
      {saLeft, true, scArrowRight, scNoDrop, TChevronKind::ckRight},
      {saRight, false, scArrowRight, scHSplit, TChevronKind::ckRight},
      {saRight, true, scArrowLeft, scNoDrop, TChevronKind::ckLeft},
      {saTop, false, scArrowUp, scVSplit, TChevronKind::ckUp},
      {saTop, true, scArrowDown, scNoDrop, TChevronKind::ckDown},
      {saBottom, false, scArrowDown, scVSplit, TChevronKind::ckDown},
      {saBottom, true, scArrowUp, scNoDrop, TChevronKind::ckUp},
  };
  for (const TCase& C : Cases) {
    // Doubling the alignment leaves room for the state, so each row gets its own number in a
    // failure message.
    SCOPED_TRACE(static_cast<int>(C.Align) * 2 + C.Closed);
    EXPECT_EQ(ShutterCursor(C.Align, C.Closed, true), C.OverButton);
    EXPECT_EQ(ShutterCursor(C.Align, C.Closed, false), C.Elsewhere);
    EXPECT_EQ(ShutterChevron(C.Align, C.Closed), C.Chevron);
  }
}

TEST(ShutterLook, ChevronsAreOneShapeTurned) {
  EXPECT_EQ(ChevronRows(TChevronKind::ckDown), (std::vector<std::string>{"XX...XX", ".XX.XX.", "..XXX..", "...X..."}));
  EXPECT_EQ(ChevronRows(TChevronKind::ckUp), (std::vector<std::string>{"...X...", "..XXX..", ".XX.XX.", "XX...XX"}));
  EXPECT_EQ(ChevronRows(TChevronKind::ckRight),
            (std::vector<std::string>{"X...", "XX..", ".XX.", "..XX", ".XX.", "XX..", "X..."}));
  EXPECT_EQ(ChevronRows(TChevronKind::ckLeft),
            (std::vector<std::string>{"...X", "..XX", ".XX.", "XX..", ".XX.", "..XX", "...X"}));
}

TEST(ShutterLook, HintOnlyWhileHotTitleFirstElseShowOrHideTheDescription) {
  EXPECT_EQ(ShutterHint(true, false, "", "Explorer"), "@Hide|Hide Explorer");
  EXPECT_EQ(ShutterHint(true, true, "", "Explorer"), "@Show|Show Explorer");
  EXPECT_EQ(ShutterHint(true, true, "@Toggle Inspector|", "Explorer"), "@Toggle Inspector|");
  EXPECT_EQ(ShutterHint(false, false, "@Toggle Inspector|", "Explorer"), "");
  EXPECT_EQ(ShutterHint(true, false, "", ""), "");
}

class ShutterCore : public testing::Test {
 protected:
  void SetUp() override {
    // With a length of 479 the button's hit area covers y from 200 to 280, which puts Button (y =
    // 240) inside it and Bar (y = 20) outside.
    Core.SetBarSize(8, 479);
    Core.SetRefControl(&Panel);
    Core.MinSize = 60;
    Core.OnCloseChange = [this] { ++CloseChanges; };
  }
  TShutterCore Core{saLeft};
  TFakePanel Panel;
  int CloseChanges = 0;
  const TPoint Button{4, 240};
  const TPoint Bar{4, 20};
};

TEST_F(ShutterCore, AnOpenLeftShutterOverItsButtonShowsTheLeftArrowAndTheHideHint) {
  Core.SetDescription("Explorer");
  Core.MouseEnter(Button);
  EXPECT_TRUE(Core.Hot());
  EXPECT_EQ(Core.Cursor(), scArrowLeft);
  EXPECT_EQ(Core.Hint(), "@Hide|Hide Explorer");
  Core.MouseMove(Bar, {100, 100}, false);
  EXPECT_FALSE(Core.Hot());
  EXPECT_EQ(Core.Cursor(), scHSplit);
  EXPECT_EQ(Core.Hint(), "");
}

TEST_F(ShutterCore, ClickingTheButtonTogglesOnceAndStartsNoDrag) {
  Core.MouseEnter(Button);
  EXPECT_EQ(Core.LeftDown(Button, {0, 0}), TShutterPress::spToggled);
  EXPECT_TRUE(Core.GetClosed());
  EXPECT_FALSE(Panel.Visible);
  EXPECT_EQ(CloseChanges, 1);
  EXPECT_FALSE(Core.Dragging());
  // The mouse is still held and has moved 50, yet no size comes back, because the press was used
  // up by the toggle.
  EXPECT_EQ(Core.MouseMove(Button, {50, 0}, true), std::nullopt);
  Core.LeftUp();
  // Clicking the closed shutter's button shows the panel again.
  EXPECT_EQ(Core.LeftDown(Button, {0, 0}), TShutterPress::spToggled);
  EXPECT_FALSE(Core.GetClosed());
  EXPECT_TRUE(Panel.Visible);
  EXPECT_EQ(CloseChanges, 2);
}

TEST_F(ShutterCore, SetClosedWithTheCurrentStateFiresNothing) {
  Core.SetClosed(false);
  EXPECT_EQ(CloseChanges, 0);
  EXPECT_EQ(Panel.VisibilityChanges, 0);
  Core.SetClosed(true);
  // The repeated call must reach neither the panel nor OnCloseChange, so both counters stay at 1.
  Core.SetClosed(true);
  EXPECT_EQ(CloseChanges, 1);
  EXPECT_EQ(Panel.VisibilityChanges, 1);
}

TEST_F(ShutterCore, ThePanelHiddenByOtherMeansMakesTheShutterClosed) {
  Panel.Visible = false;
  // The core was never told of the change: closed is read from the panel, not kept as a flag that
  // could go stale.
  EXPECT_TRUE(Core.GetClosed());
  EXPECT_EQ(Core.Chevron(), TChevronKind::ckRight);
}

TEST_F(ShutterCore, DraggingStartsOnlyOutsideTheButtonAndOnlyWhileOpen) {
  // Open: a press on the bar drags; the panel follows the pointer, never below the minimum or
  // above the maximum.
  Core.MaxSize = 300;
  EXPECT_EQ(Core.LeftDown(Bar, {500, 300}), TShutterPress::spDragStarted);
  // Only the second point moves here; the first stays at Bar. The size follows from the second:
  // 200 + (530 - 500) = 230.
  EXPECT_EQ(Core.MouseMove(Bar, {530, 300}, true), 230);
  EXPECT_EQ(Panel.Size, 230);
  EXPECT_EQ(Core.MouseMove(Bar, {900, 300}, true), 300);
  // Limits apply to the result: 900 would ask for more than MaxSize and gives 300, while 100 would
  // ask for less than MinSize and gives 60.
  EXPECT_EQ(Core.MouseMove(Bar, {100, 300}, true), 60);
  EXPECT_FALSE(Core.Hot()) << "the button is not hot while the button is held from a press on the bar";
  Core.LeftUp();
  EXPECT_EQ(Core.MouseMove(Bar, {700, 300}, false), std::nullopt);
  EXPECT_EQ(Panel.Size, 60);

  // Closed: nothing starts, nothing resizes.
  Core.SetClosed(true);
  EXPECT_EQ(Core.LeftDown(Bar, {500, 300}), TShutterPress::spNone);
  EXPECT_EQ(Core.MouseMove(Bar, {600, 300}, true), std::nullopt);
  EXPECT_EQ(Panel.Size, 60);
}

TEST_F(ShutterCore, ARightShutterGrowsItsPanelWhenDraggedLeft) {
  TShutterCore Right(saRight);
  Right.SetBarSize(8, 479);
  Right.SetRefControl(&Panel);
  ASSERT_EQ(Right.LeftDown(Bar, {500, 0}), TShutterPress::spDragStarted);
  // On this side the sign is reversed: 200 - (450 - 500) = 250.
  EXPECT_EQ(Right.MouseMove(Bar, {450, 0}, true), 250);
}

TEST_F(ShutterCore, WithoutItsPanelTheShutterReportsOpenAndIgnoresSetClosed) {
  Core.SetRefControl(nullptr);
  EXPECT_FALSE(Core.GetClosed());
  Core.SetClosed(true);
  EXPECT_FALSE(Core.GetClosed());
  EXPECT_EQ(CloseChanges, 0);
  // The press is still reported as a toggle though there is nothing to hide, so the result alone
  // does not prove a change. A press on the bar starts no drag, as there is no panel to size.
  EXPECT_EQ(Core.LeftDown(Button, {0, 0}), TShutterPress::spToggled);
  EXPECT_EQ(CloseChanges, 0);
  EXPECT_EQ(Core.LeftDown(Bar, {0, 0}), TShutterPress::spNone);
}

}  // namespace
