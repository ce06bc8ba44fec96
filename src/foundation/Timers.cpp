// The timer pool and its components.
#include "foundation/Timers.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "foundation/ClassEx.h"
#include "foundation/ScopeExit.h"
#include "platform/Clock.h"
#include "platform/MainLoop.h"
#include "platform/WakeUps.h"

namespace iw {

namespace {
struct TPoolHolder {
  std::unique_ptr<TTimerPool> Pool;
  bool Finalizing = false;
  bool AtExitRegistered = false;
};

// Never destroyed: components torn down late at exit still ask whether the pool exists.
TPoolHolder& Holder() {
  AssertMainThread();
  static auto* H = new TPoolHolder;
  return *H;
}

TTimerPool* ExistingPool() {
  TPoolHolder& H = Holder();
  return H.Finalizing ? nullptr : H.Pool.get();
}

// Counts nested ticks down again however the tick ends.
class TDepthGuard {
 public:
  explicit TDepthGuard(int& Depth) : FDepth(Depth) { ++FDepth; }
  ~TDepthGuard() { --FDepth; }
  TDepthGuard(const TDepthGuard&) = delete;
  TDepthGuard& operator=(const TDepthGuard&) = delete;

 private:
  int& FDepth;
};
}  // namespace

// --- Pool entries

TPoolTimer::TPoolTimer(int AHandle, int AInterval, TPoolTimerCallback ACallback)
    : Handle(AHandle), Interval(AInterval), Callback(std::move(ACallback)) {}

void TPoolTimer::Start() {
  if (Deleted) return;
  Running = true;
  StartTick = GetTickCount();
}

bool TPoolTimer::IsDue() const {
  if (!Running) return false;
  uint32_t Elapsed = GetTickCount() - StartTick;
  return static_cast<int64_t>(Elapsed) > static_cast<int64_t>(Interval);
}

void TPoolTimer::Fire() {
  if (TimerPoolFinalizing() || !Callback.Call) return;
  Callback.Call(*this, Handle);
}

void TIntervalPoolTimer::Check() {
  if (!IsDue()) return;
  Start();
  Fire();
}

void TOneShotPoolTimer::Check() {
  if (!IsDue()) return;
  Stop();
  try {
    Fire();
  } catch (...) {
    Deleted = true;
    throw;
  }
  Deleted = true;
}

TPoolTimerCollection::TPoolTimerCollection() {
  SetSortable(true);
  SetSorted(true);
  SetOwnsObjects(true);
  SetDuplicates(TCollectionDuplicates::cdIgnore);
}

int TPoolTimerCollection::Compare(const TPoolTimer* const& A, const TPoolTimer* const& B) const {
  return A->Handle < B->Handle ? -1 : (A->Handle > B->Handle ? 1 : 0);
}

// --- Pool

TTimerPool::TTimerPool(TTimerPoolClock Clock) : FClockKind(Clock) {}

TTimerPool::~TTimerPool() {
  for (TPoolTimer* T : FTimers) {
    T->Stop();
    T->Deleted = true;
  }
  FClockTimer.reset();
}

int TTimerPool::NewHandle() {
  if (FTimers.Count() == 0) {
    FLastHandle = 9999;
    return FLastHandle;
  }
  int Low = 32000, High = 0;
  for (TPoolTimer* T : FTimers) {
    if (T->Handle < Low) Low = T->Handle;
    if (T->Handle > High) High = T->Handle;
  }
  FLastHandle = Low > 0 ? Low - 1 : High + 1;
  return FLastHandle;
}

int TTimerPool::AddTimer(std::unique_ptr<TPoolTimer> Timer) {
  // Nothing ran, so no tick was planned: the ticks start from now, as the clock of a pool that
  // never slept started with its first timer.
  if (!FNextTick && FTickDepth == 0) FLastTick = GetTickCount();
  Timer->Handle = NewHandle();
  TPoolTimer* T = Timer.get();
  FTimers.Add(std::move(Timer));
  T->Start();
  const int Handle = T->Handle;
  if (FTickDepth == 0) Plan();
  return Handle;
}

void TTimerPool::Plan() {
  int64_t Soonest = std::numeric_limits<int64_t>::max();  // in ticks after the last one
  for (const TPoolTimer* T : FTimers) {
    if (!T->Running) continue;
    // How long after the last tick the timer is still not due (negative for one started since);
    // it fires on the first tick past that.
    const int64_t NotDueFor = static_cast<int64_t>(T->Interval) - static_cast<int32_t>(FLastTick - T->StartTick);
    Soonest = std::min(Soonest, NotDueFor < 0 ? 1 : NotDueFor / TickInterval + 1);
  }
  if (Soonest == std::numeric_limits<int64_t>::max()) {
    FNextTick.reset();
    if (FClockTimer) FClockTimer->Disarm();
    return;
  }
  const int64_t Ahead = Soonest * TickInterval;
  FNextTick = FLastTick + static_cast<uint32_t>(Ahead);
  if (FClockKind != TTimerPoolClock::tpcPlatform) return;
  if (!FClockTimer) FClockTimer = std::make_unique<TPlatformWakeUp>([this] { Tick(); });
  int64_t Delay = Ahead - static_cast<int64_t>(GetTickCount() - FLastTick);
  // A test's clock jumps when the test advances it, so no wake-up planned from its time is right:
  // under such a clock the pool looks at every tick, as it did before it slept.
  if (TickSourceReplaced()) Delay = std::min<int64_t>(Delay, TickInterval);
  FClockTimer->Arm(static_cast<uint32_t>(std::clamp<int64_t>(Delay, 0, std::numeric_limits<int32_t>::max())));
}

int TTimerPool::AddIntervalTimer(int Interval, TPoolTimerCallback Callback) {
  return AddTimer(std::make_unique<TIntervalPoolTimer>(0, Interval, std::move(Callback)));
}

int TTimerPool::AddOneShotTimer(int Interval, TPoolTimerCallback Callback) {
  return AddTimer(std::make_unique<TOneShotPoolTimer>(0, Interval, std::move(Callback)));
}

TPoolTimer* TTimerPool::FindTimer(int Handle) {
  FSearchKey.Handle = Handle;
  int Index = 0;
  return FTimers.FindItem(&FSearchKey, Index) ? FTimers.Get(Index) : nullptr;
}

void TTimerPool::RemoveTimer(const void* Owner, int Handle) {
  TPoolTimer* T = FindTimer(Handle);
  if (!T || T->Callback.Owner != Owner) return;
  T->Stop();
  T->Deleted = true;
  if (FTickDepth == 0) Plan();
}

void TTimerPool::StopAll() {
  for (TPoolTimer* T : FTimers) {
    T->Stop();
    T->Deleted = true;
  }
  if (FTickDepth == 0) Plan();
}

void TTimerPool::Tick() {
  // A callback may run a nested main loop (a modal dialog) in which the clock ticks again. Only
  // the outermost tick frees entries, so an entry whose callback is still running stays alive.
  TDepthGuard Depth(FTickDepth);
  FLastTick = GetTickCount();
  // also when a callback raises: the timers it leaves running need their tick
  const bool Outermost = FTickDepth == 1;
  TScopeExit PlanAtEnd([this, Outermost] {
    if (Outermost) Plan();
  });
  int I = FTimers.Count() - 1;
  while (I >= 0) {
    TPoolTimer* T = FTimers.Get(I);
    if (T->Deleted) {
      if (FTickDepth == 1) FTimers.Delete(I);
    } else {
      T->Check();
    }
    --I;
    if (I > FTimers.Count() - 1) I = FTimers.Count() - 1;
  }
}

TTimerPool* TimerPool() {
  TPoolHolder& H = Holder();
  if (H.Finalizing) return nullptr;
  if (!H.Pool) {
    H.Pool = std::make_unique<TTimerPool>();
    if (!H.AtExitRegistered) {
      H.AtExitRegistered = true;
      std::atexit(FinalizeTimerPool);
    }
  }
  return H.Pool.get();
}

bool TimerPoolFinalizing() {
  return Holder().Finalizing;
}

void FinalizeTimerPool() {
  TPoolHolder& H = Holder();
  H.Finalizing = true;
  H.Pool.reset();
}

void RestartTimerPool(TTimerPoolClock Clock) {
  TPoolHolder& H = Holder();
  H.Finalizing = true;
  H.Pool.reset();
  H.Finalizing = false;
  H.Pool = std::make_unique<TTimerPool>(Clock);
  if (!H.AtExitRegistered) {
    H.AtExitRegistered = true;
    std::atexit(FinalizeTimerPool);
  }
}

// --- Components

TTimerPoolComponent::~TTimerPoolComponent() {
  if (FPoolHandle == -1) return;
  if (TTimerPool* Pool = ExistingPool()) Pool->RemoveTimer(this, FPoolHandle);
}

void TTimerPoolComponent::SetEnabled(bool Value) {
  FEnabled = Value;
  UpdateTimer();
}

void TTimerPoolComponent::SetInterval(int Value) {
  FInterval = Value;
  UpdateTimer();
}

TPoolTimerCallback TTimerPoolComponent::MakeCallback() {
  return {this, [this](TPoolTimer& Sender, int Handle) { Timer(Sender, Handle); }};
}

void TTimerPoolComponent::Timer(TPoolTimer& /*Sender*/, int Handle) {
  if (Handle != FPoolHandle) throw ZADIzuzaVevudurov("Timer pool handles do not match");
  if (!OnTimer || TimerPoolFinalizing()) return;
  // a copy: the handler may destroy this component and with it OnTimer
  TTimerEvent Handler = OnTimer;
  Handler(*this);
}

void TIntervalTimer::UpdateTimer() {
  TTimerPool* Pool = TimerPool();
  if (FPoolHandle != -1 && Pool) Pool->RemoveTimer(this, FPoolHandle);
  FPoolHandle = -1;
  if (FEnabled && Pool) FPoolHandle = Pool->AddIntervalTimer(FInterval, MakeCallback());
}

void TOneShotTimer::SetEnabled(bool Value) {
  if (!Value || !FEnabled || Retriggerable) TTimerPoolComponent::SetEnabled(Value);
}

void TOneShotTimer::UpdateTimer() {
  TTimerPool* Pool = TimerPool();
  if (FPoolHandle != -1 && Pool) Pool->RemoveTimer(this, FPoolHandle);
  FPoolHandle = -1;
  if (FEnabled && Pool) FPoolHandle = Pool->AddOneShotTimer(FInterval, MakeCallback());
}

}  // namespace iw
