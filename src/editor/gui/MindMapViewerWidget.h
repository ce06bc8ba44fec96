// The map canvas on screen: a drawing area that keeps a back buffer of its size, repaints it through
// the viewer when it is dirty, and turns GTK's input events (touch gestures included) into the
// viewer's.
#pragma once

#include <gtkmm/drawingarea.h>
#include <gtkmm/gesturezoom.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "editor/IWMindMapViewer.h"
#include "foundation/CairoSurfaces.h"

namespace iw {

// A hint ("@Title|Text" or a plain text) as tooltip markup: the title in bold above the text, for
// the map's hover hints. (Widgets show theirs as super hints, SetWidgetHint.)
std::string TitledHintMarkup(std::string_view Hint);

class TMindMapViewerWidget : public Gtk::DrawingArea, private IScrollWindowHost {
 public:
  TMindMapViewerWidget();
  // Shows the given viewer (an editing one), which the widget owns.
  explicit TMindMapViewerWidget(std::unique_ptr<TMindMapViewer> Viewer);
  ~TMindMapViewerWidget() override;

  TMindMapViewer& Viewer() noexcept { return *FViewer; }
  TMindMap& MindMap() noexcept { return FViewer->MindMap(); }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) override;
  void on_size_allocate(Gtk::Allocation& Allocation) override;
  bool on_button_press_event(GdkEventButton* Event) override;
  bool on_button_release_event(GdkEventButton* Event) override;
  bool on_motion_notify_event(GdkEventMotion* Event) override;
  bool on_scroll_event(GdkEventScroll* Event) override;
  bool on_key_press_event(GdkEventKey* Event) override;
  // The mouse gone elsewhere while a button may be down: a modal window that takes the input, the
  // keyboard focus taken away (and a grab of another window, connected in the constructor).
  void on_grab_notify(bool WasGrabbed) override;
  bool on_focus_out_event(GdkEventFocus* Event) override;

 private:
  void InvalidateWindow() override;
  void SetCursor(TViewCursor Cursor) override;
  void SetHint(const std::string& Hint) override;
  void CaptureMouse() override { FCaptured = true; }
  void ReleaseMouse() override { FCaptured = false; }
  bool HasMouseCapture() const override { return FCaptured; }
  void TakeFocus() override;
  // Feeds the tap recogniser; false, so that GTK still turns the first finger into mouse events.
  bool TouchEvent(GdkEventTouch* Event);
  bool QueryHint(int X, int Y, bool KeyboardTooltip, const Glib::RefPtr<Gtk::Tooltip>& Tooltip);

  std::unique_ptr<TMindMapViewer> FViewer;
  Glib::RefPtr<Gtk::GestureZoom> FZoomGesture;
  // The two taps are recognised only on a machine with a touch screen.
  bool FTouchTaps = false;
  TTouchGestureRecognizer FTouchTapRecognizer;
  std::optional<TImageSurface> FBuffer;
  bool FCaptured = false;
  // A hint on screen is asked for again once the view has changed.
  sigc::connection FHintRefresh;
};

}  // namespace iw
