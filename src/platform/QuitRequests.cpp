// The record of a quit signal.
#include "platform/QuitRequests.h"

#include <atomic>

namespace iw {

namespace {
// Set on the main loop, but read wherever a step may want to stop.
std::atomic<bool> Signalled{false};
}  // namespace

bool QuitSignalled() noexcept {
  return Signalled.load();
}

void SetQuitSignalled() noexcept {
  Signalled.store(true);
}

}  // namespace iw
