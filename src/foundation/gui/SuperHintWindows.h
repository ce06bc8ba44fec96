// The super hint window: a tooltip whose content shows a hint "@Title|Explanation" with the title
// in bold (and the command's shortcut) above the explanation, sized and laid out by the rules of
// foundation/SuperHints. Hints without the "@" mark show as ordinary tooltips.
#pragma once

#include <gtkmm/widget.h>

#include <memory>
#include <string_view>

#include "foundation/SuperHints.h"
#include "platform/ShortCuts.h"

namespace iw {

// The super hint window: the content of a super hint's tooltip, the title in bold above the
// explanation. This plain window takes the hints of controls only.
class THVSuperHintWindow : public Gtk::Widget {
 public:
  // The widest a hint grows before its lines wrap, in pixels.
  static constexpr int MaxHintWidth = 480;

  THVSuperHintWindow();
  // Whether this window shows the hint of a widget that lives there.
  virtual bool AcceptsControl(THintHost Host) const noexcept { return Host == THintHost::hhControl; }
  void SetParts(TSuperHintParts Parts);
  const TSuperHintParts& Parts() const noexcept { return FParts; }
  THintSize HintSize() const;

 protected:
  void get_preferred_width_vfunc(int& Minimum, int& Natural) const override;
  void get_preferred_height_vfunc(int& Minimum, int& Natural) const override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) override;

 private:
  TSuperHintParts FParts;
};

// The toolbar variant: also the items of toolbars, menu bars and popup menus.
class TTBSuperHintWindow : public THVSuperHintWindow {
 public:
  bool AcceptsControl(THintHost) const noexcept override { return true; }
};

// The class of super hint window in use, as the function that makes one: THVSuperHintWindow's
// until InstallToolbarSuperHints switches to TTBSuperHintWindow's.
using TSuperHintWindowClass = std::unique_ptr<THVSuperHintWindow> (*)();
TSuperHintWindowClass SuperHintWindowClass() noexcept;
template <class TWindow>
std::unique_ptr<THVSuperHintWindow> MakeSuperHintWindow() {
  return std::make_unique<TWindow>();
}

// Shows Hint as Widget's tooltip: a super hint when it starts with "@" and the installed window
// window class accepts where the widget lives, else an ordinary tooltip of the hint's first part. An empty
// hint removes the tooltip.
void SetWidgetHint(Gtk::Widget& Widget, std::string_view Hint, TShortCut ShortCut = scNone);

// Every action widget's hint from now on goes through SetWidgetHint; plain controls only.
void InstallSuperHints();
// Whether a hint (any tooltip window) is on screen.
bool HintShown();
// InstallSuperHints, and toolbars, menu bars and popup menus show super hints too.
void InstallToolbarSuperHints();

// From now on a shown tooltip goes after SuperHintHidePause when it shows a super hint, after
// HidePause otherwise, and its widget shows none again until the pointer has left it. The pause is
// measured by the timer pool's clock. Hints give way to menus as THintMenuGate says: none shows
// while a menu is open, and one on screen goes when a menu opens. UninstallHintHidePause lets
// tooltips stay as long as the toolkit keeps them, menus or not.
void InstallHintHidePause(int HidePause);
void UninstallHintHidePause();

}  // namespace iw
