// The monotonic millisecond tick count that timers measure with; tests replace its source.
#pragma once

#include <cstdint>
#include <functional>

namespace iw {

// Milliseconds of a monotonic clock, cut to 32 bits: wraps to 0 after 2^32 - 1 (about 49.7 days),
// so elapsed times are always computed as unsigned differences.
uint32_t GetTickCount() noexcept;

// Replaces the clock for tests; nullptr restores the monotonic clock.
using TTickSource = std::function<uint32_t()>;
void SetTickSource(TTickSource Source);
// A test's source is installed: its time moves when the test says, not with the platform's.
bool TickSourceReplaced() noexcept;

// A hand-driven clock installed for the guard's lifetime.
class TManualClock {
 public:
  explicit TManualClock(uint32_t Start = 0);
  ~TManualClock();
  TManualClock(const TManualClock&) = delete;
  TManualClock& operator=(const TManualClock&) = delete;
  uint32_t Now() const noexcept { return FNow; }
  void Set(uint32_t Value) noexcept { FNow = Value; }
  // Wraps like the real counter.
  void Advance(uint32_t Ms) noexcept { FNow += Ms; }

 private:
  uint32_t FNow;
};

}  // namespace iw
