// Quit signals through the main loop.
#include "shell/QuitSignals.h"

#include <glib-unix.h>

#include <csignal>
#include <exception>

#include "platform/Notices.h"
#include "shell/IWApps.h"

namespace iw {

namespace {

gboolean QuitBySignal(gpointer Data) {
  const int Signal = GPOINTER_TO_INT(Data);
  TIdeaweaveApp* App = IdeaweaveApp();
  if (!App) {
    std::signal(Signal, SIG_DFL);
    std::raise(Signal);
    return G_SOURCE_CONTINUE;
  }
  // A second signal while the first one's saves run (a failed save waits for the user's answer in
  // a dialog) must not close the windows from inside that dialog.
  static bool Closing = false;
  if (Closing) return G_SOURCE_CONTINUE;
  Closing = true;
  try {
    App->CloseAllDocuments();
  } catch (...) {
    HandleException(std::current_exception());
  }
  Closing = false;
  return G_SOURCE_CONTINUE;
}

}  // namespace

void InstallQuitSignals() {
  for (const int Signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(Signal, QuitBySignal, GINT_TO_POINTER(Signal));
}

}  // namespace iw
