// The program's start-up in the form the editor option SingleWindowApp chooses: one main window
// with the explorer, the document search box and one editor, or one window per document.
#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/dialog.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "OwnProcessKit.h"
#include "ProgramHooksKit.h"
#include "RunProgram.h"
#include "TestKit.h"
#include "editor/EditorOptions.h"
#include "editor/StorageMindMapEditors.h"
#include "editor/gui/ExternalChangeForm.h"
#include "editor/gui/NoteEditorForms.h"
#include "editor/gui/OutlinerPanels.h"
#include "foundation/Dictionaries.h"
#include "foundation/FormStates.h"
#include "foundation/IWPaths.h"
#include "foundation/ScopeExit.h"
#include "foundation/VersRes.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/pictures/CustomImageStores.h"
#include "platform/Actions.h"
#include "platform/Notices.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"
#include "platform/gui/GtkPlatform.h"
#include "shell/IWStartup.h"
#include "shell/PrevInst.h"
#include "shell/QuitSignals.h"
#include "shell/gui/DocumentsExplorerFrm.h"
#include "shell/gui/ExternalExplorerFrm.h"
#include "shell/gui/IW2Apps.h"
#include "shell/gui/IW2EditorWnds.h"
#include "shell/gui/IW2MainForms.h"
#include "shell/gui/IW2SingleWindowApps.h"
#include "shell/gui/IW2Startup.h"
#include "shell/gui/MindMapEditorFrm.h"
#include "storage/ExplorerRules.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"
#include "storage/gui/SearchEdits.h"
#include "storage/gui/TemplatesFrm.h"

namespace {

namespace fs = std::filesystem;
using namespace iw;

class SingleWindowApp : public testing::Test {
 protected:
  SingleWindowApp() {
    InstallGtkPlatform();
    fs::create_directories(Home.File("run"));
    fs::permissions(Home.File("run"), fs::perms::owner_all);
    fs::create_directories(Maps);
    for (const char* Name : {"Trip.iwdx", "Project Plan.iwdx", "Budget.iwdx"})
      fs::copy_file(iwtest::FixturePath("maps/with-images.iwdx"), Maps + "/" + Name);
    TakePendingNotices();
    ResetUserRegistry();
  }
  ~SingleWindowApp() override {
    // The options live on in the process: the tests after these start in the form a new user has.
    EditorOptions().SingleWindowApp = false;
    SetNoticeHandler(nullptr);
    SetExceptionHandler(nullptr);
    SetDefaultEditorBox(nullptr);
    ReleaseInstance();
    ResetUserRegistry();
    FlushWorkFolderDeletions();
  }

  // The settings of a user who chose the form and whose file dialogs start in the maps' folder.
  void StoreSettings(bool SingleWindow) {
    const std::string Root = GetSettingsRegistryKey(2);
    TRegistry Registry(UserRegistry());
    EXPECT_TRUE(Registry.OpenKey(Root + "\\NewFeatures", true));
    Registry.WriteBool(Format("new_features_v%d", static_cast<int>(VersionRes().Build)), true);
    Registry.CloseKey();
    EXPECT_TRUE(Registry.OpenKey(Root + "\\EditorOptions", true));
    Registry.WriteString("SingleWindowApp", SingleWindow ? "True" : "False");
    Registry.CloseKey();
    TDictionary State;
    State.Add("DefaultDirectory", Maps);
    FormStateStore().SetStateDictionary(AppStateName, State);
    EXPECT_TRUE(Registry.OpenKey(Root + "\\FormStore", true));
    FormStateStore().SaveToRegistry(Registry);
    UserRegistry().Flush();
  }

  // The main window is on screen with the document it opened.
  static bool ShowsItsDocument(TSingleWindowApp& App) {
    return App.MainForm() && App.MainForm()->get_mapped() && App.MainForm()->EditorForm().Editor().MindMap().IsLoaded();
  }

  // Changes the central theme of the document the window shows and moves the document's folder
  // away, so that the change cannot be written; answers where the folder went.
  std::string ChangeTheShownDocumentAndMoveItsFolder(TMindMap& Map) {
    Map.GetCentralTheme(0)->SetText("unsaved", tfPlain);
    Map.SetModified(true);
    const std::string Kept = Home.File("kept");
    fs::rename(Maps, Kept);
    return Kept;
  }

  // Starts the program on Trip.iwdx and runs Scenario once its application object runs; a
  // scenario that does not end the program is ended by the rescue. Answers the exit code.
  int RunProgram(const std::function<void()>& Scenario) {
    sigc::connection Driver = Glib::signal_timeout().connect(
        [&] {
          if (!IdeaweaveApp()) return true;
          Scenario();
          return false;
        },
        50);
    sigc::connection Rescue = Glib::signal_timeout().connect(
        [&] {
          ADD_FAILURE() << "the program did not end";
          for (Gtk::Window* W : Gtk::Window::list_toplevels())
            if (auto* D = dynamic_cast<Gtk::Dialog*>(W); D && D->get_mapped()) D->response(Gtk::RESPONSE_CANCEL);
          if (TIdeaweaveApp* App = IdeaweaveApp()) App->CloseAllDocuments();
          return true;
        },
        60000);
    int ExitCode = -1;
    {
      iwtest::AnswerFirstRunQuestions();
      TProgramStartup Program(ProgramStartupHooks());
      ExitCode = Program.Run({Maps + "/Trip.iwdx"});
    }
    Driver.disconnect();
    Rescue.disconnect();
    return ExitCode;
  }

  iwtest::TTempDir Home;
  iwtest::TScopedEnv HomeEnv{"HOME", Home.Path().c_str()};
  iwtest::TScopedEnv Runtime{"XDG_RUNTIME_DIR", Home.File("run").c_str()};
  iwtest::TScopedEnv Data{"XDG_DATA_HOME", Home.File("data").c_str()};
  iwtest::TScopedEnv Config{"XDG_CONFIG_HOME", Home.File("config").c_str()};
  iwtest::TScopedEnv Cache{"XDG_CACHE_HOME", Home.File("cache").c_str()};
  std::string Maps = Home.File("maps");
};

TEST_F(SingleWindowApp, WithTheOptionOnOneMainWindowHoldsTheExplorerAndTheEditorAndItsSearchBoxOpensADocument) {
  StoreSettings(true);
  const std::string Plan = Maps + "/Project Plan.iwdx";
  bool Done = false;
  EXPECT_EQ(RunProgram([&] {
              auto* App = dynamic_cast<TSingleWindowApp*>(IdeaweaveApp());
              ASSERT_NE(App, nullptr) << "the single-window form";
              ASSERT_TRUE(iwtest::PumpUntil([&] { return ShowsItsDocument(*App); }, 20000));
              TIdeaweave2MainForm* Main = App->MainForm();
              TStorageMindMapEditor& Editor = Main->EditorForm().Editor();
              EXPECT_EQ(Main->EditorForm().GetDocumentPath(), Maps + "/Trip.iwdx");
              EXPECT_EQ(Main->get_title(), MainWindowCaption(Main->EditorForm().GetStorage()));
              // The explorer: the folder the maps are in, the history of documents, the tab that
              // adds folders; the document's folder is the active tab.
              EXPECT_EQ(Main->ProviderPages().get_n_pages(), 3);
              auto* Folder = dynamic_cast<TExternalProvider*>(Main->GetActiveTabProvider());
              ASSERT_NE(Folder, nullptr);
              EXPECT_EQ(Folder->GetRoot(), Maps);
              EXPECT_EQ(Main->EditorForm().GetProvider(), Folder);
              EXPECT_TRUE(Main->NavigatorPanel().get_mapped());
              // The history's tab lists the recent files: the document named at start is one,
              // though it lies in the explorer's folder.
              TDocumentsExplorerForm* Recent = Main->RecentFilesExplorer();
              ASSERT_NE(Recent, nullptr);
              ASSERT_NE(Main->ExplorerSlot(Recent->Provider()), nullptr);
              EXPECT_TRUE(Recent->is_ancestor(*Main->ExplorerSlot(Recent->Provider())));
              ASSERT_EQ(Recent->Items().size(), 1u);
              EXPECT_EQ(Recent->Items()[0].Path, Maps + "/Trip.iwdx");

              // Ctrl+Shift+F goes to the search box; what the user types lists the matching map.
              ASSERT_TRUE(iwtest::ShowAndFocus(*Main));
              ASSERT_TRUE(iwtest::PressKeys({"ctrl+shift+f"}));
              EXPECT_TRUE(Main->SearchEdit().has_focus());
              ASSERT_TRUE(iwtest::PressKeys({"p", "l", "a", "n"}));
              TCustomSearchForm* Results = Main->SearchEdit().SearchFormIfMade();
              ASSERT_TRUE(iwtest::PumpUntil([&] { return Results && Results->RowCount() > 0; }, 5000));
              ASSERT_EQ(Results->RowCount(), 1);
              EXPECT_EQ(Results->RowCaption(0), "Project Plan");
              // Enter chooses the one map listed, which opens in the editor.
              ASSERT_TRUE(iwtest::PressKeys({"Return"}));
              EXPECT_TRUE(iwtest::PumpUntil(
                  [&] { return Main->EditorForm().GetDocumentPath() == Plan && Editor.MindMap().IsLoaded(); }, 5000));
              EXPECT_EQ(Main->get_title(), MainWindowCaption(Main->EditorForm().GetStorage()));
              Done = true;
              Main->close();
            }),
            0);
  EXPECT_TRUE(Done);
  // The document open at the end is the one the next start opens.
  TDictionary State;
  ASSERT_TRUE(FormStateStore().GetStateDictionary(AppStateName, State));
  EXPECT_EQ(State.GetValue(ActiveDiagramValue), Plan);
  EXPECT_FALSE(State.GetValue(ActiveProviderValue).empty());
  // Both documents opened, the one from the search box first, are the history the next run reads.
  const iwtest::TRunResult History = iwtest::RunProgram({IW_IWDEV_PATH, "history"});
  EXPECT_EQ(History.ExitCode, 0) << History.Err;
  EXPECT_EQ(History.Out, Plan + "\n" + Maps + "/Trip.iwdx\n");
}

// A click on row Row of the search box's drop-down.
bool ClickResult(TCustomSearchForm& Results, int Row) {
  Gdk::Rectangle Cell;
  // The list lays its rows out after it was filled.
  iwtest::PumpUntil([&] {
    Results.ListView.get_cell_area(Gtk::TreeModel::Path(std::to_string(Row)), *Results.ListView.get_column(0), Cell);
    return Cell.get_height() > 0 && Cell.get_y() >= Row * Cell.get_height();
  });
  int WX = 0, WY = 0, X = 0, Y = 0;
  Results.ListView.convert_bin_window_to_widget_coords(Cell.get_x() + 10, Cell.get_y() + Cell.get_height() / 2, WX, WY);
  if (!Results.ListView.translate_coordinates(Results, WX, WY, X, Y)) return false;
  return iwtest::Xdotool({"mousemove", "--window", iwtest::XWindowId(Results), std::to_string(X), std::to_string(Y)}) &&
         iwtest::Xdotool({"click", "1"});
}

// The three maps hold the same topics; "photo" is in the text of the topic "Photo icon" (GB) only.
TEST_F(SingleWindowApp, ASearchResultOpensByAClickOrByTheKeysAtTheMatchingTopic) {
  StoreSettings(true);
  bool Done = false;
  EXPECT_EQ(RunProgram([&] {
              auto* App = dynamic_cast<TSingleWindowApp*>(IdeaweaveApp());
              ASSERT_NE(App, nullptr);
              ASSERT_TRUE(iwtest::PumpUntil([&] { return ShowsItsDocument(*App); }, 20000));
              TIdeaweave2MainForm* Main = App->MainForm();
              TStorageMindMapEditor& Editor = Main->EditorForm().Editor();
              Main->SearchEdit().SetSearchMode(TDocumentSearchMode::dsmFullText);
              const auto Search = [&] {
                EXPECT_TRUE(iwtest::ShowAndFocus(*Main));
                EXPECT_TRUE(iwtest::PressKeys({"ctrl+shift+f", "p", "h", "o", "t", "o"}));
                TCustomSearchForm* Results = Main->SearchEdit().SearchFormIfMade();
                EXPECT_TRUE(iwtest::PumpUntil([&] { return Results && Results->RowCount() == 3; }, 10000));
                return Results && Results->RowCount() == 3 ? Results : nullptr;
              };
              const auto Shows = [&](const std::string& Path) {
                return iwtest::PumpUntil(
                    [&] {
                      return Main->EditorForm().GetDocumentPath() == Path && Editor.MindMap().IsLoaded() &&
                             Editor.MindMap().Selection().GetSelectedElementGuid() == "GB";
                    },
                    10000);
              };

              // Down and Enter choose the first result.
              TCustomSearchForm* Results = Search();
              ASSERT_NE(Results, nullptr);
              EXPECT_EQ(Results->RowCaption(0), "Budget");
              EXPECT_EQ(Results->ListView.EmptyListText(), "No search matches") << "what an empty list says";
              ASSERT_TRUE(iwtest::PressKeys({"Down"}));
              EXPECT_TRUE(iwtest::PumpUntil([&] { return Results->is_active(); }, 10000)) << "the list has the keys";
              ASSERT_TRUE(iwtest::PressKeys({"Return"}));
              EXPECT_TRUE(iwtest::PumpUntil([&] { return !Results->get_visible(); }, 10000));
              EXPECT_TRUE(Shows(Maps + "/Budget.iwdx")) << Editor.MindMap().Selection().GetSelectedElementGuid();

              // A click opens the result clicked.
              Results = Search();
              ASSERT_NE(Results, nullptr);
              EXPECT_EQ(Results->RowCaption(1), "Project Plan");
              ASSERT_TRUE(ClickResult(*Results, 1));
              EXPECT_TRUE(Shows(Maps + "/Project Plan.iwdx")) << Main->EditorForm().GetDocumentPath();
              Done = true;
              Main->close();
            }),
            0);
  EXPECT_TRUE(Done);
}

TEST_F(SingleWindowApp, WithTheOptionOffEachDocumentHasItsOwnWindow) {
  StoreSettings(false);
  bool Done = false;
  EXPECT_EQ(RunProgram([&] {
              auto* App = dynamic_cast<TMultiWindowApp*>(IdeaweaveApp());
              ASSERT_NE(App, nullptr) << "the multi-window form";
              ASSERT_NE(App->FirstEditorWindow(), nullptr);
              EXPECT_EQ(App->FirstEditorWindow()->DocumentPath(), Maps + "/Trip.iwdx");
              Done = true;
              App->CloseAllDocuments();
            }),
            0);
  EXPECT_TRUE(Done);
}

TEST_F(SingleWindowApp, DisconnectingTheFolderOfTheOpenDocumentClosesItFirstAndKeepsTheFiles) {
  StoreSettings(true);
  std::string Asked;
  bool Done = false;
  EXPECT_EQ(
      RunProgram([&] {
        auto* App = dynamic_cast<TSingleWindowApp*>(IdeaweaveApp());
        ASSERT_NE(App, nullptr);
        ASSERT_TRUE(iwtest::PumpUntil(
            [&] { return App->MainForm() && App->MainForm()->EditorForm().Editor().MindMap().IsLoaded(); }, 20000));
        TIdeaweave2MainForm& Main = *App->MainForm();
        TMindMapProvider* Folder = Main.GetActiveTabProvider();
        ASSERT_EQ(Main.EditorForm().GetProvider(), Folder);
        TAction* Remove = Main.GlobalActions().FindAction("RemoveProviderAction");
        ASSERT_NE(Remove, nullptr);
        EXPECT_TRUE(Remove->Enabled()) << "a folder's tab is active";
        // Cancel keeps everything.
        Main.OnConfirmRemove = [&](const std::string& Message) {
          Asked = Message;
          return false;
        };
        Remove->Execute();
        EXPECT_EQ(Main.ProviderPages().get_n_pages(), 3);
        EXPECT_TRUE(MindMapProviders().Contains(Folder));
        Main.OnConfirmRemove = [](const std::string&) { return true; };
        {
          // Changes that cannot be written keep the document open and the folder connected: here a
          // view the window does not let write, as one in a write-protected folder.
          TStorageMindMapEditor& Editor = Main.EditorForm().Editor();
          TMindMap& Map = Editor.MindMap();
          Map.GetCentralTheme(0)->SetText("unsaved", tfPlain);
          Map.SetModified(true);
          const auto MayWrite = Editor.OnMayWriteWhileReadOnly;
          Editor.OnMayWriteWhileReadOnly = [](TStorageMindMapEditor&) { return false; };
          Editor.SetReadOnly(true);
          int Errors = 0;
          SetExceptionHandler([&Errors](std::exception_ptr) { ++Errors; });
          Remove->Execute();
          SetExceptionHandler(nullptr);
          Editor.SetReadOnly(false);
          Editor.OnMayWriteWhileReadOnly = MayWrite;
          EXPECT_EQ(Errors, 1) << "the failed save is reported";
          EXPECT_TRUE(MindMapProviders().Contains(Folder));
          EXPECT_EQ(Main.ProviderPages().get_n_pages(), 3);
          ASSERT_EQ(Main.EditorForm().GetProvider(), Folder);
          EXPECT_EQ(Map.GetCentralTheme(0)->GetText(), "unsaved");
        }
        Remove->Execute();
        EXPECT_EQ(Main.ProviderPages().get_n_pages(), 2);
        EXPECT_FALSE(MindMapProviders().Contains(Folder));
        EXPECT_EQ(Main.EditorForm().GetStorage(), nullptr) << "no document outlives its provider";
        Done = true;
        Main.close();
      }),
      0);
  EXPECT_TRUE(Done);
  EXPECT_TRUE(Asked.starts_with("Documents\n")) << Asked;
  for (const char* Name : {"Trip.iwdx", "Project Plan.iwdx", "Budget.iwdx"}) EXPECT_TRUE(fs::exists(Maps + "/" + Name));
}

// A document whose changes cannot be written stays open when another is asked for, and the open is
// not reported as done: what is shown next (a recovered map) must not land in the wrong document.
TEST_F(SingleWindowApp, AnOpenThatCouldNotLeaveTheShownDocumentIsNotReportedAsDone) {
  StoreSettings(true);
  const std::string Other = Home.File("elsewhere/Other.iwdx");
  fs::create_directories(Home.File("elsewhere"));
  fs::copy_file(iwtest::FixturePath("maps/with-images.iwdx"), Other);
  bool Done = false;
  EXPECT_EQ(
      RunProgram([&] {
        auto* App = dynamic_cast<TSingleWindowApp*>(IdeaweaveApp());
        ASSERT_NE(App, nullptr);
        ASSERT_TRUE(iwtest::PumpUntil(
            [&] { return App->MainForm() && App->MainForm()->EditorForm().Editor().MindMap().IsLoaded(); }, 20000));
        TMindMapEditorForm& Form = App->MainForm()->EditorForm();
        TMindMap& Map = Form.Editor().MindMap();
        const std::string Kept = ChangeTheShownDocumentAndMoveItsFolder(Map);
        std::vector<std::string> Errors;
        SetExceptionHandler([&Errors](std::exception_ptr E) { Errors.push_back(ExceptionMessage(E)); });
        EXPECT_FALSE(App->OpenDocuments({Other}));
        SetExceptionHandler(nullptr);
        EXPECT_EQ(Errors.size(), 1u) << "the failed save is reported";
        ASSERT_NE(Form.GetStorage(), nullptr);
        EXPECT_EQ(Form.GetStorage()->GetPath(), Maps + "/Trip.iwdx");
        EXPECT_EQ(Map.GetCentralTheme(0)->GetText(), "unsaved");
        fs::rename(Kept, Maps);
        Map.SetModified(false);
        Done = true;
        App->MainForm()->close();
      }),
      0);
  EXPECT_TRUE(Done);
}

// A later start that comes while the one window closes (here: during its final save) is not told
// that its document was taken, which the closing window would never show: it opens the document
// itself.
TEST_F(SingleWindowApp, ASecondStartDuringTheFinalSaveIsNotToldItsDocumentWasTaken) {
  StoreSettings(true);
  const std::string Other = Home.File("elsewhere/Other.iwdx");
  fs::create_directories(Home.File("elsewhere"));
  fs::copy_file(iwtest::FixturePath("maps/with-images.iwdx"), Other);
  iwtest::TRunResult Later;
  bool Asked = false;
  EXPECT_EQ(RunProgram([&] {
              auto* App = dynamic_cast<TSingleWindowApp*>(IdeaweaveApp());
              ASSERT_NE(App, nullptr);
              ASSERT_TRUE(iwtest::PumpUntil([&] { return ShowsItsDocument(*App); }, 20000));
              TMindMapEditorForm& Form = App->MainForm()->EditorForm();
              TMindMap& Map = Form.Editor().MindMap();
              // The close's save fails and asks what to do.
              const std::string Kept = ChangeTheShownDocumentAndMoveItsFolder(Map);
              Form.OnSaveFailure = [&, Kept](const std::string&) {
                Asked = true;
                Later = iwtest::RunProgram({IW_HANDOVER_CHILD, Home.File("run"), GetLocalAppDataDir(2), "5000", Other});
                fs::rename(Kept, Maps);
                return TCloseSaveChoice::csDiscard;
              };
              App->MainForm()->close();
            }),
            0);
  ASSERT_TRUE(Asked);
  EXPECT_EQ(Later.ExitCode, 2) << "the second start was told its document was taken";
  EXPECT_NE(Later.Err.find("did not take the documents"), std::string::npos) << Later.Err;
  for (const auto& Entry : fs::directory_iterator(GetLocalAppDataDir(2)))
    EXPECT_FALSE(Entry.path().filename().string().starts_with("IdeaweaveParams")) << Entry.path();
  TDictionary State;
  ASSERT_TRUE(FormStateStore().GetStateDictionary(AppStateName, State));
  EXPECT_EQ(State.GetValue(ActiveDiagramValue), Maps + "/Trip.iwdx");
}

// Answers the new document's name dialog as the user does, once: Name typed over the name proposed
// (kept when Name is empty), then Return.
sigc::connection AnswerNameDialog(const std::string& Name, bool& Answered) {
  return Glib::signal_timeout().connect(
      [Name, &Answered] {
        for (Gtk::Window* W : Gtk::Window::list_toplevels())
          if (auto* D = dynamic_cast<Gtk::Dialog*>(W); D && D->get_mapped() && D->get_name() == "FileNameForm") {
            Answered =
                iwtest::ShowAndFocus(*D) &&
                (Name.empty() || (iwtest::PressKeys({"ctrl+a"}) && iwtest::Xdotool({"type", "--delay", "30", Name}))) &&
                iwtest::PressKeys({"Return"});
            return false;
          }
        return true;
      },
      50);
}

// The explorer's New Mind Map in a folder: the template chooser, then the name, and the new
// document is made in that folder and shown in the one editor, after the document open there was
// written. A template's copy shows its main central theme and is written at once; an empty map
// starts with a central theme named after the file, its text being edited.
TEST_F(SingleWindowApp, NewMindMapInAnExplorersFolderWritesTheOpenDocumentThenMakesAndShowsTheNewOne) {
  StoreSettings(true);
  fs::create_directories(Maps + "/Plans");
  const std::string Trip = Maps + "/Trip.iwdx";
  bool Done = false;
  EXPECT_EQ(RunProgram([&] {
              auto* App = dynamic_cast<TSingleWindowApp*>(IdeaweaveApp());
              ASSERT_NE(App, nullptr);
              ASSERT_TRUE(iwtest::PumpUntil([&] { return ShowsItsDocument(*App); }, 20000));
              TIdeaweave2MainForm& Main = *App->MainForm();
              // The program ends with the scenario, also when a step of it fails.
              TScopeExit Close([&] { Main.close(); });
              TMindMapEditorForm& Form = Main.EditorForm();
              TMindMap& Map = Form.Editor().MindMap();
              auto* Folder = dynamic_cast<TExternalProvider*>(Main.GetActiveTabProvider());
              ASSERT_NE(Folder, nullptr);
              TExternalExplorerFormEx* Explorer = Main.ExplorerOf(Folder);
              ASSERT_NE(Explorer, nullptr);
              Explorer->NavigateInto("/Plans");
              ASSERT_EQ(Explorer->CurrentPath(), "/Plans");
              // An edit of the open document that is not saved yet.
              Map.GetMainCentralTheme()->SetText("Summer trip", tfPlain);
              Map.SetModified(true);

              // Chooses a template with ChooserKeys (Return: the empty map; Right first: the first
              // template) and answers the name dialog with Name; answers the title of the template.
              const auto NewMindMap = [&](const std::vector<std::string>& ChooserKeys, const std::string& Name) {
                std::string Chosen;
                bool Named = false;
                iwtest::TFormDriver<TTemplatesForm> Chooser(
                    [](TTemplatesForm& F) {
                      return F.HostWindow() && F.HostWindow()->has_toplevel_focus() && F.Chooser().Grid().Columns >= 2;
                    },
                    [&](TTemplatesForm& F) {
                      EXPECT_TRUE(iwtest::PressKeys(ChooserKeys));
                      if (F.Chooser().FocusedEntry()) Chosen = F.Chooser().FocusedEntry()->Title;
                    });
                sigc::connection Namer = AnswerNameDialog(Name, Named);
                TAction& New = Explorer->Action(TExplorerAction::eaNew);
                EXPECT_TRUE(New.Enabled());
                New.Execute();
                Namer.disconnect();
                EXPECT_TRUE(Chooser.Acted()) << "the template chooser was shown";
                EXPECT_TRUE(Named) << "the name was asked";
                return Chosen;
              };

              // An empty map.
              NewMindMap({"Return"}, "Garden");
              const std::string Garden = Maps + "/Plans/Garden.iwdx";
              EXPECT_TRUE(fs::exists(Garden));
              EXPECT_TRUE(iwtest::PumpUntil([&] { return Form.GetDocumentPath() == Garden && Map.IsLoaded(); }, 10000))
                  << Form.GetDocumentPath();
              EXPECT_EQ(Form.GetProvider(), Folder);
              ASSERT_NE(Map.GetMainCentralTheme(), nullptr);
              EXPECT_EQ(Map.GetMainCentralThemeText(), "Garden");
              EXPECT_TRUE(Form.InlineEditing());
              // The edit of the document open before was written before it was left.
              {
                std::unique_ptr<TMindMapStorage> Storage = Folder->OpenStorage(Trip);
                Storage->Open();
                TMindMap Saved(&Storage->GetImageStore());
                Saved.LoadFromText(Storage->ReadMindMapXml(), Trip, TFailureMode::fmRaise,
                                   TMindMapFormatKind::mfkNative);
                Storage->Close();
                EXPECT_EQ(Saved.GetMainCentralThemeText(), "Summer trip");
              }

              // A template's copy, named as proposed: after the template.
              const std::string Title = NewMindMap({"Right", "Return"}, "");
              ASSERT_FALSE(Title.empty());
              const std::string Copy = Maps + "/Plans/" + Title + ".iwdx";
              EXPECT_TRUE(iwtest::PumpUntil([&] { return Form.GetDocumentPath() == Copy && Map.IsLoaded(); }, 10000))
                  << Form.GetDocumentPath();
              EXPECT_EQ(Map.Selection().GetSelectedNode(), Map.GetMainCentralTheme());
              EXPECT_NE(Map.GetMainCentralTheme(), nullptr);
              EXPECT_FALSE(Map.IsModified());
              EXPECT_FALSE(Form.InlineEditing());
              EXPECT_TRUE(fs::exists(Garden)) << "the empty map was kept";
              Done = true;
            }),
            0);
  EXPECT_TRUE(Done);
}

// The map file at Path as the next start reads it.
std::unique_ptr<TMindMap> ReadMapFile(const std::string& Path) {
  auto Map = std::make_unique<TMindMap>();
  Map->LoadFromText(ReadDocumentFileXml(Path), Path, TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  return Map;
}

// The note dialog of a topic is open when the document goes: first it reloads after a change on
// disk, then a second start hands over another document, which takes the window's one editor.
// Each time the dialog ends as Cancel before the topic goes (nothing is written, under
// AddressSanitizer, through the freed topic). The text typed into the dialog is a local change:
// the reload comes only once the user chose it over keeping that text, and that text goes with the
// reload. The program leaving the document for another one is no such choice: the text goes into
// the map as the dialog's OK would store it, and is written with the map before it is left.
TEST_F(SingleWindowApp, AnOpenNoteDialogEndsAsCancelWhenItsDocumentReloadsOrIsReplaced) {
  StoreSettings(true);
  const std::string Trip = Maps + "/Trip.iwdx", Plan = Maps + "/Project Plan.iwdx";
  const std::string PlanBytes = iwtest::ReadFile(Plan);
  const std::string Outside = iwtest::ReadFile(iwtest::FixturePath("maps/complete.xml"));
  // The second start is a process of its own, ended before its leak check matters.
  iwtest::TScopedEnv Leaks("ASAN_OPTIONS", "detect_leaks=0");
  bool Done = false;
  std::string OutsideTheme;
  EXPECT_EQ(RunProgram([&] {
              auto* App = dynamic_cast<TSingleWindowApp*>(IdeaweaveApp());
              ASSERT_NE(App, nullptr);
              ASSERT_TRUE(iwtest::PumpUntil([&] { return ShowsItsDocument(*App); }, 20000));
              TMindMapEditorForm& Form = App->MainForm()->EditorForm();
              TMindMap& Map = Form.Editor().MindMap();
              // Opens the main central theme's note in the dialog as a click on the outline's note icon
              // does, types into it and runs Change while it shows, until Changed. Answers whether the
              // dialog had gone by then; one still there is confirmed with OK, as a user would.
              auto EditNoteWhile = [&](const char* Step, const std::function<void()>& Change,
                                       const std::function<bool()>& Changed) {
                SCOPED_TRACE(Step);
                bool Typed = false, Gone = false, Acted = false;
                sigc::connection Driver = Glib::signal_timeout().connect(
                    [&] {
                      TNoteEditorForm* Dialog = nullptr;
                      for (Gtk::Window* W : Gtk::Window::list_toplevels())
                        if (auto* D = dynamic_cast<TNoteEditorForm*>(W); D && D->get_mapped()) Dialog = D;
                      if (!Dialog) return true;
                      Acted = true;
                      Typed = iwtest::ShowAndFocus(*Dialog) && iwtest::PressKeys({"x", "y", "z"}) &&
                              Dialog->DocMemo().Modified();
                      Change();
                      EXPECT_TRUE(iwtest::PumpUntil(Changed, 20000));
                      Gone = !Dialog->get_mapped();
                      if (!Gone) Dialog->OKBtn().clicked();
                      return false;
                    },
                    50);
                Form.Inspector().OutlinerPanel().OnEditNote(Map.GetMainCentralTheme(), false);
                Driver.disconnect();
                EXPECT_TRUE(Acted);
                EXPECT_TRUE(Typed);
                EXPECT_TRUE(Gone) << "the dialog ends with its document";
                ASSERT_NE(Map.GetMainCentralTheme(), nullptr);
                EXPECT_EQ(Map.GetMainCentralTheme()->GetNote().find("xyz"), std::string::npos);
                EXPECT_FALSE(Map.IsModified());
              };

              const std::string TripTheme = Map.GetMainCentralThemeText();
              // The question the change on disk asks, answered with the file's version.
              {
                iwtest::TFormDriver<TExternalChangeForm> Question(
                    [](TExternalChangeForm& F) { return F.HostWindow()->get_mapped(); },
                    [](TExternalChangeForm& F) { F.ReloadBtn.clicked(); });
                EditNoteWhile(
                    "reloaded after a change on disk", [&] { iwtest::WriteFile(Trip, Outside); },
                    [&] { return Map.IsLoaded() && Map.GetMainCentralThemeText() != TripTheme; });
                EXPECT_TRUE(Question.Acted()) << "the typed note is a local change";
              }
              OutsideTheme = Map.GetMainCentralThemeText();
              EditNoteWhile(
                  "replaced by a second start",
                  [&] {
                    const iwtest::TRunResult Second = iwtest::RunWithEvents({IW_PROGRAM_PATH, Plan});
                    EXPECT_EQ(Second.ExitCode, 0) << Second.Err;
                  },
                  [&] { return Form.GetDocumentPath() == Plan && Map.IsLoaded(); });
              Form.CommitChanges();
              Done = true;
              App->MainForm()->close();
            }),
            0);
  EXPECT_TRUE(Done);
  // The changed file holds the version the other program wrote with the note typed before the
  // second start; the second document is as it was.
  const std::unique_ptr<TMindMap> Left = ReadMapFile(Trip);
  ASSERT_NE(Left->GetMainCentralTheme(), nullptr);
  EXPECT_EQ(Left->GetMainCentralThemeText(), OutsideTheme);
  const std::string Note = Left->GetMainCentralTheme()->GetNote();
  EXPECT_NE(Note.find("ampersands"), std::string::npos) << Note;
  EXPECT_NE(Note.find("xyz"), std::string::npos) << Note;
  EXPECT_EQ(iwtest::ReadFile(Plan), PlanBytes);
}

// A quit signal (a logout, a service manager) comes while the note dialog of a topic is open: the
// dialog ends as if closed, but what was typed into it goes into the map first, as its OK would
// store it, and the closing window writes it with the map.
TEST_F(SingleWindowApp, TextTypedIntoAnOpenNoteDialogIsWrittenWhenTheProgramIsToldToEnd) {
  StoreSettings(true);
  const std::string Trip = Maps + "/Trip.iwdx";
  iwtest::RunInProcessOfItsOwn(
      [&] {
        // The signals reach the program as its start installs them: an open modal dialog is
        // answered as closed.
        InstallQuitSignals(AnswerModalDialogsAsClosed);
        bool Done = false;
        EXPECT_EQ(RunProgram([&] {
                    auto* App = dynamic_cast<TSingleWindowApp*>(IdeaweaveApp());
                    ASSERT_NE(App, nullptr);
                    ASSERT_TRUE(iwtest::PumpUntil([&] { return ShowsItsDocument(*App); }, 20000));
                    TMindMap& Map = App->MainForm()->EditorForm().Editor().MindMap();
                    const int Steps = Map.GetUndoCount();
                    bool Typed = false;
                    sigc::connection Driver = Glib::signal_timeout().connect(
                        [&] {
                          TNoteEditorForm* Dialog = nullptr;
                          for (Gtk::Window* W : Gtk::Window::list_toplevels())
                            if (auto* D = dynamic_cast<TNoteEditorForm*>(W); D && D->get_mapped()) Dialog = D;
                          if (!Dialog) return true;
                          Typed = iwtest::ShowAndFocus(*Dialog) && iwtest::PressKeys({"x", "y", "z"}) &&
                                  Dialog->DocMemo().Modified();
                          std::raise(SIGTERM);
                          return false;
                        },
                        50);
                    // As a click on the outline's note icon opens it; the signal ends it.
                    App->MainForm()->EditorForm().Inspector().OutlinerPanel().OnEditNote(Map.GetMainCentralTheme(),
                                                                                         false);
                    Driver.disconnect();
                    EXPECT_TRUE(Typed);
                    ASSERT_NE(Map.GetMainCentralTheme(), nullptr);
                    EXPECT_NE(Map.GetMainCentralTheme()->GetNote().find("xyz"), std::string::npos);
                    EXPECT_EQ(Map.GetUndoCount(), Steps + 1);
                    EXPECT_EQ(Map.GetUndoCaption(), "Edit Note");
                    EXPECT_TRUE(Map.IsModified());
                    // The signal closes the window on a later turn.
                    Done = true;
                  }),
                  0);
        EXPECT_TRUE(Done);
        const std::unique_ptr<TMindMap> Written = ReadMapFile(Trip);
        ASSERT_NE(Written->GetMainCentralTheme(), nullptr);
        EXPECT_NE(Written->GetMainCentralTheme()->GetNote().find("xyz"), std::string::npos);
      },
      [&] {
        std::error_code Error;
        fs::remove_all(Home.Path(), Error);
      });
}

}  // namespace
