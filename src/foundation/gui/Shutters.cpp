// The shutter control.
#include "foundation/gui/Shutters.h"

#include <gdkmm/cursor.h>
#include <gdkmm/rgba.h>
#include <gtkmm/stylecontext.h>

#include "foundation/gui/SuperHintWindows.h"
#include "foundation/gui/ThemeContexts.h"
#include "platform/MainLoop.h"
#include "platform/Screen.h"
#include "platform/gui/ActionWidgets.h"

namespace iw {

namespace {

// Shows a thin bar that controls a neighbouring panel, with the behaviour in FCore and the GTK
// work here. Pointer events go to the core in widget and screen coordinates; the core reaches the
// panel through TPanelLink and reports back through callbacks that refresh cursor, hint and
// drawing or call the owner. The panel is not owned, so the link is cut when either side is
// destroyed. Drawing takes its chevrons from one bitmap cache shared by the shutters on the main
// thread.
Glib::RefPtr<Gdk::Cursor> MakeCursor(const Glib::RefPtr<Gdk::Display>& Display, TShutterCursor Cursor) {
  switch (Cursor) {
    case TShutterCursor::scArrowLeft:
      return Gdk::Cursor::create(Display, Gdk::SB_LEFT_ARROW);
    case TShutterCursor::scArrowRight:
      return Gdk::Cursor::create(Display, Gdk::SB_RIGHT_ARROW);
    case TShutterCursor::scArrowUp:
      return Gdk::Cursor::create(Display, Gdk::SB_UP_ARROW);
    case TShutterCursor::scArrowDown:
      return Gdk::Cursor::create(Display, Gdk::SB_DOWN_ARROW);
    case TShutterCursor::scNoDrop:
      // A cursor theme may lack this name, in which case the result is empty and the built-in X
      // cursor is used.
      if (auto C = Gdk::Cursor::create(Display, "not-allowed")) return C;
      return Gdk::Cursor::create(Display, Gdk::X_CURSOR);
    case TShutterCursor::scVSplit:
      return Gdk::Cursor::create(Display, Gdk::SB_V_DOUBLE_ARROW);
    case TShutterCursor::scHSplit:
      return Gdk::Cursor::create(Display, Gdk::SB_H_DOUBLE_ARROW);
  }
  return {};
}

uint32_t ToColour(const Gdk::RGBA& C) {
  // Rounds to the nearest step, so 0.5 becomes 128. Red lands in the lowest byte: pure red is
  // 0x0000FF.
  auto Byte = [](double V) { return static_cast<uint32_t>(V * 255 + 0.5) & 0xFF; };
  return Byte(C.get_red()) | Byte(C.get_green()) << 8 | Byte(C.get_blue()) << 16;
}

Gdk::RGBA ThemeColour(const Glib::RefPtr<Gtk::StyleContext>& Style, const char* Name, const char* Fallback) {
  Gdk::RGBA C;
  if (!Style->lookup_color(Name, C)) C.set(Fallback);
  return C;
}

}  // namespace

Cairo::RefPtr<Cairo::ImageSurface> TBMPManager::GetChevron(TChevronKind Kind, uint32_t Colour) {
  // The cache holds one colour at a time. A new text colour, as after a theme change, empties
  // every slot, since the old bitmaps carry the old colour.
  if (Colour != FColour) {
    FColour = Colour;
    for (auto& B : FBitmaps) B.clear();
  }
  auto& Bitmap = FBitmaps[static_cast<size_t>(Kind)];
  if (Bitmap) return Bitmap;
  const std::vector<std::string> Rows = ChevronRows(Kind);
  // The first row sets the width, so there must be at least one row and none may be shorter than
  // the first.
  const int Height = static_cast<int>(Rows.size()), Width = static_cast<int>(Rows.front().size());
  // Clear pixels stay transparent; set ones take the colour.
  Bitmap = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, Width, Height);
  Bitmap->flush();
  unsigned char* Data = Bitmap->get_data();
  // Cairo's ARGB32 keeps red in bits 16 to 23, so red and blue change places: 0x0000FF becomes
  // 0xFFFF0000. With full alpha, premultiplying changes nothing.
  const uint32_t Pixel = 0xFF000000u | (Colour & 0xFF) << 16 | (Colour & 0xFF00) | (Colour >> 16 & 0xFF);
  for (int Y = 0; Y < Height; ++Y) {
    auto* Line = reinterpret_cast<uint32_t*>(Data + Y * Bitmap->get_stride());
    for (int X = 0; X < Width; ++X) Line[X] = Rows[static_cast<size_t>(Y)][static_cast<size_t>(X)] == 'X' ? Pixel : 0;
  }
  // Cairo must be told of pixels written behind its back, just as the flush had to come before
  // them.
  Bitmap->mark_dirty();
  ++FDrawCount;
  return Bitmap;
}

TBMPManager& BMPManager() {
  // The cache has no lock, so it is bound to the main thread.
  AssertMainThread();
  static TBMPManager Manager;
  return Manager;
}

bool THVShutter::TPanelLink::PanelVisible() const {
  return Widget && Widget->get_visible();
}

void THVShutter::TPanelLink::SetPanelVisible(bool Value) {
  if (Widget) Widget->set_visible(Value);
}

int THVShutter::TPanelLink::PanelSize() const {
  if (!Widget) return 0;
  int Width = -1, Height = -1;
  Widget->get_size_request(Width, Height);
  // The requested size comes first because SetPanelSize writes it and it holds at once, while the
  // allocation follows at the next layout. After SetPanelSize(200) this gives 200 even if the
  // panel is still 150 wide; -1 means no request, and the allocation is used.
  const int Requested = Horizontal ? Height : Width;
  if (Requested >= 0) return Requested;
  return Horizontal ? Widget->get_allocated_height() : Widget->get_allocated_width();
}

void THVShutter::TPanelLink::SetPanelSize(int Value) {
  if (!Widget) return;
  if (Horizontal)
    Widget->set_size_request(-1, Value);
  else
    Widget->set_size_request(Value, -1);
}

THVShutter::THVShutter(TShutterAlign Align) : FCore(Align), FCursor(FCore.Cursor()) {
  FPanel.Horizontal = IsHorizontalShutter(Align);
  const int Thickness = ShutterThickness(ScreenPixelsPerInch());
  if (FPanel.Horizontal)
    set_size_request(-1, Thickness);
  else
    set_size_request(Thickness, -1);
  // A drawing area gets no pointer events unless it asks for them.
  add_events(Gdk::ENTER_NOTIFY_MASK | Gdk::LEAVE_NOTIFY_MASK | Gdk::POINTER_MOTION_MASK | Gdk::BUTTON_PRESS_MASK |
             Gdk::BUTTON_RELEASE_MASK);
  FCore.OnChanged = [this] { UpdateLook(); };
  // The owner's handler is looked up at each call, so it may be set or replaced after
  // construction.
  FCore.OnCloseChange = [this] {
    if (OnCloseChange) OnCloseChange(*this);
  };
  FCore.OnMoved = [this] {
    if (OnMoved) OnMoved(*this);
  };
}

THVShutter::~THVShutter() {
  // Cleared first, so that nothing the core reports while letting go of the panel can reach
  // UpdateLook during destruction. ForgetPanel then removes the callback that a longer-lived panel
  // would otherwise call on a dead shutter.
  FCore.OnChanged = nullptr;
  ForgetPanel();
}

// Runs when the panel is destroyed before the shutter. The widget pointer is cleared before the
// core lets go, so a last query through the link finds no panel instead of a dying one.
void* THVShutter::PanelFreed(void* Data) {
  auto* Self = static_cast<THVShutter*>(Data);
  Self->FPanelShown.disconnect();
  Self->FPanelHidden.disconnect();
  Self->FPanel.Widget = nullptr;
  Self->FCore.SetRefControl(nullptr);
  return nullptr;
}

void THVShutter::ForgetPanel() {
  FPanelShown.disconnect();
  FPanelHidden.disconnect();
  if (FPanel.Widget) FPanel.Widget->remove_destroy_notify_callback(this);
  FPanel.Widget = nullptr;
  FCore.SetRefControl(nullptr);
}

void THVShutter::SetRefControl(Gtk::Widget* Panel) {
  // The old panel's callback and signals go first; otherwise its later show, hide or destruction
  // would still act on this shutter.
  ForgetPanel();
  FPanel.Widget = Panel;
  if (Panel) {
    Panel->add_destroy_notify_callback(this, &THVShutter::PanelFreed);
    // The link already points to the new panel here, so the core can query it straight away.
    FCore.SetRefControl(&FPanel);
    FPanelShown = Panel->signal_show().connect([this] { UpdateLook(); });
    FPanelHidden = Panel->signal_hide().connect([this] { UpdateLook(); });
  }
  UpdateLook();
}

void THVShutter::UpdateLook() {
  const TShutterCursor Cursor = FCore.Cursor();
  // Before realization there is no window to take a cursor, so the value is only remembered and
  // on_realize applies it.
  if (Cursor != FCursor || !get_realized()) {
    FCursor = Cursor;
    // The new cursor shows at once, also while the pointer rests.
    if (get_realized()) get_window()->set_cursor(MakeCursor(get_display(), Cursor));
  }
  const std::string Hint = FCore.Hint();
  if (Hint != FHint) {
    FHint = Hint;
    // The old tip goes; moving between the button and the rest of the bar evaluates it again.
    set_has_tooltip(false);
    SetWidgetHint(*this, Hint);
  }
  // Redrawn even when cursor and hint are unchanged, because the highlight or the closed state may
  // have changed alone.
  queue_draw();
}

void THVShutter::on_realize() {
  Gtk::DrawingArea::on_realize();
  get_window()->set_cursor(MakeCursor(get_display(), FCursor));
}

void THVShutter::on_size_allocate(Gtk::Allocation& Allocation) {
  Gtk::DrawingArea::on_size_allocate(Allocation);
  FCore.SetBarSize(Allocation.get_width(), Allocation.get_height());
}

bool THVShutter::on_enter_notify_event(GdkEventCrossing* Event) {
  FCore.MouseEnter({static_cast<int>(Event->x), static_cast<int>(Event->y)});
  return false;
}

bool THVShutter::on_leave_notify_event(GdkEventCrossing* Event) {
  // A grab of our own press is not a leave.
  if (Event->mode == GDK_CROSSING_NORMAL) FCore.MouseLeave();
  return false;
}

bool THVShutter::on_motion_notify_event(GdkEventMotion* Event) {
  // Screen coordinates go along because widget coordinates shift when the bar itself moves under a
  // resting pointer.
  FCore.MouseMove({static_cast<int>(Event->x), static_cast<int>(Event->y)},
                  {static_cast<int>(Event->x_root), static_cast<int>(Event->y_root)},
                  (Event->state & GDK_BUTTON1_MASK) != 0);
  return true;
}

bool THVShutter::on_button_press_event(GdkEventButton* Event) {
  // GTK reports a double click as an extra event besides the two ordinary presses; skipping it
  // keeps one LeftDown per physical press.
  if (Event->button != 1 || Event->type != GDK_BUTTON_PRESS) return false;
  FCore.LeftDown({static_cast<int>(Event->x), static_cast<int>(Event->y)},
                 {static_cast<int>(Event->x_root), static_cast<int>(Event->y_root)});
  return true;
}

bool THVShutter::on_button_release_event(GdkEventButton* Event) {
  if (Event->button != 1) return false;
  FCore.LeftUp();
  // Sent after LeftUp and with the button up, so the core judges the pointer's place anew once the
  // press is over.
  FCore.MouseMove({static_cast<int>(Event->x), static_cast<int>(Event->y)},
                  {static_cast<int>(Event->x_root), static_cast<int>(Event->y_root)}, false);
  return true;
}

bool THVShutter::on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) {
  const int Width = get_allocated_width(), Height = get_allocated_height();
  const TShutterAlign Align = FCore.Align();
  Glib::RefPtr<Gtk::StyleContext> Style = get_style_context();
  Style->render_background(Cr, 0, 0, Width, Height);
  const Gdk::RGBA Text = Style->get_color(Gtk::STATE_FLAG_NORMAL);
  const Gdk::RGBA Highlight = ThemeColour(Style, "theme_selected_bg_color", "#4a90d9");
  Gdk::RGBA Light("white"), Shadow = Text;
  Shadow.set_alpha(0.45);
  Light.set_alpha(0.8);
  const bool Closed = FCore.GetClosed();
  Cr->set_line_width(1);
  if (Closed) {
    // A raised edge: light along the top and left, shadow along the right and bottom.
    SetSourceColor(Cr, Light);
    // As in the other strokes, the 0.5 offsets keep one-pixel lines sharp.
    Cr->move_to(0.5, Height);
    Cr->line_to(0.5, 0.5);
    Cr->line_to(Width, 0.5);
    Cr->stroke();
    SetSourceColor(Cr, Shadow);
    Cr->move_to(Width - 0.5, 0);
    Cr->line_to(Width - 0.5, Height - 0.5);
    Cr->line_to(0, Height - 0.5);
    Cr->stroke();
  }
  const TRect Area = ShutterButtonArea(Align, Width, Height);
  if (FCore.Hot()) {
    SetSourceColor(Cr, Highlight, 0.25);
    Cr->rectangle(Area.Left, Area.Top, Area.Width(), Area.Height());
    Cr->fill();
  } else {
    SetSourceColor(Cr, Shadow);
    Cr->rectangle(Area.Left + 0.5, Area.Top + 0.5, Area.Width() - 1, Area.Height() - 1);
    Cr->stroke();
  }
  const TRect Face = ShutterButtonFace(Align, Width, Height);
  SetSourceColor(Cr, FCore.Hot() ? Highlight : Shadow);
  Cr->rectangle(Face.Left, Face.Top, Face.Width(), Face.Height());
  Cr->fill();
  const TRect Chevron = ShutterChevronRect(Align, Width, Height);
  // The chevron takes the theme's text colour, and its clear pixels let the button face show
  // through.
  Cr->set_source(BMPManager().GetChevron(FCore.Chevron(), ToColour(Text)), Chevron.Left, Chevron.Top);
  Cr->paint();
  return true;
}

}  // namespace iw
