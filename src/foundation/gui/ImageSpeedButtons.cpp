// The image button widgets: events go to TImageSpeedButtonState, painting follows its answers.
#include "foundation/gui/ImageSpeedButtons.h"

#include <gdkmm/seat.h>
#include <gtkmm/container.h>
#include <gtkmm/stylecontext.h>

#include "foundation/gui/ThemeContexts.h"
#include "platform/Actions.h"
#include "platform/ImageLists.h"
#include "platform/Notices.h"
#include "platform/gui/ActionWidgets.h"
#include "platform/gui/ImageListViews.h"

namespace iw {

namespace {

// The icon a button is given is rendered while the rest of the window is built, rather than at its
// first draw.
void RenderAhead(const TImageList* Images, int Index) {
  if (Images) Images->RenderAhead(Index);
}

const auto ButtonEvents = Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK |
                          Gdk::ENTER_NOTIFY_MASK | Gdk::LEAVE_NOTIFY_MASK;

void RunAction(TAction& A) {
  // A click is a user action of its own: its failure is shown to the user.
  try {
    A.Execute();
  } catch (...) {
    HandleException(std::current_exception());
  }
}

}  // namespace

// The widget makes no button decisions itself. The event handlers below feed mouse and sensitivity
// changes into FState, and FState reaches back through the three callbacks set here. They capture
// this, which holds because FState is a member and goes away with the button.
TImageSpeedButton::TImageSpeedButton() {
  set_name("TImageSpeedButton");
  add_events(ButtonEvents);
  set_size_request(22, 23);
  FState.OnRepaint = [this] { queue_draw(); };
  // The list is rebuilt from the parent's direct children on each call, so it holds no pointer to
  // a button removed since. It includes this button's own state, and it is just that one while the
  // button has no parent.
  FState.Siblings = [this] {
    std::vector<TImageSpeedButtonState*> R;
    auto* Parent = dynamic_cast<Gtk::Container*>(get_parent());
    if (!Parent) return std::vector<TImageSpeedButtonState*>{&FState};
    for (Gtk::Widget* W : Parent->get_children())
      if (auto* B = dynamic_cast<TImageSpeedButton*>(W)) R.push_back(&B->FState);
    return R;
  };
  // A button that another one of its group releases also unchecks its action, so that the action
  // does not stay checked beside a raised button.
  FState.OnGroupReleased = [this] {
    if (TAction* A = Action()) A->SetChecked(false);
  };
  // is_sensitive() also depends on the ancestors, so the state flags are watched rather than calls
  // on this widget: disabling a whole panel arrives here too.
  signal_state_flags_changed().connect([this](Gtk::StateFlags) { SensitivityChanged(); });
}

// on_button_release_event keeps its own reference to this flag, so it can still read the flag
// after the button is gone.
TImageSpeedButton::~TImageSpeedButton() {
  *FAlive = false;
}

void TImageSpeedButton::SetIsThemed(bool Value) {
  if (FIsThemed == Value) return;
  FIsThemed = Value;
  queue_draw();
}

void TImageSpeedButton::SetImages(const TImageList* Value) {
  // The comparison is by pointer: setting the same list again neither renders nor repaints, even
  // if its pictures have changed.
  if (FImages == Value) return;
  FImages = Value;
  RenderAhead(FImages, FImageIndex);
  queue_draw();
}

void TImageSpeedButton::SetImageIndex(int Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  RenderAhead(FImages, FImageIndex);
  queue_draw();
}

TAction* TImageSpeedButton::Action() const noexcept {
  return FLink ? FLink->Action() : nullptr;
}

// Dropping the old link first stops the previous action from driving the button. With nullptr
// nothing else happens: the image, sensitivity, visibility and hint stay as the last action left
// them.
void TImageSpeedButton::SetAction(TAction* Value) {
  FLink.reset();
  if (!Value) return;
  if (TakesActionImageIndex(TActionDefaults::adApply, FImageIndex)) SetImageIndex(Value->ImageIndex());
  // Recorded before ActionChanged runs, which compares the button's index with it to decide
  // whether the image is linked.
  FActionImageIndex = Value->ImageIndex();
  FLink = std::make_unique<TActionLink>(*Value, [this](TAction& A) { ActionChanged(A); });
  // The link reports later changes; this call shows the action's present state at once.
  ActionChanged(*Value);
}

void TImageSpeedButton::ActionChanged(TAction& A) {
  // The image is linked only while the button shows the action's image.
  if (FImageIndex == FActionImageIndex) SetImageIndex(A.ImageIndex());
  // Updated even when the button keeps its own image. With both at 4, an action going to 7 takes
  // the button to 7; a button set to 2 stays at 2 while 7 is recorded, and setting it to 7 later
  // links it again.
  FActionImageIndex = A.ImageIndex();
  set_sensitive(A.Enabled());
  set_visible(A.Visible());
  ShowWidgetHint(*this, A.Hint(), A.ShortCut());
}

// OnClick replaces the action rather than adding to it. Exceptions are caught only on the action's
// path; those of OnClick pass to the caller.
void TImageSpeedButton::Click() {
  if (OnClick)
    OnClick();
  else if (TAction* A = Action())
    RunAction(*A);
}

// The right and bottom bounds are exclusive: in a button 22 wide, X = 21.9 is inside and X = 22 is
// outside.
bool TImageSpeedButton::Inside(double X, double Y) const {
  return X >= 0 && Y >= 0 && X < get_allocated_width() && Y < get_allocated_height();
}

// Asks the seat for the pointer's position, since some callers have no event with coordinates,
// such as a sensitivity change. Without a window there is nothing to measure against, and a button
// that is not flat or not enabled is left as it is.
void TImageSpeedButton::TrackMouse() {
  if (!get_window() || !FState.Flat() || !FState.Enabled()) return;
  int X = 0, Y = 0;
  Gdk::ModifierType Mask;
  auto Pointer = get_display()->get_default_seat()->get_pointer();
  get_window()->get_device_position(Pointer, X, Y, Mask);
  if (Inside(X, Y))
    FState.MouseEnter();
  else
    FState.MouseLeave();
}

bool TImageSpeedButton::on_button_press_event(GdkEventButton* Event) {
  if (Event->button != 1) return false;
  // GTK sends an ordinary second press before this event, so MouseDown has already run for it and
  // must not be called again here.
  if (Event->type == GDK_2BUTTON_PRESS) {
    if (FState.DoubleClickFires() && OnDblClick) OnDblClick();
    return true;
  }
  // A triple press is consumed without effect, as its ordinary press has been handled too.
  if (Event->type != GDK_BUTTON_PRESS) return true;
  FState.MouseDown();
  return true;
}

bool TImageSpeedButton::on_motion_notify_event(GdkEventMotion* Event) {
  // During a press the implicit grab delivers motion from outside the button as well, so the state
  // can follow the pointer out and back in. Otherwise motion makes the button hot when its enter
  // event did not, for example because of a grab.
  if (FState.Pressing())
    FState.MouseMove(Inside(Event->x, Event->y));
  else if (!FState.Hot())
    TrackMouse();
  return false;
}

bool TImageSpeedButton::on_button_release_event(GdkEventButton* Event) {
  if (Event->button != 1) return false;
  // MouseUp answers whether the release counts as a click. If it does not, only the hot state
  // needs to be brought up to date.
  if (!FState.MouseUp(Inside(Event->x, Event->y))) {
    TrackMouse();
    return true;
  }
  // The click may close the window that holds the button.
  const std::shared_ptr<bool> Alive = FAlive;
  Click();
  if (*Alive) TrackMouse();
  return true;
}

bool TImageSpeedButton::on_enter_notify_event(GdkEventCrossing* Event) {
  // While another button holds the implicit grab, entering does not make this one hot.
  FState.MouseEnter(Event->mode != GDK_CROSSING_NORMAL);
  return false;
}

bool TImageSpeedButton::on_leave_notify_event(GdkEventCrossing*) {
  FState.MouseLeave();
  return false;
}

void TImageSpeedButton::SensitivityChanged() {
  const bool Was = FState.Enabled();
  FState.SetEnabled(is_sensitive());
  // The pointer may already rest on a button that has just been enabled, and no enter event would
  // follow. After disabling, TrackMouse returns at once.
  if (Was != FState.Enabled()) TrackMouse();
  queue_draw();
}

void TImageSpeedButton::DrawImage(const Cairo::RefPtr<Cairo::Context>& Cr, TPoint Origin) {
  // An index outside the list, such as -1, draws no picture; the background and frame are painted
  // by the callers regardless.
  if (!FImages || FImageIndex < 0 || FImageIndex >= FImages->Count()) return;
  TColor Tint;
  const TImageDrawStyle Style = ThemedImageStyle(FState.Enabled(), Tint);
  DrawImageListIcon(Cr, *FImages, FImageIndex, Origin.X, Origin.Y, Style, Tint);
}

bool TImageSpeedButton::on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) {
  if (FIsThemed)
    DrawThemed(Cr);
  else
    DrawClassic(Cr);
  return true;
}

void TImageSpeedButton::DrawThemed(const Cairo::RefPtr<Cairo::Context>& Cr) {
  const int W = get_allocated_width(), H = get_allocated_height();
  const TThemedButtonItem Item = FState.ThemedItem();
  // The button borrows the look of a flat image button from the theme through a child context. The
  // context belongs to this method and is released below, once the frame is drawn.
  GtkStyleContext* C =
      NewChildStyleContext(get_style_context()->gobj(), GTK_TYPE_BUTTON, "button", {"flat", "image-button"});
  // The flags are independent and add up: a latched button under the pointer can be both PRELIGHT
  // and CHECKED. They must be set before rendering, which reads them from the context.
  int Flags = GTK_STATE_FLAG_NORMAL;
  if (!Item.Enabled) Flags |= GTK_STATE_FLAG_INSENSITIVE;
  if (Item.Hot) Flags |= GTK_STATE_FLAG_PRELIGHT;
  if (Item.Pushed) Flags |= GTK_STATE_FLAG_ACTIVE;
  if (Item.Selected) Flags |= GTK_STATE_FLAG_CHECKED;
  gtk_style_context_set_state(C, GtkStateFlags(Flags));
  gtk_render_background(C, Cr->cobj(), 0, 0, W, H);
  gtk_render_frame(C, Cr->cobj(), 0, 0, W, H);
  g_object_unref(C);
  if (FImages) DrawImage(Cr, CenteredImageOrigin({0, 0, W, H}, FImages->Width(), FImages->Height()));
}

void TImageSpeedButton::DrawClassic(const Cairo::RefPtr<Cairo::Context>& Cr) {
  const int W = get_allocated_width(), H = get_allocated_height();
  auto Style = get_style_context();
  gtk_render_background(Style->gobj(), Cr->cobj(), 0, 0, W, H);
  // The area still free inside the frame. Each Edge call shrinks it by a pixel on every side, and
  // the checker and the picture then use what is left.
  TRect R{0, 0, W, H};
  const TClassicFrame Frame = FState.ClassicFrame();
  // Light and shadow edges in the theme's own colours.
  Gdk::RGBA Light("rgba(255,255,255,0.9)"), Shadow("rgba(0,0,0,0.45)");
  // The half-pixel offsets centre a line of width 1 on whole pixels, which keeps it sharp. For a
  // 22 x 23 button the first edge runs at x = 0.5 and 21.5, y = 0.5 and 22.5, and leaves R as {1,
  // 1, 21, 22}.
  auto Edge = [&](const Gdk::RGBA& TopLeft, const Gdk::RGBA& BottomRight) {
    Cr->set_line_width(1);
    SetSourceColor(Cr, TopLeft);
    Cr->move_to(R.Left + 0.5, R.Bottom - 0.5);
    Cr->line_to(R.Left + 0.5, R.Top + 0.5);
    Cr->line_to(R.Right - 0.5, R.Top + 0.5);
    Cr->stroke();
    SetSourceColor(Cr, BottomRight);
    Cr->move_to(R.Right - 0.5, R.Top + 0.5);
    Cr->line_to(R.Right - 0.5, R.Bottom - 0.5);
    Cr->line_to(R.Left + 0.5, R.Bottom - 0.5);
    Cr->stroke();
    R = {R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
  };
  switch (Frame) {
    case TClassicFrame::cfNone:
      break;
    case TClassicFrame::cfRaisedInner:
    case TClassicFrame::cfPushButton:
      // Light at the top left looks raised; the sunken frames swap the colours. The push button
      // frames draw a second edge inside the first.
      Edge(Light, Shadow);
      if (Frame == TClassicFrame::cfPushButton) Edge(Light, Shadow);
      break;
    case TClassicFrame::cfSunkenOuter:
    case TClassicFrame::cfPushButtonPushed:
      Edge(Shadow, Light);
      if (Frame == TClassicFrame::cfPushButtonPushed) Edge(Shadow, Light);
      break;
  }
  if (FState.ClassicChecker()) {
    // The 2 x 2 checker of a latched button: every other pixel in the highlight colour.
    SetSourceColor(Cr, Light);
    // The start shifts by one pixel on every other row: with R.Left and R.Top at 1, row 1 starts
    // at x = 1 and row 2 at x = 2. All squares collect in one path, filled once after the loop.
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left + ((Y - R.Top) & 1); X < R.Right; X += 2) Cr->rectangle(X, Y, 1, 1);
    Cr->fill();
  }
  if (FImages) {
    // The shift follows Down() alone, not the frame chosen above.
    const TImageShift Shift = FState.Down() ? TImageShift::isDown : TImageShift::isNone;
    DrawImage(Cr, CenteredImageOrigin(R, FImages->Width(), FImages->Height(), Shift));
  }
}

TImageListImage::TImageListImage() {
  set_name("TImageListImage");
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK);
  set_size_request(16, 16);
  // on_draw picks the image style from is_sensitive(), so a change of the state flags needs a
  // repaint.
  signal_state_flags_changed().connect([this](Gtk::StateFlags) { queue_draw(); });
}

// Defined here because the header only declares TActionLink, and destroying the unique_ptr needs
// the complete type.
TImageListImage::~TImageListImage() = default;

void TImageListImage::SetImages(const TImageList* Value) {
  if (FImages == Value) return;
  FImages = Value;
  RenderAhead(FImages, FImageIndex);
  queue_draw();
}

void TImageListImage::SetImageIndex(int Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  RenderAhead(FImages, FImageIndex);
  queue_draw();
}

void TImageListImage::SetCentered(bool Value) {
  const TImagePlacement P = Value ? TImagePlacement::ipCentered : TImagePlacement::ipTopLeft;
  if (FPlacement == P) return;
  FPlacement = P;
  queue_draw();
}

void TImageListImage::SetClickEvents(bool Value) {
  if (FClickEvents == Value) return;
  FClickEvents = Value;
  ApplyClickEvents();
}

void TImageListImage::on_realize() {
  // The base class creates the window, so it must run first. Applying the setting afterwards
  // covers a SetClickEvents call made before there was a window, and a window created anew.
  Gtk::DrawingArea::on_realize();
  ApplyClickEvents();
}

void TImageListImage::ApplyClickEvents() {
  if (!get_window()) return;
  // An empty input shape lets the pointer through to whatever lies below.
  if (FClickEvents) {
    // A null region removes the shape, so the whole window takes input again.
    gdk_window_input_shape_combine_region(get_window()->gobj(), nullptr, 0, 0);
  } else {
    cairo_region_t* Empty = cairo_region_create();
    gdk_window_input_shape_combine_region(get_window()->gobj(), Empty, 0, 0);
    // GDK keeps its own copy of the region, so this one is freed here.
    cairo_region_destroy(Empty);
  }
}

void TImageListImage::SetAction(TAction* Value) {
  FLink.reset();
  if (!Value) return;
  // The action's image index is taken unconditionally, and recording it next makes the two equal,
  // so the image follows the action until SetImageIndex gives it another one.
  SetImageIndex(Value->ImageIndex());
  FActionImageIndex = Value->ImageIndex();
  FLink = std::make_unique<TActionLink>(*Value, [this](TAction& A) {
    if (FImageIndex == FActionImageIndex) SetImageIndex(A.ImageIndex());
    FActionImageIndex = A.ImageIndex();
    set_sensitive(A.Enabled());
    set_visible(A.Visible());
    ShowWidgetHint(*this, A.Hint(), A.ShortCut());
  });
}

bool TImageListImage::on_button_release_event(GdkEventButton* Event) {
  // Returning false passes other buttons, and any release while click events are off, on to the
  // parent widgets.
  if (Event->button != 1 || !FClickEvents) return false;
  if (OnClick)
    OnClick();
  else if (FLink && FLink->Action())
    RunAction(*FLink->Action());
  return true;
}

bool TImageListImage::on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) {
  if (!FImages) return true;
  const TPoint P = ImageListImageOrigin(get_allocated_width(), get_allocated_height(), FImages->Width(),
                                        FImages->Height(), FPlacement);
  TColor Tint;
  const TImageDrawStyle Style = ThemedImageStyle(is_sensitive(), Tint);
  DrawImageListIcon(Cr, *FImages, FImageIndex, P.X, P.Y, Style, Tint);
  return true;
}

}  // namespace iw
