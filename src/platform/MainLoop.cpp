// Posted calls and the platform timer on the GLib default main context.
#include "platform/MainLoop.h"

#include <glib.h>
#include <unistd.h>

#include <cassert>

#include "platform/IdleCalls.h"
#include "platform/Notices.h"

// GLib hands a posted call to the main thread under locks of its own (futexes) that
// ThreadSanitizer cannot see. Without being told, it would take everything a worker wrote before
// posting for unordered with the call that reads it on the main thread.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define IW_TELL_THREAD_SANITIZER 1
extern "C" void __tsan_acquire(void* Address);
extern "C" void __tsan_release(void* Address);
#endif
#endif

namespace iw {

bool IsMainThread() noexcept {
  // The process's first thread has the process's id as its thread id; asked once per thread.
  thread_local const bool Main = ::gettid() == ::getpid();
  return Main;
}

void AssertMainThread() noexcept {
  assert(IsMainThread() && "process-wide objects are used from the main thread only");
}

namespace {
gboolean RunPosted(gpointer Data) {
  auto* Call = static_cast<std::function<void()>*>(Data);
#ifdef IW_TELL_THREAD_SANITIZER
  __tsan_acquire(Call);
#endif
  try {
    (*Call)();
  } catch (...) {
    HandleException(std::current_exception());
  }
  return G_SOURCE_REMOVE;
}

void FreePosted(gpointer Data) {
  delete static_cast<std::function<void()>*>(Data);
}

void Post(std::function<void()> Call, int Priority) {
  if (!Call) return;
  auto* Posted = new std::function<void()>(std::move(Call));
#ifdef IW_TELL_THREAD_SANITIZER
  __tsan_release(Posted);
#endif
  GSource* Source = g_idle_source_new();
  g_source_set_priority(Source, Priority);
  g_source_set_callback(Source, RunPosted, Posted, FreePosted);
  g_source_attach(Source, nullptr);
  g_source_unref(Source);
}
}  // namespace

void PostToMainLoop(std::function<void()> Call) {
  // posted calls run before redraws, as posted messages came before painting
  Post(std::move(Call), G_PRIORITY_DEFAULT);
}

void PostWhenIdle(std::function<void()> Call) {
  Post(std::move(Call), G_PRIORITY_DEFAULT_IDLE);
}

TPostTarget::TPostTarget() : FAlive(std::make_shared<std::atomic<bool>>(true)) {}

TPostTarget::~TPostTarget() {
  FAlive->store(false);
}

void TPostTarget::Post(std::function<void()> Call) {
  if (!Call) return;
  PostToMainLoop([Alive = FAlive, Call = std::move(Call)] {
    if (Alive->load()) Call();
  });
}

void ProcessPendingCalls() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

TPlatformTimer::TPlatformTimer(unsigned IntervalMs, std::function<void()> OnTimer) : FOnTimer(std::move(OnTimer)) {
  FSourceId = g_timeout_add(IntervalMs, &TPlatformTimer::Dispatch, this);
}

TPlatformTimer::~TPlatformTimer() {
  if (FSourceId) g_source_remove(FSourceId);
}

int TPlatformTimer::Dispatch(void* Data) {
  auto* Self = static_cast<TPlatformTimer*>(Data);
  // a copy, because the handler may destroy this timer and with it FOnTimer
  std::function<void()> Fn = Self->FOnTimer;
  try {
    if (Fn) Fn();
  } catch (...) {
    HandleException(std::current_exception());
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace iw
