// The date picker: a small calendar that opens next to a rectangle on the screen with a date, and
// reports the user's choice (a day, or no date) through a callback. It is not modal, but holds the
// pointer and the keyboard while it shows: a click elsewhere, Esc or losing the input closes it
// without a choice. Every close frees it; one picker shows at a time.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/calendar.h>
#include <gtkmm/window.h>
#include <sigc++/connection.h>

#include "editor/DatePickers.h"

namespace iw {

class TMindMapNode;
class TMindMapViewer;

class TDatePickerForm : public Gtk::Window {
 public:
  // Opens the picker showing Date's day below AnchorRect (screen coordinates), kept inside the
  // work area of the monitor of Anchor's window. A picker already open closes without a choice.
  static void ShowDatePicker(Gtk::Widget& Anchor, const TRect& AnchorRect, TDatePickedEvent OnPicked, double Date);
  // The picker on screen; nullptr when none shows.
  static TDatePickerForm* Current() noexcept;

  ~TDatePickerForm() override;

  Gtk::Calendar MonthCalendar;
  Gtk::Button ClearButton, OKBtn;

  void OKBtnClick();
  void ClearButtonClick();
  void CloseWithoutChoice();

 protected:
  bool on_key_press_event(GdkEventKey* Event) override;
  bool on_button_press_event(GdkEventButton* Event) override;
  bool on_map_event(GdkEventAny* Event) override;

 private:
  TDatePickerForm(TDatePickedEvent OnPicked, double Date);
  void Close();
  void ReleaseInput();

  TDatePickerAnswers FAnswers;
  Gtk::Box FBox{Gtk::ORIENTATION_VERTICAL};
  Gtk::Box FButtons{Gtk::ORIENTATION_HORIZONTAL};
  sigc::connection FAnchorGone;
  bool FGrabbed = false;
  bool FClosing = false;
};

// Opens the picker for the selected topic of Viewer: at Button when the command came from it and
// it shows, else at the topic, which is scrolled into sight first. The answer sets or clears the
// date of the selected topics. Nothing opens without a selected topic.
void ShowTopicDatePicker(TMindMapViewer& Viewer, Gtk::Widget& Canvas, Gtk::Widget* Button);

// The rectangle of Widget in screen coordinates.
TRect WidgetScreenRect(Gtk::Widget& Widget);
// The tool item of Bar that the event being handled came from; nullptr when it came from
// elsewhere (a menu, a key, the main loop).
Gtk::Widget* ToolItemOfCurrentEvent(Gtk::Widget& Bar);

}  // namespace iw
