// The timer pool: every timer of the program runs on one platform timer that ticks every 100 ms,
// so a pool timer fires on the first tick after it is due, never between ticks and at most once per
// tick. The platform timer sleeps while no pool timer runs and through the ticks at which none is
// due, so an idle program is not woken ten times a second. Code uses the timer components
// TIntervalTimer and TOneShotTimer; the pool itself is their back end.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "foundation/Containr.h"

namespace iw {

class TPlatformWakeUp;
class TPoolTimer;

// The pool's callback: a function plus the object it belongs to, which RemoveTimer checks so that
// a handle reused by another owner is never touched.
struct TPoolTimerCallback {
  const void* Owner = nullptr;
  std::function<void(TPoolTimer& Sender, int Handle)> Call;
};

class TPoolTimer {
 public:
  TPoolTimer() = default;
  TPoolTimer(int AHandle, int AInterval, TPoolTimerCallback ACallback);
  virtual ~TPoolTimer() = default;
  TPoolTimer(const TPoolTimer&) = delete;
  TPoolTimer& operator=(const TPoolTimer&) = delete;

  int Handle = 0;
  int Interval = 0;  // ms
  TPoolTimerCallback Callback;
  bool Running = false;
  uint32_t StartTick = 0;  // GetTickCount when counting (re)started
  bool Deleted = false;    // never starts again; removed at the next tick

  // Called once per tick.
  virtual void Check() {}
  // Starts counting from now; a deleted entry stays stopped.
  void Start();
  void Stop() { Running = false; }
  // Running and more than Interval ms elapsed (as unsigned 32-bit, so the wrap of the tick count
  // neither delays nor hastens a timer).
  bool IsDue() const;

 protected:
  // Calls the callback unless the module is finalizing.
  void Fire();
};

// Fires when due and restarts from the firing, so periods stretch to whole ticks.
class TIntervalPoolTimer : public TPoolTimer {
 public:
  using TPoolTimer::TPoolTimer;
  void Check() override;
};

// Fires once when due and is then marked deleted, also when the callback raises.
class TOneShotPoolTimer : public TPoolTimer {
 public:
  using TPoolTimer::TPoolTimer;
  void Check() override;
};

// Entries sorted by Handle, owned, duplicates ignored.
class TPoolTimerCollection : public TCollection<TPoolTimer> {
 public:
  TPoolTimerCollection();

 protected:
  int Compare(const TPoolTimer* const& A, const TPoolTimer* const& B) const override;
};

// Whether the pool makes its platform timer itself or a test drives Tick by hand.
enum class TTimerPoolClock : uint8_t { tpcPlatform, tpcManual };

class TTimerPool {
 public:
  explicit TTimerPool(TTimerPoolClock Clock = TTimerPoolClock::tpcPlatform);
  ~TTimerPool();
  TTimerPool(const TTimerPool&) = delete;
  TTimerPool& operator=(const TTimerPool&) = delete;

  static constexpr int TickInterval = 100;  // ms

  int AddIntervalTimer(int Interval, TPoolTimerCallback Callback);
  int AddOneShotTimer(int Interval, TPoolTimerCallback Callback);
  // Stops and marks deleted the entry with Handle, only when its callback belongs to Owner.
  void RemoveTimer(const void* Owner, int Handle);
  void StopAll();
  // The clock's tick: removes deleted entries and checks the others, from the highest handle down.
  // An exception from a callback leaves the tick; the rest are checked at the next tick.
  void Tick();
  // The clock time of the next tick the platform timer wakes for: the first tick, counted in
  // TickInterval steps from the last one, at which a running timer is due. None while no timer
  // runs. Ticks count from the start of a timer when none ran before, as from a fresh clock.
  std::optional<uint32_t> NextTick() const noexcept { return FNextTick; }

  int LastHandle() const noexcept { return FLastHandle; }
  const TPoolTimerCollection& Timers() const noexcept { return FTimers; }
  // The entry with Handle (binary search), nullptr when none.
  TPoolTimer* FindTimer(int Handle);

 private:
  int NewHandle();
  int AddTimer(std::unique_ptr<TPoolTimer> Timer);
  // Sets NextTick from the running timers and arms or stops the platform timer to match; a tick
  // plans once at its end.
  void Plan();

  int FLastHandle = 0;
  TPoolTimerCollection FTimers;
  TTimerPoolClock FClockKind;
  std::unique_ptr<TPlatformWakeUp> FClockTimer;
  TPoolTimer FSearchKey;
  int FTickDepth = 0;
  uint32_t FLastTick = 0;
  std::optional<uint32_t> FNextTick;
};

// The program-wide pool, made on first use; nullptr once the module is finalizing.
TTimerPool* TimerPool();
// True from FinalizeTimerPool on: no callback and no OnTimer event runs any more.
bool TimerPoolFinalizing();
// Sets the finalizing flag and frees the pool (at program end; also run at exit).
void FinalizeTimerPool();
// For tests: a fresh program-wide pool with the given clock, the finalizing flag cleared.
void RestartTimerPool(TTimerPoolClock Clock);

class TTimerPoolComponent;
using TTimerEvent = std::function<void(TTimerPoolComponent& Sender)>;

// Base of the timer components: not registered until Enabled; every change of Enabled or Interval
// registers anew and so starts counting again.
class TTimerPoolComponent {
 public:
  TTimerPoolComponent() = default;
  virtual ~TTimerPoolComponent();
  TTimerPoolComponent(const TTimerPoolComponent&) = delete;
  TTimerPoolComponent& operator=(const TTimerPoolComponent&) = delete;

  bool Enabled() const noexcept { return FEnabled; }
  virtual void SetEnabled(bool Value);
  int Interval() const noexcept { return FInterval; }
  void SetInterval(int Value);
  int PoolHandle() const noexcept { return FPoolHandle; }

  // Fired when the timer fires (not while the module is finalizing). The component may be
  // destroyed from inside its own handler.
  TTimerEvent OnTimer;

  // The pool's callback; raises "Timer pool handles do not match" for a foreign handle.
  virtual void Timer(TPoolTimer& Sender, int Handle);

 protected:
  virtual void UpdateTimer() = 0;
  TPoolTimerCallback MakeCallback();

  bool FEnabled = false;
  int FPoolHandle = -1;
  int FInterval = 1000;
};

class TIntervalTimer : public TTimerPoolComponent {
 protected:
  void UpdateTimer() override;
};

class TOneShotTimer : public TTimerPoolComponent {
 public:
  // When false, enabling an enabled timer keeps its first due time.
  bool Retriggerable = true;
  void SetEnabled(bool Value) override;

 protected:
  void UpdateTimer() override;
};

}  // namespace iw
