// The start-up without a window: every stage's services are in place, a failing stage is named,
// and the settings of a run are written at its end.
#include "shell/IWStartup.h"
#include "foundation/CairoSurfaces.h"

#include <gtest/gtest.h>

#include <pango/pangocairo.h>

#include <filesystem>
#include <thread>

#include "TestKit.h"
#include "TrashKit.h"
#include "editor/EditorOptions.h"
#include "editor/SnapEngines.h"
#include "editor/SpellCheckers.h"
#include "editor/StockIcons.h"
#include "editor/StorageHistory.h"
#include "exchange/HtmlExporters.h"
#include "exchange/IWMindMapConverters.h"
#include "exchange/NonNativeFilers.h"
#include "foundation/ColorSelectors.h"
#include "foundation/FeedbackCenters.h"
#include "foundation/FormStates.h"
#include "foundation/IWImages.h"
#include "foundation/IWPaths.h"
#include "foundation/Localization.h"
#include "foundation/ProtocolUtils.h"
#include "foundation/ScopeExit.h"
#include "foundation/StartDocumentPrefetch.h"
#include "foundation/TB2Config.h"
#include "foundation/UIStyleControllers.h"
#include "model/basics/MarkDownParsers.h"
#include "model/basics/ModelServices.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/MapLayoutSteps.h"
#include "model/filers/IWFilers.h"
#include "model/pictures/CustomImageStores.h"
#include "model/pictures/PictureServices.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/ModelServiceOwner.h"
#include "model/styles/PangoStyleData.h"
#include "platform/Instances.h"
#include "platform/MainLoop.h"
#include "platform/Notices.h"
#include "platform/Registry.h"
#include "shell/FirstRunQuestions.h"
#include "shell/IWSettingsStore.h"
#include "shell/PrevInst.h"
#include "shell/ProgramServices.h"
#include "shell/UpdateChecks.h"
#include "storage/DocumentServices.h"
#include "storage/ExternalStorages.h"
#include "storage/Favorites.h"
#include "storage/Providers.h"
#include "storage/Templates.h"
#include "storage/ThumbnailManagers.h"
#include "styles/StylePresets.h"
#include "styles/StylePreviewCaches.h"

namespace {

namespace fs = std::filesystem;

// An application without windows: it opens and saves nothing, and its Run comes back at once, so a
// test can take the start-up from beginning to end. Tests that need to see the documents derive
// from it.
class TQuietApp : public iw::TIdeaweaveApp {
 public:
  using TIdeaweaveApp::TIdeaweaveApp;
  bool OpenDocuments(const std::vector<std::string>&) override { return false; }
  void AutoSaveDocuments() override {}
  void SaveModifiedDocuments() override {}
  void CloseAllDocuments() override {}
  bool OpenDocumentWithDialog(const std::string&) override { return false; }
  void OpenDocument(iw::TMindMapProvider*, const std::string&, const std::string&) override {}
  // Changes one setting from True to False, so that finding "False" in the settings file
  // afterwards proves that the run's settings were written.
  bool Run(iw::TV1Conversion, const std::vector<std::string>&, iw::TStartDocumentPrefetch*) override {
    iw::MarkDownProperties().SetMarkDownFilteringEnabled(false);
    return RunAnswer;
  }
  // Returned by Run. The start-up writes the settings only when it is true; its own exit code is 0
  // either way.
  bool RunAnswer = true;
};

class Startup : public testing::Test {
 protected:
  Startup() {
    iw::ResetUserRegistry();
    // The instance lock and the files handed between instances go into the temporary home, so
    // these tests do not meet a copy of the program that is running for the user.
    Hooks.Instances = {Home.File("run"), Home.File("share") + "/", std::chrono::milliseconds(2000)};
    fs::create_directories(Home.File("run"));
    fs::create_directories(Home.File("share"));
    // Takes the place of the error dialog, which would wait for an answer. The texts are kept so
    // that a test can compare them or print them when a run fails.
    Hooks.ShowInitError = [this](const std::string& Text, const std::string& Caption) {
      ErrorText = Text;
      ErrorCaption = Caption;
    };
  }
  ~Startup() override {
    // The lock a run takes is not given back with its TProgramStartup, so it is released here and
    // also between two runs in one test.
    iw::ReleaseInstance();
    iw::ResetUserRegistry();
    // Undoes what TQuietApp::Run changed, as the option is program-wide.
    iw::MarkDownProperties().SetMarkDownFilteringEnabled(true);
    iw::TakePendingNotices();
  }

  // Comes before the overrides that take their paths from it. They cover data, configuration and
  // cache, so a start finds none of the user's own files.
  iwtest::TTempDir Home;
  iwtest::TScopedEnv HomeEnv{"HOME", Home.Path().c_str()};
  iwtest::TScopedEnv DataEnv{"XDG_DATA_HOME", Home.File("data").c_str()};
  iwtest::TScopedEnv ConfigEnv{"XDG_CONFIG_HOME", Home.File("config").c_str()};
  iwtest::TScopedEnv CacheEnv{"XDG_CACHE_HOME", Home.File("cache").c_str()};
  // A test fills in its hooks before it makes the TProgramStartup that receives them.
  iw::TStartupHooks Hooks;
  std::string ErrorText, ErrorCaption;
};

// The start-up builds one services object whose owners the accessors reach; an owner a test makes
// inside the run nests over the program's and takes nothing of it away, and nothing of a run is
// left for the next one.
TEST_F(Startup, BuildsTheServicesObjectThatTheAccessorsReach) {
  // Read while no start-up exists; the last check of the test wants the very same answer once both
  // runs are over.
  const iw::IProviderRegistry* RegistryBefore = iw::ProviderRegistry();
  for (const char* Run : {"first run", "second run"}) {
    SCOPED_TRACE(Run);
    iw::TProgramStartup Program(Hooks);
    const iw::TProgramServices& Services = Program.Services();
    // The owners are current as soon as the start-up object is made, although most of what they
    // hold is created later by InitializeServices.
    EXPECT_EQ(iw::TFoundationServiceOwner::Current(), &Services.Foundation);
    EXPECT_EQ(iw::TStorageServiceOwner::Current(), &Services.Storage);
    EXPECT_EQ(iw::TStylesServiceOwner::Current(), &Services.Styles);
    EXPECT_EQ(iw::TExchangeServiceOwner::Current(), &Services.Exchange);
    EXPECT_EQ(iw::TEditorServiceOwner::Current(), &Services.Editor);
    EXPECT_EQ(iw::TShellServiceOwner::Current(), &Services.Shell);
    // Nothing of the first run is left for the second.
    EXPECT_EQ(iw::ThumbnailCache(), nullptr);
    // Null at this point in either run: the accessor reads the owner's pointer and creates nothing
    // by itself.
    EXPECT_EQ(iw::AppPaths(), nullptr);
    EXPECT_EQ(iw::SettingsStorer(), nullptr);
    EXPECT_EQ(iw::UpdatesCheckOptions(), nullptr);
    Program.InitializeServices();
    // An ASSERT, because Services.Model is dereferenced next and the comparisons below would prove
    // nothing between two null pointers.
    ASSERT_TRUE(Services.Model && Services.Storage.ThumbnailCache && Services.Foundation.AppPaths &&
                Services.Foundation.Images && Services.Editor.SpellChecker && Services.Shell.SettingsStorer);
    EXPECT_EQ(&iw::StyleManager(), &Services.Model->GetStyleManager());
    ASSERT_NE(iw::TPictureServiceOwner::Current(), nullptr) << "the model's owner owns the pictures' services";
    // The accessor gets a statement of its own, so it has surely run before the owner's pointer is
    // read for the comparison.
    const iw::TImageStoreOptions* ImageOptions = &iw::ImageStoreOptions();
    EXPECT_EQ(ImageOptions, iw::TPictureServiceOwner::Current()->StoreOptions.get());
    EXPECT_EQ(iw::ThumbnailCache(), Services.Storage.ThumbnailCache.get());
    EXPECT_EQ(iw::AppPaths(), Services.Foundation.AppPaths.get());
    EXPECT_EQ(iw::IWImagesDM(), Services.Foundation.Images.get());
    EXPECT_EQ(iw::SpellChecker(), Services.Editor.SpellChecker.get());
    EXPECT_EQ(iw::SettingsStorer(), Services.Shell.SettingsStorer.get());
    EXPECT_EQ(iw::UpdatesCheckOptions(), Services.Shell.UpdatesCheckOptions.get());
    EXPECT_EQ(iw::CustomColorList(), Services.Foundation.CustomColors);
    EXPECT_EQ(&iw::ToolbarConfigStore(), Services.Foundation.ToolbarConfigs.get());
    EXPECT_EQ(&iw::UIStyleController(), Services.Foundation.UIStyle.get());
    EXPECT_EQ(&iw::FeedbackCenter(), Services.Foundation.Feedback.get());
    // Made on first use, in the run's own services.
    const iw::TEditorOptions* Options = &iw::EditorOptions();
    // The pointer must be fetched before this line. The order in which the arguments of one
    // EXPECT_EQ are evaluated is not fixed, so get() could be read before the accessor had made
    // the object and give null.
    EXPECT_EQ(Options, Services.Editor.Options.get());
    const iw::TSnapEngineOptions* SnapOptions = &iw::SnapEngineOptions();
    EXPECT_EQ(SnapOptions, Services.Editor.SnapOptions.get());
    const iw::TRecentStorageList* Recent = &iw::TStorageHistoryManager::GetRecentList();
    EXPECT_EQ(Recent, Services.Editor.RecentStorages.get());
    const iw::TMindMapProviders* Providers = &iw::MindMapProviders();
    EXPECT_EQ(Providers, Services.Storage.Providers.get());
    EXPECT_EQ(iw::ProviderRegistry(), Providers);
    const iw::TFavoritesStore* Favorites = &iw::FavoritesStore();
    EXPECT_EQ(Favorites, Services.Storage.Favorites.get());
    const iw::TTemplatesManager* Templates = &iw::GetTemplatesManager();
    EXPECT_EQ(Templates, Services.Storage.Templates.get());
    const iw::TDocumentServices* Documents = &iw::GetDocumentServices();
    EXPECT_EQ(Documents, Services.Storage.DocumentServices.get());
    const iw::TOpmlExportOptions* Opml = &iw::OpmlExportOptions();
    EXPECT_EQ(Opml, Services.Exchange.OpmlExportOptions.get());
    const iw::TStylePreviewCache* Previews = &iw::StylePreviewCache();
    EXPECT_EQ(Previews, Services.Styles.PreviewCache.get());
    // The settings were read into the run's own options and presets.
    EXPECT_EQ(&iw::GetMindMapConverter(), Services.Exchange.Converter.get());
    // Can stand in a single expression, unlike the ones above: reading the settings has already
    // made the object, so the order of evaluation does not matter.
    EXPECT_EQ(&iw::HtmlExportOptions(), Services.Exchange.HtmlExportOptions.get());
    EXPECT_EQ(&iw::NodeStylePresets(), Services.Styles.NodePresets.get());
    {
      // A test's own services for a while, inside the run.
      iw::TStorageServiceOwner Storage;
      // A nested owner hides the outer one completely. The accessors give null for what it lacks
      // and do not fall back to the program's object.
      iw::TShellServiceOwner Shell;
      EXPECT_EQ(iw::ThumbnailCache(), nullptr);
      EXPECT_EQ(iw::SettingsStorer(), nullptr);
      // Both calls below fill the nested owners, as those are current; the program's cache and
      // checker must not be replaced by them.
      iw::MakeThumbnailCache(96);
      iw::SetUpdateCheckerClass(std::make_unique<iw::TUpdatesChecker>());
      EXPECT_NE(iw::ThumbnailCache(), Services.Storage.ThumbnailCache.get());
    }
    // With the block left, the outer owners are current again and still hold the same objects as
    // before.
    EXPECT_EQ(iw::ThumbnailCache(), Services.Storage.ThumbnailCache.get());
    EXPECT_EQ(iw::SettingsStorer(), Services.Shell.SettingsStorer.get());
    EXPECT_EQ(Services.Shell.UpdateChecker, nullptr) << "the nested owner's checker went with it";
    // No styles owner was nested, so the preview cache found at the start of the run is still the
    // one in use.
    EXPECT_EQ(&iw::StylePreviewCache(), Previews);
  }
  // Both start-ups are gone by now, the second one at the end of the last pass through the loop.
  EXPECT_EQ(iw::TFoundationServiceOwner::Current(), nullptr);
  EXPECT_EQ(iw::TStorageServiceOwner::Current(), nullptr);
  EXPECT_EQ(iw::TStylesServiceOwner::Current(), nullptr);
  EXPECT_EQ(iw::TExchangeServiceOwner::Current(), nullptr);
  EXPECT_EQ(iw::TEditorServiceOwner::Current(), nullptr);
  EXPECT_EQ(iw::TShellServiceOwner::Current(), nullptr);
  EXPECT_EQ(iw::TModelServiceOwner::Current(), nullptr);
  EXPECT_EQ(iw::TPictureServiceOwner::Current(), nullptr);
  EXPECT_EQ(iw::ProviderRegistry(), RegistryBefore) << "no provider of a run answers after it";
  iw::TakePendingNotices();
}

// The document only declares its layout steps and its placement of new topics: the start-up
// installs the layout code's before the first map is made.
TEST_F(Startup, InstallsTheLayoutStepsBeforeTheFirstMap) {
  // Copies and not references, since the installed steps are cleared below and have to be put back
  // afterwards.
  const iw::TMapLayoutSteps Kept = iw::MapLayoutSteps();
  const iw::TNodePlacement KeptPlacement = iw::NodePlacement();
  // Declared before Program, so it runs after the start-up is destroyed, and also when an
  // assertion leaves the test early.
  iw::TScopeExit Restore([&] {
    iw::SetMapLayoutSteps(Kept);
    iw::SetNodePlacement(KeptPlacement);
  });
  // Emptied first, so the functions found at the end can only come from InitializeServices and not
  // from an earlier installation.
  iw::SetMapLayoutSteps({});
  iw::SetNodePlacement({});
  iw::TProgramStartup Program(Hooks);
  Program.InitializeServices();
  const iw::TMapLayoutSteps& Steps = iw::MapLayoutSteps();
  // The steps are checked as functions that are set; none is called here.
  EXPECT_TRUE(Steps.PropagateLayoutKinds && Steps.LayoutMap && Steps.PlaceUnplacedMap && Steps.FreeFormPostStep);
  EXPECT_NE(iw::NodePlacement().PlaceNewTopic, nullptr);
  iw::TakePendingNotices();
}

TEST_F(Startup, InstallsTheServicesAndNamesTheStageThatFailed) {
  std::string DataFolder = Home.File("data/HalvornTools/Ideaweave/2.0/");
  // Lays out what an earlier run may leave behind. The start-up removes loose files in Scratch but
  // keeps its folders, and it removes the local provider's work folder.
  fs::create_directories(DataFolder + "Scratch/kept");
  iwtest::WriteFile(DataFolder + "Scratch/left.tmp", "x");
  fs::create_directories(DataFolder + ".cache/providers/local/doc");
  fs::create_directories(DataFolder + "Settings");
  // The file opens with a UTF-8 byte order mark and ends its line with CR LF. Neither may end up
  // in the icon name, or the order checked below would not match.
  iwtest::WriteFile(DataFolder + "Settings/stock-icon-order.txt", "\xEF\xBB\xBFic8_48_bell\r\n");
  // Proves that the hook ran; without it, a start that failed earlier would skip every check
  // inside the hook unnoticed.
  bool Checked = false;
  Hooks.CreateApp = [&](iw::TAppForm Form) -> std::unique_ptr<iw::TIdeaweaveApp> {
    // Everything below the application object is in place when it is made.
    EXPECT_EQ(Form, iw::TAppForm::afMultiWindow);
    EXPECT_NE(iw::FilerFactory(), nullptr);
    EXPECT_TRUE(iw::GraphicsLibrariesStarted());
    EXPECT_NE(iw::ThumbnailCache(), nullptr);
    EXPECT_NE(iw::LocalImagesStore(), nullptr);
    EXPECT_NE(iw::StyleManager().GetAppearanceSource(), nullptr);
    EXPECT_TRUE(iw::SettingsStorer() && iw::SettingsStorer()->Loaded());
    // The colour buttons share the custom colours the settings keep.
    EXPECT_EQ(iw::CustomColorList(), iw::SettingsStorer()->SharedCustomColors());
    // Loads one made-up entry to show that translations added to the manager are the ones
    // Translate answers from.
    iw::TranslationManager().LoadTranslationsFromText("startup_probe=Probe text");
    EXPECT_EQ(iw::Translate("startup_probe", "default"), "Probe text");
    EXPECT_TRUE(fs::is_directory(iw::AppPaths()->StylesFolder));
    EXPECT_TRUE(fs::is_directory(DataFolder + "Scratch/kept"));
    EXPECT_FALSE(fs::exists(DataFolder + "Scratch/left.tmp"));
    EXPECT_FALSE(fs::exists(DataFolder + ".cache/providers/local"));
    // Maps find their stock icons, and the icon picker gets the user's order.
    EXPECT_NE(iw::FindStockIcon("ic8_48_bell"), nullptr);
    // A name from the version 1 set is found by the same lookup as the newer ones.
    EXPECT_EQ(iw::FindStockIcon("ok"), iw::V1StockIcons().FindIcon("ok"));
    // Index 0 of the ordered list is the icon named in the order file, not the first of the
    // built-in order.
    EXPECT_EQ(iw::FlatStockIcons().GetIconName(iw::FlatStockIcons().GetOrderedIndex(0)), "ic8_48_bell");
    // The spell checker is there for the editor forms, with the words of American English.
    const iw::TIWSpellChecker* Checker = iw::SpellChecker();
    // "Teh" is the one wrong word in the text, so exactly one finding shows that the dictionary is
    // loaded and that "map" is known.
    EXPECT_TRUE(Checker && Checker->Mode() == iw::TSpellCheckMode::smAddict && Checker->DictionaryLoaded() &&
                Checker->CheckText("Teh map").size() == 1);
    Checked = true;
    // Ends the start at the stage that makes the application, so the failure path is tested
    // without a window. Other tests use the same exit once they have seen enough.
    throw iw::Exception("no window here");
  };
  {
    iw::TProgramStartup Program(Hooks);
    EXPECT_EQ(Program.Run({}), 1);
  }
  // Checked after the block, since the services last as long as the start-up object and not just
  // until Run returns.
  EXPECT_EQ(iw::SpellChecker(), nullptr) << "gone with the services";
  EXPECT_EQ(iw::CustomColorList(), nullptr) << "gone with the settings";
  EXPECT_FALSE(iw::GraphicsLibrariesStarted()) << "ended with the program";
  EXPECT_TRUE(Checked);
  // The number names the stage that was under way when the hook threw, and the exception's message
  // follows on a line of its own.
  EXPECT_EQ(ErrorText, "Init Error Code: 18\nno window here");
  EXPECT_EQ(ErrorCaption, "Ideaweave Init Error");
  // The file may exist or not; what must not be in it is the MarkDown key, which a save of the
  // settings would have written.
  EXPECT_FALSE(fs::exists(iw::UserRegistryFileName()) &&
               iwtest::ReadFile(iw::UserRegistryFileName()).find("MarkDown") != std::string::npos)
      << "no setting is written after a failure";
}

// A first instance that holds the lock but does not take the documents (stuck, or too busy to
// answer): the start opens them itself instead of ending with an error, and leaves the first
// instance's work folders alone.
TEST_F(Startup, WhenTheHandOverFailsTheDocumentsOpenInANewInstance) {
  // The test itself holds the lock of the first instance, but nothing listens for messages, so the
  // hand-over cannot succeed.
  auto Lock = iw::TInstanceLock::TryAcquire(iw::InstanceFolder(Home.File("run"), iw::InstancesName));
  ASSERT_TRUE(Lock);
  const std::string Work = Home.File("data/HalvornTools/Ideaweave/2.0/.cache/providers/local/doc");
  // The folder that a start without another instance clears, as the test above shows. Here it has
  // to survive, because it belongs to the lock's holder.
  fs::create_directories(Work);
  iwtest::WriteFile(Home.File("a.iwdx"), "x");
  std::vector<std::string> Opened;
  Hooks.CreateApp = [&](iw::TAppForm) -> std::unique_ptr<iw::TIdeaweaveApp> {
    // Records the documents that reach Run and then behaves as TQuietApp does.
    struct TOpeningApp : TQuietApp {
      using TQuietApp::TQuietApp;
      // Set after construction, since the inherited constructors have no parameter for it. It must
      // point to the list before Run, which writes through it without a check.
      std::vector<std::string>* Opened = nullptr;
      bool Run(iw::TV1Conversion C, const std::vector<std::string>& Documents,
               iw::TStartDocumentPrefetch* Prefetch) override {
        *Opened = Documents;
        return TQuietApp::Run(C, Documents, Prefetch);
      }
    };
    auto App = std::make_unique<TOpeningApp>(iw::TAppForm::afMultiWindow, iw::ProgramAppEnvironment());
    App->Opened = &Opened;
    return App;
  };
  {
    iw::TProgramStartup Program(Hooks);
    // Exit code 0 although the hand-over failed: the start goes on as an instance of its own and
    // does not report an error.
    EXPECT_EQ(Program.Run({Home.File("a.iwdx")}), 0) << ErrorText;
  }
  EXPECT_EQ(ErrorText, "");
  EXPECT_EQ(Opened, std::vector<std::string>{Home.File("a.iwdx")});
  EXPECT_TRUE(fs::exists(Work)) << "the running instance's work folder";
}

// A big first document, read ahead from the top of main, has the threads that measure its texts
// started while the window comes up.
TEST_F(Startup, ABigFirstDocumentStartsTheTextMeasureThreadsEarly) {
  // The reader function returns 1,048,576 spaces, so no file big.iwdx is needed. The size alone
  // makes the document count as big.
  auto Prefetch = std::make_unique<iw::TStartDocumentPrefetch>(Home.File("big.iwdx"),
                                                               [] { return std::string(size_t{1} << 20, ' '); });
  // In the program the toolkit's start gives the worker ample time to read the document.
  while (Prefetch->TextBytes() == 0) std::this_thread::yield();
  bool Started = false;
  Hooks.CreateApp = [&](iw::TAppForm) -> std::unique_ptr<iw::TIdeaweaveApp> {
    // Read inside the hook, because the threads have to be running by the time the application is
    // made, not at some later point.
    Started = iw::TextMeasureWorkersStarted();
    throw iw::Exception("no window here");
  };
  {
    iw::TProgramStartup Program(Hooks);
    // The start-up takes ownership of the prefetch; the test has no use of it after the move.
    EXPECT_EQ(Program.Run({}, std::move(Prefetch)), 1);
  }
  EXPECT_TRUE(Started);
}

// A start that finds the program running hands its document over: the running instance reads it,
// and what this start read ahead goes once it is handed over, with nothing of the services made.
TEST_F(Startup, AStartThatHandsItsDocumentOverDropsWhatItReadAhead) {
  // Computed the same way as the start-up does from Hooks.Instances, so the lock and the server
  // below are found by the start under test.
  const std::string Folder = iw::InstanceFolder(Home.File("run"), iw::InstancesName);
  auto Lock = iw::TInstanceLock::TryAcquire(Folder);
  ASSERT_TRUE(Lock);
  // The running instance's side of the hand-over.
  iw::TIdeaweaveAppStub Stub;
  std::vector<std::string> Opened;
  // The message does not carry the documents. It names a parameter file in the share folder, and
  // TakeParamsFile gives the paths listed in it.
  Stub.OnOpenDocuments = [&](const std::string& FileName) {
    for (const std::string& Path : iw::TakeParamsFile(Home.File("share") + "/", FileName)) Opened.push_back(Path);
  };
  // Listens under the name a second start looks for in the lock's folder, and passes each text it
  // receives to the stub, which calls OnOpenDocuments.
  iw::TInstanceServer Running(
      Folder + "/" + std::string(iw::AppRemoteName), [](std::string_view) { return 1; },
      [&](std::string Text) { Stub.Receive(Text); });
  const std::string Document = Home.File("a.iwdx");
  iwtest::WriteFile(Document, "<map/>");
  // A marker for the lifetime of the read-ahead: the reader function will hold the only strong
  // reference to it.
  auto Token = std::make_shared<int>(0);
  // Has to be taken before Token is moved into the reader function. A weak pointer watches the
  // marker without keeping it alive.
  const std::weak_ptr<int> ReadAhead = Token;
  auto Prefetch = std::make_unique<iw::TStartDocumentPrefetch>(
      Document, [Token = std::move(Token)] { return std::string("<map/>"); });
  // Stays false only if the start ends before the application stage. The hook's null result is not
  // meant to be used.
  bool Made = false;
  Hooks.CreateApp = [&](iw::TAppForm) -> std::unique_ptr<iw::TIdeaweaveApp> {
    Made = true;
    return nullptr;
  };
  // Not wrapped in a block as elsewhere: the start-up must still exist at the next checks, to show
  // that the read-ahead goes at the hand-over and not in the destructor.
  iw::TProgramStartup Program(Hooks);
  EXPECT_EQ(Program.Run({Document}, std::move(Prefetch)), 0) << ErrorText;
  EXPECT_TRUE(ReadAhead.expired()) << "the start still holds what it read ahead";
  EXPECT_FALSE(Made);
  EXPECT_FALSE(iw::GraphicsLibrariesStarted());
  // The limit matters only in a failing test; the loop ends as soon as a document has arrived.
  const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (Opened.empty() && std::chrono::steady_clock::now() < End) {
    // No main loop runs in this test, so the calls queued for this thread have to be carried out
    // by hand before the message reaches the stub.
    iw::ProcessPendingCalls();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(Opened, std::vector<std::string>{Document}) << "the running instance opens the document";
}

// The first fonts load on a thread of their own from the start-up's making, and the services
// measure with the font map that thread filled.
TEST_F(Startup, TheFirstFontsLoadOnAThreadOfTheirOwnIntoTheFontMapTheServicesUse) {
  // The extra reference keeps this font map alive while another is the default, since setting a
  // new default releases the old one.
  PangoFontMap* const Before = PANGO_FONT_MAP(g_object_ref(pango_cairo_font_map_get_default()));
  PangoFontMap* Loaded = nullptr;
  std::thread::id LoadThread;
  PangoFontMap* AtWindow = nullptr;
  // Set before the start-up is made, because the font thread starts with its construction and not
  // with Run.
  Hooks.LoadFirstFonts = [&] {
    // Pango keeps one default font map per thread, so this call gives the new thread a map of its
    // own and not the test thread's.
    Loaded = pango_cairo_font_map_get_default();
    LoadThread = std::this_thread::get_id();
    // The real loading still has to be done, as the hook replaces it; the rest only records the
    // map and the thread.
    iw::LoadDefaultMapFonts();
  };
  Hooks.CreateApp = [&](iw::TAppForm) -> std::unique_ptr<iw::TIdeaweaveApp> {
    AtWindow = pango_cairo_font_map_get_default();
    throw iw::Exception("no window here");
  };
  {
    iw::TProgramStartup Program(Hooks);
    EXPECT_EQ(Program.Run({}), 1);
  }
  EXPECT_NE(LoadThread, std::this_thread::get_id());
  EXPECT_NE(Loaded, Before);
  // The map filled by the other thread has become the default of the thread that runs the
  // start-up. This also fails if the hook never ran, since Loaded would still be null.
  EXPECT_EQ(AtWindow, Loaded);
  // Brings back the default from before, so later tests do not measure with this run's map.
  pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(Before));
  // Gives back the reference taken at the top; the default setting holds its own.
  g_object_unref(Before);
}

// The start-up keeps text measures in the user's cache: a map laid out and closed while the program
// runs writes them there.
TEST_F(Startup, AMapThatGoesKeepsItsTextMeasuresInTheUsersCache) {
  const std::string File = Home.File("cache/HalvornTools/Ideaweave/TextMeasures");
  bool Written = false;
  Hooks.CreateApp = [&](iw::TAppForm) -> std::unique_ptr<iw::TIdeaweaveApp> {
    {
      // Lives in a block of its own because the measures are written when the map is destroyed.
      // The file is looked for only after that.
      iw::TMindMap Map;
      Map.InitNew("A text the start-up keeps", "", iw::TNewMapContent::nmCentralTheme);
      // Adds as many topics as the minimum asks for, each with a text of its own: "Kept 0", "Kept
      // 1" and so on. A map with fewer texts would not be kept.
      for (size_t I = 0; I < iw::MinKeptMapTexts; ++I)
        Map.NewNode(Map.GetCentralTheme(0), {0, 0})->SetText("Kept " + std::to_string(I), iw::tfPlain);
      // The layout is what measures the texts; without it there would be nothing to write.
      Map.UpdateLayout();
    }
    // Looked up while the program is still running, so the file cannot be the work of its
    // shutdown.
    Written = fs::exists(File);
    throw iw::Exception("no window here");
  };
  {
    iw::TProgramStartup Program(Hooks);
    EXPECT_EQ(Program.Run({}), 1);
  }
  EXPECT_TRUE(Written);
}

TEST_F(Startup, SettingsOfARunAreWrittenOnlyWhenTheRunSaysSo) {
  // The run that answers false has to come first. The other one writes the file, and its value
  // would still be there for a later run that wrote nothing.
  for (bool Answer : {false, true}) {
    SCOPED_TRACE(Answer ? "run answered true" : "run answered false");
    // Without this the second pass would meet the lock that the first one still holds.
    iw::ReleaseInstance();
    Hooks.CreateApp = [&](iw::TAppForm) -> std::unique_ptr<iw::TIdeaweaveApp> {
      auto App = std::make_unique<TQuietApp>(iw::TAppForm::afMultiWindow, iw::ProgramAppEnvironment());
      App->RunAnswer = Answer;
      // At least 17, so that adding a built-in sheet does not break the test.
      EXPECT_GE(iw::StyleManager().GetStyleSheetCount(), 17) << "the built-in style sheets";
      EXPECT_TRUE(fs::exists(iw::GetLocalAppDataDir(2) + "Templates/.system.organogram_6.iwdx"))
          << "the built-in templates are written before any command offers them";
      return App;
    };
    {
      iw::TProgramStartup Program(Hooks);
      // The answer of the application's Run does not show in the exit code; both runs count as
      // successful.
      EXPECT_EQ(Program.Run({}), 0) << ErrorText;
    }
    // Drops the registry held in memory, so the lookup below reads the file again and sees what
    // really reached the disk.
    iw::ResetUserRegistry();
    const iw::TRegValue* Value =
        iw::UserRegistry().FindValue(iw::GetSettingsRegistryKey(2) + "\\MarkDown", "MarkDownFilteringEnabled");
    if (Answer) {
      ASSERT_NE(Value, nullptr);
      EXPECT_EQ(Value->Data, "False");
    } else {
      EXPECT_EQ(Value, nullptr);
    }
  }
}

// The save drops a preset of the file, whose old version goes to the trash: in a process of its
// own, whose trash is in this test's home (GLib settles where the trash is once per process).
TEST_F(Startup, StylePresetsAreReadFromTheSettingsFolderAndWrittenBackAtTheEnd) {
  iwtest::RunInProcessOfItsOwn([&] {
    const std::string Settings = Home.File("data/HalvornTools/Ideaweave/2.0/Settings/");
    fs::create_directories(Settings);
    // A preset file in the form the program reads, with a single preset whose title can be
    // recognised later.
    iwtest::WriteFile(Settings + iw::RelationStylePresetsFile, "<node-presets><preset title=\"Mine\"/></node-presets>");
    Hooks.CreateApp = [](iw::TAppForm) -> std::unique_ptr<iw::TIdeaweaveApp> {
      EXPECT_EQ(iw::RelationStylePresets().GetCount(), 1);
      EXPECT_EQ(iw::RelationStylePresets().GetPreset(0).Title, "Mine");
      // Changed while the application is made, after the start has read the file, so the new title
      // can only reach the disk through the save at the end.
      iw::RelationStylePresets().GetPreset(0).Title = "Changed";
      return std::make_unique<TQuietApp>(iw::TAppForm::afMultiWindow, iw::ProgramAppEnvironment());
    };
    {
      iw::TProgramStartup Program(Hooks);
      EXPECT_EQ(Program.Run({}), 0) << ErrorText;
    }
    EXPECT_NE(iwtest::ReadFile(Settings + iw::RelationStylePresetsFile).find("title=\"Changed\""), std::string::npos);
    // This file was not there before the run: the save writes the presets of the other kinds too,
    // not just those that were changed.
    EXPECT_TRUE(fs::exists(Settings + iw::NodeGroupStylePresetsFile));
    // Overwriting moves the previous version to the trash, so the user can get the preset titled
    // "Mine" back.
    EXPECT_FALSE(iwtest::FindInTrash(Settings + iw::RelationStylePresetsFile).empty());
  });
}

TEST_F(Startup, TheWebSiteExportOptionsAreKeptUnderTheirKeyBetweenRuns) {
  for (const bool Second : {false, true}) {
    SCOPED_TRACE(Second ? "second run" : "first run");
    iw::ReleaseInstance();
    iw::HtmlExportOptions().EmailContactLinks = true;
    Hooks.CreateApp = [Second](iw::TAppForm) -> std::unique_ptr<iw::TIdeaweaveApp> {
      // The first run finds nothing stored and sees true. The second sees the False that the first
      // one wrote at its end.
      EXPECT_EQ(iw::HtmlExportOptions().EmailContactLinks, !Second);
      iw::HtmlExportOptions().EmailContactLinks = false;
      return std::make_unique<TQuietApp>(iw::TAppForm::afMultiWindow, iw::ProgramAppEnvironment());
    };
    {
      iw::TProgramStartup Program(Hooks);
      EXPECT_EQ(Program.Run({}), 0) << ErrorText;
    }
    // Forces the value to be read from the file and not from the memory of the run that has just
    // ended.
    iw::ResetUserRegistry();
    const iw::TRegValue* Value =
        iw::UserRegistry().FindValue(iw::GetSettingsRegistryKey(2) + "\\ExportAsWebsite", "EmailContactLinks");
    ASSERT_NE(Value, nullptr);
    EXPECT_EQ(Value->Data, "False");
  }
  // The options reached outside a run were changed at the top of the loop, so they go back to
  // their defaults for later tests.
  iw::HtmlExportOptions() = iw::THtmlExportOptions();
}

TEST_F(Startup, ACorruptSettingsFileIsKeptAndTheProgramStillRuns) {
  fs::create_directories(fs::path(iw::UserRegistryFileName()).parent_path());
  // A text the settings reader cannot parse. It is written before the start-up is made, which then
  // meets it as the user's stored settings.
  iwtest::WriteFile(iw::UserRegistryFileName(), "not a settings file");
  Hooks.CreateApp = [](iw::TAppForm) -> std::unique_ptr<iw::TIdeaweaveApp> {
    return std::make_unique<TQuietApp>(iw::TAppForm::afMultiWindow, iw::ProgramAppEnvironment());
  };
  {
    iw::TProgramStartup Program(Hooks);
    EXPECT_EQ(Program.Run({}), 0) << ErrorText;
  }
  // The application answers true, which normally has the settings written. After a failed read the
  // file must stay as it was, byte for byte.
  EXPECT_EQ(iwtest::ReadFile(iw::UserRegistryFileName()), "not a settings file");
  EXPECT_FALSE(iw::TakePendingNotices().empty()) << "the user is told";
}

// The language chosen in the options is kept in the settings; the next start speaks it.
TEST_F(Startup, TheStoredLanguageIsTheLanguageOfTheNextStart) {
  // The language is program-wide and outlasts the start-up, so it has to be remembered and put
  // back by hand.
  const iw::TUILanguage Before = iw::TranslationManager().Language();
  {
    iw::TRegistry Registry(iw::UserRegistry());
    // The second argument lets the key be created, as nothing is stored in this home yet.
    ASSERT_TRUE(Registry.OpenKey(iw::GetSettingsRegistryKey(2) + "\\UILanguage", true));
    Registry.WriteString("Language", "lanFR");
    // Flush brings the value to the file and the reset then forgets the copy in memory, so the
    // start has to read it from the disk, as a new process would.
    iw::UserRegistry().Flush();
    iw::ResetUserRegistry();
  }
  std::string Seen;
  Hooks.CreateApp = [&](iw::TAppForm) -> std::unique_ptr<iw::TIdeaweaveApp> {
    // Asked inside the hook, since the first texts of the window need the stored language. The
    // French word also shows that the translations are loaded, not just the language set.
    Seen = iw::Translate("menu_file", "File");
    throw iw::Exception("no window here");
  };
  {
    iw::TProgramStartup Program(Hooks);
    EXPECT_EQ(Program.Run({}), 1);
  }
  EXPECT_EQ(iw::TranslationManager().Language(), iw::TUILanguage::lanFR);
  EXPECT_EQ(Seen, "Fichier");
  iw::TranslationManager().SetLanguage(Before);
}

TEST(StartupForm, MultiWindowAfterAConversionOrWithoutTheSingleWindowOption) {
  using iw::TAppForm;
  using iw::TV1Conversion;
  // A conversion wins over the single window option: the converted settings give multiple windows
  // even with the option on.
  EXPECT_EQ(iw::ChooseAppForm(TV1Conversion::vcConverted, true), TAppForm::afMultiWindow);
  EXPECT_EQ(iw::ChooseAppForm(TV1Conversion::vcNone, false), TAppForm::afMultiWindow);
  EXPECT_EQ(iw::ChooseAppForm(TV1Conversion::vcNone, true), TAppForm::afSingleWindow);
}

}  // namespace

namespace {

// The first-run questions as the program's start-up runs them, with dialogs that answer at once.
struct TFirstRunAnswers {
  // Running totals over several starts; they are not set back between them.
  int LanguageAsked = 0, FormAsked = 0;
  // The hooks keep a pointer to this object, so it must live as long as a start-up may call them.
  // Only the dialogs are replaced: whether to ask at all is still decided by the program's own
  // functions.
  void Install(iw::TStartupHooks& Hooks) {
    Hooks.SelectLanguageAndAppearance = [this](const std::string& Root) {
      iw::SelectLanguageAndAppearance(iw::TranslationManager(), iw::UserRegistry(), Root, [this](bool) {
        ++LanguageAsked;
        iw::TranslationManager().SetLanguage(iw::TUILanguage::lanDE);
        // The answer true means the dark appearance, which is stored as DarkMode 1.
        return std::optional<bool>(true);
      });
    };
    Hooks.ConfirmApplicationStyle = [this](const std::string& Root) {
      iw::ConfirmApplicationStyle(iw::UserRegistry(), Root, [this](bool) {
        ++FormAsked;
        return std::optional<bool>(true);  // multiple windows, the program's default
      });
    };
  }
};

}  // namespace

TEST_F(Startup, TheFirstRunAnswersHoldForLaterStartsAndAConversionPutsTheFormQuestionOff) {
  const iw::TUILanguage Before = iw::TranslationManager().Language();
  TFirstRunAnswers Answers;
  Answers.Install(Hooks);
  // The two counts are totals after that start: the language is asked once, in the first, and the
  // form question once, in the second. The third start asks nothing.
  struct TStart {
    const char* Name;
    iw::TV1Conversion Conversion;
    int LanguageAsked, FormAsked;
  } Starts[] = {
      {"first start, settings of version 1 converted", iw::TV1Conversion::vcConverted, 1, 0},
      {"second start", iw::TV1Conversion::vcNone, 1, 1},
      {"third start", iw::TV1Conversion::vcNone, 1, 1},
  };
  for (const TStart& S : Starts) {
    SCOPED_TRACE(S.Name);
    // English again before each start, so German must come from the dialog in the first start and
    // from the stored settings in the later ones.
    iw::TranslationManager().SetLanguage(iw::TUILanguage::lanEN);
    // Only the first start reports a conversion, and that alone puts the form question off to the
    // next one.
    Hooks.ConvertVersion1Settings = [&S] { return S.Conversion; };
    {
      iw::TProgramStartup Program(Hooks);
      Program.InitializeServices();
      // The language chosen in the first start's dialog is the one loaded at every start.
      EXPECT_EQ(iw::TranslationManager().Language(), iw::TUILanguage::lanDE);
    }
    EXPECT_EQ(Answers.LanguageAsked, S.LanguageAsked);
    EXPECT_EQ(Answers.FormAsked, S.FormAsked);
    // Reads the file afresh: the answers are stored when they are given, as no application was run
    // here that could have saved settings at its end.
    iw::ResetUserRegistry();
    const iw::TRegValue* Language =
        iw::UserRegistry().FindValue(iw::GetSettingsRegistryKey(2) + "\\UILanguage", "Language");
    ASSERT_NE(Language, nullptr);
    EXPECT_EQ(Language->Data, "lanDE");
    const iw::TRegValue* Dark = iw::UserRegistry().FindValue(iw::GetSettingsRegistryKey(2) + "\\UIStyle", "DarkMode");
    ASSERT_NE(Dark, nullptr);
    EXPECT_EQ(Dark->Int, 1);
  }
  iw::TranslationManager().SetLanguage(Before);
  // The appearance and the language outlast the start-up objects, so both are put back for the
  // tests that follow.
  iw::UIStyleController().SetDarkMode(false);
  iw::TakePendingNotices();
}
