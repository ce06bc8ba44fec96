// The program's start-up and shutdown.
#include "shell/IWStartup.h"

#include <cstdio>
#include <exception>

#include "editor/SpellCheckers.h"
#include "editor/StockIcons.h"
#include "exchange/HtmlExporters.h"
#include "exchange/IWMailers.h"
#include "exchange/IWMindMapConverters.h"
#include "exchange/NonNativeFilers.h"
#include "exchange/PdfConverters.h"
#include "foundation/CairoSurfaces.h"
#include "foundation/CfgStore.h"
#include "foundation/ColorSelectors.h"
#include "foundation/FileReplacement.h"
#include "foundation/IWImages.h"
#include "foundation/IWPaths.h"
#include "foundation/Localization.h"
#include "foundation/StartDocumentPrefetch.h"
#include "foundation/UIStyleControllers.h"
#include "model/basics/ModelServices.h"
#include "model/document/IWMindMaps.h"
#include "model/filers/IWFilers.h"
#include "model/layout/RearrangeMarkerHitTesters.h"
#include "model/styles/ModelServiceOwner.h"
#include "model/styles/PangoStyleData.h"
#include "platform/FontEnvironment.h"
#include "platform/KnownFolders.h"
#include "platform/Notices.h"
#include "platform/QuitRequests.h"
#include "platform/Registry.h"
#include "platform/Screen.h"
#include "shell/DisplayFreeHooks.h"
#include "shell/IWSettingsStore.h"
#include "shell/ProgramServices.h"
#include "shell/UpdateChecks.h"
#include "storage/ExternalStorages.h"
#include "storage/ThumbnailManagers.h"
#include "styles/StylePresets.h"

namespace iw {

// A first document of at least this much XML (some ten thousand topics of a few words) starts the
// threads that measure texts early. For smaller ones they would cost the window's start more than
// they gain the layout.
constexpr size_t EarlyMeasureWorkersXmlBytes = size_t{640} << 10;
// A topic of a few words, while its elements are not counted yet.
constexpr size_t XmlBytesPerTopic = 64;

// The image module as the style manager follows the appearance.
class TStyleAppearanceLink : public IStyleAppearanceSource {
 public:
  explicit TStyleAppearanceLink(TIWImagesDM& Images) : FImages(Images) {}
  bool IsDarkMode() const override { return FImages.DarkMode(); }
  std::unique_ptr<IRegistration> AddImageSizeObserver(std::function<void()> Callback) override {
    struct TRegistration : IRegistration {
      std::unique_ptr<TImageSizeObserver> Observer;
    };
    auto R = std::make_unique<TRegistration>();
    R->Observer = FImages.AddImageSizeObserver([Callback = std::move(Callback)](TIWImagesDM&) { Callback(); });
    return R;
  }

 private:
  TIWImagesDM& FImages;
};

std::string InitErrorText(int Stage, const std::string& Message) {
  return Format("Init Error Code: %d\n%s", Stage, Message);
}

TAppForm ChooseAppForm(TV1Conversion Conversion, bool SingleWindowApp) noexcept {
  return Conversion == TV1Conversion::vcConverted || !SingleWindowApp ? TAppForm::afMultiWindow
                                                                      : TAppForm::afSingleWindow;
}

TProgramStartup::TProgramStartup(TStartupHooks Hooks)
    : FHooks(std::move(Hooks)), FServices(std::make_unique<TProgramServices>()) {
  FRoot = GetSettingsRegistryKey(2);
  // Loading fonts is the first main-thread text's largest cost; made here, it overlaps the
  // platform's start and the stages before the services.
  if (FHooks.LoadFirstFonts) FFirstFonts.emplace(FHooks.LoadFirstFonts);
  // It reads the file system for a millisecond or two.
  FFontStampWork.Post(
      [this, Environment = ReadFontEnvironment()](std::stop_token) { FFontStamp = FontEnvironmentStamp(Environment); });
}

TProgramStartup::~TProgramStartup() {
  // The colour dialogs stop extending the settings' custom colours before the settings go.
  SetCustomColorList(nullptr);
  RemoveDisplayFreeHooks();
  TranslationManager().SetSettingStore(nullptr);
  // The services go in the reverse order of their making (the members of TProgramServices), then
  // the graphics libraries they drew with.
  FServices.reset();
  if (FGraphicsStarted) EndGraphicsLibraries();
}

void TProgramStartup::InitializeServices() {
  Stage(2);
  if (FFirstFonts) FFirstFonts->Adopt();
  StartGraphicsLibraries();
  FGraphicsStarted = true;
  FServices->Foundation.Images = std::make_unique<TIWImagesDM>();
  // The chosen language is kept in the settings registry, read below and written with the settings.
  TranslationManager().SetSettingStore(std::make_shared<TRegistryLanguageSettingStore>());
  if (FHooks.SelectLanguageAndAppearance) FHooks.SelectLanguageAndAppearance(FRoot);
  // A quit signal that ended the question ends the start: nothing is open yet that could be lost.
  if (QuitSignalled()) return;

  Stage(3);
  // PDF bookmarks are offered for import only when their tool is installed.
  EnablePdfImport();

  Stage(4);
  TranslationManager().LoadLanguageSetting(FRoot);

  Stage(5);
  LoadNotePreserveWhitespace(FRoot);

  Stage(6);
  MakeThumbnailCache(ScreenPixelsPerInch());
  TIW2AppPaths& Paths = MakeAppPaths();
  Paths.ForceFolders();
  FServices->Model = std::make_unique<TModelServiceOwner>(
      TModelServiceOwner::TOptions{.StyleDataFactory = CreatePangoStyleData, .Paths = &Paths});
  // A map opened again finds its texts' measures from the last run.
  FFontStampWork.Wait();
  FServices->KeptTextMeasures =
      std::make_unique<TTextMeasureKeeping>(GetUserCacheDir() + "/HalvornTools/Ideaweave/TextMeasures", FFontStamp);
  // For a big first document, the threads that measure its texts start and load their fonts while
  // the window comes up, unless the measures kept from the last run are nearly as many as its
  // elements (a document opened again, as a rule; a few elements are not topics): then they would
  // only take memory and the processors' time.
  if (const size_t Bytes = FPrefetch ? FPrefetch->TextBytes() : 0; Bytes >= EarlyMeasureWorkersXmlBytes) {
    const size_t Elements = FPrefetch->Elements(), Topics = Elements ? Elements : Bytes / XmlBytesPerTopic;
    if (KeptTextMeasureCount() < Topics - Topics / 8) StartTextMeasureWorkers();
  }
  InstallDisplayFreeHooks();
  FConversion = FHooks.ConvertVersion1Settings ? FHooks.ConvertVersion1Settings() : TV1Conversion::vcNone;
  if (FConversion == TV1Conversion::vcNone && FHooks.ConfirmApplicationStyle) FHooks.ConfirmApplicationStyle(FRoot);
  if (QuitSignalled()) return;
  FlatStockIcons().LoadOrder();

  Stage(7);
  MakeSettingsStorer(UserRegistry(), FRoot);
  // How documents replace their files, for the whole run.
  LoadFileReplacementSetting(UserRegistry(), FRoot);
  // The colour dialogs show and extend the custom colours the settings keep.
  SetCustomColorList(SettingsStorer()->SharedCustomColors());
  SettingsStorer()->SetRowHandler(
      TSettingsRow::srConverter,
      {[](TIWSettingsStorer& S) { S.Config().ReadObject(GetMindMapConverter(), ConverterSection, true); },
       [](TIWSettingsStorer& S) { S.Config().WriteObject(GetMindMapConverter(), ConverterSection, true); }});
  SettingsStorer()->SetRowHandler(
      TSettingsRow::srExportAsWebsite,
      {[](TIWSettingsStorer& S) { S.Config().ReadObject(HtmlExportOptions(), ExportAsWebsiteSection, true); },
       [](TIWSettingsStorer& S) { S.Config().WriteObject(HtmlExportOptions(), ExportAsWebsiteSection, true); }});
  SettingsStorer()->SetRowHandler(TSettingsRow::srStylePresets,
                                  {[Folder = Paths.SettingsFolder](TIWSettingsStorer&) { LoadStylePresets(Folder); },
                                   [Folder = Paths.SettingsFolder](TIWSettingsStorer&) { SaveStylePresets(Folder); }});

  Stage(8);
  MakeUpdatesCheckOptions(UserRegistry(), FRoot);

  Stage(9);
  if (FHooks.InitializeApplication) FHooks.InitializeApplication();

  Stage(13);
  // The work folders and mail attachments of the running instance, when there is one, are its own.
  if (!FFurtherInstance) {
    ClearProviderWorkFolders();
    // Attachments of messages handed to the mail client a day ago or earlier.
    CleanMailAttachments();
  }

  Stage(14);
  UIStyleController().Initialize(FRoot);
  FServices->StyleAppearance = std::make_unique<TStyleAppearanceFollowing>(
      std::make_unique<TStyleAppearanceLink>(*FServices->Foundation.Images));

  Stage(15);
  FServices->Editor.SpellChecker = std::make_unique<TIWSpellChecker>(SpellCheckerConfigFor(Paths));

  Stage(16);
  if (FHooks.InstallSettings) FHooks.InstallSettings();
  SettingsStorer()->LoadSettings();

  Stage(17);
}

int TProgramStartup::Run(const std::vector<std::string>& Params, std::unique_ptr<TStartDocumentPrefetch> Prefetch) {
  FPrefetch = std::move(Prefetch);
  std::unique_ptr<TIdeaweaveApp> App;
  try {
    Stage(1);
    // The lock decides; a check that cannot tell fails here, before anything of a running
    // instance (its work folders) could be touched.
    try {
      if (CheckPreviousInstance(FHooks.Instances)) {
        PassParamsToRunningInstance(Params, FHooks.Instances);
        // The running instance reads the documents itself.
        FPrefetch.reset();
        return 0;
      }
    } catch (const EHandOverError& E) {
      // The running instance is stuck or busy: the documents open here, in one more instance,
      // rather than not at all. It leaves the first one's work folders alone.
      std::fprintf(stderr, "ideaweave: %s; opening the documents in a new window\n", E.Message.c_str());
      FFurtherInstance = true;
    }
    InitializeServices();
    if (QuitSignalled()) return 0;

    Stage(18);
    bool SingleWindowApp = FHooks.SingleWindowApp && FHooks.SingleWindowApp();
    App = FHooks.CreateApp(ChooseAppForm(FConversion, SingleWindowApp));

    Stage(19);
    const bool Ran = App->Run(FConversion, Params, FPrefetch.get());
    // The main loop has ended: later starts no longer wait for it to take their documents.
    CloseHandOver();
    if (Ran) {
      App->SaveState();
      SettingsStorer()->SaveSettings();
    }
    App.reset();
    Stage(20);
    return 0;
  } catch (...) {
    std::exception_ptr Error = std::current_exception();
    int Failed = FInitStage;
    App.reset();
    if (FHooks.ShowInitError) FHooks.ShowInitError(InitErrorText(Failed, ExceptionMessage(Error)), InitErrorCaption);
    return 1;
  }
}

}  // namespace iw
