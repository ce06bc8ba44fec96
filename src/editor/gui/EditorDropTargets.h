// The map control's drop target: what other programs drag onto the canvas (files, pictures, links
// and text) becomes a drop information that the control decides on.
#pragma once

#include <gdkmm/dragcontext.h>
#include <gtkmm/selectiondata.h>
#include <gtkmm/widget.h>

namespace iw {

class TMindMapEditor;

class TEditorDropTarget {
 public:
  // Registers Canvas as a drop site for Editor; the registration lasts as long as this object.
  TEditorDropTarget(Gtk::Widget& Canvas, TMindMapEditor& Editor);
  ~TEditorDropTarget();
  TEditorDropTarget(const TEditorDropTarget&) = delete;
  TEditorDropTarget& operator=(const TEditorDropTarget&) = delete;

 private:
  bool DragOver(const Glib::RefPtr<Gdk::DragContext>& Context, int X, int Y, guint Time);
  void DragLeave();
  bool Drop(const Glib::RefPtr<Gdk::DragContext>& Context, guint Time);
  void DataReceived(const Glib::RefPtr<Gdk::DragContext>& Context, int X, int Y, const Gtk::SelectionData& Data,
                    guint Time);
  // Whether Ctrl is held by the device that drags.
  bool CtrlHeld(const Glib::RefPtr<Gdk::DragContext>& Context) const;

  Gtk::Widget& FCanvas;
  TMindMapEditor& FEditor;
  sigc::connection FConnections[4];
};

}  // namespace iw
