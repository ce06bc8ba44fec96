// Driving the layout mode dialog under a display with real input: finding it on screen, clicking
// its list items and buttons, and acting once it shows while its modal loop runs.
#pragma once

#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <functional>
#include <string>

#include "editor/gui/LayoutModeForm.h"
#include "gui/GuiDriver.h"
#include "platform/gui/GtkForms.h"

namespace iwtest {

inline iw::TLayoutModeForm* ShownLayoutForm() {
  for (Gtk::Window* W : Gtk::Window::list_toplevels())
    if (W->get_mapped())
      if (auto* F = dynamic_cast<iw::TLayoutModeForm*>(iw::HostedForm(*W))) return F;
  return nullptr;
}

// Moves the pointer to the centre of Area (in Widget's coordinates) and clicks Count times.
inline bool ClickIn(Gtk::Widget& Widget, const Gdk::Rectangle& Area, int Count = 1) {
  auto* Top = dynamic_cast<Gtk::Window*>(Widget.get_toplevel());
  int X = 0, Y = 0;
  if (!Top || !Widget.translate_coordinates(*Top, Area.get_x() + Area.get_width() / 2,
                                            Area.get_y() + Area.get_height() / 2, X, Y))
    return false;
  return Xdotool({"mousemove", "--window", XWindowId(*Top), std::to_string(X), std::to_string(Y)}) &&
         Xdotool({"click", "--repeat", std::to_string(Count), "--delay", "80", "1"});
}

inline bool ClickWidget(Gtk::Widget& W) {
  return ClickIn(W, Gdk::Rectangle(0, 0, W.get_allocated_width(), W.get_allocated_height()));
}

inline bool ClickItem(iw::TLayoutModeForm& F, iw::TLayoutMode Mode, int Count = 1) {
  const int Index = F.Choice().IndexOfMode(Mode);
  Gdk::Rectangle R;
  return Index >= 0 && F.ListView.get_cell_rect(Gtk::TreeModel::Path(std::to_string(Index)), R) &&
         ClickIn(F.ListView, R, Count);
}

// Runs Action once the layout dialog is on screen; closes it after a few seconds should the
// action leave it open, so that a failing test cannot hang.
class TLayoutDialogDriver {
 public:
  explicit TLayoutDialogDriver(std::function<void(iw::TLayoutModeForm&)> Action) {
    FPoll = Glib::signal_timeout().connect(
        [this, Action] {
          iw::TLayoutModeForm* F = ShownLayoutForm();
          if (!F || !PumpUntil([&] { return F->ListView.get_allocated_width() > 1; })) return true;
          ShowAndFocus(*F->HostWindow());
          FActed = true;
          Action(*F);
          return false;
        },
        50);
    FRescue = Glib::signal_timeout().connect(
        [this] {
          if (iw::TLayoutModeForm* F = ShownLayoutForm()) {
            ADD_FAILURE() << (FActed ? "the action did not close the dialog" : "no dialog was seen");
            F->SetModalResult(iw::mrAbort);
          }
          return false;
        },
        10000);
  }
  ~TLayoutDialogDriver() {
    FPoll.disconnect();
    FRescue.disconnect();
  }

 private:
  sigc::connection FPoll, FRescue;
  bool FActed = false;
};

}  // namespace iwtest
