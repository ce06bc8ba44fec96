// The program: starts GTK and shows the main window until it is closed.
#include <gtkmm/application.h>

#include "model/ModelServiceOwner.h"
#include "model/PangoStyleData.h"
#include "shell/gui/IW2Main.h"

int main(int argc, char** argv) {
  // The model's services for the program's life: the windows and their maps go before them.
  iw::TModelServiceOwner Services({.StyleDataFactory = iw::CreatePangoStyleData});
  auto App = Gtk::Application::create("org.halvorntools.ideaweave", Gio::APPLICATION_HANDLES_OPEN | Gio::APPLICATION_NON_UNIQUE);
  iw::TIdeaweave2MainForm* Window = nullptr;
  App->signal_activate().connect([&] {
    if (!Window) {
      Window = new iw::TIdeaweave2MainForm();
      App->add_window(*Window);
      Window->signal_hide().connect([&] { delete Window; Window = nullptr; });
    }
    Window->present();
  });
  App->signal_open().connect([&](const Gio::Application::type_vec_files&, const Glib::ustring&) {
    App->activate();
  });
  return App->run(argc, argv);
}
