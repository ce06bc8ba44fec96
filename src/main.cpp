// The program: every argument is a document to open; the start-up does the rest.
#include <gtkmm/main.h>

#include <string>
#include <vector>

#include "platform/gui/GtkPlatform.h"
#include "shell/gui/IW2Startup.h"

int main(int argc, char** argv) {
  std::vector<std::string> Params(argv + 1, argv + argc);
  int NoArgc = 1;
  Gtk::Main Kit(NoArgc, argv);
  // The screen's density is known from the start: the image module and the thumbnails ask for it.
  iw::InstallGtkPlatform();
  iw::TProgramStartup Startup(iw::ProgramStartupHooks());
  return Startup.Run(Params);
}
