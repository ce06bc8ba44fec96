// The wake-up: a GLib source that has a ready time while armed and none while asleep.
#include "platform/WakeUps.h"

#include <glib.h>

#include "platform/Notices.h"

namespace iw {

// A source of our own with a ready time instead of a GLib timeout: a timeout keeps firing at its
// interval, where this one stays asleep until it is armed.
struct TPlatformWakeUp::TSource {
  GSource Base;
  TPlatformWakeUp* Owner;
};

TPlatformWakeUp::TPlatformWakeUp(std::function<void()> OnTimer) : FOnTimer(std::move(OnTimer)) {
  static GSourceFuncs Funcs = {nullptr, nullptr, &TPlatformWakeUp::Dispatch, nullptr, nullptr, nullptr};
  FSource = reinterpret_cast<TSource*>(g_source_new(&Funcs, sizeof(TSource)));
  FSource->Owner = this;
  g_source_set_name(&FSource->Base, "iw-wake-up");
  g_source_attach(&FSource->Base, nullptr);
}

TPlatformWakeUp::~TPlatformWakeUp() {
  FSource->Owner = nullptr;
  g_source_destroy(&FSource->Base);
  g_source_unref(&FSource->Base);
}

void TPlatformWakeUp::Arm(uint32_t DelayMs) {
  g_source_set_ready_time(&FSource->Base, g_get_monotonic_time() + static_cast<gint64>(DelayMs) * 1000);
}

void TPlatformWakeUp::Disarm() {
  g_source_set_ready_time(&FSource->Base, -1);
}

bool TPlatformWakeUp::Armed() const noexcept {
  return g_source_get_ready_time(&FSource->Base) != -1;
}

int TPlatformWakeUp::Dispatch(GSource* Source, GSourceFunc, gpointer) {
  auto* S = reinterpret_cast<TSource*>(Source);
  // asleep again unless the handler arms it; the ready time would otherwise stay in the past
  g_source_set_ready_time(Source, -1);
  if (!S->Owner) return G_SOURCE_CONTINUE;
  // a copy, because the handler may destroy the object and with it FOnTimer
  std::function<void()> Fn = S->Owner->FOnTimer;
  try {
    if (Fn) Fn();
  } catch (...) {
    HandleException(std::current_exception());
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace iw
