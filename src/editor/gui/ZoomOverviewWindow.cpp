// The overview window: its drawing area hands events to the display-free overview.
#include "editor/gui/ZoomOverviewWindow.h"

#include <cmath>

#include "foundation/CairoContext.h"
#include "foundation/Localization.h"
#include "platform/Screen.h"

namespace iw {

// Shows the overview in a small utility window and feeds it mouse, size and focus events.
// FOverview holds the drag and paint logic; the handlers pass it points in the drawing area's
// coordinates and then call Repaint, which queues a draw only if the overview asks for one.
// Refresh queues a draw regardless. Escape and loss of focus both end a drag.
TZoomOverviewWindow::TZoomOverviewWindow() : FOverview(ScreenPixelsPerInch()) {
  set_type_hint(Gdk::WINDOW_TYPE_HINT_UTILITY);
  set_title(Translate("overview_panel_title_condensed", "Overview"));
  FArea.set_tooltip_text(
      Translate("overview_panel_hint_message",
                "Drag left button to Pan\\nDrag right button to Zoom\\nDouble Click to Pan to point"));
  // The overview is sized first, because the window's default size is read back from it on the
  // next line.
  FOverview.Resize(ScaleToScreen(178), ScaleToScreen(71));
  set_default_size(FOverview.PreferredWidth(), FOverview.ClientHeight());
  FArea.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK);
  FArea.signal_draw().connect([this](const Cairo::RefPtr<Cairo::Context>& Cr) {
    TCairoContext C(Cr->cobj(), TAddRef{});
    FOverview.Paint(C);
    return true;
  });
  FArea.signal_size_allocate().connect([this](Gtk::Allocation& A) { FOverview.Resize(A.get_width(), A.get_height()); });
  FArea.signal_button_press_event().connect([this](GdkEventButton* E) {
    const TPoint P{static_cast<int>(E->x), static_cast<int>(E->y)};
    // GTK delivers the ordinary presses of a double click as well, so MouseDown has already run by
    // the time DoubleClick is called. MouseDown receives false for every button but the left one.
    if (E->type == GDK_2BUTTON_PRESS && E->button == 1)
      FOverview.DoubleClick(P);
    else if (E->type == GDK_BUTTON_PRESS)
      FOverview.MouseDown(E->button == 1, P);
    Repaint();
    return true;
  });
  FArea.signal_motion_notify_event().connect([this](GdkEventMotion* E) {
    FOverview.MouseMove({static_cast<int>(E->x), static_cast<int>(E->y)});
    Repaint();
    return true;
  });
  FArea.signal_button_release_event().connect([this](GdkEventButton* E) {
    FOverview.MouseUp({static_cast<int>(E->x), static_cast<int>(E->y)});
    Repaint();
    return true;
  });
  add(FArea);
  FArea.show();
}

void TZoomOverviewWindow::Repaint() {
  if (FOverview.NeedsRepaint) FArea.queue_draw();
}

void TZoomOverviewWindow::Refresh() {
  FArea.queue_draw();
}

bool TZoomOverviewWindow::on_key_press_event(GdkEventKey* E) {
  // The mask drops lock keys such as Caps Lock, so only real modifiers pass Escape on to the
  // window.
  if (E->keyval == GDK_KEY_Escape && (E->state & gtk_accelerator_get_default_mod_mask()) == 0) {
    FOverview.EndDrag();
    FArea.queue_draw();
    return true;
  }
  return Gtk::Window::on_key_press_event(E);
}

bool TZoomOverviewWindow::on_focus_out_event(GdkEventFocus* E) {
  FOverview.EndDrag();
  FArea.queue_draw();
  return Gtk::Window::on_focus_out_event(E);
}

}  // namespace iw
