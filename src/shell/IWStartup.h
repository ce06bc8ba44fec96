// The program's start-up and shutdown: numbered stages that make the program-wide services in a
// settled order, the application object's run, and the final saves. A failure in any stage ends in
// one message naming the stage ("Init Error Code: %d").
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/FontMapWarmUp.h"
#include "foundation/StartDocumentPrefetch.h"
#include "platform/WorkQueue.h"
#include "shell/IWApps.h"
#include "shell/PrevInst.h"

namespace iw {

struct TProgramServices;

inline constexpr const char* InitErrorCaption = "Ideaweave Init Error";

// The failure message of a stage.
std::string InitErrorText(int Stage, const std::string& Message);

// The form of the application: multi-window after a conversion of version-1 settings or when the
// editor option SingleWindowApp is off.
TAppForm ChooseAppForm(TV1Conversion Conversion, bool SingleWindowApp) noexcept;

// What the start-up takes from the layers above the display-free shell. Empty members are skipped.
struct TStartupHooks {
  // Where the instance lock, the socket and the parameters files live.
  TInstanceFolders Instances;
  // Stage 2: the first-run questions of language and appearance.
  std::function<void(const std::string& Root)> SelectLanguageAndAppearance;
  // Stage 6: converts the settings of version 1 when there are any.
  std::function<TV1Conversion()> ConvertVersion1Settings;
  // Stage 6: the first-run question of the application form, unless settings were converted.
  std::function<void(const std::string& Root)> ConfirmApplicationStyle;
  // Stage 9: the user interface toolkit's services (the notice handler, message boxes, the
  // default editor box, the touch query, the screen).
  std::function<void()> InitializeApplication;
  // Stage 16: owners of later layers install their settings rows before the load.
  std::function<void()> InstallSettings;
  // The editor option SingleWindowApp as loaded; off until the editor supplies it.
  std::function<bool()> SingleWindowApp;
  // Stage 18: the application object of the form.
  std::function<std::unique_ptr<TIdeaweaveApp>(TAppForm Form)> CreateApp;
  // Shows the failure message (a message box without owner window).
  std::function<void(const std::string& Text, const std::string& Caption)> ShowInitError;
  // Loads the fonts the first texts ask for into the calling thread's default font map. It runs on
  // a thread of its own from the start-up's making, and stage 2 takes that thread's font map as the
  // main thread's own before any text is measured.
  std::function<void()> LoadFirstFonts;
};

class TProgramStartup {
 public:
  explicit TProgramStartup(TStartupHooks Hooks);
  // Frees the program-wide services made here, in the reverse order of their making.
  ~TProgramStartup();
  TProgramStartup(const TProgramStartup&) = delete;
  TProgramStartup& operator=(const TProgramStartup&) = delete;

  // The main block: answers the process's exit code (0 also for a start that handed its
  // documents to a running instance, 1 after a failure message). Prefetch, when main began reading
  // the first of Params ahead, is this start's until it ends: its size tells the services how big
  // the first document is, and the first open of that document takes its tree.
  int Run(const std::vector<std::string>& Params, std::unique_ptr<TStartDocumentPrefetch> Prefetch = nullptr);
  // Stages 2 to 17: every program-wide service up to the application object (tests run these
  // without a window). A quit signal during a first-run question ends them after that question,
  // and Run ends without an application object.
  void InitializeServices();

  // The number of the stage running or last run.
  int InitStage() const noexcept { return FInitStage; }
  // The services of this run; their owners are the current ones while this object lives.
  const TProgramServices& Services() const noexcept { return *FServices; }
  // Whether this start converted version-1 settings.
  TV1Conversion Conversion() const noexcept { return FConversion; }

 private:
  void Stage(int Number) noexcept { FInitStage = Number; }

  TStartupHooks FHooks;
  std::optional<TFontMapWarmUp> FFirstFonts;
  // The font environment's stamp, for the text measures kept between runs, and the queue that
  // reads it.
  uint64_t FFontStamp = 0;
  TSerialQueue FFontStampWork;
  int FInitStage = 0;
  TV1Conversion FConversion = TV1Conversion::vcNone;
  std::string FRoot;
  // Every program-wide service of the run, made with this object and filled by the stages.
  std::unique_ptr<TProgramServices> FServices;
  bool FGraphicsStarted = false;
  // Another instance holds the lock but did not take the documents; this one opens them.
  bool FFurtherInstance = false;
  std::unique_ptr<TStartDocumentPrefetch> FPrefetch;
};

}  // namespace iw
