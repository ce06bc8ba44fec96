// The super hint window: a tooltip whose content shows a hint "@Title|Explanation" with the title
// in bold (and the command's shortcut) above the explanation, sized and laid out by the rules of
// foundation/SuperHints. Hints without the "@" mark show as ordinary tooltips.
#pragma once

#include <gtkmm/widget.h>

#include <string_view>

#include "foundation/SuperHints.h"
#include "platform/ShortCuts.h"

namespace iw {

// The content of a super hint's tooltip.
class TSuperHintView : public Gtk::Widget {
 public:
  // The widest a hint grows before its lines wrap, in pixels.
  static constexpr int MaxHintWidth = 480;

  TSuperHintView();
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

// Shows Hint as Widget's tooltip: a super hint when it starts with "@" and the installed window
// kind accepts where the widget lives, else an ordinary tooltip of the hint's first part. An empty
// hint removes the tooltip.
void SetWidgetHint(Gtk::Widget& Widget, std::string_view Hint, TShortCut ShortCut = scNone);

// Every action widget's hint from now on goes through SetWidgetHint; plain controls only.
void InstallSuperHints();
// InstallSuperHints, and toolbars, menu bars and popup menus show super hints too.
void InstallToolbarSuperHints();
TSuperHintWindowKind SuperHintWindowKind() noexcept;

// From now on a shown tooltip goes after SuperHintHidePause when it shows a super hint, after
// HidePause otherwise, and its widget shows none again until the pointer has left it. The pause is
// measured by the timer pool's clock. UninstallHintHidePause lets tooltips stay as long as the
// toolkit keeps them.
void InstallHintHidePause(int HidePause);
void UninstallHintHidePause();

}  // namespace iw
