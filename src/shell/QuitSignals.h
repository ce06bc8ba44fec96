// Ending the program by a signal (a logout, a service manager, a package upgrade) as a normal quit.
#pragma once

#include <functional>

namespace iw {

// From now on SIGTERM, SIGINT and SIGHUP reach the main loop and close every document window as
// the user's quit does: modified documents are saved as closing their window saves them, and the
// program ends once the last window has gone. A signal while no application object exists ends the
// open dialog (a first-run question), after which the start-up ends, or without one the program at
// once, as it would without this: nothing is open that could be lost.
// CloseModalDialogs answers every open modal dialog as if the user had closed it and tells whether
// there was one; the windows close once none is open any more. Text typed into a dialog of an open
// map (the note dialog) is stored into the map first, as the dialog's OK would store it. The signal is recorded
// (QuitSignalled, platform/MainLoop.h), so that the start-up opens no further dialog or window.
void InstallQuitSignals(std::function<bool()> CloseModalDialogs);

}  // namespace iw
