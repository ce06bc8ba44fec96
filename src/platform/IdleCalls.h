// Work for the UI thread that waits until the main loop has nothing else to do.
#pragma once

#include <functional>

namespace iw {

// Queues Call on the GLib default main context below input, layout and redraws; it runs on the UI
// thread in a later iteration of the loop, never inside PostWhenIdle. Safe to call from any thread.
// An exception leaving Call goes to HandleException (platform/Notices.h).
void PostWhenIdle(std::function<void()> Call);

}  // namespace iw
