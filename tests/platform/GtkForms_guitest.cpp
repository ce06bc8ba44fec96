// The GUI platform under a real display: the key table and key presses as shortcut codes, forms in
// their host windows with modal results, Escape and the close query, and widgets bound to actions.
#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/toggletoolbutton.h>

#include "gui/GuiDriver.h"
#include "platform/Actions.h"
#include "platform/GLibMemory.h"
#include "platform/ImageLists.h"
#include "platform/ModalWindows.h"
#include "platform/gui/ActionWidgets.h"
#include "platform/gui/GtkForms.h"
#include "platform/gui/GtkPlatform.h"
#include "platform/gui/ImageListViews.h"
#include "platform/gui/ShortCutKeys.h"

using namespace iw;
using namespace iwtest;

namespace {

// A key event as the keyboard of this display makes it for Keyval.
GdkEventKey KeyEvent(guint Keyval, guint State) {
  GdkEventKey E{};
  E.type = GDK_KEY_PRESS;
  E.window = gdk_get_default_root_window();
  E.keyval = Keyval;
  E.state = State;
  GdkKeymapKey* Keys = nullptr;
  gint N = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()), Keyval, &Keys, &N) &&
      N > 0) {
    E.hardware_keycode = guint16(Keys[0].keycode);
    E.group = guint8(Keys[0].group);
  }
  const TGMemory<GdkKeymapKey> Held(Keys);
  return E;
}

}  // namespace

TEST(ShortCutKeys, TableBothWays) {
  for (unsigned Key = 1; Key <= 0xFF; ++Key) {
    const guint Keyval = VirtualKeyToKeyval(uint8_t(Key));
    if (!Keyval) continue;
    SCOPED_TRACE(Key);
    EXPECT_EQ(KeyvalToVirtualKey(Keyval), Key);
    // Every key with a GDK value has a name, so shortcuts on it can be shown and stored.
    if (Key != vkShift && Key != vkControl && Key != vkMenu) EXPECT_NE(ShortCutToText(TShortCut(Key)), "");
  }
  EXPECT_EQ(KeyvalToVirtualKey(GDK_KEY_Q), 'Q');
  EXPECT_EQ(KeyvalToVirtualKey(GDK_KEY_KP_Enter), vkReturn);
  EXPECT_EQ(KeyvalToVirtualKey(GDK_KEY_ISO_Left_Tab), vkTab);
  EXPECT_EQ(KeyvalToVirtualKey(GDK_KEY_KP_Home), vkHome);
  EXPECT_EQ(KeyvalToVirtualKey(GDK_KEY_dead_acute), 0);
  guint Keyval = 0;
  GdkModifierType Mods{};
  ASSERT_TRUE(ShortCutToAccelerator(TextToShortCut("Shift+Ctrl+F5"), Keyval, Mods));
  EXPECT_EQ(Keyval, guint(GDK_KEY_F5));
  EXPECT_EQ(Mods, GdkModifierType(GDK_SHIFT_MASK | GDK_CONTROL_MASK));
  ASSERT_TRUE(ShortCutToAccelerator(scCtrl | 0x2F, Keyval, Mods));
  EXPECT_EQ(Keyval, guint(GDK_KEY_slash));
}

TEST(ShortCutKeys, KeyPressesAsShortCuts) {
  struct TCase {
    const char* Name;
    guint Keyval, State;
    std::vector<TShortCut> Codes;
  } Cases[] = {
      {"Ctrl+S", GDK_KEY_s, GDK_CONTROL_MASK, {scCtrl | 'S'}},
      {"Shift+Ctrl+S gives the letter key", GDK_KEY_S, GDK_CONTROL_MASK | GDK_SHIFT_MASK, {scShift | scCtrl | 'S'}},
      {"Shift+1 is the 1 key", GDK_KEY_exclam, GDK_SHIFT_MASK, {scShift | '1'}},
      {"Alt+F4", GDK_KEY_F4, GDK_MOD1_MASK, {scAlt | (vkF1 + 3)}},
      {"Ctrl+Num +", GDK_KEY_KP_Add, GDK_CONTROL_MASK, {scCtrl | vkAdd}},
      {"Ctrl++ on the main keyboard is also Ctrl+Num +",
       GDK_KEY_plus,
       GDK_CONTROL_MASK | GDK_SHIFT_MASK,
       {scShift | scCtrl | vkEqual, scShift | scCtrl | '=', scCtrl | vkAdd}},
      {"Ctrl+= is also Ctrl+Num +", GDK_KEY_equal, GDK_CONTROL_MASK, {scCtrl | vkEqual, scCtrl | '=', scCtrl | vkAdd}},
      {"Ctrl+- is also Ctrl+Num -", GDK_KEY_minus, GDK_CONTROL_MASK, {scCtrl | vkMinus, scCtrl | vkSubtract}},
      {"Ctrl+Num -", GDK_KEY_KP_Subtract, GDK_CONTROL_MASK, {scCtrl | vkSubtract}},
      {"Ctrl+/ with the character code", GDK_KEY_slash, GDK_CONTROL_MASK, {scCtrl | vkSlash, scCtrl | 0x2F}},
      {"Delete", GDK_KEY_Delete, 0, {vkDelete}},
      {"a lone modifier", GDK_KEY_Control_L, GDK_CONTROL_MASK, {}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(ShortCutsOfKeyEvent(KeyEvent(C.Keyval, C.State)), C.Codes);
  }
}

TEST(GtkForms, ModalResultsCloseQueryAndEscape) {
  InstallGtkPlatform();
  TForm Form("TTestDialog");
  Form.SetCaption("Test dialog");
  Form.SetBorderStyle(TFormBorderStyle::bsDialog);
  Form.SetPosition(TPosition::poScreenCenter);
  Gtk::Entry Edit;
  Gtk::Button Cancel("Cancel");
  Form.pack_start(Edit);
  Form.pack_start(Cancel);
  Edit.show();
  Cancel.show();
  Form.SetCancelButton(&Cancel);
  Form.SetActiveControl(&Edit);
  int CancelClicks = 0;
  Cancel.signal_clicked().connect([&] {
    ++CancelClicks;
    Form.SetModalResult(mrCancel);
  });

  // A result ends the modal loop.
  Glib::signal_timeout().connect_once([&] { Form.SetModalResult(mrOk); }, 100);
  EXPECT_EQ(Form.ShowModal(), mrOk);
  EXPECT_FALSE(Form.Showing());
  ASSERT_NE(Form.HostWindow(), nullptr);
  EXPECT_FALSE(Form.HostWindow()->get_resizable());
  EXPECT_EQ(Form.HostWindow()->get_type_hint(), Gdk::WINDOW_TYPE_HINT_DIALOG);
  EXPECT_EQ(Form.HostWindow()->get_title(), "Test dialog");

  // The close query can refuse: the window stays until it agrees.
  int Asked = 0;
  Form.OnCloseQuery = [&] { return ++Asked > 1; };
  Glib::signal_timeout().connect_once([&] { Form.SetModalResult(mrYes); }, 100);
  Glib::signal_timeout().connect_once([&] { Form.SetModalResult(mrNo); }, 200);
  EXPECT_EQ(Form.ShowModal(), mrNo);
  EXPECT_EQ(Asked, 2);
  Form.OnCloseQuery = nullptr;

  // Escape on the edit presses the cancel button (the edit does not use the key).
  TModalResult Result = mrNone;
  Glib::signal_timeout().connect_once(
      [&] {
        ShowAndFocus(*Form.HostWindow());
        PressKeys({"Escape"});
      },
      50);
  Glib::signal_timeout().connect_once([&] { Form.SetModalResult(mrAbort); }, 6000);  // rescue
  Result = Form.ShowModal();
  EXPECT_EQ(Result, mrCancel);
  EXPECT_EQ(CancelClicks, 1);

  // Closing the window from outside gives mrCancel.
  Glib::signal_timeout().connect_once(
      [&] {
        GdkEvent* E = gdk_event_new(GDK_DELETE);
        E->any.window = GDK_WINDOW(g_object_ref(Form.HostWindow()->get_window()->gobj()));
        gtk_main_do_event(E);
        gdk_event_free(E);
      },
      100);
  EXPECT_EQ(Form.ShowModal(), mrCancel);
}

// A document change ends the modal windows over it as Cancel: a dialog run inside a modal form and
// the form itself, whatever is pressed before their loops unwind; a form whose close query refuses
// stays, and so does a question.
TEST(GtkForms, ModalWindowsEndAsCancelWhenTheirDocumentChanges) {
  InstallGtkPlatform();
  TForm Form("TTestEditDialog");
  Form.SetCaption("Edit");
  Gtk::Dialog Inner("Inner", true);
  Inner.add_button("OK", Gtk::RESPONSE_OK);
  int InnerResponse = Gtk::RESPONSE_NONE;
  bool InnerShown = false, FormHidden = false;
  size_t Ended = 0;
  Glib::signal_timeout().connect_once(
      [&] {
        // Inside the form's loop: the dialog's loop runs on top of it.
        Glib::signal_timeout().connect_once(
            [&] {
              InnerShown = Inner.get_mapped();
              Ended = CancelModalWindows();
              FormHidden = !Form.Showing();
              // Too late: both are ended already.
              Inner.response(Gtk::RESPONSE_OK);
              Form.SetModalResult(mrOk);
            },
            50);
        sigc::connection InnerRescue = Glib::signal_timeout().connect(
            [&] {
              Inner.response(Gtk::RESPONSE_OK);
              return false;
            },
            6000);
        InnerResponse = RunModalDialog(Inner);
        InnerRescue.disconnect();
      },
      50);
  sigc::connection Rescue = Glib::signal_timeout().connect(
      [&] {
        Form.SetModalResult(mrAbort);
        return false;
      },
      8000);
  EXPECT_EQ(Form.ShowModal(), mrCancel);
  Rescue.disconnect();
  EXPECT_TRUE(InnerShown);
  EXPECT_EQ(Ended, 2u);
  EXPECT_TRUE(FormHidden) << "no button of an ended form can be pressed";
  EXPECT_EQ(InnerResponse, Gtk::RESPONSE_CANCEL);
  EXPECT_FALSE(Inner.get_visible());

  // A form in the middle of a job refuses through its close query and keeps running; a question
  // is not asked at all.
  TForm Question("TTestQuestion");
  Question.SetModalKind(TModalWindowKind::mwkMessage);
  Form.OnCloseQuery = [] { return false; };
  TModalResult QuestionResult = mrNone;
  Glib::signal_timeout().connect_once(
      [&] {
        Glib::signal_timeout().connect_once(
            [&] {
              Ended = CancelModalWindows();
              Question.SetModalResult(mrYes);
            },
            50);
        QuestionResult = Question.ShowModal();
        Form.OnCloseQuery = nullptr;
        Form.SetModalResult(mrOk);
      },
      50);
  EXPECT_EQ(Form.ShowModal(), mrOk);
  EXPECT_EQ(Ended, 0u);
  EXPECT_EQ(QuestionResult, mrYes);
  EXPECT_EQ(OpenModalWindowCount(), 0u);
}

TEST(GtkForms, BoundsAndWindowStateOfAHostedForm) {
  InstallGtkPlatform();
  TForm Form("TBoundsForm");
  Form.SetPosition(TPosition::poDesigned);
  Form.SetBounds(120, 90, 400, 250);
  Form.ShowForm();
  ASSERT_TRUE(PumpUntil([&] { return Form.HostWindow()->get_mapped(); }));
  PumpFor(100);
  EXPECT_EQ(Form.BoundsRect(), TRect::FromBounds(120, 90, 400, 250));
  EXPECT_TRUE(Form.ReceivesActionUpdates());
  Form.SetBounds(150, 100, 420, 260);
  PumpUntil([&] { return Form.BoundsRect() == TRect::FromBounds(150, 100, 420, 260); });
  EXPECT_EQ(Form.BoundsRect(), TRect::FromBounds(150, 100, 420, 260));
  // Moved back inside the work area.
  Form.SetBounds(1200, 900, 400, 250);
  Form.MakeFullyVisible();
  const TRect Area = PrimaryWorkArea();
  EXPECT_LE(Form.BoundsRect().Right, Area.Right);
  EXPECT_LE(Form.BoundsRect().Bottom, Area.Bottom);
  EXPECT_THROW(Form.ShowModal(), EInvalidOperation);  // already shown
  Form.HideForm();
  PumpUntil([&] { return !Form.HostWindow()->get_mapped(); });
  EXPECT_FALSE(Form.ReceivesActionUpdates());
}

TEST(ActionWidgets, MenuItemsToolButtonsAndButtonsFollowTheirAction) {
  InstallGtkPlatform();
  TImageList Images(18, 18);
  Images.Add(TRasterImage(18, 18, 0xFF1E73BE));
  TActionList List;
  List.SetImages(&Images);
  TAction& Save = List.AddAction("SaveAction");
  Save.SetCaption("&Save");
  Save.SetHint("@Save|Writes the map");
  Save.SetShortCut(TextToShortCut("Ctrl+S"));
  Save.SetImageIndex(0);
  int Saved = 0;
  Save.OnExecute = [&](TAction&) { ++Saved; };
  TAction& Grid = List.AddAction("GridAction");
  Grid.SetCaption("Grid");
  Grid.SetAutoCheck(true);
  Grid.OnExecute = [](TAction&) {};

  Gtk::MenuItem* Item = MakeActionMenuItem(Save);
  Gtk::ToolButton* Tool = MakeActionToolButton(Grid);
  Gtk::Button Button;
  BindAction(Button, Save);
  EXPECT_EQ(BoundAction(*Item), &Save);

  auto Labels = [](Gtk::MenuItem& I) {
    std::vector<std::string> R;
    auto* Box = dynamic_cast<Gtk::Box*>(I.get_child());
    for (Gtk::Widget* W : Box->get_children())
      if (auto* L = dynamic_cast<Gtk::Label*>(W)) R.push_back(L->get_label());
    return R;
  };
  EXPECT_EQ(Labels(*Item), (std::vector<std::string>{"_Save", "Ctrl+S"}));
  EXPECT_EQ(Item->get_tooltip_markup(), "Save");
  EXPECT_EQ(Button.get_label(), "_Save");

  Item->activate();
  Button.clicked();
  EXPECT_EQ(Saved, 2);
  Save.SetEnabled(false);
  EXPECT_FALSE(Item->is_sensitive());
  EXPECT_FALSE(Button.is_sensitive());
  Save.SetCaption("Save &All");
  EXPECT_EQ(Labels(*Item)[0], "Save _All");
  Save.SetVisible(false);
  EXPECT_FALSE(Item->get_visible());

  auto* Toggle = dynamic_cast<Gtk::ToggleToolButton*>(Tool);
  ASSERT_NE(Toggle, nullptr);
  // A change that leaves the caption gives the tool button no new label, which it would build its
  // contents again for (and its toolbar its overflow menu); a new caption is shown.
  int Labelled = 0;
  Tool->property_label().signal_changed().connect([&Labelled] { ++Labelled; });
  Grid.SetEnabled(false);
  Grid.SetEnabled(true);
  EXPECT_EQ(Labelled, 0);
  Grid.SetCaption("&Grid lines");
  EXPECT_EQ(Tool->get_label(), "Grid lines");
  EXPECT_EQ(Labelled, 1);
  Toggle->set_active(true);  // as a click does
  EXPECT_TRUE(Grid.Checked());
  Grid.SetChecked(false);
  EXPECT_FALSE(Toggle->get_active());

  // Widgets that go first let go of the action; an action that goes first leaves them alone.
  delete Item;
  Save.SetCaption("After the item");
  {
    auto Other = std::make_unique<TActionList>();
    Gtk::MenuItem* Orphan = MakeActionMenuItem(Other->AddAction("X"));
    Other.reset();
    EXPECT_EQ(BoundAction(*Orphan), nullptr);
    Orphan->activate();
    delete Orphan;
  }
  delete Tool;
}

TEST(ImageListViews, IconsPaintWithTheirDeviceScale) {
  TImageList List(16, 16, 2);
  TRasterImage Icon(32, 32, 0);
  for (int Y = 0; Y < 32; ++Y)
    for (int X = 16; X < 32; ++X) Icon.SetPixel(X, Y, 0xFFFF0000);
  List.Add(Icon);
  auto Target = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 40, 40);
  auto Cr = Cairo::Context::create(Target);
  DrawImageListIcon(Cr, List, 0, 4, 4);
  DrawImageListIcon(Cr, List, 0, 20, 20, TImageDrawStyle::idsTinted, 0xFF0000);  // blue silhouette
  DrawImageListIcon(Cr, List, 5, 0, 0);                                          // no such icon: nothing
  Target->flush();
  auto Px = [&](int X, int Y) {
    return reinterpret_cast<const uint32_t*>(Target->get_data() + Y * Target->get_stride())[X];
  };
  EXPECT_EQ(Px(6, 6), 0u);            // left half of the icon is empty
  EXPECT_EQ(Px(14, 6), 0xFFFF0000u);  // 16 logical pixels wide, the right half red
  EXPECT_EQ(Px(20, 6), 0u);           // ends at 4 + 16
  EXPECT_EQ(Px(30, 30), 0xFF0000FFu);
}
