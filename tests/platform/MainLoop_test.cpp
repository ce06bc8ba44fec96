// Posted calls, the platform timer, the replaceable clock and the notices of display-free code.
#include "platform/MainLoop.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <thread>

#include "platform/Clock.h"
#include "platform/Notices.h"
#include "platform/SysUtils.h"
#include "platform/WakeUps.h"

using namespace iw;

TEST(MainLoop, ProcessWideObjectsBelongToTheMainThread) {
  EXPECT_TRUE(IsMainThread());
  // Starts as true so that a thread function that did not run would fail the check below. The join
  // makes the worker's write visible here without an atomic.
  bool OnWorker = true;
  std::thread([&] { OnWorker = IsMainThread(); }).join();
  EXPECT_FALSE(OnWorker);
#ifndef NDEBUG
  // The statement under test starts a thread. In this style the child process runs the test
  // program afresh instead of continuing from a bare fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(std::thread([] { AssertMainThread(); }).join(), "main thread only");
#endif
}

// Posting does not run the call, even on the main thread. Call 3 is queued while 1 runs, when 2 is
// already waiting, and the same ProcessPendingCalls still reaches it.
TEST(MainLoop, PostedCallsRunLaterInOrder) {
  std::vector<int> Ran;
  PostToMainLoop([&] {
    Ran.push_back(1);
    PostToMainLoop([&] { Ran.push_back(3); });  // posted while running: after the others
  });
  PostToMainLoop([&] { Ran.push_back(2); });
  EXPECT_TRUE(Ran.empty());
  ProcessPendingCalls();
  EXPECT_EQ(Ran, (std::vector<int>{1, 2, 3}));
}

TEST(MainLoop, CallsToATargetThatIsGoneAreDropped) {
  int Ran = 0;
  auto Target = std::make_unique<TPostTarget>();
  Target->Post([&] { ++Ran; });
  std::thread Worker([&] { Target->Post([&] { ++Ran; }); });
  // The worker has to be finished before the loop is turned, or its call might not be queued yet
  // and Ran could still be 1.
  Worker.join();
  ProcessPendingCalls();
  EXPECT_EQ(Ran, 2);
  Target->Post([&] { ++Ran; });
  // The third call is already queued when its target goes. It must be dropped at its turn, so Ran
  // stays at 2.
  Target.reset();
  ProcessPendingCalls();
  EXPECT_EQ(Ran, 2);
}

TEST(MainLoop, ExceptionsOfPostedCallsGoToTheCentralHandler) {
  std::vector<std::string> Seen;
  // The exception must not leave ProcessPendingCalls, and the call queued behind the throwing one
  // still has its turn.
  SetExceptionHandler([&](std::exception_ptr E) { Seen.push_back(ExceptionMessage(E)); });
  int After = 0;
  PostToMainLoop([] { throw Exception("boom"); });
  PostToMainLoop([&] { ++After; });
  ProcessPendingCalls();
  // The handler refers to the local Seen, so it must not stay installed beyond this test.
  SetExceptionHandler(nullptr);
  EXPECT_EQ(Seen, std::vector<std::string>{"boom"});
  EXPECT_EQ(After, 1);

  // without a handler: an error notice, and nothing for the silent abort
  TakePendingNotices();
  PostToMainLoop([] { throw EAbort(); });
  PostToMainLoop([] { throw Exception("shown"); });
  ProcessPendingCalls();
  auto Notices = TakePendingNotices();
  ASSERT_EQ(Notices.size(), 1u);
  EXPECT_EQ(Notices[0].Text, "shown");
  EXPECT_EQ(Notices[0].Kind, TNoticeKind::nkError);
}

TEST(MainLoop, APlatformTimerMayDestroyItselfWhileFiring) {
  int Fired = 0;
  std::unique_ptr<TPlatformTimer> Timer;
  Timer = std::make_unique<TPlatformTimer>(1, [&] {
    ++Fired;
    // This destroys the timer while its own callback is still on the stack, so the timer code may
    // not touch its object after the callback returns.
    Timer.reset();
  });
  // The iteration blocks until something is due. The check of Timer ends the loop once it is gone,
  // since with no source left another iteration could wait for good.
  for (int I = 0; I < 1000 && Timer; ++I) g_main_context_iteration(nullptr, TRUE);
  ProcessPendingCalls();
  EXPECT_EQ(Fired, 1);
  EXPECT_EQ(Timer, nullptr);
}

TEST(MainLoop, AWakeUpFiresOncePerArming) {
  int Fired = 0;
  std::function<void()> OnFire;
  auto WakeUp = std::make_unique<TPlatformWakeUp>([&] {
    ++Fired;
    // This has to stay the last statement: OnFire may destroy the wake-up, and with it the closure
    // that is running here.
    if (OnFire) OnFire();
  });
  const auto RunUntilFired = [&](int Want) {
    for (int I = 0; I < 1000 && Fired < Want; ++I) g_main_context_iteration(nullptr, TRUE);
  };
  // what was due has run after this; a wake-up that fired again would have done so by then
  const auto Settle = [] {
    g_usleep(20000);
    ProcessPendingCalls();
  };
  EXPECT_FALSE(WakeUp->Armed());
  WakeUp->Arm(1);
  EXPECT_TRUE(WakeUp->Armed());
  RunUntilFired(1);
  Settle();
  EXPECT_EQ(Fired, 1);
  EXPECT_FALSE(WakeUp->Armed()) << "asleep after firing";

  WakeUp->Arm(1);
  WakeUp->Disarm();
  Settle();
  EXPECT_EQ(Fired, 1) << "disarmed";

  // armed again by its own handler, then destroyed by it
  OnFire = [&] {
    // Firing 2 arms the wake-up from inside its handler, which must survive the handler's return
    // and lead to firing 3.
    if (Fired == 2) WakeUp->Arm(1);
    if (Fired == 3) WakeUp.reset();
  };
  WakeUp->Arm(1);
  RunUntilFired(3);
  Settle();
  EXPECT_EQ(Fired, 3);
  EXPECT_EQ(WakeUp, nullptr);
}

TEST(Clock, TestsDriveTheTickCountAndItWraps) {
  uint32_t Real = GetTickCount();
  {
    TManualClock Clock(0xFFFFFFF0u);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    // The start lies 16 ticks before the 32-bit wrap, so 32 more ticks end at 16. The unsigned
    // subtraction below still gives 32.
    Clock.Advance(0x20);
    EXPECT_EQ(GetTickCount(), 0x10u);
    EXPECT_EQ(GetTickCount() - 0xFFFFFFF0u, 0x20u);  // elapsed time across the wrap
  }
  EXPECT_LT(GetTickCount() - Real, 60000u) << "the monotonic clock is back";
}

TEST(Notices, KeptUntilAHandlerIsInstalled) {
  // Empties what earlier tests may have left, which would otherwise be shown ahead of "one".
  TakePendingNotices();
  ShowNotice(TNoticeKind::nkInformation, "one");
  ShowNotice(TNoticeKind::nkError, "two");
  std::vector<std::string> Shown;
  // Installing the handler hands over the two kept notices in their order. "three" then goes
  // straight to it, and nothing is left pending.
  SetNoticeHandler([&](const TNotice& N) { Shown.push_back(N.Text); });
  ShowNotice(TNoticeKind::nkError, "three");
  SetNoticeHandler(nullptr);
  EXPECT_EQ(Shown, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_TRUE(TakePendingNotices().empty());
}
