// The feedback centre: history limit and order, transient notices, the delegate.
#include "foundation/FeedbackCenters.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace iw;

namespace {
// Checks the feedback centre from two sides: its history is read back directly, while transient
// notices and progress calls are observed through a recording delegate. The recorder appends each
// call to one text as a piece ending in a semicolon, so a single comparison checks which calls
// came, in what order and with which arguments. All but the last test build a centre of their own,
// which keeps their histories and delegates apart.
class TRecorder : public IFeedbackProgressDelegate {
 public:
  std::string Log;
  bool Throw = false;
  void HideFeedback() override { Log += "hide;"; }
  void EndProgress() override { Log += "end;"; }
  void ShowFeedback(const TFeedbackItem& Item) override {
    Log += Item.Title + "|" + Item.Message + "|" + std::to_string(static_cast<int>(Item.Kind)) + "|" +
           std::to_string(Item.DisplayTime) + ";";
    // Thrown after logging, so the test can see whether a delegate's failure reaches the caller of
    // ShowFeedback.
    if (Throw) throw std::runtime_error("delegate failed");
  }
  void BeginProgress(const std::string& Text, int64_t) override { Log += "begin " + Text + ";"; }
  void SetProgressText(const std::string& Text, int64_t) override { Log += "text " + Text + ";"; }
};
}  // namespace

TEST(FeedbackCenter, HistoryKeepsTheNewestFifty) {
  TFeedbackCenter Center;
  int Changes = 0;
  Center.OnChange = [&](TFeedbackCenter&) { ++Changes; };
  TFeedbackItem* First = Center.AddFeedback("t0", "m0", TFeedbackKind::fkWarning, "d0");
  EXPECT_EQ(First->Detail, "d0");
  EXPECT_EQ(First->DisplayTime, 6000);
  EXPECT_GT(First->Created, 40000.0);  // a date after 2009
  for (int I = 1; I < 50; ++I) Center.AddFeedback("t" + std::to_string(I), "m", TFeedbackKind::fkInformation);
  // The newest item stands at the front, so the oldest is at the back. Comparing addresses shows
  // that the stored item itself did not move while 49 others were added.
  EXPECT_EQ(Center.History().back().get(), First);  // still valid after 49 newer items
  // The 51st item pushes out "t0"; First must not be used from here on.
  Center.AddFeedback("t50", "m", TFeedbackKind::fkError);
  EXPECT_EQ(Center.History().size(), 50u);
  EXPECT_EQ(Center.History().front()->Title, "t50");
  EXPECT_EQ(Center.History().back()->Title, "t1");
  // 1 + 49 + 1 additions: dropping the oldest item raises no change of its own.
  EXPECT_EQ(Changes, 51);
}

TEST(FeedbackCenter, TransientNoticesGoToTheDelegateOnly) {
  TFeedbackCenter Center;
  Center.ShowFeedback("T", "M", TFeedbackKind::fkInformation);  // no delegate: nothing, no error
  Center.HideFeedback();
  TRecorder R;
  Center.Delegate = &R;
  // Zero and negative times both fall back to the default of 6000, while 1500 below is passed on
  // unchanged.
  Center.ShowFeedback("T", "M", TFeedbackKind::fkWarning, 0);
  Center.ShowFeedback("T", "M", TFeedbackKind::fkWarning, -5);
  Center.ShowFeedback("T", "M", TFeedbackKind::fkError, 1500);
  Center.HideFeedback();
  Center.BeginProgress("Saving");
  Center.SetProgressText("Saving 2");
  Center.EndProgress();
  EXPECT_EQ(R.Log, "T|M|1|6000;T|M|1|6000;T|M|2|1500;hide;begin Saving;text Saving 2;end;");
  EXPECT_TRUE(Center.History().empty());

  TFeedbackItem* Item = Center.AddFeedback("H", "kept", TFeedbackKind::fkInformation);
  // Showing a stored item again must not add a second entry.
  Center.ShowFeedbackItem(*Item);
  EXPECT_EQ(Center.History().size(), 1u);

  R.Throw = true;
  EXPECT_THROW(Center.ShowFeedback("X", "Y", TFeedbackKind::fkError), std::runtime_error);
  // R is declared after Center and so is destroyed first; clearing the pointer keeps Center from
  // holding a dead delegate.
  Center.Delegate = nullptr;
}

TEST(FeedbackCenter, ProgramWideCentreIsOne) {
  EXPECT_EQ(&FeedbackCenter(), &FeedbackCenter());
}
