// A top-level window's stored state.
#include "shell/gui/WindowFormStates.h"

#include <gtkmm/window.h>

#include "foundation/Dictionaries.h"
#include "platform/Screen.h"

namespace iw {

// Tracks a window's modes and its last normal bounds for the form-state store. Update takes the
// modes from window-state events, and TWindowFormState reads them through a reference, so that
// record must outlive it. Configured asks WindowState first and ignores the sizes of a maximized,
// full-screen or minimized window, which keeps FBounds fit for restoring.
void TWindowModes::Update(const GdkEventWindowState& Event) noexcept {
  Maximized = (Event.new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  Fullscreen = (Event.new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  Iconified = (Event.new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
}

TWindowFormState::TWindowFormState(const char* StateName, Gtk::Window& Window, const TWindowModes& Modes)
    : TCustomForm(StateName, nullptr), FWindow(Window), FModes(Modes) {
  int Width = 0, Height = 0;
  Window.get_default_size(Width, Height);
  FBounds = TRect::FromBounds(0, 0, Width, Height);
}

void TWindowFormState::SetBounds(int Left, int Top, int Width, int Height) {
  FBounds = TRect::FromBounds(Left, Top, Width, Height);
  FWindow.resize(Width, Height);
  FWindow.move(Left, Top);
}

TWindowState TWindowFormState::WindowState() const {
  // Tested first because a window can be minimized and maximized at once.
  if (FModes.Iconified) return TWindowState::wsMinimized;
  return FModes.Maximized || FModes.Fullscreen ? TWindowState::wsMaximized : TWindowState::wsNormal;
}

void TWindowFormState::MakeFullyVisible() {
  // The centre of the bounds picks the monitor: Left 100 and Width 800 ask for x = 500.
  const TRect Area = GetMonitorWorkArea({FBounds.Left + FBounds.Width() / 2, FBounds.Top + FBounds.Height() / 2});
  if (Area.IsEmpty()) return;
  const TRect Fitted = FitRectInto(FBounds, Area);
  if (Fitted != FBounds) SetBounds(Fitted.Left, Fitted.Top, Fitted.Width(), Fitted.Height());
}

void TWindowFormState::GetCustomFormStateAsDictionary(TDictionary& Dictionary) {
  Dictionary.AddBool(WindowMaximizedValue, FModes.Fullscreen ? FModes.WasMaximized : FModes.Maximized);
}

void TWindowFormState::SetCustomFormStateAsDictionary(const TDictionary& Dictionary) {
  // A missing value counts as false, and false leaves the window as it is.
  if (Dictionary.GetBool(WindowMaximizedValue, false)) FWindow.maximize();
}

void TWindowFormState::Configured() {
  // A hidden window's position says nothing about where the user placed it.
  if (WindowState() != TWindowState::wsNormal || !FWindow.get_visible()) return;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  FWindow.get_position(Left, Top);
  FWindow.get_size(Width, Height);
  FBounds = TRect::FromBounds(Left, Top, Width, Height);
}

}  // namespace iw
