// A main-loop timeout that sleeps until it is armed: what an idle program waits on instead of a
// timer that fires on and on to find nothing to do.
#pragma once

#include <cstdint>
#include <functional>

struct _GSource;

namespace iw {

// A timeout on the default main context that sleeps until it is armed and then fires once. While
// OnTimer runs (also through a nested main loop in it) it is not dispatched again, but OnTimer may
// arm it for later. An exception leaving OnTimer goes to HandleException. The object may be
// destroyed from inside its own OnTimer.
class TPlatformWakeUp {
 public:
  explicit TPlatformWakeUp(std::function<void()> OnTimer);
  ~TPlatformWakeUp();
  TPlatformWakeUp(const TPlatformWakeUp&) = delete;
  TPlatformWakeUp& operator=(const TPlatformWakeUp&) = delete;

  // Fires DelayMs from now, in place of an earlier arming.
  void Arm(uint32_t DelayMs);
  void Disarm();
  bool Armed() const noexcept;

 private:
  struct TSource;
  static int Dispatch(_GSource* Source, int (*)(void*), void*);
  std::function<void()> FOnTimer;
  TSource* FSource = nullptr;
};

}  // namespace iw
