// Driving a modal Gtk::Dialog from inside its own loop: the test's action runs once the dialog of
// the wanted type is on screen and has the keyboard; a dialog that never comes or that the action
// left open is cancelled after a while, so that a failing test cannot hang.
#pragma once

#include <gtest/gtest.h>

#include <glibmm/main.h>
#include <gtkmm/dialog.h>
#include <gtkmm/window.h>

#include <functional>

#include "gui/GuiDriver.h"

namespace iwtest {

// The mapped top-level window of type TD, or nullptr.
template <class TD>
TD* ShownDialog() {
  for (Gtk::Window* W : Gtk::Window::list_toplevels())
    if (W->get_mapped())
      if (auto* D = dynamic_cast<TD*>(W)) return D;
  return nullptr;
}

template <class TD>
class TDialogDriver {
 public:
  explicit TDialogDriver(std::function<void(TD&)> Action) {
    FPoll = Glib::signal_timeout().connect(
        [this, Action] {
          TD* D = ShownDialog<TD>();
          if (!D || FActed) return !FActed;
          FActed = true;
          // The action takes as long as the machine lets it; the minute counts from its end, and the
          // rescue is this dialog's only: a test may go on to a second dialog of the type, with a
          // driver of its own, which a rescue left behind would cancel.
          FRescue.disconnect();
          FClosed = D->signal_unmap().connect([this] {
            FGone = true;
            FRescue.disconnect();
          });
          if (!ShowAndFocus(*D)) ADD_FAILURE() << "the dialog did not take the focus";
          Action(*D);
          if (!FGone) Rescue();
          return false;
        },
        50);
    Rescue();
  }
  ~TDialogDriver() {
    FPoll.disconnect();
    FRescue.disconnect();
    FClosed.disconnect();
  }
  TDialogDriver(const TDialogDriver&) = delete;
  TDialogDriver& operator=(const TDialogDriver&) = delete;
  bool Acted() const noexcept { return FActed; }

 private:
  void Rescue() {
    FRescue.disconnect();
    FRescue = Glib::signal_timeout().connect(
        [] {
          if (TD* D = ShownDialog<TD>()) {
            ADD_FAILURE() << "the dialog stayed open";
            D->response(Gtk::RESPONSE_CANCEL);
          }
          return false;
        },
        60000);
  }

  sigc::connection FPoll, FRescue, FClosed;
  bool FActed = false;
  bool FGone = false;
};

}  // namespace iwtest
