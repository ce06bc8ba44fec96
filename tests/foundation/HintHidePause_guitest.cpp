// How long tooltips stay once the hide pause is installed: an ordinary hint for the pause given, a
// super hint for a minute; an expired hint does not come back while the pointer stays on its widget,
// and comes back once the pointer has left it.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/window.h>

#include <string>

#include "foundation/SuperHints.h"
#include "foundation/gui/SuperHintWindows.h"
#include "gui/GuiDriver.h"
#include "platform/Clock.h"

using namespace iw;
using namespace iwtest;

namespace {

bool TooltipShown() {
  for (Gtk::Window* W : Gtk::Window::list_toplevels())
    if (W->get_mapped() && W->get_type_hint() == Gdk::WINDOW_TYPE_HINT_TOOLTIP) return true;
  return false;
}

class HintHidePauseGui : public testing::Test {
 protected:
  void SetUp() override {
    InstallHintHidePause(ApplicationHintHidePause);
    Window.set_default_size(200, 100);
    Button.set_label("Hinted");
    Button.set_halign(Gtk::ALIGN_CENTER);
    Button.set_valign(Gtk::ALIGN_CENTER);
    Window.add(Button);
    Window.show_all();
    ASSERT_TRUE(ShowAndFocus(Window));
  }
  void TearDown() override {
    Xdotool({"mousemove", "0", "0"});
    PumpFor(100);
    UninstallHintHidePause();
  }
  bool Hover() {
    int X = 0, Y = 0;
    Button.translate_coordinates(Window, Button.get_allocated_width() / 2, Button.get_allocated_height() / 2, X, Y);
    return Xdotool({"mousemove", "--window", XWindowId(Window), std::to_string(X), std::to_string(Y)}) &&
           Xdotool({"mousemove_relative", "1", "1"});
  }
  // Shows the hint, lets Pause less a second pass (still up), then two more seconds (gone).
  void ExpectLifetime(int Pause) {
    ASSERT_TRUE(Hover());
    ASSERT_TRUE(PumpUntil(TooltipShown, 30000)) << "no tooltip came up";
    Clock.Advance(static_cast<uint32_t>(Pause - 1000));
    PumpFor(400);
    EXPECT_TRUE(TooltipShown()) << "still up before " << Pause << " ms";
    Clock.Advance(2000);
    EXPECT_TRUE(PumpUntil([] { return !TooltipShown(); }, 5000)) << "gone after " << Pause << " ms";
  }

  TManualClock Clock{1000};
  Gtk::Window Window;
  Gtk::Button Button;
};

TEST_F(HintHidePauseGui, AnOrdinaryHintGoesAfterThePauseAndComesBackOnlyAfterLeaving) {
  SetWidgetHint(Button, "Plain words");
  ExpectLifetime(ApplicationHintHidePause);
  ASSERT_TRUE(Xdotool({"mousemove_relative", "--", "-1", "-1"}));
  SetWidgetHint(Button, "Plain words");  // an action refreshing its widget
  PumpFor(1500);
  EXPECT_FALSE(TooltipShown()) << "none again while the pointer stays";
  ASSERT_TRUE(Xdotool({"mousemove", "0", "0"}));
  PumpFor(300);
  ExpectLifetime(ApplicationHintHidePause);
}

TEST_F(HintHidePauseGui, ASuperHintStaysAMinute) {
  SetWidgetHint(Button, "@Save|Writes the map to disk");
  ExpectLifetime(SuperHintHidePause);
}

}  // namespace
