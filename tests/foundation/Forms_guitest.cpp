// Forms of the program under a real display: real key presses (xdotool) through the shortcut
// search of the host window, the idle pass of the action updates, form bounds and named values
// across a restart of the program, the light and dark appearance on screen, and the base form's
// embedding, showing, file drops and extended edit controls.
#include <gtest/gtest.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/menubar.h>
#include <gtkmm/notebook.h>
#include <gtkmm/toolbar.h>

#include "RunProgram.h"
#include "TestKit.h"
#include "foundation/Dictionaries.h"
#include "foundation/FormStates.h"
#include "foundation/IWImages.h"
#include "foundation/UIStyleControllers.h"
#include "foundation/gui/ControlSizing.h"
#include "foundation/gui/EditControls.h"
#include "foundation/gui/FormEx.h"
#include "gui/GuiDriver.h"
#include "platform/Actions.h"
#include "platform/ImageLists.h"
#include "platform/Registry.h"
#include "platform/gui/ActionWidgets.h"
#include "platform/gui/GtkPlatform.h"

using namespace iw;
using namespace iwtest;

namespace {

constexpr const char* SettingsRoot = "\\Software\\Halvorn Tools\\Ideaweave\\2.0";

// A form with an edit, its own actions, a frame with actions (a component the form owns) and a
// child form with actions of its own.
class TKeysForm : public TFormEx {
 public:
  // The edit is made the active control, so the keys the test sends land in a focused text field
  // and compete with the shortcuts set up below.
  TKeysForm() : TFormEx("TKeysForm") {
    pack_start(Edit, Gtk::PACK_SHRINK);
    Edit.show();
    SetActiveControl(&Edit);
    SetPosition(TPosition::poDesigned);
    SetBounds(60, 60, 360, 120);

    TAction& Save = Actions.AddAction("SaveAction");
    Save.SetShortCut(TextToShortCut("Ctrl+S"));
    Save.OnExecute = [this](TAction&) { ++Saved; };
    Save.OnUpdate = [this](TAction&) { ++SaveUpdates; };
    TAction& Quick = Actions.AddAction("QuickAction");
    // A bare letter with no modifier, so this shortcut collides with ordinary typing in the edit.
    // That makes it the case that shows who gets a key first.
    Quick.SetShortCut('Q');
    Quick.OnExecute = [this](TAction&) { ++Quicks; };
    // The flag reaches the action when this handler runs, not when the test sets it. A changed
    // QuickEnabled therefore needs an update of the action before the key can fire it.
    Quick.OnUpdate = [this](TAction& A) { A.SetEnabled(QuickEnabled); };
    TAction& Refresh = FrameActions.AddAction("RefreshAction");
    Refresh.SetShortCut(TextToShortCut("F5"));
    Refresh.OnExecute = [this](TAction&) { ++Refreshed; };
    TAction& Child = ChildActions.AddAction("ChildAction");
    Child.SetShortCut(TextToShortCut("Ctrl+J"));
    Child.OnExecute = [this](TAction&) { ++ChildFired; };
    Child.OnUpdate = [this](TAction&) { ++ChildUpdates; };
  }

  TEditEx Edit;
  // Members are built in this order and destroyed in reverse, so Frame and ChildForm have to stand
  // before the lists that take their addresses. The lists are then gone before their owners.
  TActionList Actions{this};
  TComponent Frame{this};
  TActionList FrameActions{&Frame};
  // Owned by the form just as Frame is, but a form itself. The shortcut search has to tell the two
  // apart: F5 in the frame's list answers, Ctrl+J in this one's does not.
  TFormEx ChildForm{"TChildForm", this};
  TActionList ChildActions{&ChildForm};
  int Saved = 0, SaveUpdates = 0, Quicks = 0, Refreshed = 0, ChildFired = 0, ChildUpdates = 0;
  bool QuickEnabled = false;
};

// A form that keeps named values, one of them called like a bound.
class TRestartForm : public TFormEx, public ICustomFormState {
 public:
  TRestartForm() : TFormEx("TRestartForm") {
    pack_start(Check, Gtk::PACK_SHRINK);
    Check.show();
    SetPosition(TPosition::poDesigned);
    // These bounds differ from the 210, 160, 500, 330 that the first run sets. The second run thus
    // cannot pass on the constructor's values.
    SetBounds(40, 40, 300, 200);
  }
  Gtk::CheckButton Check{"Show thumbnails"};
  std::string Mode = "Hierarchy";
  // Shares its name with the left bound but holds text. If both went under one key, one of them
  // would overwrite the other on saving.
  std::string Left = "docked";
  void GetCustomFormStateAsDictionary(TDictionary& D) override {
    // The keys written here must match those read in SetCustomFormStateAsDictionary letter for
    // letter, since the two methods share no constants.
    D.AddBool("ShowThumbnails", Check.get_active());
    D.Add("OutlinerMode", Mode);
    D.Add("Left", Left);
  }
  void SetCustomFormStateAsDictionary(const TDictionary& D) override {
    // A dictionary without this key leaves the box unchecked.
    Check.set_active(D.GetBool("ShowThumbnails", false));
    Mode = D.GetValue("OutlinerMode");
    Left = D.GetValue("Left");
  }
};

// A failed ASSERT in a helper returns from the helper alone; the calling test goes on with
// whatever the store holds. The key has to open even in the first run, when the configuration
// directory is still empty.
void LoadFormStore() {
  TRegistry Reg;
  ASSERT_TRUE(Reg.OpenKey(std::string(SettingsRoot) + "\\FormStore", true));
  FormStateStore().LoadFromRegistry(Reg);
}

void SaveFormStore() {
  TRegistry Reg;
  ASSERT_TRUE(Reg.OpenKey(std::string(SettingsRoot) + "\\FormStore", true));
  FormStateStore().SaveToRegistry(Reg);
  // The next phase is a separate process and sees just what reached the file, so the flush comes
  // last, after the store has written its values into the registry.
  UserRegistry().Flush();
}

// Runs this same test binary again with a filter for a single test. The phases carry the DISABLED_
// prefix, which keeps them out of a normal run, so the child needs the flag that runs disabled
// tests too.
TRunResult RunPhase(const std::string& Test) {
  return RunProgram({SelfPath(), "--gtest_also_run_disabled_tests", "--gtest_filter=" + Test});
}

// All three channels have to be above 200: 0xF0F0F0 counts as light, 0xC8C8C8 (200 in each) does
// not, nor does a strong colour such as 0xFF0000.
bool IsLight(uint32_t Rgb) {
  return ((Rgb >> 16) & 0xFF) > 200 && ((Rgb >> 8) & 0xFF) > 200 && (Rgb & 0xFF) > 200;
}

}  // namespace

TEST(ShortCutDispatch, RealKeyPressesReachActionsBeforeTheFocusedEdit) {
  InstallGtkPlatform();
  int AppFired = 0;
  // The handler accepts Ctrl+S as well as Ctrl+G, although the form has an action for Ctrl+S. If
  // the form's key also came through here, AppFired would be more than 1 at the end, so the count
  // proves the order of the search.
  SetApplicationShortCutHandler([&](TShortCut S) {
    if (S != TextToShortCut("Ctrl+G") && S != TextToShortCut("Ctrl+S")) return false;
    ++AppFired;
    return true;
  });
  TKeysForm Form;
  Form.ShowForm();
  ASSERT_TRUE(ShowAndFocus(*Form.HostWindow()));
  // The window having focus is not enough: the typed letters are checked in the edit's text, so
  // the edit itself must hold the keyboard before the first key is sent.
  ASSERT_TRUE(PumpUntil([&] { return Form.Edit.has_focus(); }));

  ASSERT_TRUE(PressKeys({"ctrl+s"}));
  EXPECT_EQ(Form.Saved, 1);
  ASSERT_TRUE(PressKeys({"F5"}));
  EXPECT_EQ(Form.Refreshed, 1);  // an action list of a frame the form owns
  ASSERT_TRUE(PressKeys({"ctrl+j"}));
  EXPECT_EQ(Form.ChildFired, 0);  // one of a form the form owns does not answer
  ASSERT_TRUE(PressKeys({"a", "b"}));
  EXPECT_EQ(Form.Edit.get_text(), "ab");
  // A disabled action leaves its key to the edit; an enabled one takes it first.
  ASSERT_TRUE(PressKeys({"q"}));
  EXPECT_EQ(Form.Edit.get_text(), "abq");
  Form.QuickEnabled = true;
  ASSERT_TRUE(PressKeys({"q"}));
  EXPECT_EQ(Form.Quicks, 1);
  EXPECT_EQ(Form.Edit.get_text(), "abq");
  // The program's own shortcuts come after the form's.
  ASSERT_TRUE(PressKeys({"ctrl+g", "ctrl+s"}));
  EXPECT_EQ(AppFired, 1);
  EXPECT_EQ(Form.Saved, 2);

  // The update handlers ran in idle passes after the input, never for a form that is not shown,
  // and nothing runs while no input comes.
  EXPECT_GT(Form.SaveUpdates, 0);
  EXPECT_EQ(Form.ChildUpdates, 0);
  // Lets the passes still due from the last keys finish, so that the two counts taken next are a
  // steady baseline for the quiet period.
  PumpFor(200);
  const unsigned Passes = ActionUpdatePassCount();
  const int Updates = Form.SaveUpdates;
  PumpFor(400);
  EXPECT_EQ(ActionUpdatePassCount(), Passes);
  EXPECT_EQ(Form.SaveUpdates, Updates);
  // A key with no action behind it, which shows that input as such starts an update pass, not a
  // shortcut being found.
  ASSERT_TRUE(PressKeys({"Right"}));
  EXPECT_GT(ActionUpdatePassCount(), Passes);
  // A press and its release are two events. The bound of 2 holds whether they share one pass or
  // get one each.
  EXPECT_LE(ActionUpdatePassCount(), Passes + 2);  // one pass per burst of input
  // The handler refers to AppFired, a local of this test, so it is taken out before that variable
  // ends.
  SetApplicationShortCutHandler(nullptr);
}

// The program's first and second run, started by FormRestart.BoundsAndValuesSurvive.
TEST(FormRestart, DISABLED_FirstRun) {
  InstallGtkPlatform();
  LoadFormStore();
  TRestartForm Form;
  // Closing the form moves its state into the store in memory. SaveFormStore must therefore come
  // after Close, or the file would lack the new bounds and values.
  Form.OnClose = [&] {
    FormStateStore().SaveFormBounds(Form);
    FormStateStore().SaveCustomState(Form);
  };
  Form.ShowForm();
  ASSERT_TRUE(PumpUntil([&] { return Form.HostWindow()->get_mapped(); }));
  // The user moves and sizes the window and changes the values.
  Form.SetBounds(210, 160, 500, 330);
  // The window manager applies a move or resize in its own time. Closing before the form reports
  // the new rectangle could store the old one.
  ASSERT_TRUE(PumpUntil([&] { return Form.BoundsRect() == TRect::FromBounds(210, 160, 500, 330); }));
  Form.Check.set_active(true);
  Form.Mode = "Dates";
  Form.Left = "floating";
  ASSERT_TRUE(Form.Close());
  SaveFormStore();
}

TEST(FormRestart, DISABLED_SecondRun) {
  InstallGtkPlatform();
  LoadFormStore();
  TRestartForm Form;
  // Both restores must report that they found something, and they run before ShowForm so that the
  // window opens at its stored place instead of jumping there.
  ASSERT_TRUE(FormStateStore().RestoreFormBounds(Form));
  ASSERT_TRUE(FormStateStore().RestoreCustomState(Form));
  Form.ShowForm();
  ASSERT_TRUE(PumpUntil([&] { return Form.HostWindow()->get_mapped(); }));
  PumpFor(100);
  int X = 0, Y = 0;
  // Position and size are read from the GTK window, not from the form's own record, so the check
  // covers what is really on screen.
  Form.HostWindow()->get_position(X, Y);
  EXPECT_EQ((TPoint{X, Y}), (TPoint{210, 160}));
  EXPECT_EQ(Form.HostWindow()->get_allocated_width(), 500);
  EXPECT_EQ(Form.HostWindow()->get_allocated_height(), 330);
  EXPECT_TRUE(Form.Check.get_active());
  EXPECT_EQ(Form.Mode, "Dates");
  // The value comes back as text while the bound of the same name came back as 210, so neither has
  // replaced the other.
  EXPECT_EQ(Form.Left, "floating");
}

TEST(FormRestart, BoundsAndValuesSurvive) {
  TTempDir Dir;
  // The child processes inherit this variable. Both phases thus share one registry file in the
  // temporary directory, and the settings of the user running the tests stay untouched.
  TScopedEnv Config("XDG_CONFIG_HOME", Dir.Path().c_str());
  for (const char* Phase : {"FormRestart.DISABLED_FirstRun", "FormRestart.DISABLED_SecondRun"}) {
    SCOPED_TRACE(Phase);
    const TRunResult R = RunPhase(Phase);
    EXPECT_EQ(R.ExitCode, 0) << R.Out << R.Err;
    // A filter that matches no test also ends with exit code 0, so the summary line is needed to
    // show that the phase really ran.
    EXPECT_NE(R.Out.find("[  PASSED  ] 1 test"), std::string::npos) << R.Out;
  }
  // The registry file holds the bounds as integers and the values as strings, apart.
  const std::string Text = ReadFile(Dir.File("HalvornTools/Ideaweave/registry.txt"));
  // The bound and the custom value both appear as Left, told apart by their type: dword:210 for
  // the one and string:floating for the other.
  EXPECT_NE(Text.find("Left=dword:210"), std::string::npos) << Text;
  EXPECT_NE(Text.find("OutlinerMode=string:Dates"), std::string::npos) << Text;
  EXPECT_NE(Text.find("Left=string:floating"), std::string::npos) << Text;
}

TEST(Appearance, SwitchChangesToolbarAndWindowColoursAndTellsObserversOnce) {
  InstallGtkPlatform();
  TIWImagesDM Images;
  TRegistryHive Hive;
  TUIStyleController Controller(Hive);
  int Changes = 0, ImageChanges = 0;
  // Expected counts through the test: Initialize makes Changes 1, dark makes it 2, dark again
  // leaves 2, light makes it 3. ImageChanges runs one behind, 0, 1, 1, 2, because the first start
  // does not report an image change.
  Controller.OnChange = [&](TUIStyleController&) { ++Changes; };

  TFormEx Form("TAppearanceForm");
  Gtk::MenuBar Menu;
  Gtk::Toolbar Tools;
  Gtk::Box Client;
  Client.set_vexpand(true);
  TActionList Actions(&Form);
  Actions.SetImages(&Images.GetToolImages());
  // The action list holds a pointer to one image list. When the images are switched, this callback
  // points it at the current one; without it the buttons would go on using the former list.
  auto Observer = Images.AddImageSizeObserver([&](TIWImagesDM& M) {
    ++ImageChanges;
    Actions.SetImages(&M.GetToolImages());
  });
  const std::pair<const char*, int> Commands[] = {{"New Mind Map", 0}, {"Save", 1},  {"Cut", 18},   {"Copy", 17},
                                                  {"Paste", 19},       {"Undo", 34}, {"Search", 33}};
  for (auto [Caption, Image] : Commands) {
    TAction& A = Actions.AddAction(Caption);
    A.SetCaption(Caption);
    A.SetImageIndex(Image);
    A.OnExecute = [](TAction&) {};
    Tools.append(*MakeActionToolButton(A));
  }
  // Index 2 is Cut, the third entry of Commands, so the toolbar shows a disabled button beside
  // enabled ones in both pictures.
  Actions.Action(2).SetEnabled(false);
  auto* FileItem = Gtk::make_managed<Gtk::MenuItem>("_File", true);
  auto* FileMenu = Gtk::make_managed<Gtk::Menu>();
  FileMenu->append(*MakeActionMenuItem(Actions.Action(1)));
  FileItem->set_submenu(*FileMenu);
  Menu.append(*FileItem);
  Menu.append(*Gtk::make_managed<Gtk::MenuItem>("_Edit", true));
  Tools.set_toolbar_style(Gtk::TOOLBAR_ICONS);
  Form.pack_start(Menu, Gtk::PACK_SHRINK);
  Form.pack_start(Tools, Gtk::PACK_SHRINK);
  Form.pack_start(Client, Gtk::PACK_EXPAND_WIDGET);
  Form.show_all();
  Form.SetPosition(TPosition::poDesigned);
  Form.SetBounds(0, 0, 480, 260);

  // Runs before the form is shown, so the first picture already has the chosen appearance. The
  // hive is new and holds no stored choice, which is why light is expected.
  Controller.Initialize(SettingsRoot);  // first start: light
  Form.ShowForm();
  ASSERT_TRUE(PumpUntil([&] { return Form.HostWindow()->get_mapped(); }));
  // Takes one pixel of bare toolbar and one of empty client area. The toolbar is sampled 6 pixels
  // in from its right end, clear of the icon buttons at the left: for a bar at 0 that is 480 wide,
  // x is 474. The allocations are read anew at each call, so a changed layout is followed.
  auto Probe = [&](const Glib::RefPtr<Gdk::Pixbuf>& Shot) {
    const auto T = Tools.get_allocation(), C = Client.get_allocation();
    return std::pair{PixelAt(Shot, T.get_x() + T.get_width() - 6, T.get_y() + T.get_height() / 2),
                     PixelAt(Shot, C.get_x() + C.get_width() / 2, C.get_y() + C.get_height() / 2)};
  };
  auto Light = GrabWindow(*Form.HostWindow());
  Light->save(ArtefactPath("appearance-light.png"), "png");
  const auto [LightBar, LightWindow] = Probe(Light);
  EXPECT_TRUE(IsLight(LightBar)) << IntToHex(LightBar, 6);
  EXPECT_TRUE(IsLight(LightWindow)) << IntToHex(LightWindow, 6);
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(ImageChanges, 0);

  Controller.SetDarkMode(true);
  auto Dark = GrabWindow(*Form.HostWindow());
  Dark->save(ArtefactPath("appearance-dark.png"), "png");
  const auto [DarkBar, DarkWindow] = Probe(Dark);
  EXPECT_EQ(DarkBar, 0x333333u) << IntToHex(DarkBar, 6);        // the dark toolbar colour
  EXPECT_EQ(DarkWindow, 0x2B2B2Bu) << IntToHex(DarkWindow, 6);  // the dark window colour
  EXPECT_EQ(Changes, 2);
  EXPECT_EQ(ImageChanges, 1);
  EXPECT_EQ(Actions.Images(), &Images.GetToolImages());

  Controller.SetDarkMode(true);  // unchanged: nobody is told
  EXPECT_EQ(Changes, 2);
  EXPECT_EQ(ImageChanges, 1);

  Controller.SetDarkMode(false);
  const auto [BackBar, BackWindow] = Probe(GrabWindow(*Form.HostWindow()));
  // The way back must give exactly the first colours, not just light ones, so nothing of the dark
  // style may linger.
  EXPECT_EQ(BackBar, LightBar);
  EXPECT_EQ(BackWindow, LightWindow);
  EXPECT_EQ(Changes, 3);
  EXPECT_EQ(ImageChanges, 2);
  Form.HideForm();
}

namespace {

class TProbeForm : public TFormEx {
 public:
  // The flag belongs to the caller and is written in the destructor, so it must outlive the form.
  TProbeForm(bool* Freed) : TFormEx("TProbeForm"), FFreed(Freed) {}
  ~TProbeForm() override { *FFreed = true; }
  std::vector<std::string> Dropped;
  int Drops = 0;
  bool UseDrops = false;
  bool DropFiles(const std::vector<std::string>& Files, int, int) override {
    Dropped = Files;
    ++Drops;
    // False passes the drop on to the program's handler, true keeps it with the form. The call is
    // recorded in either case.
    return UseDrops;
  }

 private:
  bool* FFreed;
};

}  // namespace

TEST(FormEx, EmbeddingShowingAgainAndDrops) {
  InstallGtkPlatform();
  // Embedded in a tab page: no border, no window of its own, freed with the page.
  bool Freed = false;
  {
    // The notebook is the one widget here that the block itself owns. At the closing brace it
    // takes the managed page with it, and the page takes the embedded form, whose destructor sets
    // Freed.
    Gtk::Notebook Pages;
    auto* Page = Gtk::make_managed<Gtk::Box>();
    Pages.append_page(*Page, "Outline");
    TProbeForm* Embedded = TFormEx::CreateEmbedded<TProbeForm>(*Page, &Freed);
    EXPECT_TRUE(Embedded->IsEmbedded());
    EXPECT_EQ(Embedded->BorderStyle(), TFormBorderStyle::bsNone);
    EXPECT_EQ(Embedded->get_parent(), Page);
    EXPECT_EQ(Embedded->HostWindow(), nullptr);
  }
  EXPECT_TRUE(Freed);

  // Shown again, the auto-selecting edit has all its text selected; the first show keeps the
  // selection the form set.
  bool ProbeFreed = false;
  TProbeForm Form(&ProbeFreed);
  TEditEx Edit;
  Edit.set_text("hello world");
  Form.pack_start(Edit, Gtk::PACK_SHRINK);
  Edit.show();
  Form.SetActiveControl(&Edit);
  Form.ShowForm();
  // is_focus asks whether the edit is the focus widget within its window, so this wait does not
  // depend on the window having the keyboard.
  ASSERT_TRUE(PumpUntil([&] { return Form.Showing() && Edit.is_focus(); }));
  // Start and end are equal, so this clears any selection and puts the caret before "world". It
  // gives the second show something to change.
  Edit.select_region(6, 6);
  PumpFor(50);
  int Start = 0, End = 0;
  EXPECT_FALSE(Edit.get_selection_bounds(Start, End));
  EXPECT_TRUE(Form.ShownBefore());
  Form.HideForm();
  PumpFor(50);
  Form.ShowForm();
  PumpFor(100);
  ASSERT_TRUE(Edit.get_selection_bounds(Start, End));
  // "hello world" has 11 characters, so 0 to 11 is the whole text.
  EXPECT_EQ(std::pair(Start, End), std::pair(0, 11));

  // Drops: full paths in order, other addresses left out, unused drops to the program.
  std::vector<std::string> ToProgram;
  SetApplicationDropHandler([&](const std::vector<std::string>& Files) { ToProgram = Files; });
  // 5 + 300 + 5 = 310 characters, well past the 259 checked below.
  const std::string Long = "/tmp/" + std::string(300, 'x') + ".iwdx";
  // Three addresses, one to a line, each ended by CR LF. The http one must drop out, and the %20
  // in the last must arrive as a space.
  const std::string Uris = "file://" + Long + "\r\nhttp://example.org/a\r\nfile:///tmp/with%20space.opml\r\n";
  Form.HandleDroppedUris(Uris, 5, 5);
  EXPECT_EQ(Form.Drops, 0);  // not accepting files: neither the form nor the program gets them
  EXPECT_TRUE(ToProgram.empty());
  Form.SetAcceptFiles(true);
  Form.HandleDroppedUris(Uris, 5, 5);
  ASSERT_EQ(Form.Dropped, (std::vector<std::string>{Long, "/tmp/with space.opml"}));
  EXPECT_EQ(Form.Dropped[0].size(), Long.size());  // not cut at 259 characters
  // UseDrops is still false, so the form declined and the same list went on to the program.
  EXPECT_EQ(ToProgram, Form.Dropped);
  // Emptied first, so that finding it empty after the next drop proves the form kept that one.
  ToProgram.clear();
  Form.UseDrops = true;
  Form.HandleDroppedUris("file:///tmp/a.iwdx\r\n", 0, 0);
  EXPECT_TRUE(ToProgram.empty());
  // An empty drop still reaches the form, as an empty list.
  const int DropsBefore = Form.Drops;
  Form.HandleDroppedUris("", 0, 0);
  EXPECT_EQ(Form.Drops, DropsBefore + 1);
  EXPECT_TRUE(Form.Dropped.empty());
  SetApplicationDropHandler(nullptr);
  Form.HideForm();
}

TEST(EditControls, CompletionWhileTypingAndTheDownKey) {
  InstallGtkPlatform();
  TFormEx Form("TSearchForm");
  TEditEx Edit;
  THVComboBoxEx Combo;
  Combo.append("Automatic");
  Combo.append("Left");
  // With the first of two entries active, a Down key that chose an entry would move the index to
  // 1, which the check further down would notice.
  Combo.set_active(0);
  Form.pack_start(Edit, Gtk::PACK_SHRINK);
  Form.pack_start(Combo, Gtk::PACK_SHRINK);
  Form.show_all();
  Edit.SetAutoComplete(true);
  Edit.SetEmptyText("Search");
  EXPECT_EQ(Edit.EmptyText(), "Search");
  Edit.GetAutoCompleteList()->Add("Paris");
  Edit.GetAutoCompleteList()->Add("parliament");
  Form.SetActiveControl(&Edit);
  Form.ShowForm();
  ASSERT_TRUE(ShowAndFocus(*Form.HostWindow()));
  ASSERT_TRUE(PumpUntil([&] { return Edit.has_focus(); }));

  // Gives the selection, or the caret position twice when nothing is selected, so both cases
  // compare as one pair.
  auto Selection = [&] {
    int S = 0, E = 0;
    if (!Edit.get_selection_bounds(S, E)) S = E = Edit.get_position();
    return std::pair(S, E);
  };
  ASSERT_TRUE(PressKeys({"p"}));
  // The match ignores case and the typed letter stays as typed: "p" plus the rest of "Paris" gives
  // "paris". The added part, 1 to 5, is selected, so the next key replaces it.
  EXPECT_EQ(Edit.get_text(), "paris");
  EXPECT_EQ(Selection(), std::pair(1, 5));
  ASSERT_TRUE(PressKeys({"a", "r"}));
  EXPECT_EQ(Edit.get_text(), "paris");
  EXPECT_EQ(Selection(), std::pair(3, 5));
  // "parl" no longer fits Paris, so the completion moves to the other entry and selects its last
  // six letters, 4 to 10.
  ASSERT_TRUE(PressKeys({"l"}));
  EXPECT_EQ(Edit.get_text(), "parliament");
  EXPECT_EQ(Selection(), std::pair(4, 10));
  // This removes just the selected "iament". Deleting must not complete again, or the same text
  // would return at once and the user could never shorten it.
  ASSERT_TRUE(PressKeys({"BackSpace"}));
  EXPECT_EQ(Edit.get_text(), "parl");
  ASSERT_TRUE(PressKeys({"BackSpace"}));
  // "par" would match Paris if it were typed; reached by deleting, it stays as it is.
  EXPECT_EQ(Edit.get_text(), "par");
  ASSERT_TRUE(PressKeys({"x"}));  // no candidate: typed as usual
  EXPECT_EQ(Edit.get_text(), "parx");

  Combo.grab_focus();
  // In a combo box the focus rests on a widget inside it, so the test looks for a descendant of
  // Combo, not for Combo itself.
  ASSERT_TRUE(PumpUntil([&] {
    Gtk::Widget* Focus = Form.HostWindow()->get_focus();
    return Focus && Focus->is_ancestor(Combo);
  }));
  ASSERT_TRUE(PressKeys({"Down"}));
  EXPECT_TRUE(PumpUntil([&] { return Combo.property_popup_shown().get_value(); }));
  EXPECT_EQ(Combo.get_active_row_number(), 0);  // Down opened the list instead of choosing
  // Closes the list again before the form is hidden. This is tidying up, so the results are not
  // checked.
  PressKeys({"Escape"});
  PumpUntil([&] { return !Combo.property_popup_shown().get_value(); });
  Form.HideForm();
}

TEST(ControlSizing, ButtonsFollowTheirCaptions) {
  InstallGtkPlatform();
  Gtk::Window Window;
  Gtk::Box Row;
  Gtk::Button Wide("A rather long translated caption"), Short("OK"), Empty;
  Gtk::CheckButton Check("Show thumbnails");
  Gtk::Entry Edit;
  for (Gtk::Widget* W : std::initializer_list<Gtk::Widget*>{&Wide, &Short, &Empty, &Check, &Edit})
    Row.pack_start(*W, Gtk::PACK_SHRINK);
  Window.add(Row);
  Empty.set_size_request(30, -1);
  Window.show_all();
  ASSERT_TRUE(PumpUntil([&] { return Window.get_mapped(); }));
  PumpFor(50);

  EXPECT_EQ(GetTextWidth(Short, ""), 0);
  // Widths depend on the font of the machine, so texts are compared with each other and not with
  // fixed numbers.
  EXPECT_GT(GetTextWidth(Wide, Wide.get_label().raw()), GetTextWidth(Short, "OK"));
  EXPECT_EQ(GetControlTextWidth(Short), GetTextWidth(Short, "OK"));
  EXPECT_EQ(GetIdealButtonWidth(Empty), Empty.get_allocated_width());             // no caption: its width as it is
  EXPECT_GT(GetIdealButtonWidth(Check), GetTextWidth(Check, "Show thumbnails"));  // with its box

  // AdjustButtonWidth never narrows; AdjustButtonWidths sets the ideal width either way.
  Short.set_size_request(200, -1);
  // "OK" needs far less than the 200 requested above, and the wider request wins.
  EXPECT_EQ(AdjustButtonWidth(Short), 200);
  const int Ideal = GetIdealButtonWidth(Wide);
  EXPECT_EQ(AdjustButtonWidth(Wide), Ideal);
  // The result is the ideal width of the longest caption in the row. Short shows the other half of
  // the rule: its request of 200 falls below that, where AdjustButtonWidth had left it alone.
  EXPECT_EQ(AdjustButtonWidths(Row), Ideal);
  int W = 0, H = 0;
  Short.get_size_request(W, H);
  EXPECT_LT(W, 200);

  SetEditReadOnly(Edit, true);
  EXPECT_FALSE(Edit.get_editable());
  EXPECT_TRUE(Edit.get_style_context()->has_class("iw-read-only"));
  SetEditReadOnly(Edit, false);
  EXPECT_TRUE(Edit.get_editable());
  SetWindowAlphaBlend(Window, 230);
  // 230 / 255 is about 0.902. The tolerance allows for rounding in the stored opacity, while a
  // full 255 must give exactly 1.
  EXPECT_NEAR(Window.get_opacity(), 230 / 255.0, 0.01);
  SetWindowAlphaBlend(Window, 255);
  EXPECT_EQ(Window.get_opacity(), 1.0);
  // A null widget must be accepted without effect.
  SafeSetFocus(nullptr);
  Edit.set_sensitive(false);
  // An insensitive edit must not take the focus. The same call after enabling it shows that the
  // state alone made the difference.
  SafeSetFocus(&Edit);
  EXPECT_FALSE(Edit.is_focus());
  Edit.set_sensitive(true);
  SafeSetFocus(&Edit);
  EXPECT_TRUE(Edit.is_focus());

  RegisterFormExClass("TProbeForm");
  RegisterFormExClass("TProbeForm");
  // Registering a name twice must leave one entry. begin and end come from separate calls, so the
  // function has to hand out the same container each time.
  EXPECT_EQ(std::count(RegisteredFormExClasses().begin(), RegisteredFormExClasses().end(), "TProbeForm"), 1);
}
