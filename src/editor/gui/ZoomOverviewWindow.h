// The zoom overview's floating tool window.
#pragma once

#include <gtkmm/drawingarea.h>
#include <gtkmm/window.h>

#include "editor/ZoomOverview.h"

namespace iw {

class TZoomOverviewWindow : public Gtk::Window {
 public:
  TZoomOverviewWindow();
  TZoomOverView& Overview() noexcept { return FOverview; }
  // Repaints when the overview asks for it (after the editor moved, for example).
  void Refresh();

 protected:
  bool on_key_press_event(GdkEventKey* Event) override;
  bool on_focus_out_event(GdkEventFocus* Event) override;

 private:
  void Repaint();
  Gtk::DrawingArea FArea;
  TZoomOverView FOverview;
};

}  // namespace iw
