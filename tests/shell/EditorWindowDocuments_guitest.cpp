// The documents of the multi-window application's editor windows: a document that cannot be opened
// leaves no window and its error names the file, paths that are no documents are reported, a window
// names the copy that keeps the local changes after an outside change, and the first view of a map
// shows it centred.
#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <cmath>
#include <filesystem>

#include "EditorTestKit.h"
#include "TestKit.h"
#include "editor/StorageMindMapEditors.h"
#include "editor/gui/ExternalChangeForm.h"
#include "foundation/FeedbackCenters.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContentCommands.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/filers/IWFilers.h"
#include "platform/Notices.h"
#include "platform/Registry.h"
#include "platform/gui/GtkPlatform.h"
#include "shell/NewDocumentFiles.h"
#include "shell/gui/IW2Apps.h"
#include "shell/gui/IW2EditorWnds.h"
#include "shell/gui/MindMapEditorFrm.h"
#include "storage/ExternalStorages.h"
#include "storage/Templates.h"

namespace {

namespace fs = std::filesystem;

// Opens documents through a TMultiWindowApp set up in a temporary home, then checks the windows,
// notices, titles and view that result. The constructor prepares the platform, styles and native
// format, then builds the app on a private registry hive and folders below that home. Each test
// copies fixture maps there and opens them by path. What depends on the event loop is awaited with
// PumpUntil, since windows are mapped and feedback arrives only while the loop turns. Notices wait
// in a queue that outlives a test, so it is emptied at both ends.
class EditorWindowDocuments : public testing::Test {
 protected:
  EditorWindowDocuments() {
    iw::InstallGtkPlatform();
    iwtest::EnsureTestStyles();
    iw::InstallNativeFormat();
    iw::TAppEnvironment E;
    // The app gets the hive's address, so Hive is declared before App and is destroyed after it.
    E.Hive = &Hive;
    E.SettingsRoot = "Software\\Test\\2.0";
    E.DataFolder = Home.File("data/HalvornTools/Ideaweave/2.0") + "/";
    E.DocumentsFolder = Home.File("Documents/Ideaweave");
    App = std::make_unique<iw::TMultiWindowApp>(E);
    // Drops what the start itself reported, because tests count the notices that follow.
    iw::TakePendingNotices();
  }
  ~EditorWindowDocuments() override {
    // Reset by hand so that the app is gone before the pending deletions are flushed, while the
    // temporary home and its environment still exist.
    App.reset();
    iw::FlushWorkFolderDeletions();
    iw::TakePendingNotices();
  }
  std::string Copy(const char* Fixture, const char* Name) {
    // copy_file throws when the target exists, so each copy within a test needs a name of its own.
    fs::copy_file(iwtest::FixturePath(Fixture), Home.File(Name));
    return Home.File(Name);
  }
  static iw::TStorageMindMapEditor& Editor(iw::TIW2EditorWindow& W) { return W.EditorForm().Editor(); }

  // Comes first because the environment members below take their paths from it.
  iwtest::TTempDir Home;
  iwtest::TScopedEnv HomeEnv{"HOME", Home.Path().c_str()};
  iwtest::TScopedEnv DataEnv{"XDG_DATA_HOME", Home.File("data").c_str()};
  iwtest::TScopedEnv ConfigEnv{"XDG_CONFIG_HOME", Home.File("config").c_str()};
  iw::TRegistryHive Hive;
  std::unique_ptr<iw::TMultiWindowApp> App;
};

// Records what the feedback centre hands to the window that shows notices.
class TRecordingFeedback : public iw::IFeedbackProgressDelegate {
 public:
  TRecordingFeedback() { iw::FeedbackCenter().Delegate = this; }
  // The centre would otherwise keep a pointer to a destroyed object. It is set to null, not to an
  // earlier delegate, so only one recorder may live at a time.
  ~TRecordingFeedback() override { iw::FeedbackCenter().Delegate = nullptr; }
  void HideFeedback() override {}
  void EndProgress() override {}
  void ShowFeedback(const iw::TFeedbackItem& Item) override { Shown.push_back(Item.Title + ": " + Item.Message); }
  void BeginProgress(const std::string&, int64_t) override {}
  void SetProgressText(const std::string&, int64_t) override {}
  std::vector<std::string> Shown;
};

TEST_F(EditorWindowDocuments, ADocumentThatCannotBeOpenedLeavesNoWindowAndEveryErrorNamesTheFile) {
  const std::string Good = Copy("maps/with-images.iwdx", "Good.iwdx");
  const std::string Noise = Home.File("Noise.iwdx"), Cut = Home.File("Cut.iwdx");
  std::string Bytes;
  // Bytes that look random but are the same in each run, from 0 to 250: I = 0 gives 13, I = 1
  // gives 7932 % 251 = 151.
  for (int I = 0; I < 4096; ++I) Bytes += static_cast<char>((I * 7919 + 13) % 251);
  iwtest::WriteFile(Noise, Bytes);
  const std::string Whole = iwtest::ReadFile(Good);
  // The first half of a readable document: it begins correctly and breaks off.
  iwtest::WriteFile(Cut, Whole.substr(0, Whole.size() / 2));
  const std::string Missing = Home.File("Missing.iwdx"), Folder = Home.File("Folder.iwdx");
  // A folder bearing a document's extension, so the name alone cannot tell it from a map.
  fs::create_directories(Folder);
  TRecordingFeedback Feedback;
  // Taken before the opening, so that only the growth of the history is judged, not its size.
  const size_t History = iw::FeedbackCenter().History().size();

  // The good path comes last, so opening has to go on past four failures; one opened document is
  // enough for true.
  EXPECT_TRUE(App->OpenDocuments({Noise, Missing, Cut, Folder, Good}));
  ASSERT_EQ(App->EditorWindows().Count(), 1) << "only the readable document has a window";
  EXPECT_EQ(App->FirstEditorWindow()->DocumentPath(), Good);
  // Only the two files that exist but cannot be read give an error notice, in the order of the
  // paths. The missing file and the folder go to the feedback centre instead.
  const std::vector<iw::TNotice> Errors = iw::TakePendingNotices();
  std::string Texts;
  for (const iw::TNotice& N : Errors) Texts += N.Text + "\n--\n";
  ASSERT_EQ(Errors.size(), 2u) << Texts;
  EXPECT_NE(Errors[0].Text.find(Noise), std::string::npos) << Errors[0].Text;
  EXPECT_NE(Errors[1].Text.find(Cut), std::string::npos) << Errors[1].Text;
  // The skipped paths are told together once the loop turns, with the window there to show them.
  ASSERT_TRUE(iwtest::PumpUntil([&] { return !Feedback.Shown.empty(); }));
  EXPECT_EQ(Feedback.Shown, (std::vector<std::string>{"2 of the documents to open were skipped: File not found: " +
                                                      Missing + "\nA folder is not a Mind Map: " + Folder}));
  EXPECT_EQ(iw::FeedbackCenter().History().size(), History + 1) << "the skipped paths stay in the history";
  EXPECT_EQ(App->RecentFiles().Items(), std::vector<std::string>{Good});

  // Each further attempt reports again and still leaves no window.
  EXPECT_FALSE(App->OpenDocuments({Noise}));
  EXPECT_EQ(iw::TakePendingNotices().size(), 1u);
  EXPECT_EQ(App->EditorWindows().Count(), 1);
}

TEST_F(EditorWindowDocuments, AfterKeepingBothVersionsTheWindowNamesTheCopyItNowEdits) {
  const std::string Trip = Copy("maps/with-images.iwdx", "Trip.iwdx");
  iw::TIW2EditorWindow& Window = App->OpenPath(Trip);
  ASSERT_TRUE(iwtest::PumpUntil([&] { return Window.get_mapped(); }));
  EXPECT_EQ(Window.get_title(), "Trip.iwdx - Ideaweave");
  iw::TStorageMindMapEditor& E = Editor(Window);
  // An unsaved local change, so that the outside change below conflicts with it.
  E.MindMap().ContentCommands().SetNodeText(E.MindMap().GetCentralTheme(0), "Local", iw::tfPlain);
  iwtest::WriteFile(Trip, iwtest::ReadFile(iwtest::FixturePath("maps/complete.xml")));
  {
    // The user closes the question with Escape, which keeps both versions.
    iwtest::TFormDriver<iw::TExternalChangeForm> Driver(
        [](iw::TExternalChangeForm& F) { return F.HostWindow()->has_toplevel_focus(); },
        [](iw::TExternalChangeForm&) {
          iwtest::PumpFor(50);
          iwtest::PressKeys({"Escape"});
        });
    // The change is reported directly, not awaited from the file system. The driver must exist
    // before this call, because the question is expected to be answered by the time it returns.
    E.StorageChangedExternally(*E.GetStorage());
    EXPECT_TRUE(Driver.Acted());
  }
  const std::string Copied = Window.DocumentPath();
  ASSERT_NE(Copied, Trip);
  // The copy's name is not fixed here, so the expected title is built from the path the window
  // reports.
  EXPECT_EQ(Window.get_title(), fs::path(Copied).filename().string() + " - Ideaweave");
  EXPECT_EQ(App->FindEditorWindow(Copied), &Window);
}

TEST_F(EditorWindowDocuments, TheFirstViewOfANewOrOpenedMapShowsItCentred) {
  // The save dialog's part: the file written where the test says.
  App->OnChooseTemplate = [] { return std::optional<iw::TTemplateChoice>(iw::TTemplateChoice{}); };
  // The path returned here is the one the new window is later looked up by.
  App->GetFilesProvider()->OnNewDocumentFile = [this](const std::string&, const std::string& Source, std::string_view) {
    const std::string Path = Home.File("New.iwdx");
    iw::WriteNewDocumentFile(Path, Source);
    return Path;
  };
  // The windows open at the size the last one had.
  iw::TIW2EditorWindow& Last = App->OpenPath(Copy("maps/with-images.iwdx", "Last.iwdx"));
  ASSERT_TRUE(iwtest::PumpUntil([&] { return Last.get_mapped(); }));
  Last.resize(1100, 800);
  // A resize is only a request to the window manager, so the size is polled until it has taken
  // effect.
  ASSERT_TRUE(iwtest::PumpUntil([&] {
    int W = 0, H = 0;
    Last.get_size(W, H);
    return W == 1100 && H == 800;
  }));
  iwtest::PumpFor(50);
  App->CloseAllDocuments();
  ASSERT_TRUE(App->NewDocumentFromTemplate(""));
  const std::string Opened = Copy("maps/with-images.iwdx", "Opened.iwdx");
  App->OpenPath(Opened);
  for (const std::string& Path : {Home.File("New.iwdx"), Opened}) {
    SCOPED_TRACE(Path);
    iw::TIW2EditorWindow* Window = App->FindEditorWindow(Path);
    ASSERT_NE(Window, nullptr);
    ASSERT_TRUE(iwtest::PumpUntil([&] { return Window->get_mapped(); }));
    // Gives the layout and the first positioning of the view time to settle before coordinates are
    // read.
    iwtest::PumpFor(300);
    iw::TStorageMindMapEditor& E = Editor(*Window);
    iw::TMindMap& Map = E.MindMap();
    const iw::TFloatRect B = Map.Bounds(iw::THiddenElements::heSkip);
    // The middle of the map's bounds in client coordinates: with Left 100 and Width 400 the map
    // point is X = 300, which in a client 900 wide must land at 450, give or take 2.
    const iw::TFloatPoint Centre = E.Transform().MapToClient({B.Left + B.Width / 2, B.Top + B.Height / 2});
    // Without a real width the check could pass for nothing: in a control not yet laid out, a
    // centre near 0 would count as centred.
    EXPECT_GT(E.ScrollWindow().ClientWidth(), 300);
    EXPECT_NEAR(Centre.X, E.ScrollWindow().ClientWidth() / 2.0, 2);
    EXPECT_NEAR(Centre.Y, E.ScrollWindow().ClientHeight() / 2.0, 2);
  }
}

}  // namespace
