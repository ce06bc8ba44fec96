// The localized message dialogs under a real display: captions, translated button titles and their
// order, the modal result of the pressed button, Escape, and the "Don't ask me again" check box.
// Each test drives the dialog from a GLib timeout that runs inside the dialog's own modal loop.
#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/main.h>
#include <gtkmm/messagedialog.h>

#include <functional>

#include "TestKit.h"
#include "foundation/Localization.h"
#include "foundation/TouchCaps.h"
#include "foundation/gui/CondMsgDlg.h"
#include "foundation/gui/GdkTouchCaps.h"
#include "platform/GLibMemory.h"

using namespace iw;

namespace {

// Each test runs a blocking dialog call and inspects the dialog from inside that call. A
// TDialogDriver is built first, because no test code runs between the dialog opening and closing.
// Its poll timer finds the dialog among the toplevels and hands it to the action, which copies
// what it sees into the test's locals and then presses a button or Escape. The dialog call returns
// the modal result, and only then are the copies checked. TTableGuard swaps the shared translation
// table around a test that needs translated titles.
Gtk::MessageDialog* FindShownDialog() {
  for (Gtk::Window* W : Gtk::Window::list_toplevels())
    if (auto* D = dynamic_cast<Gtk::MessageDialog*>(W); D && D->get_mapped()) return D;
  return nullptr;
}

// Runs Action on the message dialog once it is on screen. Should the action leave it open, the
// dialog is closed after a few seconds so that a failing test cannot hang. Keep the driver alive
// while the dialog runs; it disconnects its timers when it goes.
class TDialogDriver {
 public:
  // Both timers need a running main loop, so nothing happens until the dialog call enters its own.
  // The action is captured by value and may refer to the test's locals.
  explicit TDialogDriver(std::function<void(Gtk::MessageDialog&)> Action) {
    FPoll = Glib::signal_timeout().connect(
        [this, Action]() {
          Gtk::MessageDialog* D = FindShownDialog();
          // Returning true keeps the timer for another look in 20 ms; returning false after the
          // action removes it, so the action runs at most once per driver.
          if (!D) return true;
          // Set before the action runs, so that the rescue timer can tell a dialog left open by
          // the action from one the poll never reached.
          FActed = true;
          Action(*D);
          return false;
        },
        20);
    // Fires once, 90000 ms (90 seconds) after construction, and stays armed until the driver goes,
    // even when its own dialog has long closed. ADD_FAILURE does not return, so the dialog is
    // still closed after the failure is recorded.
    FRescue = Glib::signal_timeout().connect(
        [this]() {
          if (Gtk::MessageDialog* D = FindShownDialog()) {
            ADD_FAILURE() << (FActed ? "the action did not close the dialog" : "no dialog was seen");
            D->response(Gtk::RESPONSE_DELETE_EVENT);
          }
          return false;
        },
        90000);
  }
  // Both callbacks hold this, so a timer outliving the driver would touch a dead object, and a
  // late rescue could close another test's dialog. Disconnecting a timer that has already ended
  // does nothing.
  ~TDialogDriver() {
    FPoll.disconnect();
    FRescue.disconnect();
  }
  // A copy's callbacks would still point at the first driver, and its destructor would disconnect
  // the first one's timers.
  TDialogDriver(const TDialogDriver&) = delete;
  TDialogDriver& operator=(const TDialogDriver&) = delete;

 private:
  sigc::connection FPoll, FRescue;
  bool FActed = false;
};

// Finds the button through its response id, which is the modal result for B. Gives null when the
// dialog has no such button; Look skips that case, while the tests that click use the pointer
// directly.
Gtk::Button* ButtonOf(Gtk::Dialog& D, TMsgDlgBtn B) {
  return dynamic_cast<Gtk::Button*>(D.get_widget_for_response(ModalResultOf(B)));
}

// Looks only at the direct children of the message area and goes by widget name, so a translated
// or caller-supplied label does not matter.
Gtk::CheckButton* CheckBoxOf(Gtk::MessageDialog& D) {
  for (Gtk::Widget* W : D.get_message_area()->get_children())
    if (W->get_name() == "DontAskAgain") return dynamic_cast<Gtk::CheckButton*>(W);
  return nullptr;
}

// Builds a key press by hand and dispatches it synchronously. The window must be realized, since
// its GDK window is used; the driver's mapped dialog meets that.
void PressEscape(Gtk::Window& W) {
  GdkEvent* E = gdk_event_new(GDK_KEY_PRESS);
  // The event owns its window reference and gdk_event_free releases it, so an extra reference is
  // taken here.
  E->key.window = GDK_WINDOW(g_object_ref(W.get_window()->gobj()));
  E->key.keyval = GDK_KEY_Escape;
  // Key bindings match the hardware key code, not only the key value.
  GdkKeymapKey* Keys = nullptr;
  gint NKeys = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), GDK_KEY_Escape, &Keys,
                                        &NKeys) &&
      NKeys > 0) {
    E->key.hardware_keycode = guint16(Keys[0].keycode);
    E->key.group = guint8(Keys[0].group);
  }
  // The keymap lookup allocates the array and the caller has to release it; Held takes it over.
  // Keys is still null if the lookup found nothing.
  const TGMemory<GdkKeymapKey> Held(Keys);
  E->key.send_event = TRUE;
  E->key.time = GDK_CURRENT_TIME;
  // A new event carries no device, and GTK expects one on a key event.
  gdk_event_set_device(E, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(E);
  gdk_event_free(E);
}

// Copies rather than widget pointers, because the checks run after the dialog call has returned.
// Labels, Boxes and NeededWidths are parallel: one index means the same button in all three.
struct TSeen {
  std::string Title, Text;
  std::vector<std::string> Labels;
  std::vector<Gdk::Rectangle> Boxes;
  std::vector<int> NeededWidths;
};

// The caption, message and the shown buttons' titles and boxes in their fixed order.
TSeen Look(Gtk::MessageDialog& D, std::initializer_list<TMsgDlgBtn> Buttons) {
  TSeen S;
  S.Title = D.get_title();
  S.Text = D.property_text().get_value();
  // The order is that of the list passed in, not that on screen, so comparing positions afterwards
  // tests the layout. A missing button adds no entry and shows up as a shorter Labels.
  for (TMsgDlgBtn B : Buttons)
    if (Gtk::Button* Btn = ButtonOf(D, B)) {
      S.Labels.push_back(Btn->get_label());
      S.Boxes.push_back(Btn->get_allocation());
      int Min = 0, Natural = 0;
      Btn->get_preferred_width(Min, Natural);
      S.NeededWidths.push_back(Natural);
    }
  return S;
}

const std::string Bom = "\xEF\xBB\xBF";

// Puts a text table in place for one test and back to none afterwards.
class TTableGuard {
 public:
  explicit TTableGuard(const std::string& Lines) { TranslationManager().LoadTranslationsFromText(Bom + Lines); }
  // Loading the mark alone leaves a table without lines. As a destructor it also runs when an
  // ASSERT leaves the test early, so later tests see the untranslated titles.
  ~TTableGuard() { TranslationManager().LoadTranslationsFromText(Bom); }
};

}  // namespace

TEST(MessageDlgs, ConfirmationWithYesAndNo) {
  TSeen Seen;
  TDialogDriver Driver([&](Gtk::MessageDialog& D) {
    Seen = Look(D, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo});
    auto Surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, D.get_allocated_width(), D.get_allocated_height());
    auto Cr = Cairo::Context::create(Surface);
    // Draws the dialog into a picture kept as a test artefact; nothing is checked against it. It
    // has to come before the click that ends the dialog.
    gtk_widget_draw(GTK_WIDGET(D.gobj()), Cr->cobj());
    Surface->write_to_png(iwtest::ArtefactPath("message-dialog-confirm.png"));
    ButtonOf(D, TMsgDlgBtn::mbNo)->clicked();
  });
  TModalResult R = LocalizedMessageDlg("Delete the topic & its children?", TMsgDlgType::mtConfirmation,
                                       {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo});
  EXPECT_EQ(R, mrNo);
  EXPECT_EQ(Seen.Title, "Confirm");
  EXPECT_EQ(Seen.Text, "Delete the topic & its children?");
  // ASSERT, because the next check indexes two boxes and would read past the end if a button were
  // missing.
  ASSERT_EQ(Seen.Labels, (std::vector<std::string>{"Yes", "No"}));
  EXPECT_LT(Seen.Boxes[0].get_x(), Seen.Boxes[1].get_x());
}

TEST(MessageDlgs, TranslatedTitlesWidenButtonsWithoutOverlap) {
  TTableGuard Table(
      "warning_caption=Warnung\r\n"
      "yes_to_all_button_title=Ja, für alle weiteren Dateien dieses Ordners übernehmen\r\n"
      "no_to_all_button_title=Nein, für keine der weiteren Dateien\r\n"
      "cancel_button_title=Abbrechen_ohne_Mnemonic\r\n");
  TSeen Seen;
  std::initializer_list<TMsgDlgBtn> Shown = {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbNoToAll, TMsgDlgBtn::mbYesToAll};
  TDialogDriver Driver([&](Gtk::MessageDialog& D) {
    Seen = Look(D, Shown);
    ButtonOf(D, TMsgDlgBtn::mbYesToAll)->clicked();
  });
  EXPECT_EQ(LocalizedMessageDlg("Replace?", TMsgDlgType::mtWarning, Shown), mrYesToAll);
  EXPECT_EQ(Seen.Title, "Warnung");
  ASSERT_EQ(Seen.Labels, (std::vector<std::string>{"Abbrechen_ohne_Mnemonic", "Nein, für keine der weiteren Dateien",
                                                   "Ja, für alle weiteren Dateien dieses Ordners übernehmen"}));
  // Starts at 1 to compare neighbours: a button at 10 with width 90 needs the next one at 100 or
  // further right.
  for (size_t I = 1; I < Seen.Boxes.size(); ++I)
    EXPECT_LE(Seen.Boxes[I - 1].get_x() + Seen.Boxes[I - 1].get_width(), Seen.Boxes[I].get_x()) << I;
  for (size_t I = 0; I < Seen.Boxes.size(); ++I) EXPECT_GE(Seen.Boxes[I].get_width(), Seen.NeededWidths[I]) << I;
}

// Escape gives Cancel where there is such a button, No for Yes/No and OK when it stands alone.
// Abort/Retry/Ignore has none of these and still gives mrCancel.
TEST(MessageDlgs, EscapeGivesTheCancelButtonsResult) {
  struct TCase {
    const char* Name;
    TMsgDlgButtons Buttons;
    TModalResult Result;
  } Cases[] = {
      {"Yes/No/Cancel", {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}, mrCancel},
      {"Yes/No", {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, mrNo},
      {"OK", {TMsgDlgBtn::mbOK}, mrOk},
      {"Abort/Retry/Ignore", {TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbIgnore}, mrCancel},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TDialogDriver Driver([](Gtk::MessageDialog& D) { PressEscape(D); });
    EXPECT_EQ(LocalizedMessageDlg("Escape", TMsgDlgType::mtInformation, C.Buttons), C.Result);
  }
}

TEST(MessageDlgs, DontAskAgainReportsHelpAndTheCheckBox) {
  TSeen Seen;
  std::string CheckLabel;
  // Starts as the opposite of the expected value, so the check fails if the action never ran.
  bool CheckedAtStart = true;
  TDialogDriver Driver([&](Gtk::MessageDialog& D) {
    Seen = Look(D, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp});
    Gtk::CheckButton* Check = CheckBoxOf(D);
    // Leaves only the action, not the test; the dialog then stays open until the rescue timer
    // closes it.
    ASSERT_NE(Check, nullptr);
    CheckLabel = Check->get_label();
    CheckedAtStart = Check->get_active();
    Check->clicked();  // as the user ticks it
    ButtonOf(D, TMsgDlgBtn::mbHelp)->clicked();
  });
  bool Checked = false;
  TModalResult R = DontAskAgainMessageDlg("Notes keep rich text.", TMsgDlgType::mtWarning,
                                          {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, Checked);
  EXPECT_EQ(R, mrHelp);
  EXPECT_TRUE(Checked);
  EXPECT_FALSE(CheckedAtStart);
  EXPECT_EQ(CheckLabel, "Don't ask me again");
  EXPECT_EQ(Seen.Title, "Warning");
  EXPECT_EQ(Seen.Labels, (std::vector<std::string>{"OK", "Help"}));

  // Starting checked, unticked by the user, closed with OK; a caller's text and caption.
  TDialogDriver Driver2([&](Gtk::MessageDialog& D) {
    Seen = Look(D, {TMsgDlgBtn::mbOK});
    CheckLabel = CheckBoxOf(D)->get_label();
    CheckedAtStart = CheckBoxOf(D)->get_active();
    CheckBoxOf(D)->clicked();
    ButtonOf(D, TMsgDlgBtn::mbOK)->clicked();
  });
  Checked = true;
  R = DontAskAgainMessageDlg("Export", TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}, Checked, "Never again",
                             "Export PDF");
  EXPECT_EQ(R, mrOk);
  EXPECT_FALSE(Checked);
  EXPECT_TRUE(CheckedAtStart);
  EXPECT_EQ(CheckLabel, "Never again");
  EXPECT_EQ(Seen.Title, "Export PDF");

  // Closed with Escape: the check box state is still reported.
  TDialogDriver Driver3([](Gtk::MessageDialog& D) {
    CheckBoxOf(D)->clicked();
    PressEscape(D);
  });
  Checked = false;
  R = DontAskAgainMessageDlg("Escape", TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, Checked);
  EXPECT_EQ(R, mrNo);
  EXPECT_TRUE(Checked);
}

TEST(TouchCaps, VirtualDisplayHasNoTouch) {
  InstallGdkTouchCapabilities();
  EXPECT_EQ(GetTouchCapabilities(), 0);
  EXPECT_FALSE(HasFullTouchSupport());
}
