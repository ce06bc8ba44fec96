// The date picker window.
#include "editor/gui/DatePickerForm.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/toolbar.h>
#include <gtkmm/toolitem.h>

#include <memory>

#include "editor/IWMindMapViewer.h"
#include "foundation/FeedbackCenters.h"
#include "foundation/Localization.h"
#include "foundation/ScopeExit.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"

namespace iw {

namespace {

// Keeps the one open date picker in a static slot and runs it from opening to freeing.
// ShowDatePicker closes an earlier picker, builds and places the new one, stores it in the slot
// and shows it; on_map_event then takes the input. OK and Clear hand their answer to FAnswers,
// while Esc, an outside click, a broken grab or a vanishing anchor go through CloseWithoutChoice;
// both ways end in Close. Close empties the slot at once but leaves the freeing to an idle call,
// so the handler still running keeps a live object.
std::unique_ptr<TDatePickerForm>& OpenPicker() {
  static std::unique_ptr<TDatePickerForm> Picker;
  return Picker;
}

// GtkCalendar counts months from 0 and TCalendarDay from 1: March arrives as 2 and leaves as 3.
// Callers of select_month subtract the 1 again.
TCalendarDay ShownDay(Gtk::Calendar& Calendar) {
  guint Year = 0, Month = 0, Day = 0;
  Calendar.get_date(Year, Month, Day);
  return {static_cast<int>(Year), static_cast<int>(Month) + 1, static_cast<int>(Day)};
}

}  // namespace

// Adds the widget's offset in its toplevel to the toplevel's screen origin: origin (300, 200) and
// offset (40, 10) give (340, 210). Without a realized toplevel the position stays (0, 0) and only
// the size is meaningful.
TRect WidgetScreenRect(Gtk::Widget& Widget) {
  Gtk::Widget* Top = Widget.get_toplevel();
  int X = 0, Y = 0, OriginX = 0, OriginY = 0;
  if (Top && Top->get_window()) {
    Widget.translate_coordinates(*Top, 0, 0, X, Y);
    Top->get_window()->get_origin(OriginX, OriginY);
  }
  return TRect::FromBounds(OriginX + X, OriginY + Y, Widget.get_allocated_width(), Widget.get_allocated_height());
}

Gtk::Widget* ToolItemOfCurrentEvent(Gtk::Widget& Bar) {
  GdkEvent* Event = gtk_get_current_event();
  if (!Event) return nullptr;
  GtkWidget* Source = gtk_get_event_widget(Event);
  // gtk_get_current_event returns a copy that the caller must free; Source is a widget and stays
  // usable afterwards.
  gdk_event_free(Event);
  // The event usually belongs to a button inside the tool item, so the search climbs until it
  // meets an item sitting directly in Bar.
  for (GtkWidget* W = Source; W; W = gtk_widget_get_parent(W))
    if (GTK_IS_TOOL_ITEM(W) && gtk_widget_get_parent(W) == Bar.gobj()) return Glib::wrap(W);
  return nullptr;
}

TDatePickerForm* TDatePickerForm::Current() noexcept {
  return OpenPicker().get();
}

TDatePickerForm::TDatePickerForm(TDatePickedEvent OnPicked, double Date)
    : Gtk::Window(Gtk::WINDOW_POPUP), FAnswers(std::move(OnPicked)) {
  const std::string Caption = Translate("action_set_date", "Set Date");
  set_title(Caption);
  set_type_hint(Gdk::WINDOW_TYPE_HINT_UTILITY);
  set_resizable(false);
  const int M = ScaleToScreen(4);
  ClearButton.set_label(Translate("clear_date_caption", "Clear"));
  OKBtn.set_label(Translate("ok_button_title", "OK"));
  for (Gtk::Button* B : {&ClearButton, &OKBtn}) {
    int Minimum = 0, Natural = 0;
    B->get_preferred_width(Minimum, Natural);
    B->set_size_request(Natural + ScaleToScreen(8), -1);
  }
  MonthCalendar.set_halign(Gtk::ALIGN_CENTER);
  MonthCalendar.set_margin_top(M);
  FBox.set_border_width(static_cast<guint>(M));
  FBox.set_spacing(M);
  FBox.pack_start(MonthCalendar, Gtk::PACK_SHRINK);
  FButtons.set_spacing(ScaleToScreen(8));
  FButtons.pack_start(ClearButton, Gtk::PACK_SHRINK);
  FButtons.pack_end(OKBtn, Gtk::PACK_SHRINK);
  FBox.pack_start(FButtons, Gtk::PACK_SHRINK);
  add(FBox);

  const TCalendarDay Day = DatePickerStartDay(nullptr, Date);
  MonthCalendar.select_month(static_cast<guint>(Day.Month - 1), static_cast<guint>(Day.Year));
  MonthCalendar.select_day(static_cast<guint>(Day.Day));

  // GTK accepts only a widget that can be the default in set_default below.
  OKBtn.set_can_default(true);
  OKBtn.signal_clicked().connect([this] { OKBtnClick(); });
  ClearButton.signal_clicked().connect([this] { ClearButtonClick(); });
  // GTK reports a double click only on a day of the month shown: the title, the arrows and the
  // neighbouring months' days choose nothing.
  MonthCalendar.signal_day_selected_double_click().connect([this] { OKBtnClick(); });
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::KEY_PRESS_MASK);
  // Another window took the input: the picker was left.
  signal_grab_broken_event().connect([this](GdkEventGrabBroken*) {
    CloseWithoutChoice();
    return true;
  });
  FBox.show_all();
  set_default(OKBtn);
  set_focus(MonthCalendar);
}

TDatePickerForm::~TDatePickerForm() {
  FAnchorGone.disconnect();
  // Does nothing after Close, which has already released the input; it matters when the picker is
  // destroyed without Close.
  ReleaseInput();
  // The window lets go of its member widgets before they are destroyed.
  unset_focus();
  unset_default();
  remove();
}

void TDatePickerForm::ShowDatePicker(Gtk::Widget& Anchor, const TRect& AnchorRect, TDatePickedEvent OnPicked,
                                     double Date) {
  // Close empties the slot, so storing the new picker below does not destroy the old one in the
  // middle of its own event.
  if (TDatePickerForm* Old = Current()) Old->CloseWithoutChoice();
  // The constructor is private, which rules out std::make_unique.
  std::unique_ptr<TDatePickerForm> Form(new TDatePickerForm(std::move(OnPicked), Date));
  int Minimum = 0, Width = 0, Height = 0;
  Form->get_preferred_width(Minimum, Width);
  Form->get_preferred_height(Minimum, Height);
  TRect Owner = AnchorRect;
  if (Gtk::Widget* Top = Anchor.get_toplevel(); Top && Top->get_window()) Owner = WidgetScreenRect(*Top);
  // The centre of the owner window picks the monitor: with two 1920 px monitors side by side, a
  // window from 1800 to 2600 has its centre at 2200 and so counts for the second.
  const TRect WorkArea = GetMonitorWorkArea({Owner.Left + Owner.Width() / 2, Owner.Top + Owner.Height() / 2});
  const TPoint At = PlaceDatePicker(AnchorRect, {Width, Height}, WorkArea);
  Form->move(At.X, At.Y);
  if (auto* Top = dynamic_cast<Gtk::Window*>(Anchor.get_toplevel())) Form->set_transient_for(*Top);
  // The callback talks to the anchor's owner, which may go while the picker shows.
  Form->FAnchorGone = Anchor.signal_unmap().connect([] {
    if (TDatePickerForm* Picker = Current()) Picker->CloseWithoutChoice();
  });
  // Stored before it shows, because the unmap handler and Close find the picker through the slot.
  OpenPicker() = std::move(Form);
  OpenPicker()->show();
}

bool TDatePickerForm::on_map_event(GdkEventAny* Event) {
  const bool Handled = Gtk::Window::on_map_event(Event);
  // The whole seat, so that a click into any window (also another program's) reaches the picker
  // and closes it.
  GdkSeat* Seat = gdk_display_get_default_seat(get_display()->gobj());
  // A seat grab fails on a window that is not yet viewable, so it is taken here and not straight
  // after show(). FGrabbed records success, so ReleaseInput gives back only a grab that was
  // obtained.
  FGrabbed = Seat && gdk_seat_grab(Seat, get_window()->gobj(), GDK_SEAT_CAPABILITY_ALL, TRUE, nullptr, nullptr, nullptr,
                                   nullptr) == GDK_GRAB_SUCCESS;
  // Directs this program's own input to the picker, even if the seat grab failed.
  add_modal_grab();
  MonthCalendar.grab_focus();
  return Handled;
}

void TDatePickerForm::ReleaseInput() {
  if (has_grab()) remove_modal_grab();
  if (FGrabbed) {
    // Cleared before the ungrab, so a nested call cannot release the seat twice.
    FGrabbed = false;
    if (GdkSeat* Seat = gdk_display_get_default_seat(get_display()->gobj())) gdk_seat_ungrab(Seat);
  }
}

bool TDatePickerForm::on_key_press_event(GdkEventKey* Event) {
  const auto Modifiers = Event->state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK);
  if (Event->keyval == GDK_KEY_Escape && Modifiers == 0) {
    CloseWithoutChoice();
    return true;
  }
  // The arrows move the chosen day itself, so that Enter takes the day the user arrived at (the
  // calendar's own keyboard cursor starts at its first cell, not at the day shown).
  int Days = 0;
  switch (Event->keyval) {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
      Days = -1;
      break;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
      Days = 1;
      break;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      Days = -7;
      break;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      Days = 7;
      break;
    default:
      break;
  }
  // Dates count in days, so adding 7 crosses months and years by itself: 31 December becomes 7
  // January. An arrow with a modifier goes to the base class instead.
  if (Days != 0 && Modifiers == 0) {
    if (const std::optional<double> Date = DateOfCalendarDay(ShownDay(MonthCalendar)))
      if (const std::optional<TCalendarDay> Day = CalendarDayOf(*Date + Days)) {
        // The old day is deselected before the month changes, since the new month may lack it:
        // Right on 31 March leads to April, which has no 31st.
        MonthCalendar.select_day(0);
        MonthCalendar.select_month(static_cast<guint>(Day->Month - 1), static_cast<guint>(Day->Year));
        MonthCalendar.select_day(static_cast<guint>(Day->Day));
      }
    // The key is consumed even when no new date results, so the calendar's own cursor does not
    // move.
    return true;
  }
  return Gtk::Window::on_key_press_event(Event);
}

bool TDatePickerForm::on_button_press_event(GdkEventButton* Event) {
  int X = 0, Y = 0;
  get_window()->get_origin(X, Y);
  const TRect Own = TRect::FromBounds(X, Y, get_allocated_width(), get_allocated_height());
  // The grab also brings in clicks made outside, so the test uses root coordinates; the event's x
  // and y are relative to whichever window received it.
  if (!Own.Contains({static_cast<int>(Event->x_root), static_cast<int>(Event->y_root)})) {
    CloseWithoutChoice();
    return true;
  }
  return Gtk::Window::on_button_press_event(Event);
}

void TDatePickerForm::OKBtnClick() {
  // Runs when the method is left, so the picker closes even if Choose throws. This object survives
  // until then because Close only posts its freeing.
  TScopeExit Closing([this] { Close(); });
  FAnswers.Choose(ShownDay(MonthCalendar));
}

void TDatePickerForm::ClearButtonClick() {
  TScopeExit Closing([this] { Close(); });
  FAnswers.Clear();
}

void TDatePickerForm::CloseWithoutChoice() {
  FAnswers.Cancel();
  Close();
}

void TDatePickerForm::Close() {
  // Hiding and releasing the input can raise events that lead back here; the flag lets the first
  // call alone do the work.
  if (FClosing) return;
  FClosing = true;
  // Also runs after OK or Clear, so FAnswers has to cope with a Cancel that follows an answer.
  FAnswers.Cancel();
  FAnchorGone.disconnect();
  ReleaseInput();
  hide();
  // Freed once the event that closed it has been handled.
  std::shared_ptr<TDatePickerForm> Dying;
  if (OpenPicker().get() == this) Dying.reset(OpenPicker().release());
  // The empty callback exists for its copy of Dying: when GLib drops it after the idle call, the
  // last reference goes and the picker is freed. The pointer is shared because a slot must be
  // copyable.
  if (Dying) Glib::signal_idle().connect_once([Dying] {});
}

void ShowTopicDatePicker(TMindMapViewer& Viewer, Gtk::Widget& Canvas, Gtk::Widget* Button) {
  TMindMap& Map = Viewer.MindMap();
  TMindMapNode* Topic = Map.Selection().GetSelectedNode();
  if (!Topic) return;
  const double Start = DatePickerStartDate(Topic, NowAsDateTime());
  TRect Anchor;
  // A button that is hidden or not on screen has no useful position, so the topic serves as the
  // anchor.
  if (Button && Button->is_visible() && Button->get_mapped()) {
    Anchor = WidgetScreenRect(*Button);
  } else {
    const TRect Client = TopicAnchorRect(Viewer, *Topic);
    // TopicAnchorRect is relative to the canvas: with the canvas at (100, 80), a left of 30 and a
    // top of 40 become 130 and 120.
    const TRect Origin = WidgetScreenRect(Canvas);
    Anchor = {Origin.Left + Client.Left, Origin.Top + Client.Top, Origin.Left + Client.Right,
              Origin.Top + Client.Bottom};
  }
  // The picker closes when the canvas goes, so the viewer outlives every answer.
  TDatePickerForm::ShowDatePicker(
      Canvas, Anchor, [&Viewer](TDatePickKind Kind, double Date) { ApplyDatePick(Viewer.MindMap(), Kind, Date); },
      Start);
}

}  // namespace iw
