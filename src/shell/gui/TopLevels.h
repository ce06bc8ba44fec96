// The window a widget sits in, for the dialogs the editor window's parts open over it.
#pragma once

#include <gtkmm/widget.h>
#include <gtkmm/window.h>

namespace iw {

// The window W sits in, or nil while it is in none.
inline Gtk::Window* TopLevelOf(Gtk::Widget& W) {
  return dynamic_cast<Gtk::Window*>(W.get_toplevel());
}

}  // namespace iw
