// The multi-window application with real windows: the getting-started map of a first start, new
// documents from templates and empty ones (the save dialog's answers given by the test), the editor windows' place,
// size and maximized state for the next window, the remembered folder of the file dialogs, a start document read on
// the worker thread, and a topic's link to another map followed into a window of that map.
#include "shell/gui/IW2Apps.h"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "EditorTestKit.h"
#include "TestKit.h"
#include "editor/StorageMindMapEditors.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "foundation/Dictionaries.h"
#include "foundation/FormStates.h"
#include "foundation/StartDocumentPrefetch.h"
#include "gui/GuiDriver.h"
#include "gui/TopicPartsKit.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/filers/IWFilers.h"
#include "model/format/IwdxArchivers.h"
#include "platform/Notices.h"
#include "platform/Registry.h"
#include "platform/gui/GtkPlatform.h"
#include "shell/NewDocumentFiles.h"
#include "shell/StartDocumentsAhead.h"
#include "shell/gui/IW2EditorWnds.h"
#include "shell/gui/MindMapEditorFrm.h"
#include "storage/ExternalStorages.h"
#include "storage/Templates.h"

namespace {

namespace fs = std::filesystem;

class MultiWindowApp : public testing::Test {
 protected:
  MultiWindowApp() {
    iw::InstallGtkPlatform();
    iwtest::EnsureTestStyles();
    iw::InstallNativeFormat();
    ClearFormStates();
  }
  ~MultiWindowApp() override {
    App.reset();
    ClearFormStates();
    iw::FlushWorkFolderDeletions();
  }
  static void ClearFormStates() {
    iw::TRegistryHive Empty;
    iw::TRegistry Registry(Empty);
    Registry.OpenKey("FormStore", true);
    iw::FormStateStore().LoadFromRegistry(Registry);
  }
  iw::TMultiWindowApp& MakeApp() {
    iw::TAppEnvironment E;
    E.Hive = &Hive;
    E.SettingsRoot = "Software\\Test\\2.0";
    E.DataFolder = Home.File("data/HalvornTools/Ideaweave/2.0") + "/";
    E.DocumentsFolder = Home.File("Documents/Ideaweave");
    App.reset();
    App = std::make_unique<iw::TMultiWindowApp>(E);
    return *App;
  }
  static iw::TMindMapNode* Find(iw::TMindMap& Map, std::string_view Text) {
    for (int I = 0; I < Map.GetNodeCount(); ++I)
      if (Map.GetNode(I)->GetPlainText() == Text) return Map.GetNode(I);
    return nullptr;
  }

  iwtest::TTempDir Home;
  iwtest::TScopedEnv HomeEnv{"HOME", Home.Path().c_str()};
  iwtest::TScopedEnv DataEnv{"XDG_DATA_HOME", Home.File("data").c_str()};
  iwtest::TScopedEnv ConfigEnv{"XDG_CONFIG_HOME", Home.File("config").c_str()};
  iw::TRegistryHive Hive;
  std::unique_ptr<iw::TMultiWindowApp> App;
};

TEST_F(MultiWindowApp, AFirstStartWritesTheGettingStartedMapAndALaterOneOpensTheRecentFile) {
  iw::TMultiWindowApp& A = MakeApp();
  ASSERT_TRUE(A.OpenStartDocuments({}));
  const std::string Welcome = Home.File("Documents/Ideaweave/Welcome.iwdx");
  ASSERT_TRUE(fs::exists(Welcome));
  EXPECT_TRUE(iw::TExternalMindMapStorage::IsZipFile(Welcome)) << "written back by the storage";
  ASSERT_EQ(A.EditorWindows().Count(), 1);
  iw::TIW2EditorWindow& Window = *A.FirstEditorWindow();
  EXPECT_EQ(Window.DocumentPath(), Welcome);
  iw::TMindMap& Map = Window.EditorForm().Editor().MindMap();
  EXPECT_EQ(Find(Map, "Pro edition only"), nullptr);
  EXPECT_NE(Find(Map, "More features and help on website -\xC2\xBB"), nullptr);
  EXPECT_EQ(Map.Selection().GetSelectedNode(), Map.GetMainCentralTheme())
      << "the file keeps the main central theme selected";
  EXPECT_EQ(A.RecentFiles().Items(), std::vector<std::string>{Welcome});
  A.SaveState();

  // The next start finds the recent file; the map is not written again.
  const auto Date = fs::last_write_time(Welcome);
  iw::TMultiWindowApp& B = MakeApp();
  ASSERT_TRUE(B.OpenStartDocuments({}));
  EXPECT_EQ(B.FirstEditorWindow()->DocumentPath(), Welcome);
  EXPECT_EQ(fs::last_write_time(Welcome), Date);
}

TEST_F(MultiWindowApp, NewDocumentsComeFromATemplateOrStartEmptyWhereTheUserSaysSo) {
  iw::TMultiWindowApp& A = MakeApp();
  const std::string Swot = iw::GetTemplatesManager().TemplatesFolder() + ".system.swot_6.iwdx";
  std::optional<iw::TTemplateChoice> Choice = iw::TTemplateChoice{Swot, "SWOT"};
  std::string AskedFolder, AskedName, Answer = Home.File("Plans/Risks.iwdx");
  fs::create_directories(Home.File("Plans"));
  A.OnChooseTemplate = [&] { return Choice; };
  // The save dialog's part: the user's answer, and the file written as the dialog writes it.
  A.GetFilesProvider()->OnNewDocumentFile = [&](const std::string& Folder, const std::string& Source,
                                                std::string_view Name) {
    AskedFolder = Folder;
    AskedName = Name;
    if (Answer.empty()) return std::string();
    const std::string Path = iw::WithDocumentExtension(Answer);
    iw::WriteNewDocumentFile(Path, Source);
    return Path;
  };

  ASSERT_TRUE(A.NewDocumentFromTemplate(""));
  EXPECT_EQ(AskedName, "SWOT") << "named after the template";
  iw::TIW2EditorWindow* Window = A.FindEditorWindow(Answer);
  ASSERT_NE(Window, nullptr);
  iw::TMindMap& Map = Window->EditorForm().Editor().MindMap();
  EXPECT_EQ(Map.Selection().GetSelectedNode(), Map.GetMainCentralTheme());
  EXPECT_NE(Find(Map, "Threats"), nullptr);
  EXPECT_FALSE(Window->EditorForm().InlineEditing());

  // The blank map: a central theme named after the file, its text edited at once.
  Choice = iw::TTemplateChoice{};
  Answer = Home.File("Plans/Garden");
  ASSERT_TRUE(A.NewDocumentFromTemplate(Home.File("Plans")));
  EXPECT_EQ(AskedFolder, Home.File("Plans"));
  EXPECT_EQ(AskedName, "");
  Window = A.FindEditorWindow(Home.File("Plans/Garden.iwdx"));
  ASSERT_NE(Window, nullptr);
  EXPECT_NE(Find(Window->EditorForm().Editor().MindMap(), "Garden"), nullptr);
  EXPECT_TRUE(Window->EditorForm().InlineEditing());

  // Cancelling either question makes nothing.
  const int Windows = A.EditorWindows().Count();
  Choice.reset();
  EXPECT_FALSE(A.NewDocumentFromTemplate(""));
  Choice = iw::TTemplateChoice{};
  Answer.clear();
  EXPECT_FALSE(A.NewDocumentFromTemplate(""));
  EXPECT_EQ(A.EditorWindows().Count(), Windows);
}

TEST_F(MultiWindowApp, TheFileDialogsFolderIsKeptForTheNextStart) {
  iw::TMultiWindowApp& A = MakeApp();
  EXPECT_EQ(A.DefaultDirectory, Home.File("Documents/Ideaweave"));
  A.DefaultDirectory = Home.File("Elsewhere");
  A.SaveState();
  iw::TDictionary State;
  ASSERT_TRUE(iw::FormStateStore().GetStateDictionary("Ideaweave2App", State));
  EXPECT_EQ(State.GetValue("DefaultDirectory"), Home.File("Elsewhere"));
  EXPECT_EQ(MakeApp().DefaultDirectory, Home.File("Elsewhere"));
  EXPECT_TRUE(fs::is_directory(Home.File("Documents/Ideaweave"))) << "made at every start all the same";
  App->DefaultDirectory.clear();
  App->SaveState();
  ASSERT_TRUE(iw::FormStateStore().GetStateDictionary("Ideaweave2App", State));
  EXPECT_FALSE(State.Contains("DefaultDirectory")) << "an empty folder is left out";
}

// A window manager's news that the window was maximized.
void TellMaximized(Gtk::Window& Window) {
  GdkEvent* E = gdk_event_new(GDK_WINDOW_STATE);
  E->window_state.window = GDK_WINDOW(g_object_ref(Window.get_window()->gobj()));
  E->window_state.changed_mask = GDK_WINDOW_STATE_MAXIMIZED;
  E->window_state.new_window_state = GDK_WINDOW_STATE_MAXIMIZED;
  gtk_widget_event(GTK_WIDGET(Window.gobj()), E);
  gdk_event_free(E);
}

TEST_F(MultiWindowApp, ANewWindowOpensWhereAndAsTheLastOneWas) {
  iw::TMultiWindowApp& A = MakeApp();
  for (const char* Name : {"A.iwdx", "B.iwdx", "C.iwdx"})
    fs::copy_file(iwtest::FixturePath("maps/with-images.iwdx"), Home.File(Name));
  iw::TIW2EditorWindow& First = A.OpenPath(Home.File("A.iwdx"));
  ASSERT_TRUE(iwtest::PumpUntil([&] { return First.get_mapped(); }));
  First.move(120, 90);
  First.resize(640, 420);
  ASSERT_TRUE(iwtest::PumpUntil([&] {
    int X = 0, Y = 0, W = 0, H = 0;
    First.get_position(X, Y);
    First.get_size(W, H);
    return X == 120 && Y == 90 && W == 640 && H == 420;
  }));
  iwtest::PumpFor(50);
  A.CloseAllDocuments();
  const iw::TFormState* State = iw::FormStateStore().FindState(nullptr, "TIW2EditorWindow");
  ASSERT_NE(State, nullptr);
  EXPECT_EQ(State->Left, 120);
  EXPECT_EQ(State->Top, 90);
  EXPECT_EQ(State->Width, 640);
  EXPECT_EQ(State->Height, 420);
  EXPECT_EQ(State->CustomState, "WindowMaximized=False\r\n");

  iw::TIW2EditorWindow& Second = A.OpenPath(Home.File("B.iwdx"));
  ASSERT_TRUE(iwtest::PumpUntil([&] { return Second.get_mapped(); }));
  iwtest::PumpFor(50);
  int X = 0, Y = 0, W = 0, H = 0;
  Second.get_position(X, Y);
  Second.get_size(W, H);
  EXPECT_EQ(X, 120);
  EXPECT_EQ(Y, 90);
  EXPECT_EQ(W, 640);
  EXPECT_EQ(H, 420);

  // Maximized: the state says so and the normal bounds stay those of before.
  TellMaximized(Second);
  ASSERT_TRUE(Second.Maximized());
  Second.StoreState();
  EXPECT_EQ(State->CustomState, "WindowMaximized=True\r\n");
  EXPECT_EQ(State->Width, 640);
  // The next window asks to be maximized from its first appearance.
  iw::TIW2EditorWindow& Third = A.OpenPath(Home.File("C.iwdx"));
  ASSERT_TRUE(iwtest::PumpUntil([&] { return Third.get_mapped(); }));
  const iwtest::TRunResult Property =
      iwtest::RunWithEvents({"/usr/bin/xprop", "-id", iwtest::XWindowId(Third), "_NET_WM_STATE"});
  EXPECT_NE(Property.Out.find("_NET_WM_STATE_MAXIMIZED_HORZ"), std::string::npos) << Property.Out;

  // Opening a shown document with an element's id selects that element in its window.
  A.OpenDocument(nullptr, Home.File("C.iwdx"), "GC");
  EXPECT_EQ(A.EditorWindows().Count(), 2);
  iw::TMindMapNode* Selected = Third.EditorForm().Editor().MindMap().Selection().GetSelectedNode();
  ASSERT_NE(Selected, nullptr);
  EXPECT_EQ(Selected->GetGuid(), "GC");
}

// A topic's link to another map opens that map in a window of its own, its linked element
// selected, and leaves the linking map where it is; followed again, it raises that window instead
// of showing the file a second time.
TEST_F(MultiWindowApp, AFollowedMapLinkShowsTheTargetInItsOwnWindow) {
  iw::TMultiWindowApp& A = MakeApp();
  const std::string Linking = Home.File("Linking.iwdx"), Target = Home.File("Target.iwdx");
  fs::copy_file(iwtest::FixturePath("maps/with-images.iwdx"), Linking);
  fs::copy_file(iwtest::FixturePath("maps/with-images.iwdx"), Target);
  iw::TIW2EditorWindow& First = A.OpenPath(Linking);
  iw::TStorageMindMapEditor& Editor = First.EditorForm().Editor();
  ASSERT_TRUE(iwtest::ShowAndFocus(First));
  ASSERT_TRUE(
      iwtest::PumpUntil([&] { return First.EditorForm().EditorControl().Canvas().get_allocated_width() > 100; }));
  iw::TMindMap& Map = Editor.MindMap();
  iw::TMindMapNode* Trip = Map.GetMainCentralTheme();
  ASSERT_NE(Trip, nullptr);
  Trip->SetCloudMapLink("./Target.iwdx", Target, "GC");
  Map.UpdateLayout();
  Editor.Invalidate();
  iwtest::PumpFor(100);

  ASSERT_TRUE(iwtest::ClickPart(First.EditorForm(), First, *Trip, iw::nhpLinkIcon));
  ASSERT_TRUE(iwtest::PumpUntil([&] { return A.EditorWindows().Count() == 2 || First.DocumentPath() != Linking; }));
  EXPECT_EQ(First.DocumentPath(), Linking) << "the linking map stays in its window";
  EXPECT_EQ(Editor.GetStorage()->GetPath(), Linking);
  EXPECT_FALSE(Editor.GetReadOnly());
  iw::TIW2EditorWindow* Second = A.FindEditorWindow(Target);
  ASSERT_NE(Second, nullptr);
  ASSERT_NE(Second, &First);
  EXPECT_EQ(A.EditorWindows().Count(), 2);
  iw::TMindMapNode* Selected = Second->EditorForm().Editor().MindMap().Selection().GetSelectedNode();
  ASSERT_NE(Selected, nullptr);
  EXPECT_EQ(Selected->GetGuid(), "GC") << "the link's element is selected";
  EXPECT_FALSE(Second->EditorForm().Editor().GetReadOnly());

  // Followed from the linking window again: the target's window comes up. The new window opened
  // over the first one; the first is brought up as a window manager would on the user's click.
  ASSERT_TRUE(iwtest::Xdotool({"windowraise", iwtest::XWindowId(First)}));
  ASSERT_TRUE(iwtest::ShowAndFocus(First));
  ASSERT_FALSE(Second->has_toplevel_focus());
  ASSERT_TRUE(iwtest::ClickPart(First.EditorForm(), First, *Trip, iw::nhpLinkIcon));
  EXPECT_TRUE(iwtest::PumpUntil([&] { return Second->has_toplevel_focus(); }));
  EXPECT_EQ(A.EditorWindows().Count(), 2) << "no second view of the target";
  EXPECT_EQ(First.DocumentPath(), Linking);
  EXPECT_EQ(A.FindEditorWindow(Target), Second);
}

}  // namespace

namespace {

// A document archive holding MapXml as its map.
std::string ArchiveOf(const iwtest::TTempDir& Dir, const std::string& MapXml) {
  const std::string Xml = Dir.File("map.xml"), Archive = Dir.File("map.iwdx");
  iwtest::WriteFile(Xml, MapXml);
  iw::TIwdxArchiveWriter::WriteArchiveFiles(
      Archive, Xml, [](const std::string&) { return std::string(); }, {}, "");
  return iwtest::ReadFile(Archive);
}

// The error messages shown while Open runs.
std::vector<std::string> ShownErrors(const std::function<void()>& Open) {
  std::vector<std::string> Shown;
  iw::SetExceptionHandler([&Shown](std::exception_ptr E) { Shown.push_back(iw::ExceptionMessage(E)); });
  Open();
  iw::SetExceptionHandler(nullptr);
  return Shown;
}

}  // namespace

// The first start document is read and parsed on a worker thread from the start of the program: a
// sound one opens as it always did, and a damaged one fails with the very message it always had.
// A document changed after the worker read it opens as it is now, whatever the worker read. So
// does a large one, whose text the worker reads and the open parses.
TEST_F(MultiWindowApp, AStartDocumentReadOnTheWorkerOpensOrFailsAsOnTheMainThread) {
  const std::string Sound = Home.File("Sound.iwdx");
  fs::copy_file(iwtest::FixturePath("maps/with-images.iwdx"), Sound);
  const std::string Archive = iwtest::ReadFile(Sound);
  iwtest::TTempDir Scratch;
  const struct {
    std::string Name, Bytes;
  } Damaged[] = {
      {"Malformed.iwdx", ArchiveOf(Scratch, "<ideaweave-mindmaps><mindmap><topics>")},
      {"NoMap.iwdx", ArchiveOf(Scratch, "<?xml version=\"1.0\"?><other/>")},
      {"Truncated.iwdx", Archive.substr(0, Archive.size() / 2)},
  };
  // Read on the main thread (0), read ahead (1), read ahead in another state: the file is written
  // with Other's bytes once the worker has read it (2), and read ahead as a large document (3).
  constexpr int Ways = 4;
  const auto Prefetch = [](int Ahead, const std::string& Path, const std::string& Bytes, const std::string& Other) {
    if (!Ahead) return std::unique_ptr<iw::TStartDocumentPrefetch>();
    if (Ahead == 2) iwtest::WriteFile(Path, Other);
    auto Made = Ahead == 3 ? iw::PrefetchStartDocument({Path}, 1) : iw::PrefetchStartDocument({Path});
    if (Ahead == 2) {
      // Asking for another file waits for the worker and leaves its tree.
      EXPECT_FALSE(Made->Take(Path + ".other"));
      iwtest::WriteFile(Path, Bytes);
    }
    return Made;
  };
  for (const auto& Case : Damaged) {
    SCOPED_TRACE(Case.Name);
    const std::string Path = Home.File(Case.Name);
    iwtest::WriteFile(Path, Case.Bytes);
    std::vector<std::string> Errors[Ways];
    for (int Ahead = 0; Ahead < Ways; ++Ahead) {
      iw::TMultiWindowApp& A = MakeApp();
      std::unique_ptr<iw::TStartDocumentPrefetch> Worker = Prefetch(Ahead, Path, Case.Bytes, Archive);
      Errors[Ahead] = ShownErrors([&] { EXPECT_FALSE(A.OpenDocuments({Path}, Worker.get())); });
      EXPECT_EQ(A.EditorWindows().Count(), 0);
    }
    ASSERT_EQ(Errors[0].size(), 1u);
    EXPECT_NE(Errors[0][0].find(Path), std::string::npos) << Errors[0][0];
    EXPECT_EQ(Errors[1], Errors[0]);
    EXPECT_EQ(Errors[2], Errors[0]) << "the document as it was read ahead opened";
    EXPECT_EQ(Errors[3], Errors[0]);
  }

  const std::string Another = ArchiveOf(Scratch, iwtest::ReadFile(iwtest::FixturePath("maps/complete.xml")));
  std::string Written[Ways];
  for (int Ahead = 0; Ahead < Ways; ++Ahead) {
    iw::TMultiWindowApp& A = MakeApp();
    std::unique_ptr<iw::TStartDocumentPrefetch> Worker = Prefetch(Ahead, Sound, Archive, Another);
    EXPECT_TRUE(ShownErrors([&] { ASSERT_TRUE(A.OpenDocuments({Sound}, Worker.get())); }).empty());
    iw::TMindMap& Map = A.FirstEditorWindow()->EditorForm().Editor().MindMap();
    EXPECT_GT(Map.GetNodeCount(), 1);
    EXPECT_FALSE(Map.IsModified());
    Written[Ahead] = Map.SaveToText(iw::TMindMapFormatKind::mfkNative);
    if (Worker) {
      EXPECT_FALSE(Worker->Take(Sound)) << "the window's map took it or left it";
      EXPECT_FALSE(Worker->TakeText(Sound));
    }
  }
  EXPECT_EQ(Written[1], Written[0]);
  EXPECT_EQ(Written[2], Written[0]);
  EXPECT_EQ(Written[3], Written[0]);
}
