// The speed button's state machine, its groups and the picture placement.
#include "foundation/ImageButtons.h"

#include <gtest/gtest.h>

#include <memory>

namespace iw {
namespace {

// Buttons of one parent, as the widget's parent lists them.
struct TParent {
  // Held by pointer so that the buttons stay where they are when the vector grows; the references
  // Add returns and the sibling lists depend on that.
  std::vector<std::unique_ptr<TImageSpeedButtonState>> Buttons;
  std::vector<int> Released;
  TImageSpeedButtonState& Add(int Group) {
    auto B = std::make_unique<TImageSpeedButtonState>();
    // Read before the button is added, so the size is the index it is about to get.
    const int Index = static_cast<int>(Buttons.size());
    // The list is built at the time of the call and so includes buttons added later, and the
    // asking button itself. It refers to this parent, which must therefore not be moved.
    B->Siblings = [this] {
      std::vector<TImageSpeedButtonState*> R;
      for (auto& P : Buttons) R.push_back(P.get());
      return R;
    };
    B->OnGroupReleased = [this, Index] { Released.push_back(Index); };
    B->SetGroupIndex(Group);
    Buttons.push_back(std::move(B));
    return *Buttons.back();
  }
};

bool ClickInside(TImageSpeedButtonState& B) {
  // A refused press ends here without a release; otherwise the result tells whether the release
  // fires a click.
  return B.MouseDown() && B.MouseUp(true);
}

TEST(ImageSpeedButtonState, PlainButtonNeverStaysDown) {
  TParent P;
  auto& B = P.Add(0);
  // A button with group index 0 cannot latch, so the request is ignored.
  B.SetDown(true);
  EXPECT_FALSE(B.Down());
  EXPECT_TRUE(B.MouseDown());
  EXPECT_EQ(B.State(), TButtonState::bsPressed);
  EXPECT_TRUE(B.MouseUp(true));
  EXPECT_FALSE(B.Down());
  EXPECT_EQ(B.State(), TButtonState::bsUp);
  // Leaving the group lets go of a latched button.
  auto& G = P.Add(3);
  G.SetDown(true);
  // With group index 0 the button can no longer be held down, so the latch is let go as part of
  // the change.
  G.SetGroupIndex(0);
  EXPECT_FALSE(G.Down());
  EXPECT_EQ(G.State(), TButtonState::bsUp);
}

TEST(ImageSpeedButtonState, SecondOfGroupPutsFirstUpAndReleasesIt) {
  TParent P;
  auto& A = P.Add(1);
  auto& B = P.Add(1);
  auto& Other = P.Add(2);
  // A latched button of a second group, which the clicks below must not touch.
  Other.SetDown(true);
  EXPECT_TRUE(ClickInside(A));
  EXPECT_TRUE(A.Down());
  EXPECT_EQ(A.State(), TButtonState::bsExclusive);
  EXPECT_TRUE(P.Released.empty());
  EXPECT_TRUE(ClickInside(B));
  EXPECT_TRUE(B.Down());
  EXPECT_FALSE(A.Down());
  EXPECT_EQ(A.State(), TButtonState::bsUp);
  // Index 0 is A, the button that was put up. The first click released nobody, so this is the
  // single entry.
  EXPECT_EQ(P.Released, std::vector<int>{0});
  EXPECT_TRUE(Other.Down()) << "another group is left alone";
}

TEST(ImageSpeedButtonState, AllowAllUpDecidesWhetherTheDownButtonGoesUp) {
  TParent P;
  auto& A = P.Add(1);
  auto& B = P.Add(1);
  A.SetDown(true);
  // Without AllowAllUp the click still fires but the button stays down, and code cannot set it up.
  EXPECT_TRUE(ClickInside(A));
  EXPECT_TRUE(A.Down());
  EXPECT_EQ(A.State(), TButtonState::bsExclusive);
  A.SetDown(false);
  EXPECT_TRUE(A.Down());
  // AllowAllUp spreads to the group.
  B.SetAllowAllUp(true);
  // The flag was set on B and shows on A: the group shares one setting.
  EXPECT_TRUE(A.AllowAllUp());
  EXPECT_TRUE(ClickInside(A));
  EXPECT_FALSE(A.Down());
  EXPECT_FALSE(B.Down());
  EXPECT_EQ(A.State(), TButtonState::bsUp);
}

TEST(ImageSpeedButtonState, ReleaseOutsideFiresNoClick) {
  TParent P;
  // An ungrouped button and one that could latch behave alike when the release comes outside.
  for (int Group : {0, 1}) {
    SCOPED_TRACE(Group);
    auto& B = P.Add(Group);
    ASSERT_TRUE(B.MouseDown());
    B.MouseMove(false);
    EXPECT_EQ(B.State(), TButtonState::bsUp);
    B.MouseMove(true);
    EXPECT_EQ(B.State(), TButtonState::bsPressed);
    B.MouseMove(false);
    // No click is reported and, in the group, no latch is set, since the button goes down on the
    // click and not on the press.
    EXPECT_FALSE(B.MouseUp(false));
    EXPECT_FALSE(B.Down());
    EXPECT_EQ(B.State(), TButtonState::bsUp);
    EXPECT_FALSE(B.Pressing());
    // Released outside without a move in between looks up as well.
    ASSERT_TRUE(B.MouseDown());
    EXPECT_FALSE(B.MouseUp(false));
    EXPECT_EQ(B.State(), TButtonState::bsUp);
  }
  // A down button stays exclusive while pressed and dragged.
  auto& D = P.Add(5);
  D.SetDown(true);
  ASSERT_TRUE(D.MouseDown());
  D.MouseMove(false);
  // Dragging off does not make a latched button look up, and releasing outside leaves it latched.
  EXPECT_EQ(D.State(), TButtonState::bsExclusive);
  EXPECT_FALSE(D.MouseUp(false));
  EXPECT_TRUE(D.Down());
}

TEST(ImageSpeedButtonState, DisabledButtonIgnoresTheMouseAndComesBackInItsState) {
  TParent P;
  auto& A = P.Add(1);
  A.SetDown(true);
  A.MouseEnter();
  ASSERT_TRUE(A.MouseDown());
  // Disabled in the middle of a press. The press and the hot state are dropped, but the latch is
  // kept for later.
  A.SetEnabled(false);
  EXPECT_EQ(A.State(), TButtonState::bsDisabled);
  EXPECT_FALSE(A.Pressing());
  EXPECT_FALSE(A.Hot());
  // The release belonging to the interrupted press still arrives and must not count as a click.
  EXPECT_FALSE(A.MouseUp(true));
  EXPECT_FALSE(A.MouseDown());
  A.MouseEnter();
  EXPECT_FALSE(A.Hot());
  A.SetEnabled(true);
  // Enabling derives the state from the latch: this one is down again, while the unlatched B
  // returns to up.
  EXPECT_EQ(A.State(), TButtonState::bsExclusive);
  auto& B = P.Add(0);
  B.SetEnabled(false);
  B.SetEnabled(true);
  EXPECT_EQ(B.State(), TButtonState::bsUp);
}

TEST(ImageSpeedButtonState, DoubleClickReachesOnlyADownButton) {
  TParent P;
  auto& A = P.Add(1);
  EXPECT_FALSE(A.DoubleClickFires());
  A.SetDown(true);
  // While the button is up a double click is not reported; it takes the latched state.
  EXPECT_TRUE(A.DoubleClickFires());
}

TEST(ImageSpeedButtonState, HotTrackingOfFlatButtons) {
  TParent P;
  auto& B = P.Add(0);
  int Repaints = 0;
  B.OnRepaint = [&] { ++Repaints; };
  B.MouseEnter(true);
  EXPECT_FALSE(B.Hot()) << "another window holds the capture";
  B.MouseEnter();
  EXPECT_TRUE(B.Hot());
  // The first enter changed nothing and so asked for no repaint; this is the one for becoming hot.
  EXPECT_EQ(Repaints, 1);
  ASSERT_TRUE(B.MouseDown());
  B.MouseLeave();
  EXPECT_TRUE(B.Hot()) << "a pressed button stays hot";
  // The hot state held back by the press ends with the release, because the pointer is no longer
  // over the button.
  B.MouseUp(false);
  EXPECT_FALSE(B.Hot());
  B.SetFlat(false);
  // Hot tracking belongs to flat buttons, so with Flat off entering has no effect.
  B.MouseEnter();
  EXPECT_FALSE(B.Hot());
}

TEST(ImageSpeedButtonState, PaintingDecisions) {
  TParent P;
  auto& B = P.Add(1);
  EXPECT_EQ(B.ClassicFrame(), TClassicFrame::cfNone);
  // An item without named fields is an enabled, idle button. The comparisons below name the fields
  // that differ from that.
  EXPECT_EQ(B.ThemedItem(), TThemedButtonItem{});
  B.MouseEnter();
  EXPECT_EQ(B.ClassicFrame(), TClassicFrame::cfRaisedInner);
  EXPECT_EQ(B.ThemedItem(), (TThemedButtonItem{.Hot = true}));
  B.MouseDown();
  EXPECT_EQ(B.ClassicFrame(), TClassicFrame::cfSunkenOuter);
  EXPECT_EQ(B.ThemedItem(), (TThemedButtonItem{.Pushed = true, .Hot = true}));
  // The click latches the grouped button, so Selected joins in. Pushed stays set for as long as
  // the button is hot.
  B.MouseUp(true);
  EXPECT_EQ(B.ThemedItem(), (TThemedButtonItem{.Pushed = true, .Selected = true, .Hot = true}));
  EXPECT_FALSE(B.ClassicChecker()) << "a hot flat button shows no checker";
  B.MouseLeave();
  EXPECT_TRUE(B.ClassicChecker());
  EXPECT_EQ(B.ThemedItem(), (TThemedButtonItem{.Selected = true}));
  B.SetFlat(false);
  // A button that is not flat has a full frame, drawn pushed because the button is still latched.
  EXPECT_EQ(B.ClassicFrame(), TClassicFrame::cfPushButtonPushed);
  B.SetEnabled(false);
  // Disabling hides the latch from painting: neither Selected nor the pushed frame is used.
  EXPECT_EQ(B.ThemedItem(), (TThemedButtonItem{.Enabled = false}));
  EXPECT_EQ(B.ClassicFrame(), TClassicFrame::cfPushButton);
}

TEST(ImagePlacement, CentredTruncatesTowardZero) {
  // In the first case (22 - 16) / 2 is 3 and (23 - 16) / 2 is 3.5, cut to 3; isDown adds 1 both
  // ways. A client area starting at 1 is 20 wide, so 1 + 2 is 3. For 13 in 10, -1.5 becomes -1.
  struct TCase {
    TRect Client;
    int W, H;
    TImageShift Shift;
    TPoint Expected;
  } Cases[] = {
      {{0, 0, 22, 23}, 16, 16, TImageShift::isNone, {3, 3}},
      {{0, 0, 22, 23}, 16, 16, TImageShift::isDown, {4, 4}},
      {{1, 1, 21, 22}, 16, 16, TImageShift::isNone, {3, 3}},
      // A picture larger than the button: negative offsets round toward zero.
      {{0, 0, 10, 10}, 13, 13, TImageShift::isNone, {-1, -1}},
  };
  for (const TCase& C : Cases) EXPECT_EQ(CenteredImageOrigin(C.Client, C.W, C.H, C.Shift), C.Expected);
  EXPECT_EQ(ImageListImageOrigin(40, 30, 16, 16, TImagePlacement::ipTopLeft), (TPoint{0, 0}));
  EXPECT_EQ(ImageListImageOrigin(40, 31, 16, 16, TImagePlacement::ipCentered), (TPoint{12, 7}));
  // (10 - 16) / 2 is exactly -3, while the width gives -1.5 and is cut to -1.
  EXPECT_EQ(ImageListImageOrigin(10, 10, 13, 16, TImagePlacement::ipCentered), (TPoint{-1, -3}));
}

TEST(ActionImageIndex, TakenUnlessCheckingDefaultsOverAnImage) {
  EXPECT_TRUE(TakesActionImageIndex(TActionDefaults::adApply, 4));
  // An index of -1 means that no image has been set, so the action's may be taken; an existing
  // index of 4 is kept when checking defaults, but not when applying.
  EXPECT_TRUE(TakesActionImageIndex(TActionDefaults::adCheckDefaults, -1));
  EXPECT_FALSE(TakesActionImageIndex(TActionDefaults::adCheckDefaults, 4));
}

}  // namespace
}  // namespace iw
