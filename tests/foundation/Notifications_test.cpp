// The notification window's decisions: colours by kind and appearance, the place over the anchor,
// and the display time counted by the timer pool (a manual clock, no waiting).
#include "foundation/Notifications.h"

#include <gtest/gtest.h>

#include "foundation/FeedbackCenters.h"
#include "platform/Clock.h"

using namespace iw;

namespace {

// Checks the notification state without a window or real waiting. The colour test compares a table
// of kinds and appearances; the window colour depends on the kind alone, while the strip also
// follows the appearance. The other tests share a fixture in which a notice is shown over an
// anchor, a manual clock is moved forward and the timer pool is ticked by hand. Visibility, origin
// and timer state are read back from the same state object after each step.
TEST(NotificationColors, ByKindAndAppearance) {
  const struct {
    TFeedbackKind Kind;
    TUIAppearance Appearance;
    TColor Window, Strip;
  } Cases[] = {
      {TFeedbackKind::fkInformation, TUIAppearance::uaLight, 0xFF8941, 0xA09E5F},
      {TFeedbackKind::fkInformation, TUIAppearance::uaDark, 0xFF8941, 0x7E231A},
      {TFeedbackKind::fkWarning, TUIAppearance::uaLight, 0x66CCFF, 0x00A5FF},
      {TFeedbackKind::fkWarning, TUIAppearance::uaDark, 0x66CCFF, 0x006FFF},
      {TFeedbackKind::fkError, TUIAppearance::uaLight, 0x5A44FF, 0x3C14DC},
      {TFeedbackKind::fkError, TUIAppearance::uaDark, 0x5A44FF, 0x0000D5},
      // Any other kind counts as an error.
      {static_cast<TFeedbackKind>(7), TUIAppearance::uaLight, 0x5A44FF, 0x3C14DC},
      {static_cast<TFeedbackKind>(255), TUIAppearance::uaDark, 0x5A44FF, 0x0000D5},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(C.Kind)
                                    << (C.Appearance == TUIAppearance::uaDark ? " dark" : " light"));
    const TNotificationColors Colors = NotificationColors(C.Kind, C.Appearance);
    EXPECT_EQ(Colors.Window, C.Window);
    EXPECT_EQ(Colors.Strip, C.Strip);
    EXPECT_EQ(Colors.MessageText, clBlack) << "the message keeps its colour in either appearance";
  }
}

// Restarts the shared timer pool on the manual clock before and after each test, so no timer
// carries over. The constructor body runs once Clock and State exist, the destructor body while
// they still do.
class NotificationState : public testing::Test {
 protected:
  NotificationState() { RestartTimerPool(TTimerPoolClock::tpcManual); }
  ~NotificationState() override { RestartTimerPool(TTimerPoolClock::tpcManual); }
  // Lets Ms pass and runs the pool's tick.
  void Pass(uint32_t Ms) {
    // The clock has to move before the tick, which judges what is due by the new time. However
    // large Ms is, there is one tick.
    Clock.Advance(Ms);
    TimerPool()->Tick();
  }
  static TFeedbackItem Item(const std::string& Title, const std::string& Message, TFeedbackKind Kind, int DisplayTime) {
    TFeedbackItem I(Title, Message, Kind, {});
    I.DisplayTime = DisplayTime;
    return I;
  }

  TManualClock Clock{1000};
  TNotificationState State;
  // The bounds are left, top, width and height, so the lower edge is 120 + 500 = 620.
  const TRect Anchor = TRect::FromBounds(40, 120, 800, 500);
};

TEST_F(NotificationState, ShowsTheNoticeOverTheAnchorsLowerLeftCornerUntilItsTimeIsUp) {
  int Changes = 0;
  State.OnChange = [&](TNotificationState&) { ++Changes; };
  // Sizing the hidden window and showing the notice must together report a single change.
  State.SetSize(278, 93);
  State.ShowItem(Item("Auto layout restricted move", "To freely move topics\r\rA\r\nB", TFeedbackKind::fkWarning, 3000),
                 Anchor, TUIAppearance::uaLight);
  EXPECT_TRUE(State.Visible());
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(State.Title(), "Auto layout restricted move");
  // Each lone carriage return becomes one line feed, and a CR LF pair becomes one as well, not
  // two.
  EXPECT_EQ(State.Message(), "To freely move topics\n\nA\nB");
  EXPECT_EQ(State.Colors(), NotificationColors(TFeedbackKind::fkWarning, TUIAppearance::uaLight));
  // The window's bottom sits on the anchor's lower edge: 620 - 93 = 527.
  EXPECT_EQ(State.Origin(), (TPoint{40, 620 - 93}));

  Pass(2900);
  EXPECT_TRUE(State.Visible());
  // 3100 ms in total, past the 3000 ms display time; hiding is the second change.
  Pass(200);
  EXPECT_FALSE(State.Visible());
  EXPECT_EQ(Changes, 2);
  EXPECT_FALSE(State.Timer().Enabled());
}

TEST_F(NotificationState, ANewNoticeReplacesTheShownOneAndCountsItsOwnTime) {
  State.ShowItem(Item("First", "one", TFeedbackKind::fkInformation, 6000), Anchor, TUIAppearance::uaLight);
  Pass(4000);
  State.ShowItem(Item("Second", "two", TFeedbackKind::fkError, 3000), TRect::FromBounds(0, 0, 300, 200),
                 TUIAppearance::uaDark);
  EXPECT_EQ(State.Title(), "Second");
  EXPECT_EQ(State.Colors().Strip, 0x0000D5u);
  // No size was set in this test, so the default height counts.
  EXPECT_EQ(State.Origin(), (TPoint{0, 200 - NotificationClientHeight}));
  Pass(2100);  // the first notice's time is up; the second one stays
  EXPECT_TRUE(State.Visible());
  // 3100 ms after the second notice appeared, past its own 3000 ms.
  Pass(1000);
  EXPECT_FALSE(State.Visible());
}

TEST_F(NotificationState, HidingByHandStopsTheTimerSoAnOldTimeCannotHideTheNextNotice) {
  State.ShowItem(Item("A", "a", TFeedbackKind::fkInformation, 2000), Anchor, TUIAppearance::uaLight);
  State.Hide();
  EXPECT_FALSE(State.Visible());
  EXPECT_FALSE(State.Timer().Enabled());
  Pass(1500);
  State.ShowItem(Item("B", "b", TFeedbackKind::fkInformation, 2000), Anchor, TUIAppearance::uaLight);
  // Only 1000 of the second notice's 2000 ms are used up, so a timer left over from the first
  // would be the only reason to hide.
  Pass(1000);  // 2500 ms after the first notice
  EXPECT_TRUE(State.Visible());
  // Moving keeps the size: only the place follows the anchor.
  State.PlaceAt(TRect::FromBounds(10, 10, 50, 400));
  EXPECT_EQ(State.Origin(), (TPoint{10, 410 - NotificationClientHeight}));
  // A taller window (a long message) still ends on the anchor's lower edge.
  State.SetSize(278, 140);
  // A new size places the window again over the last anchor: 410 - 140 = 270.
  EXPECT_EQ(State.Origin(), (TPoint{10, 410 - 140}));
  EXPECT_TRUE(State.Visible());
}

}  // namespace
