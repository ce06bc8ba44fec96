// The program's main window.
#pragma once

#include <gtkmm/window.h>

namespace iw {

class TIdeaweave2MainForm : public Gtk::Window {
public:
  TIdeaweave2MainForm();
};

}  // namespace iw
