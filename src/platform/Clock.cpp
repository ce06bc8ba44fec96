// The monotonic millisecond tick count.
#include "platform/Clock.h"

#include <time.h>

namespace iw {

namespace {
TTickSource& Source() {
  static auto* S = new TTickSource;  // never destroyed: timers may ask for the time at exit
  return *S;
}
}  // namespace

uint32_t GetTickCount() noexcept {
  if (const TTickSource& S = Source()) return S();
  timespec Ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &Ts);
  uint64_t Ms = static_cast<uint64_t>(Ts.tv_sec) * 1000u + static_cast<uint64_t>(Ts.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(Ms);
}

bool TickSourceReplaced() noexcept {
  return static_cast<bool>(Source());
}

void SetTickSource(TTickSource S) {
  Source() = std::move(S);
}

TManualClock::TManualClock(uint32_t Start) : FNow(Start) {
  SetTickSource([this] { return FNow; });
}

TManualClock::~TManualClock() {
  SetTickSource(nullptr);
}

}  // namespace iw
