// The empty-list line of the inspector lists.
#include "editor/gui/EmptyListLabels.h"

#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

namespace iw {

void AddEmptyListLabel(Gtk::Overlay& Overlay, Gtk::Label& Label) {
  Label.set_halign(Gtk::ALIGN_CENTER);
  Label.set_valign(Gtk::ALIGN_START);
  Label.set_margin_top(12);
  Label.set_sensitive(false);
  Label.set_no_show_all(true);
  Overlay.add_overlay(Label);
  Overlay.set_overlay_pass_through(Label, true);
}

}  // namespace iw
