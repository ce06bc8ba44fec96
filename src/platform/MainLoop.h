// The main loop as the rest of the program sees it: calls queued for the UI thread (what posted
// window messages were) and the periodic platform timer that the timer pool runs on.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace iw {

// True on the program's main thread, the UI thread that runs the main loop. The process-wide
// objects (the style manager, the filer factory, the picture stores and caches, the text measuring
// objects, the timer pool, the settings store, ...) belong to it: worker threads get their own
// pango contexts and never touch the model.
bool IsMainThread() noexcept;
// Stops a debug build with a message when the caller is not on the main thread.
void AssertMainThread() noexcept;

// Queues Call on the GLib default main context; it runs on the UI thread in a later iteration of
// the loop, never inside PostToMainLoop. Safe to call from any thread. An exception leaving Call
// goes to HandleException (platform/Notices.h).
void PostToMainLoop(std::function<void()> Call);

// A receiver of posted calls that may go away before they run (a window, an editor control): calls
// posted through it are dropped once it is destroyed. Destroy it on the UI thread; Post may be
// called from any thread while it exists.
class TPostTarget {
 public:
  TPostTarget();
  ~TPostTarget();
  TPostTarget(const TPostTarget&) = delete;
  TPostTarget& operator=(const TPostTarget&) = delete;
  void Post(std::function<void()> Call);

 private:
  std::shared_ptr<std::atomic<bool>> FAlive;
};

// Runs every call and event that is ready on the default main context without waiting (tests and
// modal waits).
void ProcessPendingCalls();

// A repeating timeout on the default main context, running while the object exists. An exception
// leaving OnTimer goes to HandleException. The object may be destroyed from inside its own OnTimer.
class TPlatformTimer {
 public:
  TPlatformTimer(unsigned IntervalMs, std::function<void()> OnTimer);
  ~TPlatformTimer();
  TPlatformTimer(const TPlatformTimer&) = delete;
  TPlatformTimer& operator=(const TPlatformTimer&) = delete;

 private:
  static int Dispatch(void* Data);
  std::function<void()> FOnTimer;
  unsigned FSourceId = 0;
};

}  // namespace iw
