// Live spelling in a text view under a real display: typed words are underlined, a right click on
// one opens the suggestion menu and the chosen suggestion replaces the word.
#include <gtest/gtest.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>

#include <string>

#include "EditorTestKit.h"
#include "TestKit.h"
#include "editor/gui/TextViewSpelling.h"
#include "gui/GuiDriver.h"
#include "platform/gui/GtkPlatform.h"

using namespace iw;
using namespace iwtest;

namespace {

TEST(TextViewSpelling, UnderlinesTypedWordsAndReplacesOneWithASuggestion) {
  InstallGtkPlatform();
  TTempDir Dir;
  TIWSpellChecker Checker(WriteTestDictionary(Dir.Path(), {"a", "test", "is", "this"}));

  Gtk::Window Window;
  Gtk::TextView View;
  Window.set_default_size(400, 200);
  Window.add(View);
  View.show();
  TTextViewSpelling Spelling(View);
  ASSERT_TRUE(ShowAndFocus(Window));
  View.grab_focus();

  ASSERT_TRUE(Xdotool({"type", "--delay", "20", "this is a tset"}));
  using TR = TTextViewSpelling::TCharRange;
  ASSERT_TRUE(PumpUntil([&] { return Spelling.Underlined() == std::vector<TR>{{10, 4}}; }));

  Gdk::Rectangle R;
  View.get_iter_location(View.get_buffer()->get_iter_at_offset(11), R);
  int X = 0, Y = 0;
  View.buffer_to_window_coords(Gtk::TEXT_WINDOW_WIDGET, R.get_x(), R.get_y() + R.get_height() / 2, X, Y);
  int WX = 0, WY = 0;
  View.translate_coordinates(Window, X, Y, WX, WY);
  ASSERT_TRUE(Xdotool({"mousemove", "--window", XWindowId(Window), std::to_string(WX), std::to_string(WY)}));
  ASSERT_TRUE(Xdotool({"click", "3"}));
  ASSERT_TRUE(PumpUntil([&] { return Spelling.Menu() && Spelling.Menu()->get_mapped(); }));
  ASSERT_TRUE(PressKeys({"Down", "Return"}));
  ASSERT_TRUE(PumpUntil([&] { return View.get_buffer()->get_text() == "this is a test"; }))
      << View.get_buffer()->get_text();
  EXPECT_TRUE(PumpUntil([&] { return Spelling.Underlined().empty(); }));

  // A word the user ignores loses its underline in every registered edit.
  ASSERT_TRUE(Xdotool({"type", "--delay", "20", " wrods"}));
  ASSERT_TRUE(PumpUntil([&] { return Spelling.Underlined().size() == 1; }));
  Checker.IgnoreAll("wrods");
  EXPECT_TRUE(Spelling.Underlined().empty());
}

}  // namespace
