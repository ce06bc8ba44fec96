// Posted calls and the platform timer on the GLib default main context.
#include "platform/MainLoop.h"

#include <glib.h>
#include <unistd.h>

#include <cassert>

#include "platform/IdleCalls.h"
#include "platform/Notices.h"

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
  GSource* Source = g_idle_source_new();
  g_source_set_priority(Source, Priority);
  g_source_set_callback(Source, RunPosted, new std::function<void()>(std::move(Call)), FreePosted);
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
