// A top-level window as the form-state store sees it: its normal bounds, the state it is in, and
// whether it was maximized as a named value. The editor windows and the main window keep it alike.
#pragma once

#include <gdk/gdk.h>

#include "foundation/FormStates.h"
#include "platform/Forms.h"

namespace Gtk {
class Window;
}

namespace iw {

// The named value of the window states.
inline constexpr const char* WindowMaximizedValue = "WindowMaximized";

// What the window system last said of a window, and whether it was maximized before a full-screen
// mode of the program began.
struct TWindowModes {
  bool Maximized = false;
  bool Fullscreen = false;
  bool Iconified = false;
  bool WasMaximized = false;
  void Update(const GdkEventWindowState& Event) noexcept;
};

class TWindowFormState : public TCustomForm, public ICustomFormState {
 public:
  // Window starts at its default size; Modes is the window's own record of its state.
  TWindowFormState(const char* StateName, Gtk::Window& Window, const TWindowModes& Modes);

  TRect BoundsRect() const override { return FBounds; }
  void SetBounds(int Left, int Top, int Width, int Height) override;
  TFormBorderStyle BorderStyle() const override { return TFormBorderStyle::bsSizeable; }
  // A restored window keeps the restored place.
  TPosition Position() const override { return TPosition::poDesigned; }
  TWindowState WindowState() const override;
  void MakeFullyVisible() override;

  // A full-screen mode is no state of its own: the window keeps the state it had before.
  void GetCustomFormStateAsDictionary(TDictionary& Dictionary) override;
  void SetCustomFormStateAsDictionary(const TDictionary& Dictionary) override;

  // The window moved or was resized.
  void Configured();

 private:
  Gtk::Window& FWindow;
  const TWindowModes& FModes;
  TRect FBounds;
};

}  // namespace iw
