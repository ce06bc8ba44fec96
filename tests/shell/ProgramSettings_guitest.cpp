// The program's start-up with its real windows, run twice in one user's home: a preference the
// user switches in an editor window is written when the program ends and is in force at the next
// start.
#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/dialog.h>

#include <filesystem>

#include "ProgramHooksKit.h"
#include "TestKit.h"
#include "editor/StorageMindMapEditors.h"
#include "editor/ViewCompanions.h"
#include "editor/gui/NotePanels.h"
#include "foundation/Editable.h"
#include "foundation/IWPaths.h"
#include "foundation/Localization.h"
#include "foundation/TB2Config.h"
#include "foundation/VersRes.h"
#include "foundation/gui/ToolbarEditForm.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"
#include "gui/ToolbarDialogKit.h"
#include "model/document/IWMindMaps.h"
#include "platform/Actions.h"
#include "platform/Notices.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"
#include "platform/gui/ActionWidgets.h"
#include "platform/gui/GtkPlatform.h"
#include "shell/IWStartup.h"
#include "shell/PrevInst.h"
#include "shell/gui/IW2Apps.h"
#include "shell/gui/IW2EditorWnds.h"
#include "shell/gui/IW2Startup.h"
#include "shell/gui/MindMapEditorFrm.h"
#include "storage/ExternalStorages.h"

namespace {

namespace fs = std::filesystem;
using namespace iw;

constexpr const char* IncludeCrossLinked = "AFIncludeCrossLinkedNodesAction";

class ProgramSettings : public testing::Test {
 protected:
  ProgramSettings() {
    // What the program's main does before its start-up.
    InstallGtkPlatform();
    fs::create_directories(Home.File("run"));
    fs::permissions(Home.File("run"), fs::perms::owner_all);
    fs::copy_file(iwtest::FixturePath("maps/with-images.iwdx"), Map);
    // The program shows notices in message boxes: none of earlier tests may be waiting.
    TakePendingNotices();
    ResetUserRegistry();
    // This build's new features were shown already: no notice covers the window.
    TRegistry Registry(UserRegistry());
    EXPECT_TRUE(Registry.OpenKey(GetSettingsRegistryKey(2) + "\\NewFeatures", true));
    Registry.WriteBool(Format("new_features_v%d", static_cast<int>(VersionRes().Build)), true);
    UserRegistry().Flush();
  }
  ~ProgramSettings() override {
    // The program's message boxes go with it.
    SetNoticeHandler(nullptr);
    SetExceptionHandler(nullptr);
    SetDefaultEditorBox(nullptr);
    TAutoFocuser::SetIncludeCrossLinkedNodes(false);
    ReleaseInstance();
    ResetUserRegistry();
    FlushWorkFolderDeletions();
  }

  // Starts the program on the map and runs Step in its editor window once the map is shown and
  // the window's action is enabled, until Step answers true; then the window is closed as a user
  // closes it and the program ends. Answers the program's exit code.
  int RunProgram(const std::function<bool(TIW2EditorWindow&, TAction&)>& Step) {
    bool Done = false;
    sigc::connection Driver = Glib::signal_timeout().connect(
        [&] {
          auto* App = dynamic_cast<TMultiWindowApp*>(IdeaweaveApp());
          TIW2EditorWindow* Window = App ? App->FirstEditorWindow() : nullptr;
          if (!Window || !Window->get_mapped() || !Window->EditorForm().Editor().MindMap().IsLoaded()) return true;
          TAction* Action = Window->EditorForm().ActionList().FindAction(IncludeCrossLinked);
          if (!Action || !Action->Enabled() || !Step(*Window, *Action)) return true;
          Done = true;
          Window->close();
          return false;
        },
        50);
    sigc::connection Rescue = Glib::signal_timeout().connect(
        [&] {
          ADD_FAILURE() << "the program's window did not get where the test wanted it";
          for (Gtk::Window* W : Gtk::Window::list_toplevels())
            if (auto* D = dynamic_cast<Gtk::Dialog*>(W); D && D->get_mapped()) D->response(Gtk::RESPONSE_CANCEL);
          if (TIdeaweaveApp* App = IdeaweaveApp()) App->CloseAllDocuments();
          return true;
        },
        90000);
    int ExitCode = -1;
    {
      iwtest::AnswerFirstRunQuestions();
      TProgramStartup Program(ProgramStartupHooks());
      ExitCode = Program.Run({Map});
    }
    Driver.disconnect();
    Rescue.disconnect();
    EXPECT_TRUE(Done);
    // The next start is a new process: the instance lock is free and the settings come from the file.
    ReleaseInstance();
    ResetUserRegistry();
    return ExitCode;
  }

  iwtest::TTempDir Home;
  iwtest::TScopedEnv HomeEnv{"HOME", Home.Path().c_str()};
  iwtest::TScopedEnv Runtime{"XDG_RUNTIME_DIR", Home.File("run").c_str()};
  iwtest::TScopedEnv Data{"XDG_DATA_HOME", Home.File("data").c_str()};
  iwtest::TScopedEnv Config{"XDG_CONFIG_HOME", Home.File("config").c_str()};
  iwtest::TScopedEnv Cache{"XDG_CACHE_HOME", Home.File("cache").c_str()};
  std::string Map = Home.File("Trip.iwdx");
};

TEST_F(ProgramSettings, AnOptionSwitchedInTheWindowIsInForceAfterARestart) {
  EXPECT_EQ(RunProgram([](TIW2EditorWindow&, TAction& Action) {
              EXPECT_FALSE(Action.Checked());
              Action.Execute();
              EXPECT_TRUE(TAutoFocuser::IncludeCrossLinkedNodes());
              return true;
            }),
            0);
  const TRegValue* Stored =
      UserRegistry().FindValue(GetSettingsRegistryKey(2) + "\\EditorOptions", "AFIncludeCrossLinkedNodes");
  ASSERT_NE(Stored, nullptr) << "written at the program's end";
  EXPECT_EQ(Stored->Type, TRegDataType::rdString);
  EXPECT_EQ(Stored->Data, "True");
  ASSERT_NE(UserRegistry().FindValue(GetSettingsRegistryKey(2) + "\\EditorOptions", "CtrlScrollWheelZoom"), nullptr)
      << "the editor's own options are written beside it";

  // A new process starts with the option off until the settings are read.
  TAutoFocuser::SetIncludeCrossLinkedNodes(false);
  EXPECT_EQ(RunProgram([](TIW2EditorWindow&, TAction& Action) { return Action.Checked(); }), 0);
  EXPECT_TRUE(TAutoFocuser::IncludeCrossLinkedNodes());
}

// The toolbar's item of that name; nullptr for none.
Gtk::ToolItem* ToolbarItem(Gtk::Toolbar& Bar, const std::string& Name) {
  for (int I = 0; I < Bar.get_n_items(); ++I)
    if (Bar.get_nth_item(I)->get_name() == Name) return Bar.get_nth_item(I);
  return nullptr;
}

// The standard toolbar's item of that name; nullptr for none.
Gtk::ToolItem* StdToolbarItem(TIW2EditorWindow& Window, const std::string& Name) {
  return ToolbarItem(Window.EditorForm().Menus().StdToolbar(), Name);
}

// Runs the disabled test of ProgramSettings of that name in a process of its own: an earlier run's
// program-wide objects cannot leak into its runs of the program.
void RunAlone(const std::string& Test) {
  iwtest::TScopedEnv Shards("GTEST_TOTAL_SHARDS", nullptr), Shard("GTEST_SHARD_INDEX", nullptr);
  const iwtest::TRunResult Run = iwtest::RunWithEvents(
      {iwtest::SelfPath(), "--gtest_also_run_disabled_tests", "--gtest_filter=ProgramSettings.DISABLED_" + Test});
  EXPECT_EQ(Run.ExitCode, 0) << Run.Out << Run.Err;
  EXPECT_NE(Run.Out.find("[  PASSED  ] 1 test"), std::string::npos) << Run.Out;
}

TEST(ProgramToolbarSettings, AToolbarButtonRemovedThroughCustomiseStaysRemovedAfterARestart) {
  RunAlone("ToolbarLayoutAcrossRestarts");
}

TEST(ProgramToolbarSettings, ANotePanelButtonRemovedThroughCustomiseStaysRemovedAfterARestart) {
  RunAlone("NotePanelToolbarLayoutAcrossRestarts");
}

TEST_F(ProgramSettings, DISABLED_ToolbarLayoutAcrossRestarts) {
  // Each run is a new process: the layouts come from the settings only.
  ToolbarConfigStore().Clear();
  std::unique_ptr<iwtest::TFormDriver<TToolbarEditForm>> Driver;
  EXPECT_EQ(RunProgram([&](TIW2EditorWindow& Window, TAction&) {
              Gtk::ToolItem* Save = StdToolbarItem(Window, "SaveBtn");
              if (!Save) return false;
              if (!Driver) {
                if (!Save->get_visible()) return false;
                Driver = std::make_unique<iwtest::TFormDriver<TToolbarEditForm>>(
                    [](TToolbarEditForm& F) { return F.SelectedList.get_mapped(); },
                    [](TToolbarEditForm& F) { iwtest::RemoveToolbarButton(F, "SaveBtn"); });
                // The item of the toolbar's popup.
                Gtk::Menu* Popup = Window.EditorForm().Menus().FindPopup("CustomizePopup");
                Gtk::MenuItem* Item =
                    Popup ? iwtest::ItemLabeled(*Popup, AppendEllipsis(Translate("action_customize", "Customize")))
                          : nullptr;
                EXPECT_NE(Item, nullptr);
                if (!Item) return true;
                Item->activate();
                return false;
              }
              // Done once the dialog has gone and the button with it.
              return Driver->Acted() && !iwtest::ShownForm<TToolbarEditForm>() && !Save->get_visible();
            }),
            0);
  Driver.reset();
  const TRegValue* Stored =
      UserRegistry().FindValue(GetSettingsRegistryKey(2) + "\\Toolbars", MultiWindowEditorToolbarSignature);
  ASSERT_NE(Stored, nullptr) << "written at the program's end";
  EXPECT_NE(Stored->Data.find("SaveBtn=0"), std::string::npos) << Stored->Data;

  ToolbarConfigStore().Clear();
  EXPECT_EQ(RunProgram([](TIW2EditorWindow& Window, TAction&) {
              Gtk::ToolItem* Save = StdToolbarItem(Window, "SaveBtn");
              Gtk::ToolItem* Undo = StdToolbarItem(Window, "UndoBtn");
              EXPECT_TRUE(Save && LayoutHidden(*Save) && !Save->get_visible());
              EXPECT_TRUE(Undo && Undo->get_visible());
              return true;
            }),
            0);
  ToolbarConfigStore().Clear();
}

TEST_F(ProgramSettings, DISABLED_NotePanelToolbarLayoutAcrossRestarts) {
  ToolbarConfigStore().Clear();
  std::unique_ptr<iwtest::TFormDriver<TToolbarEditForm>> Driver;
  EXPECT_EQ(RunProgram([&](TIW2EditorWindow& Window, TAction&) {
              TNotePanel& Panel = Window.EditorForm().Inspector().NotePanel();
              Gtk::ToolItem* Bold = ToolbarItem(Panel.Toolbar(), "BoldBtn");
              if (!Bold) return false;
              if (!Driver) {
                if (!Bold->get_visible()) return false;
                Driver = std::make_unique<iwtest::TFormDriver<TToolbarEditForm>>(
                    [](TToolbarEditForm& F) { return F.SelectedList.get_mapped(); },
                    [](TToolbarEditForm& F) { iwtest::RemoveToolbarButton(F, "BoldBtn"); });
                // The item of the toolbar's popup.
                Gtk::MenuItem* Item = iwtest::ItemLabeled(Panel.CustomizePopup(),
                                                          AppendEllipsis(Translate("action_customize", "Customize")));
                EXPECT_NE(Item, nullptr);
                if (!Item) return true;
                Item->activate();
                return false;
              }
              return Driver->Acted() && !iwtest::ShownForm<TToolbarEditForm>() && !Bold->get_visible();
            }),
            0);
  Driver.reset();
  const TRegValue* Stored =
      UserRegistry().FindValue(GetSettingsRegistryKey(2) + "\\Toolbars", NotePanelToolbarSignature);
  ASSERT_NE(Stored, nullptr) << "written at the program's end";
  EXPECT_NE(Stored->Data.find("BoldBtn=0"), std::string::npos) << Stored->Data;

  ToolbarConfigStore().Clear();
  EXPECT_EQ(RunProgram([](TIW2EditorWindow& Window, TAction&) {
              TNotePanel& Panel = Window.EditorForm().Inspector().NotePanel();
              Gtk::ToolItem* Bold = ToolbarItem(Panel.Toolbar(), "BoldBtn");
              Gtk::ToolItem* Italic = ToolbarItem(Panel.Toolbar(), "ItalicBtn");
              EXPECT_TRUE(Bold && LayoutHidden(*Bold) && !Bold->get_visible());
              EXPECT_TRUE(Italic && Italic->get_visible());
              return true;
            }),
            0);
  ToolbarConfigStore().Clear();
}

}  // namespace
