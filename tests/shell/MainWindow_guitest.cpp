// The main window opens with its title and closes normally.
#include <gtest/gtest.h>
#include <gtkmm/main.h>

#include "shell/gui/IW2Main.h"

namespace {
void Pump() {
  while (Gtk::Main::events_pending()) Gtk::Main::iteration(false);
}
}  // namespace

TEST(MainWindow, OpensAndCloses) {
  iw::TIdeaweave2MainForm Form;
  Form.show();
  for (int I = 0; I < 200 && !Form.get_mapped(); ++I) Gtk::Main::iteration(true);
  Pump();
  EXPECT_TRUE(Form.get_mapped());
  EXPECT_EQ(Form.get_title(), "Ideaweave");
  Form.close();
  Pump();
  EXPECT_FALSE(Form.get_visible());
}
