// main of the GUI test programs: GTK is initialised once, then the tests run on the main thread.
#include <gtest/gtest.h>
#include <gtkmm/main.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  Gtk::Main Kit(argc, argv);
  return RUN_ALL_TESTS();
}
