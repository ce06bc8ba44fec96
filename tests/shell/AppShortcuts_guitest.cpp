// The application's keys in real editor windows: the zoom keys answer on the main keyboard as on
// the keypad, and keys changed on copies of the actions (as the keyboard shortcuts page changes
// them) are stored and reach the windows that are open.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>

#include <gtkmm/filechooserdialog.h>
#include <gtkmm/label.h>

#include "EditorTestKit.h"
#include "TestKit.h"
#include "editor/StorageMindMapEditors.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "foundation/FormStates.h"
#include "foundation/KeyBindings.h"
#include "gui/DialogDrivers.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"
#include "model/filers/IWFilers.h"
#include "platform/Actions.h"
#include "platform/Registry.h"
#include "platform/gui/ActionWidgets.h"
#include "platform/gui/GtkPlatform.h"
#include "shell/gui/IW2Apps.h"
#include "shell/gui/IW2EditorWnds.h"
#include "shell/gui/MindMapEditorFrm.h"
#include "storage/ExternalStorages.h"

namespace {

namespace fs = std::filesystem;
using namespace iw;
using namespace iwtest;

// Real key presses go into an editor window whose application works on a registry hive in memory
// and a temporary home. The fixture opens a copy of a map and waits for its layout; the editor's
// zoom then serves as the measure for the zoom keys. The first tests go from a key to its effect
// or to the text a menu shows for it. The last goes from an edited copy of an action through the
// hive to the open window and to one opened afterwards.
constexpr const char* Root = "Software\\Test\\2.0";

class AppShortcuts : public testing::Test {
 protected:
  // The platform, styles and file format are installed before the application is built and opens a
  // map. A failed ASSERT here makes the test body not run, so the tests may use Window without
  // checking it.
  void SetUp() override {
    InstallGtkPlatform();
    EnsureTestStyles();
    InstallNativeFormat();
    TAppEnvironment E;
    E.Hive = &Hive;
    E.SettingsRoot = Root;
    E.DataFolder = Home.File("data/HalvornTools/Ideaweave/2.0") + "/";
    E.DocumentsFolder = Home.File("Documents/Ideaweave");
    App = std::make_unique<TMultiWindowApp>(E);
    fs::copy_file(FixturePath("maps/with-images.iwdx"), Home.File("Trip.iwdx"));
    Window = &App->OpenPath(Home.File("Trip.iwdx"));
    ASSERT_TRUE(ShowAndFocus(*Window));
    // GTK gives a widget a size of one pixel until its first layout, so a width above 100 shows
    // that the canvas has really been laid out.
    ASSERT_TRUE(PumpUntil([&] { return Canvas().get_allocated_width() > 100; }));
    PumpFor(100);
  }
  void TearDown() override {
    // The application holds a pointer to Hive and goes first. The form states live outside the
    // fixture, so they are loaded from an empty hive to keep this test's states from the next one.
    App.reset();
    TRegistryHive Empty;
    TRegistry Registry(Empty);
    Registry.OpenKey("FormStore", true);
    FormStateStore().LoadFromRegistry(Registry);
    FlushWorkFolderDeletions();
  }
  Gtk::Widget& Canvas() { return Window->EditorForm().EditorControl().Canvas(); }
  double Zoom() { return Window->EditorForm().Editor().Transform().Zoom(); }
  // Presses Keys in the window; true when the zoom then moved in Direction (+1 in, -1 out).
  bool Zooms(const std::string& Keys, int Direction) {
    const double Before = Zoom();
    // Multiplying by Direction lets one comparison serve both ways: from 1.0 to 0.8 with -1 gives
    // +0.2 and passes, while a move the wrong way stays negative until the wait ends. The 1e-6
    // keeps rounding noise from counting as a move.
    return PressKeys({Keys}) && PumpUntil([&] { return (Zoom() - Before) * Direction > 1e-6; });
  }

  // Home stands before the variables built from its path, and Hive before App, since members are
  // destroyed in reverse order.
  TTempDir Home;
  TScopedEnv HomeEnv{"HOME", Home.Path().c_str()};
  TScopedEnv DataEnv{"XDG_DATA_HOME", Home.File("data").c_str()};
  TScopedEnv ConfigEnv{"XDG_CONFIG_HOME", Home.File("config").c_str()};
  TRegistryHive Hive;
  std::unique_ptr<TMultiWindowApp> App;
  TIW2EditorWindow* Window = nullptr;
};

TEST_F(AppShortcuts, ZoomKeysWorkOnTheMainKeyboardAndTheKeypad) {
  const struct {
    const char* Keys;
    int Direction;
  } Cases[] = {
      {"ctrl+plus", 1},   {"ctrl+equal", 1},  {"ctrl+shift+equal", 1},
      {"ctrl+KP_Add", 1}, {"ctrl+minus", -1}, {"ctrl+KP_Subtract", -1},
  };
  // Each case starts from the zoom the one before left, so a key that does nothing cannot pass on
  // an earlier key's change.
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Keys);
    EXPECT_TRUE(Zooms(C.Keys, C.Direction));
  }
}

// The desktop's keys for a new and an opened map work in the editor window, and the menus name the
// keys the main keyboard zooms with.
TEST_F(AppShortcuts, NewOpenAndZoomHaveTheDesktopsKeysAndTheMenusShowThem) {
  int TemplatesAsked = 0;
  App->OnChooseTemplate = [&]() -> std::optional<TTemplateChoice> {
    ++TemplatesAsked;
    return std::nullopt;
  };
  ASSERT_TRUE(PressKeys({"ctrl+n"}));
  EXPECT_TRUE(PumpUntil([&] { return TemplatesAsked == 1; })) << "Ctrl+N asks for a new map";

  // The driver is in place before the key is pressed, ready when the dialog comes up; it cancels,
  // so no file is chosen.
  TDialogDriver<Gtk::FileChooserDialog> Open([](Gtk::FileChooserDialog& D) { D.response(Gtk::RESPONSE_CANCEL); });
  ASSERT_TRUE(PressKeys({"ctrl+o"}));
  EXPECT_TRUE(PumpUntil([&] { return Open.Acted(); })) << "Ctrl+O shows the open dialog";

  // The key each item shows, as its accelerator label holds it.
  auto KeysOf = [](Gtk::MenuItem& Item) {
    std::string Keys;
    // A lambda cannot call itself by name here, so it is passed to itself as Self. The written
    // return type is needed too, as it could not be deduced while the body calls itself.
    auto Find = [&](Gtk::Widget& W, auto& Self) -> void {
      if (auto* L = dynamic_cast<Gtk::Label*>(&W); L && L->get_style_context()->has_class("accelerator"))
        Keys = L->get_text();
      if (auto* C = dynamic_cast<Gtk::Container*>(&W))
        for (Gtk::Widget* Child : C->get_children()) Self(*Child, Self);
    };
    Find(Item, Find);
    return Keys;
  };
  Window->EditorForm().Menus().CompleteMenus();
  std::map<const TAction*, std::string> Shown;
  for (const TEditorMenus::TMainMenu& M : Window->EditorForm().Menus().MainMenus()) {
    auto Walk = [&](Gtk::Menu& Menu, auto& Self) -> void {
      for (Gtk::Widget* W : Menu.get_children())
        if (auto* Item = dynamic_cast<Gtk::MenuItem*>(W)) {
          // Items without an action are skipped; an action found in several menus keeps the text
          // of the item visited last.
          if (const TAction* A = BoundAction(*Item)) Shown[A] = KeysOf(*Item);
          // A submenu is not among its item's children, so it has to be asked for separately.
          if (Gtk::Menu* Sub = Item->get_submenu()) Self(*Sub, Self);
        }
    };
    Walk(*M.Menu, Walk);
  }
  auto ShownFor = [&](const char* Name) {
    const TAction* A = Window->EditorForm().ActionList().FindAction(Name);
    if (!A) A = Window->EditorForm().WindowActions().FindAction(Name);
    // A name found in neither list gives a null key, for which the map adds an empty text, so the
    // comparison fails without a crash.
    return Shown[A];
  };
  EXPECT_EQ(ShownFor("NewMindMapAction"), "Ctrl+N");
  EXPECT_EQ(ShownFor("OpenAction"), "Ctrl+O");
  EXPECT_EQ(ShownFor("ZoomInAction"), "Ctrl++");
  EXPECT_EQ(ShownFor("ZoomOutAction"), "Ctrl+-");
}

TEST_F(AppShortcuts, KeysChangedOnTheCopiesAreStoredAndReachTheOpenWindows) {
  EXPECT_EQ(App->EditorShortcutActions(), nullptr) << "no copies before the page asks for them";
  App->BuildShortcutActionLists();
  ASSERT_NE(App->EditorShortcutActions(), nullptr);
  ASSERT_NE(App->GlobalShortcutActions(), nullptr);
  EXPECT_EQ(App->EditorShortcutActions()->ActionCount(), Window->EditorForm().ActionList().ActionCount());
  EXPECT_EQ(App->GlobalShortcutActions()->ActionCount(), Window->EditorForm().WindowActions().ActionCount());
  TAction* ZoomIn = App->EditorShortcutActions()->FindAction("ZoomInAction");
  ASSERT_NE(ZoomIn, nullptr);
  // The action itself holds the keypad's plus, although the menu is expected to read Ctrl++.
  EXPECT_EQ(ZoomIn->ShortCut(), scCtrl | vkAdd);
  EXPECT_FALSE(ZoomIn->Caption().empty());

  // The user gives Zoom In the key Ctrl+J on the page.
  ZoomIn->SetShortCut(scCtrl | 'J');
  // ZoomIn points into the copies and must not be used after this call; the checks below read the
  // hive and the windows instead.
  App->StoreShortcuts();
  EXPECT_EQ(App->EditorShortcutActions(), nullptr) << "the copies are freed once stored";
  const TRegValue* Stored = Hive.FindValue(std::string(Root) + "\\Shortcuts\\Editor", "ZoomInAction");
  ASSERT_NE(Stored, nullptr);
  EXPECT_EQ(ParseStoredShortCut(Stored->Data), scCtrl | 'J');
  EXPECT_TRUE(Zooms("ctrl+j", 1)) << "the open window has the new key";

  // A window opened later reads the stored keys too.
  fs::copy_file(FixturePath("maps/with-images.iwdx"), Home.File("Other.iwdx"));
  TIW2EditorWindow& Other = App->OpenPath(Home.File("Other.iwdx"));
  EXPECT_EQ(Other.EditorForm().ActionList().FindAction("ZoomInAction")->ShortCut(), scCtrl | 'J');
}

}  // namespace
