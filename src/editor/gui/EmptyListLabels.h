// The line an inspector list shows over itself while it has no rows ("No Slides Defined").
#pragma once

namespace Gtk {
class Label;
class Overlay;
}  // namespace Gtk

namespace iw {

// Lays Label over the top of Overlay's list: centred, greyed, letting the pointer through to the
// list, and hidden until its owner shows it.
void AddEmptyListLabel(Gtk::Overlay& Overlay, Gtk::Label& Label);

}  // namespace iw
