// The registry of running modal loops: which windows a document change ends, in which order, and
// what a refusal or a later answer changes.
#include "platform/ModalWindows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace iw;

TEST(ModalWindows, DialogsEndInnermostFirstAndQuestionsWait) {
  std::vector<std::string> Ended;
  {
    TModalWindowScope Outer(TModalWindowKind::mwkDialog, [&] {
      Ended.push_back("outer");
      return true;
    });
    TModalWindowScope Question(TModalWindowKind::mwkMessage, [&] {
      Ended.push_back("question");
      return true;
    });
    TModalWindowScope Inner(TModalWindowKind::mwkDialog, [&] {
      Ended.push_back("inner");
      return true;
    });
    EXPECT_EQ(OpenModalWindowCount(), 3u);
    EXPECT_EQ(CancelModalWindows(), 2u);
    EXPECT_EQ(Ended, (std::vector<std::string>{"inner", "outer"}));
    EXPECT_TRUE(Outer.Cancelled());
    EXPECT_TRUE(Inner.Cancelled());
    EXPECT_FALSE(Question.Cancelled());
    // A second change while the loops unwind asks nobody twice.
    EXPECT_EQ(CancelModalWindows(), 0u);
    EXPECT_EQ(Ended.size(), 2u);
  }
  EXPECT_EQ(OpenModalWindowCount(), 0u);
  EXPECT_EQ(CancelModalWindows(), 0u);
}

TEST(ModalWindows, AWindowThatRefusesStaysUncancelledUntilItAgrees) {
  bool Agree = false;
  bool CancelledWhileAsked = false;
  TModalWindowScope* Self = nullptr;
  TModalWindowScope Busy(TModalWindowKind::mwkDialog, [&] {
    // The window's own handlers already see the cancel while it ends.
    CancelledWhileAsked = Self->Cancelled();
    return Agree;
  });
  Self = &Busy;
  EXPECT_EQ(CancelModalWindows(), 0u);
  EXPECT_TRUE(CancelledWhileAsked);
  EXPECT_FALSE(Busy.Cancelled()) << "a refusing window's answer still counts";
  Agree = true;
  EXPECT_EQ(CancelModalWindows(), 1u);
  EXPECT_TRUE(Busy.Cancelled());
}

TEST(ModalWindows, AWindowThatGoesWhileAnotherEndsIsNotAsked) {
  int OuterAsked = 0;
  auto Outer = std::make_unique<TModalWindowScope>(TModalWindowKind::mwkDialog, [&] {
    ++OuterAsked;
    return true;
  });
  // Ending the inner window takes the outer one with it.
  TModalWindowScope Inner(TModalWindowKind::mwkDialog, [&] {
    Outer.reset();
    return true;
  });
  EXPECT_EQ(CancelModalWindows(), 1u);
  EXPECT_EQ(OuterAsked, 0);
  EXPECT_EQ(OpenModalWindowCount(), 1u);
}
