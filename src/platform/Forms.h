// What code outside the GUI sees of a form: its stable class name (which names stored state, so it
// never comes from the C++ type), its place and size on the screen, its border, position rule and
// window state, and the shortcut search. The GUI's forms (platform/gui/GtkForms.h) implement it;
// tests drive the form-state store and the shortcut search through small fakes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Components.h"
#include "platform/Screen.h"
#include "platform/ShortCuts.h"

namespace iw {

enum class TFormBorderStyle : uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TPosition : uint8_t {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter,
};
enum class TWindowState : uint8_t { wsNormal, wsMinimized, wsMaximized };
enum class TDefaultMonitor : uint8_t { dmDesktop, dmPrimary, dmMainForm, dmActiveForm };

constexpr bool IsSizeableBorder(TFormBorderStyle B) noexcept {
  return B == TFormBorderStyle::bsSizeable || B == TFormBorderStyle::bsSizeToolWin;
}

class TCustomForm : public TComponent {
 public:
  TCustomForm(std::string_view ClassName, TComponent* AOwner);

  // The form's class name as stored state knows it ("TNodeGroupForm").
  const std::string& ClassName() const noexcept { return FClassName; }

  // The place of the window on the screen and its size (the normal bounds while maximized).
  virtual TRect BoundsRect() const = 0;
  virtual void SetBounds(int Left, int Top, int Width, int Height) = 0;
  int Left() const { return BoundsRect().Left; }
  int Top() const { return BoundsRect().Top; }
  int Width() const { return BoundsRect().Width(); }
  int Height() const { return BoundsRect().Height(); }
  void SetSize(int Width, int Height);

  virtual TFormBorderStyle BorderStyle() const = 0;
  virtual TPosition Position() const = 0;
  virtual TWindowState WindowState() const = 0;
  TDefaultMonitor DefaultMonitor() const noexcept { return FDefaultMonitor; }
  void SetDefaultMonitor(TDefaultMonitor Value) { FDefaultMonitor = Value; }
  // Moves the window so that it lies inside the work area of its monitor (shrinking it when larger).
  virtual void MakeFullyVisible() = 0;

  // Asked first by IsShortCut; true when it used the key.
  std::function<bool(TShortCut ShortCut)> OnShortCut;
  // The shortcut search of the form, run by its host window before the focused control sees the
  // key: OnShortCut. Forms of the program extend it (TFormEx searches its components).
  virtual bool IsShortCut(TShortCut ShortCut);

 private:
  std::string FClassName;
  TDefaultMonitor FDefaultMonitor = TDefaultMonitor::dmActiveForm;
};

// The rectangle moved (and, when larger, cut) so that it lies inside Area.
TRect FitRectInto(const TRect& Rect, const TRect& Area) noexcept;

}  // namespace iw
