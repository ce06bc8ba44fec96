// Driving real windows in GUI tests: running GTK's events until something happened, real input
// through xdotool (XTEST events, as a user's keyboard makes them), and the pixels the X server
// shows for a window.
#pragma once

#include <gdkmm/pixbuf.h>
#include <gtkmm/window.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "RunProgram.h"

namespace iwtest {

// Runs GTK's events until Done answers true or TimeoutMs passed; answers Done(). The limit only ends
// a wait that failed; it is long enough for a machine that also builds and runs other tests.
bool PumpUntil(const std::function<bool()>& Done, int TimeoutMs = 30000);
// Runs GTK's events for about Ms milliseconds.
void PumpFor(int Ms);
// Runs a program (Args[0] its path) while GTK keeps handling events, so that it can talk to this
// process through the X server (a clipboard owned here, a window of this test).
TRunResult RunWithEvents(const std::vector<std::string>& Args);
// Runs xdotool with Args while GTK keeps handling events; true when it exited with 0.
bool Xdotool(const std::vector<std::string>& Args);
// The X window id of a realized window.
std::string XWindowId(Gtk::Window& Window);
// Shows Window, gives it the X input focus and waits until GTK sees it focused.
bool ShowAndFocus(Gtk::Window& Window);
// Presses keys ("ctrl+s", "F5", "q") on the focused window and lets GTK handle them.
bool PressKeys(const std::vector<std::string>& Keys);
// The window's pixels as the X server has them, after pending drawing is done.
Glib::RefPtr<Gdk::Pixbuf> GrabWindow(Gtk::Window& Window);
// $RRGGBB of one pixel.
uint32_t PixelAt(const Glib::RefPtr<Gdk::Pixbuf>& Pixbuf, int X, int Y);
// The program running this test (for tests that start it again).
std::string SelfPath();

}  // namespace iwtest
