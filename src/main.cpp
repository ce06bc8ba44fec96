// The program: every argument is a document to open; the start-up does the rest.
#include <gtkmm/main.h>

#include <string>
#include <vector>

#include "shell/gui/IW2Startup.h"

int main(int argc, char** argv) {
  std::vector<std::string> Params(argv + 1, argv + argc);
  int NoArgc = 1;
  Gtk::Main Kit(NoArgc, argv);
  iw::TProgramStartup Startup(iw::ProgramStartupHooks());
  return Startup.Run(Params);
}
