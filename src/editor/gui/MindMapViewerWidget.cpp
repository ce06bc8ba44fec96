// GTK events in, the back buffer out.
#include "editor/gui/MindMapViewerWidget.h"

#include <gdkmm/cursor.h>
#include <glibmm/main.h>
#include <glibmm/markup.h>
#include <gtkmm/settings.h>
#include <gtkmm/tooltip.h>
#include <sigc++/adaptors/track_obj.h>

#include <cmath>

#include "foundation/CairoContext.h"
#include "foundation/TouchCaps.h"
#include "foundation/gui/SuperHintWindows.h"
#include "platform/gui/ShortCutKeys.h"

namespace iw {

namespace {

TShiftState ShiftOf(guint State) {
  using enum TShiftStateItem;
  TShiftState S;
  if (State & GDK_SHIFT_MASK) S.Include(ssShift);
  if (State & GDK_CONTROL_MASK) S.Include(ssCtrl);
  if (State & GDK_MOD1_MASK) S.Include(ssAlt);
  if (State & GDK_BUTTON1_MASK) S.Include(ssLeft);
  if (State & GDK_BUTTON2_MASK) S.Include(ssMiddle);
  if (State & GDK_BUTTON3_MASK) S.Include(ssRight);
  return S;
}

// The back buffer of a widget's window: with X11's shared memory extension an image that the X
// server reads in place, where a paint of a plain image converts it and sends it whole (4 to 5 ms
// for a window's map area, at every repaint). A plain image where the window offers none, or before
// the widget has a window.
TImageSurface MakeBackBuffer(Gtk::Widget& Widget, int Width, int Height) {
  if (const Glib::RefPtr<Gdk::Window> Window = Widget.get_window()) {
    cairo_surface_t* Similar =
        gdk_window_create_similar_image_surface(Window->gobj(), CAIRO_FORMAT_RGB24, Width, Height, 1);
    if (Similar && cairo_surface_status(Similar) == CAIRO_STATUS_SUCCESS &&
        cairo_surface_get_type(Similar) == CAIRO_SURFACE_TYPE_IMAGE &&
        cairo_image_surface_get_format(Similar) == CAIRO_FORMAT_RGB24)
      return TImageSurface(Similar, TAdopt{});
    if (Similar) cairo_surface_destroy(Similar);
  }
  return TImageSurface::Create(CAIRO_FORMAT_RGB24, Width, Height);
}

std::optional<TMouseButton> ButtonOf(guint Button) {
  switch (Button) {
    case 1:
      return TMouseButton::mbLeft;
    case 2:
      return TMouseButton::mbMiddle;
    case 3:
      return TMouseButton::mbRight;
    default:
      return std::nullopt;
  }
}

int Px(double V) {
  return static_cast<int>(std::floor(V));
}

const char* CursorName(TViewCursor Cursor) {
  switch (Cursor) {
    case TViewCursor::vcBlackArrow:
    case TViewCursor::vcDefault:
      return "default";
    case TViewCursor::vcHandPoint:
      return "pointer";
    case TViewCursor::vcShapeCreate:
      return "copy";
    case TViewCursor::vcSizeWE:
      return "ew-resize";
    case TViewCursor::vcSizeNESW:
      return "nesw-resize";
    case TViewCursor::vcSizeNWSE:
      return "nwse-resize";
    case TViewCursor::vcMove:
      return "move";
  }
  return "default";
}

}  // namespace

std::string TitledHintMarkup(std::string_view Hint) {
  const TDisplayHint H = DisplayHint(Hint);
  std::string Markup;
  if (!H.Title.empty()) Markup = "<b>" + Glib::Markup::escape_text(H.Title).raw() + "</b>";
  if (!H.Text.empty()) Markup += (Markup.empty() ? "" : "\n") + Glib::Markup::escape_text(H.Text).raw();
  return Markup;
}

TMindMapViewerWidget::TMindMapViewerWidget() : TMindMapViewerWidget(std::make_unique<TMindMapViewer>()) {}

TMindMapViewerWidget::TMindMapViewerWidget(std::unique_ptr<TMindMapViewer> Viewer) : FViewer(std::move(Viewer)) {
  set_can_focus(true);
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK | Gdk::SCROLL_MASK |
             Gdk::KEY_PRESS_MASK);
  FViewer->ScrollWindow().SetHost(this);
  signal_query_tooltip().connect(sigc::mem_fun(*this, &TMindMapViewerWidget::QueryHint), false);
  // Another grab took the pointer (a menu, a window of another program that the desktop lets grab).
  signal_grab_broken_event().connect([this](GdkEventGrabBroken*) {
    FViewer->Input().CaptureLost();
    return false;
  });
  int DoubleClick = 400;
  if (auto Settings = Gtk::Settings::get_default()) DoubleClick = Settings->property_gtk_double_click_time();
  FViewer->SetDoubleClickTime(DoubleClick);
  // A pinch zooms about its centre; the gesture's scale is read as a distance against 1000 at its
  // start.
  FZoomGesture = Gtk::GestureZoom::create(*this);
  FZoomGesture->signal_begin().connect([this](GdkEventSequence*) { FViewer->Input().GestureZoomBegin(1000); });
  FZoomGesture->signal_scale_changed().connect([this](double Scale) {
    double X = 0, Y = 0;
    FZoomGesture->get_bounding_box_center(X, Y);
    FViewer->Input().GestureZoom({X, Y}, static_cast<int>(std::lround(1000 * Scale)));
  });
  FTouchTaps = HasFullTouchSupport();
  if (FTouchTaps) {
    add_events(Gdk::TOUCH_MASK);
    signal_touch_event().connect(sigc::mem_fun(*this, &TMindMapViewerWidget::TouchEvent), false);
  }
}

TMindMapViewerWidget::~TMindMapViewerWidget() {
  FViewer->CancelInteraction();
  FViewer->ScrollWindow().SetHost(nullptr);
  // After the viewer let go of the widget: ending its interaction invalidates the window, which
  // would ask for a hint refresh again.
  FHintRefresh.disconnect();
}

void TMindMapViewerWidget::InvalidateWindow() {
  queue_draw();
  // What a shown hint describes may have changed with the view: the toolkit asks for the text
  // again (through on_query_tooltip) once the change is done, as if the pointer had moved.
  if (!FHintRefresh.connected())
    // Tracked: the refresh goes with the widget, whatever asks for one while the widget goes.
    FHintRefresh = Glib::signal_idle().connect(sigc::track_obj(
        [this] {
          // The toolkit may have destroyed the widget before its C++ object went.
          if (gobj() && get_mapped() && HintShown()) trigger_tooltip_query();
          return false;
        },
        *this));
}

void TMindMapViewerWidget::SetCursor(TViewCursor Cursor) {
  auto Window = get_window();
  if (!Window) return;
  Window->set_cursor(Gdk::Cursor::create(Window->get_display(), CursorName(Cursor)));
}

void TMindMapViewerWidget::SetHint(const std::string& Hint) {
  const std::string Markup = TitledHintMarkup(Hint);
  if (Markup.empty()) {
    if (!get_has_tooltip()) return;
    set_has_tooltip(false);
    // A hint that shows now goes at once, not at the next move of the pointer.
    trigger_tooltip_query();
  } else if (!get_has_tooltip() || get_tooltip_markup() != Markup) {
    // After a hidden hint the same text shows again.
    set_tooltip_markup(Markup);
  }
}

bool TMindMapViewerWidget::QueryHint(int X, int Y, bool KeyboardTooltip, const Glib::RefPtr<Gtk::Tooltip>& Tooltip) {
  // The text is taken now, from the document as it is: a hint set at the last move of the pointer
  // may describe a topic since changed (its layout chosen from a menu, say). The toolkit's own
  // handler, which would show that older text, does not run.
  g_signal_stop_emission_by_name(gobj(), "query-tooltip");
  if (KeyboardTooltip) return false;
  GdkKeymap* Keys = gdk_keymap_get_for_display(get_display()->gobj());
  const std::string Markup = TitledHintMarkup(
      FViewer->Input().HintAtClientPoint(X, Y, ShiftOf(Keys ? gdk_keymap_get_modifier_state(Keys) : 0)));
  if (Markup.empty()) return false;
  Tooltip->set_markup(Markup);
  return true;
}

void TMindMapViewerWidget::TakeFocus() {
  if (!has_focus()) grab_focus();
}

void TMindMapViewerWidget::on_size_allocate(Gtk::Allocation& Allocation) {
  Gtk::DrawingArea::on_size_allocate(Allocation);
  FBuffer.reset();
  FViewer->ScrollWindow().Resize(Allocation.get_width(), Allocation.get_height());
}

bool TMindMapViewerWidget::on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) {
  const int W = get_allocated_width(), H = get_allocated_height();
  if (W <= 0 || H <= 0) return true;
  if (!FBuffer || FBuffer->GetWidth() != W || FBuffer->GetHeight() != H) {
    FBuffer = MakeBackBuffer(*this, W, H);
    FViewer->Invalidate();
  }
  if (FViewer->ScrollWindow().BufferDirty()) {
    TCairoContext Buffer(*FBuffer);
    FViewer->Buffer().Refresh(Buffer);
    FBuffer->Flush();
  }
  TCairoContext Screen(Cr->cobj(), TAddRef{});
  Screen.SetSourceSurface(*FBuffer, 0, 0);
  Screen.Paint();
  return true;
}

bool TMindMapViewerWidget::on_button_press_event(GdkEventButton* E) {
  const std::optional<TMouseButton> Button = ButtonOf(E->button);
  if (!Button || E->type == GDK_3BUTTON_PRESS) return false;
  TShiftState Shift = ShiftOf(E->state);
  if (E->type == GDK_2BUTTON_PRESS) Shift.Include(TShiftStateItem::ssDouble);
  FViewer->MouseDown(*Button, Shift, Px(E->x), Px(E->y));
  return true;
}

bool TMindMapViewerWidget::on_button_release_event(GdkEventButton* E) {
  const std::optional<TMouseButton> Button = ButtonOf(E->button);
  if (!Button) return false;
  FViewer->MouseUp(*Button, ShiftOf(E->state), Px(E->x), Px(E->y));
  // As the desktop does: the context menu follows the release of the right button.
  if (*Button == TMouseButton::mbRight) FViewer->ContextMenuRequested({Px(E->x), Px(E->y)});
  return true;
}

bool TMindMapViewerWidget::on_motion_notify_event(GdkEventMotion* E) {
  FViewer->MouseMove(ShiftOf(E->state), Px(E->x), Px(E->y));
  return true;
}

bool TMindMapViewerWidget::on_scroll_event(GdkEventScroll* E) {
  TWheelDirection Direction;
  switch (E->direction) {
    case GDK_SCROLL_UP:
      Direction = TWheelDirection::wdUp;
      break;
    case GDK_SCROLL_DOWN:
      Direction = TWheelDirection::wdDown;
      break;
    case GDK_SCROLL_SMOOTH:
      if (E->delta_y == 0) return false;
      Direction = E->delta_y < 0 ? TWheelDirection::wdUp : TWheelDirection::wdDown;
      break;
    default:
      return false;
  }
  FViewer->Input().MouseWheel(Direction, ShiftOf(E->state), Px(E->x), Px(E->y));
  return true;
}

bool TMindMapViewerWidget::TouchEvent(GdkEventTouch* E) {
  const auto Id = reinterpret_cast<uintptr_t>(E->sequence);
  const TFloatPoint P{E->x, E->y};
  std::optional<TRecognizedGesture> Gesture;
  switch (E->type) {
    case GDK_TOUCH_BEGIN:
      FTouchTapRecognizer.TouchBegin(Id, P, E->time);
      break;
    case GDK_TOUCH_UPDATE:
      FTouchTapRecognizer.TouchUpdate(Id, P);
      break;
    case GDK_TOUCH_END:
      Gesture = FTouchTapRecognizer.TouchEnd(Id, P, E->time);
      break;
    case GDK_TOUCH_CANCEL:
      FTouchTapRecognizer.TouchCancel(Id);
      break;
    default:
      break;
  }
  if (Gesture && Gesture->Gesture == TTouchGesture::tgTwoFingerTap)
    FViewer->Input().GestureTwoFingerTap(Gesture->Location);
  if (Gesture && Gesture->Gesture == TTouchGesture::tgPressAndTap)
    FViewer->Input().GesturePressAndTap(Gesture->Location);
  return false;
}

bool TMindMapViewerWidget::on_key_press_event(GdkEventKey* E) {
  const uint8_t Key = KeyvalToVirtualKey(E->keyval);
  if (Key && FViewer->KeyDown(Key, ShiftOf(E->state))) return true;
  return Gtk::DrawingArea::on_key_press_event(E);
}

// The release of a held button will not come here: the view ends what the button held as Escape
// does, which puts back what a drag changed, and stops the auto-scroll.
void TMindMapViewerWidget::on_grab_notify(bool WasGrabbed) {
  Gtk::DrawingArea::on_grab_notify(WasGrabbed);
  // Shadowed by another widget's grab (a modal window): the canvas gets no input until it ends.
  if (!WasGrabbed) FViewer->Input().CaptureLost();
}

bool TMindMapViewerWidget::on_focus_out_event(GdkEventFocus* E) {
  FViewer->Input().CaptureLost();
  return Gtk::DrawingArea::on_focus_out_event(E);
}

}  // namespace iw
