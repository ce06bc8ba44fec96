// Quit signals through the main loop.
#include "shell/QuitSignals.h"

#include <glib-unix.h>

#include <algorithm>
#include <csignal>
#include <exception>
#include <functional>
#include <vector>

#include "editor/IWMindMapViewer.h"
#include "model/document/IWMindMaps.h"
#include "platform/Notices.h"
#include "platform/QuitRequests.h"
#include "shell/IWApps.h"

namespace iw {

namespace {

std::function<bool()>& ModalDialogCloser() {
  static std::function<bool()> Closer;
  return Closer;
}

// Set from the signal until the windows have been closed; a second signal meanwhile (a failed save
// waits for the user's answer in a dialog) must not close the windows from inside that dialog.
bool Closing = false;
// Turns of QuitStep spent answering dialogs; a dialog that comes back however it is answered (a
// save that keeps failing asks again after every Retry) is answered for a second at most, then left
// to the user.
constexpr int MaxDialogTurns = 20;
int DialogTurns = 0;

// Text typed into a dialog of a map that is still open (the note dialog) goes into that map as
// the dialog's OK would store it: the dialog is about to be answered as if closed, and the closing
// windows then save the map as they save every other change.
void StoreOpenDialogEdits() {
  const std::vector<TMindMapViewer*> Viewers = EditorInstances();
  for (TMindMapViewer* Viewer : Viewers) {
    if (std::ranges::find(EditorInstances(), Viewer) == EditorInstances().end()) continue;
    try {
      Viewer->MindMap().StoreUnstoredEdits();
    } catch (...) {
      HandleException(std::current_exception());
    }
  }
}

// Runs on the main loop until the quit is done: while a modal dialog that was open before the
// signal runs its own loop (a message box), the windows cannot close; it is answered as if closed
// and the windows close on a later turn, once its caller has gone on.
gboolean QuitStep(gpointer) {
  // A loop run from inside a callback (a dialog's, the "Saving Mind Map" window's) belongs to code
  // of a window that goes on once the loop returns: a save, the question about a failed one. Closing
  // windows from there would free a window under that code and leave its question without its
  // map, so the windows close only on a turn of the main loop itself.
  const bool InsideDialogLoop = g_main_depth() > 1;
  const bool Answering = DialogTurns < MaxDialogTurns;
  if (Answering || !InsideDialogLoop) StoreOpenDialogEdits();
  if (Answering) {
    ++DialogTurns;
    if (ModalDialogCloser() && ModalDialogCloser()()) return G_SOURCE_CONTINUE;
  }
  // Once the dialogs are the user's again, the quit waits for their callers: a question left open
  // keeps its window and the edits (the recovery file holds them too should the program be killed).
  if (InsideDialogLoop) return G_SOURCE_CONTINUE;
  try {
    if (TIdeaweaveApp* App = IdeaweaveApp()) App->CloseAllDocuments();
  } catch (...) {
    HandleException(std::current_exception());
  }
  Closing = false;
  return G_SOURCE_REMOVE;
}

gboolean QuitBySignal(gpointer Data) {
  const int Signal = GPOINTER_TO_INT(Data);
  if (!IdeaweaveApp()) {
    // The first-run questions come before the application object: the open one is ended as if
    // closed and the start-up, told here, goes no further.
    SetQuitSignalled();
    if (ModalDialogCloser() && ModalDialogCloser()()) return G_SOURCE_CONTINUE;
    std::signal(Signal, SIG_DFL);
    std::raise(Signal);
    return G_SOURCE_CONTINUE;
  }
  // The start-up's dialogs and steps learn of it here: a dialog answered below must not be followed
  // by the next one.
  SetQuitSignalled();
  if (Closing) return G_SOURCE_CONTINUE;
  Closing = true;
  DialogTurns = 0;
  g_timeout_add(50, QuitStep, nullptr);
  return G_SOURCE_CONTINUE;
}

}  // namespace

void InstallQuitSignals(std::function<bool()> CloseModalDialogs) {
  ModalDialogCloser() = std::move(CloseModalDialogs);
  for (const int Signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(Signal, QuitBySignal, GINT_TO_POINTER(Signal));
}

}  // namespace iw
