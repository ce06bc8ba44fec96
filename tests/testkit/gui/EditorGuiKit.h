// Helpers of the editor's GUI tests: the dialog of a form class on screen, clicks into widgets with
// real input, and a driver that acts on a modal dialog from inside its modal loop.
#pragma once

#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/dialog.h>
#include <gtkmm/label.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/window.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/GuiDriver.h"
#include "platform/gui/GtkForms.h"

namespace iwtest {

// The mapped window that shows a form of type TF; nil when there is none.
template <class TF>
TF* ShownForm() {
  for (Gtk::Window* W : Gtk::Window::list_toplevels())
    if (W->get_mapped())
      if (auto* F = dynamic_cast<TF*>(iw::HostedForm(*W))) return F;
  return nullptr;
}

// The focused, mapped window of type TW titled Title.
template <class TW>
TW* ShownWindow(const std::string& Title) {
  for (Gtk::Window* W : Gtk::Window::list_toplevels())
    if (auto* D = dynamic_cast<TW*>(W); D && D->get_mapped() && D->has_toplevel_focus() && D->get_title() == Title)
      return D;
  return nullptr;
}

// The menu item of Menu whose caption is Caption (without its access key).
inline Gtk::MenuItem* ItemLabeled(Gtk::Menu& Menu, const std::string& Caption) {
  auto HasLabel = [&](Gtk::Widget& W, auto& Self) -> bool {
    if (auto* L = dynamic_cast<Gtk::Label*>(&W)) return L->get_text() == Caption;
    if (auto* C = dynamic_cast<Gtk::Container*>(&W))
      for (Gtk::Widget* Child : C->get_children())
        if (Self(*Child, Self)) return true;
    return false;
  };
  for (Gtk::Widget* W : Menu.get_children())
    if (auto* Item = dynamic_cast<Gtk::MenuItem*>(W); Item && HasLabel(*Item, HasLabel)) return Item;
  return nullptr;
}

// Moves the pointer onto a shown menu item; Click clicks it too.
enum class TPointerAction { paHover, paClick };
inline bool PointAt(Gtk::MenuItem& Item, TPointerAction Action) {
  if (!PumpUntil([&] { return Item.get_mapped() && Item.get_allocated_height() > 1; })) return false;
  int X = 0, Y = 0;
  Item.get_window()->get_origin(X, Y);
  const Gtk::Allocation A = Item.get_allocation();
  const int CX = X + A.get_x() + A.get_width() / 2, CY = Y + A.get_y() + A.get_height() / 2;
  if (!Xdotool({"mousemove", std::to_string(CX), std::to_string(CY)})) return false;
  return Action == TPointerAction::paHover || Xdotool({"click", "1"});
}

// Follows Path from an open menu: hovers each submenu item, clicks the last item.
inline bool ChooseFromMenu(Gtk::Menu& Menu, const std::vector<std::string>& Path) {
  Gtk::Menu* Current = &Menu;
  for (size_t I = 0; I < Path.size(); ++I) {
    if (!PumpUntil([&] { return Current->get_mapped(); })) return false;
    Gtk::MenuItem* Item = ItemLabeled(*Current, Path[I]);
    if (!Item) return false;
    const bool Last = I + 1 == Path.size();
    if (!PointAt(*Item, Last ? TPointerAction::paClick : TPointerAction::paHover)) return false;
    if (!Last) Current = Item->get_submenu();
    if (!Current) return false;
  }
  return true;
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

// Runs Action on the dialog of form class TF once it is on screen and Ready answers true; ends it
// with mrAbort should the dialog not become ready within a minute or the action leave it open for
// another minute, so that a failing test cannot hang (the margins are for loaded machines: an
// action's dialog took more than twenty seconds to close beside a full build). Keep the
// driver alive while the dialog runs; it disconnects its timers when it goes.
template <class TF>
class TFormDriver {
 public:
  TFormDriver(std::function<bool(TF&)> Ready, std::function<void(TF&)> Action) {
    FPoll = Glib::signal_timeout().connect(
        [this, Ready, Action] {
          TF* F = ShownForm<TF>();
          if (!F || !Ready(*F)) return true;
          FActed = true;
          // The action takes as long as the machine lets it; the minute counts from its end, and the
          // rescue is this dialog's only: a second dialog of the form class that the test opens
          // after it has a driver of its own.
          FRescue.disconnect();
          if (Gtk::Window* Host = F->HostWindow())
            FClosed = Host->signal_unmap().connect([this] {
              FGone = true;
              FRescue.disconnect();
            });
          Action(*F);
          if (!FGone) Rescue(60000);
          return false;
        },
        50);
    Rescue(60000);
  }
  ~TFormDriver() {
    FPoll.disconnect();
    FRescue.disconnect();
    FClosed.disconnect();
  }
  TFormDriver(const TFormDriver&) = delete;
  TFormDriver& operator=(const TFormDriver&) = delete;
  bool Acted() const noexcept { return FActed; }

 private:
  void Rescue(unsigned Ms) {
    FRescue = Glib::signal_timeout().connect(
        [this] {
          if (TF* F = ShownForm<TF>()) {
            ADD_FAILURE() << (FActed ? "the action did not close the dialog" : "no ready dialog was seen");
            F->SetModalResult(iw::mrAbort);
          }
          return false;
        },
        Ms);
  }

  sigc::connection FPoll, FRescue, FClosed;
  bool FActed = false;
  bool FGone = false;
};

// No dialog is on screen.
inline bool NoDialogShown() {
  for (Gtk::Window* W : Gtk::Window::list_toplevels())
    if (dynamic_cast<Gtk::Dialog*>(W) && W->get_mapped()) return false;
  return true;
}

// Every Ms, cancels a dialog still on screen, as a failure of the test: a test that failed to
// answer a dialog cannot hang. Until disconnected.
inline sigc::connection CancelDialogsLeftOpen(int Ms = 90000) {
  return Glib::signal_timeout().connect(
      [] {
        for (Gtk::Window* W : Gtk::Window::list_toplevels())
          if (auto* D = dynamic_cast<Gtk::Dialog*>(W); D && D->get_mapped()) {
            ADD_FAILURE() << "a dialog was left open: " << D->get_title();
            D->response(Gtk::RESPONSE_CANCEL);
          }
        return true;
      },
      Ms);
}

// Answers the next question box on screen with the keyboard (a Gtk::MessageDialog with a button
// for Response) by a click on that button, and keeps its text in Question. Then, when given, runs
// at each poll after the answer until it answers false (the next step of a dialog the answer
// returns to). Polls every 100 ms until disconnected.
inline sigc::connection AnswerQuestionBox(int Response, std::string& Question, std::function<bool()> Then = {}) {
  return Glib::signal_timeout().connect(
      [Response, &Question, Then] {
        if (!Question.empty()) return Then && Then();
        for (Gtk::Window* W : Gtk::Window::list_toplevels())
          if (auto* Box = dynamic_cast<Gtk::MessageDialog*>(W); Box && Box->get_mapped() && Box->has_toplevel_focus())
            if (Gtk::Widget* Button = Box->get_widget_for_response(Response)) {
              Question = Box->property_text().get_value();
              ClickWidget(*Button);
              break;
            }
        return true;
      },
      100);
}

}  // namespace iwtest
