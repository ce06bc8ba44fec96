// The timer pool, driven by a hand-set clock and hand-made ticks (no sleeping), and its platform
// timer on the real main loop.
#include "foundation/Timers.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <optional>

#include "foundation/ClassEx.h"
#include "platform/Clock.h"
#include "platform/MainLoop.h"

using namespace iw;

namespace {

// A fresh program-wide pool without its platform timer, and a clock at Start.
class TimerPoolTest : public ::testing::Test {
 protected:
  explicit TimerPoolTest(uint32_t Start = 0) : Clock(Start) { RestartTimerPool(TTimerPoolClock::tpcManual); }
  ~TimerPoolTest() override { RestartTimerPool(TTimerPoolClock::tpcManual); }

  // Advances the clock by one tick interval and ticks.
  void Tick(int Count = 1) {
    for (int I = 0; I < Count; ++I) {
      Clock.Advance(TTimerPool::TickInterval);
      TimerPool()->Tick();
    }
  }

  // Drives the pool as its platform timer does: the clock jumps to the planned tick and only that
  // tick runs, until the clock passes Until. Returns the number of ticks run.
  int Sleep(uint32_t Until) {
    int Ticks = 0;
    while (std::optional<uint32_t> Next = TimerPool()->NextTick()) {
      EXPECT_GT(*Next - Clock.Now(), 0u) << "a planned tick lies ahead";
      if (*Next > Until) break;
      Clock.Set(*Next);
      TimerPool()->Tick();
      ++Ticks;
    }
    return Ticks;
  }

  // A component counting its firings at the clock times they happened.
  template <class T>
  std::unique_ptr<T> Make(int Interval, std::vector<uint32_t>& Fired) {
    auto C = std::make_unique<T>();
    C->SetInterval(Interval);
    C->OnTimer = [&Fired](TTimerPoolComponent&) { Fired.push_back(GetTickCount()); };
    return C;
  }

  TManualClock Clock;
};

class TimerWrapTest : public TimerPoolTest {
 protected:
  TimerWrapTest() : TimerPoolTest(0xFFFFFFFFu - 250) {}
};

}  // namespace

TEST_F(TimerPoolTest, HandlesCountDownFrom9999AndComeBackWhenTheListIsEmpty) {
  TTimerPool& Pool = *TimerPool();
  int A = Pool.AddOneShotTimer(100, {this, nullptr});
  int B = Pool.AddIntervalTimer(100, {this, nullptr});
  EXPECT_EQ(A, 9999);
  EXPECT_EQ(B, 9998);
  Pool.RemoveTimer(this, A);
  EXPECT_EQ(Pool.AddOneShotTimer(100, {this, nullptr}), 9997) << "a deleted entry still holds its handle";
  Pool.StopAll();
  TimerPool()->Tick();
  EXPECT_EQ(Pool.Timers().Count(), 0);
  EXPECT_EQ(Pool.AddOneShotTimer(100, {this, nullptr}), 9999);
  EXPECT_EQ(Pool.LastHandle(), 9999);
}

TEST_F(TimerPoolTest, TimersFireOnTheFirstTickAfterTheyAreDue) {
  const struct {
    const char* Name;
    int Interval;
    std::vector<uint32_t> Want;  // clock times of the firings within 2500 ms
  } Cases[] = {
      {"1000 ms: more than 1000 elapsed, periods count from the firing", 1000, {1100, 2200}},
      {"20 ms: once per tick, not five times", 20, {100, 200, 300, 400, 500}},
      {"0 ms: at the first tick", 0, {100, 200, 300}},
      {"250 ms stretches to whole ticks", 250, {300, 600, 900}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Clock.Set(0);
    std::vector<uint32_t> Fired;
    auto T = Make<TIntervalTimer>(C.Interval, Fired);
    T->SetEnabled(true);
    Tick(25);
    Fired.resize(std::min(Fired.size(), C.Want.size()));
    EXPECT_EQ(Fired, C.Want);

    // the same firings when the clock sleeps through the ticks at which nothing is due, and no
    // tick runs without one
    Clock.Set(0);
    Fired.clear();
    T = Make<TIntervalTimer>(C.Interval, Fired);
    T->SetEnabled(true);
    const int Ticks = Sleep(C.Want.back());
    EXPECT_EQ(Fired, C.Want) << "sleeping";
    EXPECT_EQ(Ticks, static_cast<int>(C.Want.size()));
  }
}

TEST_F(TimerPoolTest, NoTickIsPlannedWhileNoTimerRuns) {
  EXPECT_EQ(TimerPool()->NextTick(), std::nullopt) << "an empty pool";
  std::vector<uint32_t> Fired;
  auto Once = Make<TOneShotTimer>(300, Fired);
  auto Every = Make<TIntervalTimer>(500, Fired);
  EXPECT_EQ(TimerPool()->NextTick(), std::nullopt) << "components not enabled";

  Once->SetEnabled(true);
  EXPECT_EQ(TimerPool()->NextTick(), 400u);
  EXPECT_EQ(Sleep(10000), 1);
  EXPECT_EQ(Fired, std::vector<uint32_t>{400});
  EXPECT_EQ(TimerPool()->NextTick(), std::nullopt) << "after the one-shot timer fired";

  const struct {
    const char* Name;
    std::function<void()> Stop;
  } Stops[] = {
      {"disabled", [&] { Every->SetEnabled(false); }},
      {"destroyed", [&] { Every.reset(); }},
      {"all stopped", [] { TimerPool()->StopAll(); }},
  };
  for (const auto& S : Stops) {
    SCOPED_TRACE(S.Name);
    if (!Every) Every = Make<TIntervalTimer>(500, Fired);
    Every->SetEnabled(true);
    ASSERT_TRUE(TimerPool()->NextTick());
    S.Stop();
    EXPECT_EQ(TimerPool()->NextTick(), std::nullopt);
  }
}

TEST_F(TimerPoolTest, TheClockWakesForTheFirstTickAtWhichATimerIsDue) {
  std::vector<uint32_t> Fired;
  auto Slow = Make<TIntervalTimer>(1000, Fired);
  Slow->SetEnabled(true);  // the ticks count from 0
  EXPECT_EQ(TimerPool()->NextTick(), 1100u);

  // one started between ticks wakes the clock sooner, on the same ticks: at 400, 150 ms after
  // its start (at 300 only 50 ms had passed)
  Clock.Set(250);
  std::vector<uint32_t> FiredSoon;
  auto Soon = Make<TOneShotTimer>(100, FiredSoon);
  Soon->SetEnabled(true);
  EXPECT_EQ(TimerPool()->NextTick(), 400u);
  Soon->SetEnabled(false);
  EXPECT_EQ(TimerPool()->NextTick(), 1100u) << "back to the later one";
  Soon->SetEnabled(true);
  EXPECT_EQ(Sleep(2300), 3);
  EXPECT_EQ(FiredSoon, std::vector<uint32_t>{400});
  EXPECT_EQ(Fired, (std::vector<uint32_t>{1100, 2200}));

  // a handler that starts a timer during a tick: planned from that tick
  Slow->OnTimer = [&](TTimerPoolComponent&) { Soon->SetEnabled(true); };
  EXPECT_EQ(Sleep(3300), 1);
  EXPECT_EQ(TimerPool()->NextTick(), 3500u) << "100 ms after the tick at 3300: the second tick";

  // a raising handler leaves its tick, and the timers still running keep their next one
  Soon->OnTimer = [](TTimerPoolComponent&) { throw ZADIzuzaVevudurov("handler failed"); };
  Clock.Set(3500);
  EXPECT_THROW(TimerPool()->Tick(), ZADIzuzaVevudurov);
  EXPECT_EQ(TimerPool()->NextTick(), 4400u);
}

TEST_F(TimerPoolTest, OneShotTimersFireOnceUntilArmedAgain) {
  std::vector<uint32_t> Fired;
  auto T = Make<TOneShotTimer>(300, Fired);
  T->SetEnabled(true);
  Tick(10);
  EXPECT_EQ(Fired, std::vector<uint32_t>{400});
  T->SetEnabled(true);  // retriggerable: armed again
  Tick(5);
  EXPECT_EQ(Fired, (std::vector<uint32_t>{400, 1400}));
  T->SetInterval(100);  // any interval change arms it too
  Tick(3);
  EXPECT_EQ(Fired.size(), 3u);
}

TEST_F(TimerPoolTest, RetriggeringRestartsTheWaitUnlessTheTimerIsNotRetriggerable) {
  for (bool Retriggerable : {true, false}) {
    SCOPED_TRACE(Retriggerable ? "retriggerable" : "not retriggerable");
    Clock.Set(0);
    std::vector<uint32_t> Fired;
    auto T = Make<TOneShotTimer>(300, Fired);
    T->Retriggerable = Retriggerable;
    T->SetEnabled(true);
    Tick(2);
    T->SetEnabled(true);  // while waiting
    Tick(10);
    EXPECT_EQ(Fired, std::vector<uint32_t>{Retriggerable ? 600u : 400u});
    T->SetEnabled(true);  // after it fired
    Tick(10);
    EXPECT_EQ(Fired.size(), Retriggerable ? 2u : 1u);
    T->SetEnabled(false);
    T->SetEnabled(true);
    Tick(10);
    EXPECT_EQ(Fired.size(), Retriggerable ? 3u : 2u);
  }
}

TEST_F(TimerPoolTest, DestroyedComponentsNeverFireAndNeverTouchAReusedHandle) {
  std::vector<uint32_t> FiredA, FiredB;
  auto A = Make<TOneShotTimer>(300, FiredA);
  A->SetEnabled(true);
  const int HandleA = A->PoolHandle();
  A.reset();
  Tick(5);
  EXPECT_TRUE(FiredA.empty());

  // A fires and keeps its handle; the entry goes and the handle is handed to B
  A = Make<TOneShotTimer>(100, FiredA);
  A->SetEnabled(true);
  Tick(3);
  ASSERT_EQ(FiredA.size(), 1u);
  auto B = Make<TOneShotTimer>(300, FiredB);
  B->SetEnabled(true);
  EXPECT_EQ(B->PoolHandle(), A->PoolHandle());
  EXPECT_EQ(B->PoolHandle(), HandleA);
  A.reset();  // removes nothing: the handle is B's now
  Tick(5);
  EXPECT_EQ(FiredB.size(), 1u);
}

TEST_F(TimerPoolTest, TimersMayFreeThemselvesAndOthersWhileFiring) {
  std::vector<std::unique_ptr<TIntervalTimer>> Timers(4);
  std::vector<int> Fired(4);
  for (int I = 0; I < 4; ++I) {
    Timers[I] = std::make_unique<TIntervalTimer>();
    Timers[I]->SetInterval(50);
    Timers[I]->OnTimer = [&, I](TTimerPoolComponent&) {
      ++Fired[I];
      if (I == 0) Timers[0].reset();  // itself (the first registered is checked first)
      if (I == 1) Timers[3].reset();  // one still to be checked in this tick
      if (I == 2) {
        Timers[2].reset();  // itself and one already checked, then a new one
        Timers[1].reset();
        auto Late = std::make_unique<TIntervalTimer>();
        Late->SetInterval(50);
        Late->OnTimer = [&](TTimerPoolComponent&) { ++Fired[3]; };
        Late->SetEnabled(true);
        Timers[3] = std::move(Late);
      }
    };
  }
  for (auto& T : Timers) T->SetEnabled(true);
  Tick();
  EXPECT_EQ(Fired, (std::vector<int>{1, 1, 1, 0}));
  Tick(2);
  EXPECT_EQ(Fired, (std::vector<int>{1, 1, 1, 2}));
  EXPECT_EQ(TimerPool()->Timers().Count(), 1) << "the freed entries are gone";
}

TEST_F(TimerPoolTest, ANestedTickInsideACallbackFreesNoEntryStillFiring) {
  // a callback that opens a modal dialog runs a nested main loop, in which the clock ticks again
  std::unique_ptr<TOneShotTimer> T = std::make_unique<TOneShotTimer>();
  T->SetInterval(50);
  int Fired = 0;
  T->OnTimer = [&](TTimerPoolComponent&) {
    ++Fired;
    T.reset();  // marks its own entry deleted while the entry is firing
    Tick();
  };
  T->SetEnabled(true);
  Tick();
  EXPECT_EQ(Fired, 1);
  Tick();
  EXPECT_EQ(TimerPool()->Timers().Count(), 0);
}

TEST_F(TimerPoolTest, AnExceptionLeavesTheTickAndTheRestAreCheckedLater) {
  auto Raising = std::make_unique<TOneShotTimer>();
  Raising->SetInterval(50);
  Raising->OnTimer = [](TTimerPoolComponent&) { throw ZADIzuzaVevudurov("handler failed"); };
  Raising->SetEnabled(true);  // the higher handle: checked first
  std::vector<uint32_t> Fired;
  auto Quiet = Make<TIntervalTimer>(50, Fired);
  Quiet->SetEnabled(true);
  Clock.Advance(100);
  EXPECT_THROW(TimerPool()->Tick(), ZADIzuzaVevudurov);
  EXPECT_TRUE(Fired.empty());
  Tick();
  EXPECT_EQ(Fired.size(), 1u);
  EXPECT_EQ(TimerPool()->Timers().Count(), 1) << "the one-shot entry was deleted all the same";
}

TEST_F(TimerPoolTest, AForeignHandleIsAnError) {
  TIntervalTimer T;
  T.SetEnabled(true);
  TPoolTimer Other;
  EXPECT_THROW(T.Timer(Other, T.PoolHandle() + 1), ZADIzuzaVevudurov);
}

TEST_F(TimerPoolTest, NothingFiresWhileTheModuleIsFinalizing) {
  std::vector<uint32_t> Fired;
  auto T = Make<TIntervalTimer>(50, Fired);
  T->SetEnabled(true);
  const int Handle = T->PoolHandle();
  FinalizeTimerPool();
  EXPECT_EQ(TimerPool(), nullptr);
  EXPECT_TRUE(TimerPoolFinalizing());
  TPoolTimer Sender;
  T->Timer(Sender, Handle);
  EXPECT_TRUE(Fired.empty());
  T.reset();  // after the pool is gone: skips the removal
  RestartTimerPool(TTimerPoolClock::tpcManual);
  EXPECT_FALSE(TimerPoolFinalizing());
}

TEST_F(TimerWrapTest, TheTickCounterWrapDoesNotDelayOrHastenATimer) {
  std::vector<uint32_t> Fired;
  auto T = Make<TIntervalTimer>(300, Fired);
  const uint32_t Start = GetTickCount();
  T->SetEnabled(true);
  Tick(10);
  ASSERT_EQ(Fired.size(), 2u);
  EXPECT_EQ(Fired[0] - Start, 400u);
  EXPECT_EQ(Fired[1] - Start, 800u);
  EXPECT_LT(Fired[0], Start) << "the firing came after the counter wrapped";
}

TEST(TimerPoolPlatform, TheMainLoopSleepsUntilTheFirstTickAtWhichATimerIsDue) {
  // How long the program's main loop would wait for its next event now; -1: until one comes.
  const auto MainLoopTimeout = [] {
    GMainContext* Context = g_main_context_default();
    EXPECT_TRUE(g_main_context_acquire(Context));
    gint Priority = 0;
    g_main_context_prepare(Context, &Priority);
    GPollFD Fds[32];
    gint Timeout = 0;
    g_main_context_query(Context, Priority, &Timeout, Fds, 32);
    g_main_context_release(Context);
    return Timeout;
  };
  RestartTimerPool(TTimerPoolClock::tpcPlatform);
  ProcessPendingCalls();
  EXPECT_EQ(MainLoopTimeout(), -1) << "no timer";
  {
    TIntervalTimer Idle;
    Idle.SetInterval(60000);
    Idle.SetEnabled(true);
    const int Timeout = MainLoopTimeout();
    EXPECT_GT(Timeout, 59000) << "asleep until the minute is over, not woken every tick";
    EXPECT_LE(Timeout, 60100);

    TOneShotTimer Soon;
    Soon.SetInterval(0);
    bool Fired = false;
    Soon.OnTimer = [&](TTimerPoolComponent&) { Fired = true; };
    Soon.SetEnabled(true);
    EXPECT_LE(MainLoopTimeout(), TTimerPool::TickInterval);
    for (int I = 0; I < 100 && !Fired; ++I) g_main_context_iteration(nullptr, TRUE);
    EXPECT_TRUE(Fired);
    EXPECT_GT(MainLoopTimeout(), 59000) << "asleep again once the one-shot timer fired";
  }
  EXPECT_EQ(MainLoopTimeout(), -1) << "no timer runs";
  RestartTimerPool(TTimerPoolClock::tpcManual);
}
