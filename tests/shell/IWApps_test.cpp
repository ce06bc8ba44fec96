// The application object without a window: the documents it opens, imports, the hand-over's
// receiving side, the new-features notice, the start folder of the file dialogs and the recovered
// maps it opens.
#include "shell/IWApps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/inotify.h>
#include <unistd.h>

#include "StorageEditorKit.h"
#include "TestKit.h"
#include "editor/EditorOptions.h"
#include "editor/RecoveryKeepers.h"
#include "foundation/ClassEx.h"
#include "foundation/FeedbackCenters.h"
#include "foundation/IWPaths.h"
#include "foundation/ScopeExit.h"
#include "foundation/Timers.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/filers/IWFilers.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/ModelServiceOwner.h"
#include "platform/Actions.h"
#include "platform/MainLoop.h"
#include "platform/Notices.h"
#include "platform/Registry.h"
#include "shell/PrevInst.h"
#include "shell/UpdateChecks.h"
#include "storage/ExternalStorages.h"
#include "storage/RecoveryFiles.h"

namespace {

class TTestApp : public iw::TIdeaweaveApp {
 public:
  using TIdeaweaveApp::TIdeaweaveApp;
  bool OpenDocuments(const std::vector<std::string>& Paths) override {
    Opened.push_back(ResolveDocuments(Paths));
    return !Opened.back().empty();
  }
  void AutoSaveDocuments() override { ++AutoSaved; }
  void SaveModifiedDocuments() override {}
  void CloseAllDocuments() override {}
  bool OpenDocumentWithDialog(const std::string&) override { return false; }
  void OpenDocument(iw::TMindMapProvider*, const std::string&, const std::string&) override {}
  bool Run(iw::TV1Conversion, const std::vector<std::string>&, iw::TStartDocumentPrefetch*) override { return true; }
  void ApplyShortcuts() override { ++Applied; }

  std::vector<std::vector<std::string>> Opened;
  int Asked = 0;
  int Applied = 0;
  int AutoSaved = 0;

 protected:
  bool AskNewFeatures() override {
    ++Asked;
    return false;
  }
};

class AppObject : public testing::Test {
 protected:
  AppObject() {
    iw::InstallNativeFormat();
    std::filesystem::create_directories(Data);
  }
  ~AppObject() override { iw::TakePendingNotices(); }

  // On Settings, or on the fixture's hive in memory.
  std::unique_ptr<TTestApp> MakeApp(uint16_t Build = 7, iw::TRegistryHive* Settings = nullptr) {
    iw::TAppEnvironment E;
    E.Hive = Settings ? Settings : &Hive;
    E.SettingsRoot = "Software\\Test\\2.0";
    E.DataFolder = Data + "/";
    E.DocumentsFolder = Home.File("Documents/Ideaweave");
    E.Build = Build;
    return std::make_unique<TTestApp>(iw::TAppForm::afMultiWindow, E);
  }

  iwtest::TTempDir Home;
  iwtest::TScopedEnv HomeEnv{"HOME", Home.Path().c_str()};
  iwtest::TScopedEnv DataEnv{"XDG_DATA_HOME", Home.File("share").c_str()};
  iwtest::TScopedEnv ConfigEnv{"XDG_CONFIG_HOME", Home.File("config").c_str()};
  std::string Data = Home.File("data");
  iw::TModelServiceOwner Services;
  iw::TRegistryHive Hive;
};

TEST_F(AppObject, ComesWithStylesTheDocumentsFolderAndOneProgramWideReference) {
  auto App = MakeApp();
  EXPECT_EQ(iw::IdeaweaveApp(), App.get());
  EXPECT_FALSE(App->SingleWindow());
  EXPECT_GT(iw::StyleManager().GetStyleSheetCount(), 0);
  EXPECT_TRUE(std::filesystem::is_directory(Home.File("Documents/Ideaweave")));
  EXPECT_EQ(App->DefaultDirectory, Home.File("Documents/Ideaweave"));
  EXPECT_FALSE(App->AutoSaveTimer().Enabled());
  App.reset();
  EXPECT_EQ(iw::IdeaweaveApp(), nullptr);
}

TEST_F(AppObject, TheAutoSaveTimerSavesOnlyWhileTheEditorOptionIsOn) {
  auto App = MakeApp();
  iw::TIntervalTimer& Timer = App->AutoSaveTimer();
  for (bool On : {true, false}) {
    iw::EditorOptions().AutoSave = On;
    Timer.OnTimer(Timer);
  }
  iw::EditorOptions().AutoSave = true;
  EXPECT_EQ(App->AutoSaved, 1);
}

TEST_F(AppObject, TheUpdateCheckTimerRunsTheRegisteredCheckersScheduledCheck) {
  struct TCounting : iw::TUpdatesChecker {
    int* Count;
    explicit TCounting(int* C) : Count(C) {}
    void CheckScheduled() override { ++*Count; }
  };
  int Count = 0;
  iw::SetUpdateCheckerClass(std::make_unique<TCounting>(&Count));
  auto App = MakeApp();
  iw::TOneShotTimer& Timer = App->UpdateCheckTimer();
  EXPECT_EQ(Timer.Interval(), 30000);
  EXPECT_FALSE(Timer.Enabled());
  App->StartTimers();
  EXPECT_TRUE(Timer.Enabled());
  Timer.OnTimer(Timer);
  iw::SetUpdateCheckerClass(nullptr);
  EXPECT_EQ(Count, 1);
}

TEST_F(AppObject, OneBadStartDocumentDoesNotKeepTheOthersFromOpening) {
  auto App = MakeApp();
  iwtest::WriteFile(Home.File("a.iwdx"), "x");
  iwtest::WriteFile(Home.File("picture.png"), "x");
  iwtest::WriteFile(Home.File("feed.opml"), "<opml/>");
  iwtest::WriteFile(Home.File("notes.doc"), "x");
  iwtest::WriteFile(Home.File("b.iwdx"), "x");
  App->OpenDocuments({Home.File("a.iwdx"), Home.File("missing.iwdx"), Home.File("picture.png"), Home.File("feed.opml"),
                      Home.File("notes.doc"), Home.File("b.iwdx")});
  ASSERT_EQ(App->Opened.size(), 1u);
  EXPECT_EQ(App->Opened[0], (std::vector<std::string>{Home.File("a.iwdx"), Home.File("b.iwdx")}));
  auto Notices = iw::TakePendingNotices();
  ASSERT_EQ(Notices.size(), 2u);
  EXPECT_NE(Notices[0].Text.find("Error importing Mind Map: invalid Mind Map document."), std::string::npos)
      << Notices[0].Text;
  // Until the outline readers are linked the import says so instead of failing unclearly.
  EXPECT_NE(Notices[1].Text.find("cannot be read"), std::string::npos) << Notices[1].Text;
  EXPECT_FALSE(std::filesystem::exists(Home.File("picture.iwdx")));
}

// Paths are resolved before a window is there: what was skipped is told on the loop's next turn,
// in the window's notice when one shows notices, else in a message.
TEST_F(AppObject, SkippedPathsAreToldWhereTheUserSeesThem) {
  struct TRecorder : iw::IFeedbackProgressDelegate {
    std::vector<std::string> Shown;
    void HideFeedback() override {}
    void EndProgress() override {}
    void ShowFeedback(const iw::TFeedbackItem& Item) override { Shown.push_back(Item.Title + "|" + Item.Message); }
    void BeginProgress(const std::string&, int64_t) override {}
    void SetProgressText(const std::string&, int64_t) override {}
  } Window;
  iw::TScopeExit Detach([] { iw::FeedbackCenter().Delegate = nullptr; });
  auto App = MakeApp();
  iwtest::WriteFile(Home.File("a.iwdx"), "x");
  std::filesystem::create_directories(Home.File("Folder"));
  iw::TakePendingNotices();

  iw::FeedbackCenter().Delegate = &Window;
  App->OpenDocuments({Home.File("a.iwdx"), Home.File("missing.iwdx")});
  EXPECT_TRUE(Window.Shown.empty()) << "not before the window is there";
  iw::ProcessPendingCalls();
  EXPECT_EQ(Window.Shown, std::vector<std::string>{"File not found|" + Home.File("missing.iwdx")});

  // Handed over by another start: two paths make one notice that names both.
  Window.Shown.clear();
  App->HandleRemoteOpen(iw::WriteParamsFile(Data + "/", {Home.File("Folder"), Home.File("gone.iwdx")}));
  iw::ProcessPendingCalls();
  EXPECT_EQ(Window.Shown,
            std::vector<std::string>{"2 of the documents to open were skipped|A folder is not a Mind Map: " +
                                     Home.File("Folder") + "\nFile not found: " + Home.File("gone.iwdx")});
  EXPECT_TRUE(iw::TakePendingNotices().empty());

  // Without a window that shows notices the skipped path comes as a message.
  iw::FeedbackCenter().Delegate = nullptr;
  App->OpenDocuments({Home.File("Folder")});
  iw::ProcessPendingCalls();
  const std::vector<iw::TNotice> Notices = iw::TakePendingNotices();
  ASSERT_EQ(Notices.size(), 1u);
  EXPECT_EQ(Notices[0].Text, "A folder is not a Mind Map\n" + Home.File("Folder"));
  EXPECT_EQ(Window.Shown.size(), 1u);
}

// Reads an outline as the exchange layer's readers do: one topic per "<outline", below a central
// theme named after the first one's text attribute.
class TOutlineReader : public iw::TIWMindMapReaderBase {
 public:
  TOutlineReader(iw::TMindMap& Map, std::string_view Text) : TIWMindMapReaderBase(Map, Text), FText(Text) {}
  void ReadMap() override {
    iw::TMindMapNode* Root = nullptr;
    for (size_t P = FText.find("<outline text=\""); P != std::string::npos; P = FText.find("<outline text=\"", P + 1)) {
      const size_t Start = P + 15;
      iw::TMindMapNode* Topic = CreateTopic();
      Topic->SetText(FText.substr(Start, FText.find('"', Start) - Start), iw::tfPlain);
      if (Root) Topic->SetParent(Root);
      if (!Root) Root = Topic;
    }
    if (!Root) throw iw::Exception("no outline");
    RebuildCentralThemes();
    CompleteReadTopics(0);
  }

 private:
  std::string FText;
};

// The program-wide filer factory with the stand-in outline reader for OPML, for one test.
class TOutlineFormat {
 public:
  TOutlineFormat() : FOld(iw::SetFilerFactory(std::make_unique<iw::TFilerFactory>())) {
    iw::FilerFactory()->RegisterReader(iw::ReaderClassOf<TOutlineReader>(), iw::TMindMapFormatKind::mfkOpml);
  }
  ~TOutlineFormat() { iw::SetFilerFactory(std::move(FOld)); }

 private:
  std::unique_ptr<iw::TIWFilerFactory> FOld;
};

TEST_F(AppObject, ForeignDocumentsAreImportedBesideTheirSourceUnderAFreeName) {
  TOutlineFormat Outline;
  auto App = MakeApp();
  const std::string Feed = Home.File("feed.opml");
  iwtest::WriteFile(Feed, "<opml><body><outline text=\"News\"><outline text=\"Sports\"/></outline></body></opml>");
  // The source stays; each import takes the next free name.
  for (const char* Expected : {"feed.iwdx", "feed(1).iwdx", "feed(2).iwdx"}) {
    SCOPED_TRACE(Expected);
    EXPECT_EQ(App->ImportDocument(Feed), Home.File(Expected));
    iw::TMindMap Map;
    Map.LoadFromText(iw::ReadDocumentFileXml(Home.File(Expected)), "", iw::TFailureMode::fmRaise,
                     iw::TMindMapFormatKind::mfkNative);
    ASSERT_EQ(Map.GetNodeCount(), 2);
    EXPECT_EQ(Map.GetCentralTheme(0)->GetPlainText(), "News");
  }
  EXPECT_TRUE(std::filesystem::exists(Feed));
  App->OpenDocuments({Feed});
  ASSERT_EQ(App->Opened.size(), 1u);
  EXPECT_EQ(App->Opened[0], std::vector<std::string>{Home.File("feed(3).iwdx")});

  // What the reader cannot read is the import error, and nothing is written.
  iwtest::WriteFile(Home.File("broken.opml"), "<opml/>");
  try {
    App->ImportDocument(Home.File("broken.opml"));
    ADD_FAILURE() << "no import error";
  } catch (const iw::Exception& E) {
    EXPECT_NE(E.Message.find("Error importing Mind Map: invalid Mind Map document."), std::string::npos);
    EXPECT_NE(E.Message.find(Home.File("broken.opml")), std::string::npos) << "it names the file";
  }
  EXPECT_FALSE(std::filesystem::exists(Home.File("broken.iwdx")));
  // Kinds the program only writes are refused the same way.
  for (const char* Name : {"map.png", "map.svg", "map.html"}) {
    SCOPED_TRACE(Name);
    iwtest::WriteFile(Home.File(Name), "x");
    EXPECT_THROW(App->ImportDocument(Home.File(Name)), iw::ZADIzuzaVevudurov);
  }
  // A file too large for an outline is refused before it is read.
  {
    std::ofstream(Home.File("huge.opml")).put('<');
    std::filesystem::resize_file(Home.File("huge.opml"), uint64_t(100) << 20);
    EXPECT_THROW(App->ImportDocument(Home.File("huge.opml")), iw::EDocumentTooLarge);
    EXPECT_FALSE(std::filesystem::exists(Home.File("huge.iwdx")));
  }
  // Native documents and unknown kinds are not imported.
  EXPECT_EQ(App->ImportDocument(Home.File("a.iwdx")), "");
  EXPECT_EQ(App->ImportDocument(Home.File("notes.doc")), "");
}

// A text over the topics' limit is cut as the outline is read, where no notice is shown for each
// text; the new document holds the cut texts and opens without a word of it. So the import tells
// of the cut once: at once when a window shows notices, or once the loop turns (a document of the
// start, imported before any window is there).
TEST_F(AppObject, AnImportThatCutTextsTellsOfItOnce) {
  TOutlineFormat Outline;
  auto App = MakeApp();
  const std::string Long(iw::MaxTopicTextBytes + 10, 'x');
  const auto Feed = [&](const std::string& A, const std::string& B) {
    const std::string File = Home.File("feed.opml");
    iwtest::WriteFile(File,
                      "<opml><body><outline text=\"" + A + "\"><outline text=\"" + B + "\"/></outline></body></opml>");
    return File;
  };
  {
    iwtest::TNoticeRecorder Notices;
    const std::string Made = App->ImportDocument(Feed(Long, Long));
    ASSERT_EQ(Notices.Items.size(), 1u);
    EXPECT_EQ(Notices.Items[0].Title, "Text shortened");
    iw::TMindMap Map;
    Map.LoadFromText(iw::ReadDocumentFileXml(Made), "", iw::TFailureMode::fmRaise, iw::TMindMapFormatKind::mfkNative);
    EXPECT_EQ(Map.GetCentralTheme(0)->GetText().size(), iw::MaxTopicTextBytes);
    EXPECT_EQ(Notices.Items.size(), 1u) << "the document written holds no more than the limit";

    App->ImportDocument(Feed("News", "Sports"));
    iw::ProcessPendingCalls();
    EXPECT_EQ(Notices.Items.size(), 1u) << "nothing was cut";
  }
  App->ImportDocument(Feed(Long, "Sports"));
  iwtest::TNoticeRecorder Later;
  EXPECT_TRUE(Later.Items.empty());
  iw::ProcessPendingCalls();
  ASSERT_EQ(Later.Items.size(), 1u);
  EXPECT_EQ(Later.Items[0].Title, "Text shortened");
}

TEST_F(AppObject, HandedOverDocumentsAreOpenedAndTheirFileRemoved) {
  auto App = MakeApp();
  iwtest::WriteFile(Home.File("a.iwdx"), "x");
  std::string Params = iw::WriteParamsFile(Data + "/", {Home.File("a.iwdx"), Home.File("gone.iwdx")});
  App->HandleRemoteOpen(Params);
  ASSERT_EQ(App->Opened.size(), 1u);
  EXPECT_EQ(App->Opened[0], std::vector<std::string>{Home.File("a.iwdx")});
  EXPECT_FALSE(std::filesystem::exists(Params));
  // A name that is not a parameters file of the data folder is refused and its file left alone.
  App->HandleRemoteOpen(Home.File("a.iwdx"));
  EXPECT_EQ(App->Opened.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(Home.File("a.iwdx")));
}

TEST_F(AppObject, AFloodOfBadHandOversMakesOneNoticeNotADialogEach) {
  auto App = MakeApp();
  std::size_t HistoryBefore = iw::FeedbackCenter().History().size();
  for (int I = 0; I < 1000; ++I) App->HandleRemoteOpen(Home.File("IdeaweaveParams" + std::to_string(I) + ".txt"));
  EXPECT_TRUE(iw::TakePendingNotices().empty()) << "no message box per call";
  ASSERT_TRUE(App->HandOverFailureTimer().Enabled());
  App->HandOverFailureTimer().OnTimer(App->HandOverFailureTimer());
  const auto& History = iw::FeedbackCenter().History();
  ASSERT_EQ(History.size(), std::min<std::size_t>(HistoryBefore + 1, iw::MaxFeedbackHistory));
  EXPECT_EQ(History.front()->Kind, iw::TFeedbackKind::fkError);
  EXPECT_EQ(History.front()->Message.rfind("1000 documents from other starts could not be opened. The first: ", 0), 0u)
      << History.front()->Message;
  EXPECT_NE(History.front()->Message.find("IdeaweaveParams0.txt"), std::string::npos);

  // The next failure starts a new round with its own notice.
  EXPECT_FALSE(App->HandOverFailureTimer().Enabled());
  App->HandleRemoteOpen(Home.File("x.txt"));
  ASSERT_TRUE(App->HandOverFailureTimer().Enabled());
  App->HandOverFailureTimer().OnTimer(App->HandOverFailureTimer());
  EXPECT_NE(History.front()->Message.find("x.txt"), std::string::npos);
  EXPECT_EQ(History.front()->Message.find("documents from other starts"), std::string::npos);
}

TEST_F(AppObject, NewFeaturesAreShownOncePerBuild) {
  auto App = MakeApp(7);
  EXPECT_TRUE(App->ShowNewFeaturesOnce());
  EXPECT_FALSE(App->ShowNewFeaturesOnce());
  EXPECT_EQ(App->Asked, 1);
  App.reset();
  auto Next = MakeApp(8);
  EXPECT_TRUE(Next->ShowNewFeaturesOnce()) << "another build's mark does not count";
  EXPECT_NE(Hive.FindValue("Software\\Test\\2.0\\NewFeatures", "new_features_v7"), nullptr);
}

TEST_F(AppObject, ShortcutsChangedOnThePageAreStoredAndApplied) {
  auto App = MakeApp();
  App->StoreShortcuts();  // the page was never opened
  EXPECT_FALSE(Hive.KeyExists("Software\\Test\\2.0\\Shortcuts\\Editor"));
  EXPECT_EQ(App->Applied, 0);

  iw::TActionList Editor;
  for (int I = 0; I < 5; ++I) Editor.AddAction("Action" + std::to_string(I)).SetCaption("Caption");
  Editor.Action(0).SetShortCut(0x4053);  // Ctrl+S
  App->BuildShortcutActionLists();
  iw::TIdeaweaveApp::CopyActions(Editor, *App->EditorShortcutActions());
  ASSERT_EQ(App->EditorShortcutActions()->ActionCount(), 5);
  EXPECT_EQ(App->EditorShortcutActions()->Action(0).Caption(), "Caption");
  App->EditorShortcutActions()->Action(1).SetShortCut(0x404E);  // the user's change: Ctrl+N
  App->StoreShortcuts();
  EXPECT_EQ(App->Applied, 1);
  EXPECT_EQ(App->EditorShortcutActions(), nullptr) << "the copies are freed once stored";

  App->LoadEditorShortcuts(Editor);
  EXPECT_EQ(Editor.Action(0).ShortCut(), 0x4053);
  EXPECT_EQ(Editor.Action(1).ShortCut(), 0x404E);
}

// Counts the times a file of a folder is replaced: a save writes a temporary file beside it and
// renames it over the file. (The watch takes both halves of a rename: inotify merges an event into
// an identical one still unread, and two renames onto the file differ only in their cookies.)
class TFileReplacements {
 public:
  TFileReplacements(const std::string& Folder, std::string Name)
      : FNotify(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), FName(std::move(Name)) {
    EXPECT_GE(FNotify, 0);
    EXPECT_GE(inotify_add_watch(FNotify, Folder.c_str(), IN_MOVED_FROM | IN_MOVED_TO), 0);
  }
  ~TFileReplacements() { ::close(FNotify); }
  TFileReplacements(const TFileReplacements&) = delete;
  TFileReplacements& operator=(const TFileReplacements&) = delete;
  int Count() {
    alignas(inotify_event) char Buffer[16384];
    for (ssize_t Length; (Length = ::read(FNotify, Buffer, sizeof Buffer)) > 0;)
      for (ssize_t At = 0; At < Length;) {
        const auto* Event = reinterpret_cast<const inotify_event*>(Buffer + At);
        if ((Event->mask & IN_MOVED_TO) && Event->len > 0 && FName == Event->name) ++FCount;
        At += static_cast<ssize_t>(sizeof(inotify_event) + Event->len);
      }
    return FCount;
  }

 private:
  int FNotify;
  std::string FName;
  int FCount = 0;
};

class ShortcutsOnFile : public AppObject {
 protected:
  // Both lists with Count actions, each with its own key.
  void BuildLists(TTestApp& App, int Count) {
    App.BuildShortcutActionLists();
    for (iw::TActionList* List : {App.EditorShortcutActions(), App.GlobalShortcutActions()})
      for (int I = 0; I < Count; ++I)
        List->AddAction("Action" + std::to_string(I)).SetShortCut(static_cast<iw::TShortCut>(iw::scCtrl | ('A' + I)));
  }
  std::string Folder = Home.File("settings");
  std::string FileName = Folder + "/registry.txt";
};

TEST_F(ShortcutsOnFile, BothListsAreStoredInOneSaveOfTheSettingsFile) {
  std::filesystem::create_directories(Folder);
  iw::TRegistryHive Settings(FileName);
  auto App = MakeApp(7, &Settings);
  BuildLists(*App, 20);
  TFileReplacements Saves(Folder, "registry.txt");
  App->StoreShortcuts();
  EXPECT_EQ(Saves.Count(), 1);
  EXPECT_EQ(App->Applied, 1);

  iw::TRegistryHive Next(FileName);
  for (const char* Key : {"Software\\Test\\2.0\\Shortcuts\\Editor", "Software\\Test\\2.0\\Shortcuts\\Global"})
    EXPECT_EQ(Next.GetValueNames(Key).size(), 20u) << Key;
}

TEST_F(ShortcutsOnFile, AFailedSaveIsReportedOnceAndTheKeysStillApply) {
  std::filesystem::create_directories(Folder);
  iw::TRegistryHive Settings(FileName);
  auto App = MakeApp(7, &Settings);
  BuildLists(*App, 20);
  iw::TakePendingNotices();
  // Another program writes a file this one cannot read: it is not overwritten.
  std::ofstream(FileName) << "not a settings file\n";
  EXPECT_NO_THROW(App->StoreShortcuts());
  const std::vector<iw::TNotice> Notices = iw::TakePendingNotices();
  ASSERT_EQ(Notices.size(), 1u);
  EXPECT_EQ(Notices[0].Kind, iw::TNoticeKind::nkError);
  EXPECT_NE(Notices[0].Text.find("changed by another program"), std::string::npos) << Notices[0].Text;
  EXPECT_EQ(App->Applied, 1) << "the open windows take the keys all the same";
}

TEST_F(AppObject, DialogsStartInTheFirstFolderThatExists) {
  auto App = MakeApp();
  EXPECT_EQ(App->DialogFolder("/given"), "/given");
  App->DefaultDirectory = Home.File("gone");
  EXPECT_EQ(App->DialogFolder(""), Home.File("Documents/Ideaweave"));
  std::filesystem::remove(Home.File("Documents/Ideaweave"));
  EXPECT_EQ(App->DialogFolder(""), Home.File("Documents"));
  std::filesystem::remove(Home.File("Documents"));
  EXPECT_EQ(App->DialogFolder(""), "");
}

// ---- Recovered maps

// An application object whose documents open in editor controls of the test, each with its
// recovery keeper, as the windows of the forms have them.
class TRecoveryApp : public TTestApp {
 public:
  using TTestApp::TTestApp;
  std::function<std::unique_ptr<iw::TStorageMindMapEditor>()> NewEditor;
  iw::TMindMapProvider* Provider = nullptr;
  struct TShown {
    std::unique_ptr<iw::TStorageMindMapEditor> Editor;
    std::unique_ptr<iw::TRecoveryKeeper> Keeper;
  };
  std::vector<TShown> Shown;
  // What the user answers when a save meets an outside change of the file.
  iw::TExternalChangeChoice ExternalChange = iw::TExternalChangeChoice::eccKeepBoth;
  ~TRecoveryApp() override {
    for (TShown& S : Shown) S.Editor->MindMap().SetModified(false);
  }
  iw::TStorageMindMapEditor* Show(const std::string& Path) { return OpenEditorOf(Path); }

 protected:
  // A document shown already is shown by its editor, as the forms' windows do.
  iw::TStorageMindMapEditor* OpenEditorOf(const std::string& Path) override {
    for (TShown& S : Shown)
      if (S.Editor->GetStorage() && S.Editor->GetStorage()->GetPath() == Path) return S.Editor.get();
    TShown S{NewEditor(), nullptr};
    S.Editor->OnAskExternalChange = [this](iw::TStorageMindMapEditor&) { return ExternalChange; };
    S.Editor->OpenDocument(Provider, Path, "");
    if (!S.Editor->GetStorage() || S.Editor->LoadFailed()) return nullptr;
    S.Keeper = std::make_unique<iw::TRecoveryKeeper>(*S.Editor, *RecoveryStore());
    Shown.push_back(std::move(S));
    return Shown.back().Editor.get();
  }
};

class RecoveredMaps : public iwtest::TStorageEditorTest {
 protected:
  std::unique_ptr<TRecoveryApp> MakeApp() {
    iw::TAppEnvironment E;
    E.Hive = &Hive;
    E.SettingsRoot = "Software\\Test\\2.0";
    E.DataFolder = Home.File("data") + "/";
    E.DocumentsFolder = Home.File("Documents/Ideaweave");
    auto App = std::make_unique<TRecoveryApp>(iw::TAppForm::afMultiWindow, E);
    App->NewEditor = [this] { return NewEditor(); };
    App->Provider = &Provider;
    return App;
  }
  // The map of the document with its central theme's text changed to Text, as a recovery file
  // holds it, and the document left as it was.
  std::string ChangedMap(const std::string& Text) {
    auto E = NewEditor();
    E->OpenDocument(&Provider, Path, "");
    Edit(*E, Text);
    const std::string Map = E->MindMap().SaveToText(iw::TMindMapFormatKind::mfkNative);
    E->MindMap().SetModified(false);
    return Map;
  }
  static std::string CentralText(const std::string& Document) {
    iw::TMindMap Map;
    Map.LoadFromText(iw::ReadDocumentFileXml(Document), Document, iw::TFailureMode::fmRaise,
                     iw::TMindMapFormatKind::mfkNative);
    return Map.GetCentralTheme(0)->GetText();
  }

  iwtest::TTempDir Home;
  iwtest::TScopedEnv HomeEnv{"HOME", Home.Path().c_str()};
  iwtest::TScopedEnv ConfigEnv{"XDG_CONFIG_HOME", Home.File("config").c_str()};
  iw::TModelServiceOwner Services;
  iw::TRegistryHive Hive;
};

// Opened, a recovered map becomes the document's unsaved changes and the save takes its file away;
// but a document written after the map was (changed on another machine and synced here) is never
// replaced by it: the map is saved as a new document beside it, and the user is told.
TEST_F(RecoveredMaps, OpenOverTheDocumentUnlessItWasWrittenAfterTheMap) {
  using namespace std::chrono;
  const int64_t Now = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
  const struct {
    const char* Name;
    int64_t DocumentWritten, MapWritten;  // seconds before now
    bool Beside;
  } Cases[] = {
      {"the map is the later", 7200, 3600, false},
      {"the document is the later", 60, 3600, true},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    WriteDocument(Path, {.Topics = 3});
    const std::string Map = ChangedMap("recovered");
    std::filesystem::last_write_time(Path,
                                     std::filesystem::file_time_type::clock::now() - seconds(Case.DocumentWritten));
    const std::string Before = iwtest::ReadFile(Path);
    auto App = MakeApp();
    const std::string Folder = App->RecoveryStore()->Folder();
    std::filesystem::create_directories(Folder);
    iwtest::WriteFile(Folder + "left.iwrecovery", iw::EncodeRecoveryFile({Path, Now - Case.MapWritten, Map}));
    iw::TakePendingNotices();

    ASSERT_TRUE(App->OpenRecoveredMap(App->RecoveryStore()->List().at(0)));
    ASSERT_EQ(App->Shown.size(), 1u);
    iw::TStorageMindMapEditor& E = *App->Shown[0].Editor;
    const std::string Shown = E.GetStorage()->GetPath();
    EXPECT_EQ(E.MindMap().GetCentralTheme(0)->GetText(), "recovered");
    E.CommitChanges();
    App->Shown[0].Keeper->MapMayHaveChanged();
    App->RecoveryStore()->Flush();
    EXPECT_TRUE(App->RecoveryStore()->List().empty()) << "the saved map's recovery file stays";
    const std::vector<iw::TNotice> Notices = iw::TakePendingNotices();
    if (Case.Beside) {
      EXPECT_EQ(Shown, Doc("Plan(1).iwdx"));
      EXPECT_EQ(CentralText(Shown), "recovered");
      EXPECT_TRUE(iwtest::ReadFile(Path) == Before) << "the later document was replaced";
      ASSERT_EQ(Notices.size(), 1u);
      EXPECT_NE(Notices[0].Text.find("Plan(1).iwdx"), std::string::npos) << Notices[0].Text;
    } else {
      EXPECT_EQ(Shown, Path);
      EXPECT_EQ(CentralText(Path), "recovered");
      EXPECT_TRUE(Notices.empty());
    }
    App.reset();
    std::filesystem::remove(Doc("Plan(1).iwdx"));
  }
}

// "Save As" onto a document a window shows with changes not saved yet (here: another recovered map
// opened a moment before) would replace them unasked and take both recovery files away: the target
// is refused before anything is written, by whatever path it is named.
TEST_F(RecoveredMaps, SaveAsOverADocumentShownWithUnsavedChangesIsRefused) {
  using namespace std::chrono;
  const int64_t Now = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
  std::filesystem::create_symlink(Path, Doc("Link.iwdx"));
  for (const std::string& Target : {Path, Doc("Link.iwdx"), Docs + "/./Plan.iwdx"}) {
    SCOPED_TRACE(Target);
    const std::string Open = ChangedMap("open edits"), Other = ChangedMap("other map");
    std::filesystem::last_write_time(Path, std::filesystem::file_time_type::clock::now() - hours(2));
    auto App = MakeApp();
    const std::string Folder = App->RecoveryStore()->Folder();
    std::filesystem::create_directories(Folder);
    iwtest::WriteFile(Folder + "a.iwrecovery", iw::EncodeRecoveryFile({Path, Now - 60, Open}));
    iwtest::WriteFile(Folder + "b.iwrecovery", iw::EncodeRecoveryFile({Doc("Other.iwdx"), Now - 30, Other}));
    std::vector<iw::TRecoveryEntry> Entries = App->RecoveryStore()->List();
    ASSERT_EQ(Entries.size(), 2u);
    if (Entries[0].OriginalPath != Path) std::swap(Entries[0], Entries[1]);
    ASSERT_TRUE(App->OpenRecoveredMap(Entries[0]));
    iw::TStorageMindMapEditor& Shown = *App->Shown.at(0).Editor;
    ASSERT_TRUE(Shown.MindMap().IsModified());
    const std::string Before = iwtest::ReadFile(Path);
    iw::TakePendingNotices();

    EXPECT_FALSE(App->SaveRecoveredMapAs(Entries[1], Target));
    const std::vector<iw::TNotice> Notices = iw::TakePendingNotices();
    ASSERT_EQ(Notices.size(), 1u);
    EXPECT_EQ(Notices[0].Kind, iw::TNoticeKind::nkError);
    EXPECT_NE(Notices[0].Text.find("open with changes that are not saved yet"), std::string::npos) << Notices[0].Text;
    EXPECT_EQ(App->Shown.size(), 1u);
    EXPECT_EQ(Shown.MindMap().GetCentralTheme(0)->GetText(), "open edits");
    EXPECT_TRUE(Shown.MindMap().IsModified());
    EXPECT_TRUE(iwtest::ReadFile(Path) == Before) << "the shown document's file was written";
    App->Shown[0].Keeper->MapMayHaveChanged();
    App->RecoveryStore()->Flush();
    EXPECT_EQ(App->RecoveryStore()->List().size(), 2u) << "a recovery file went";
    App.reset();
    WriteDocument(Path, {.Topics = 3});
    std::filesystem::remove_all(Folder);
  }
}

// A recovery file goes only when the save wrote its map: to a new file it does; onto a document shown
// without changes, whose file the copy of the original changes under it, the save meets that change,
// and where the user takes the file's version the map was not written and its file stays.
TEST_F(RecoveredMaps, SaveAsKeepsTheRecoveryFileUnlessTheMapWasWritten) {
  using namespace std::chrono;
  const int64_t Now = duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
  const struct {
    const char* Name;
    bool ShownBefore;
    iw::TExternalChangeChoice Choice;
    bool Saved;
  } Cases[] = {
      {"a new file", false, iw::TExternalChangeChoice::eccReload, true},
      {"a shown document, the file's version taken", true, iw::TExternalChangeChoice::eccReload, false},
      {"a shown document, the map kept", true, iw::TExternalChangeChoice::eccKeepLocal, true},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string Target = Doc("Target.iwdx");
    WriteDocument(Target, {.Topics = 1});
    auto App = MakeApp();
    App->ExternalChange = Case.Choice;
    if (!Case.ShownBefore) std::filesystem::remove(Target);
    if (Case.ShownBefore) ASSERT_TRUE(App->Show(Target));
    const std::string Folder = App->RecoveryStore()->Folder();
    std::filesystem::create_directories(Folder);
    iwtest::WriteFile(Folder + "left.iwrecovery", iw::EncodeRecoveryFile({Path, Now, ChangedMap("recovered")}));
    iw::TakePendingNotices();

    EXPECT_EQ(App->SaveRecoveredMapAs(App->RecoveryStore()->List().at(0), Target), Case.Saved);
    App->RecoveryStore()->Flush();
    EXPECT_EQ(App->RecoveryStore()->List().size(), Case.Saved ? 0u : 1u);
    EXPECT_EQ(CentralText(Target) == "recovered", Case.Saved);
    App.reset();
    std::filesystem::remove(Target);
    std::filesystem::remove_all(Folder);
  }
}

}  // namespace
