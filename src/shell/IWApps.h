// The application object: one exists while the program runs. It owns what all documents and
// windows share (the receiving side of the hand-over, the timers, the remembered folder of the file
// dialogs, the import of foreign formats) and leaves everything that depends on how documents are
// shown to its two forms, one window per document or one main window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/document/IWFilerBases.h"
#include "platform/MainLoop.h"
#include "platform/Notices.h"

namespace iw {

class TActionList;
class TIdeaweaveAppStub;
class TIntervalTimer;
class TMindMapProvider;
class TOneShotTimer;
class TRecoveryStore;
class TRegistryHive;
class TStartDocumentPrefetch;
class TStorageMindMapEditor;
struct TRecoveredMap;
struct TRecoveryEntry;

enum class TAppForm : uint8_t { afMultiWindow, afSingleWindow };
// Whether this start converted the settings of version 1.
enum class TV1Conversion : uint8_t { vcNone, vcConverted };

// The settings and folders the application object works with.
struct TAppEnvironment {
  TRegistryHive* Hive = nullptr;  // the program's registry when nil
  std::string SettingsRoot;       // the settings root of version 2 when empty
  std::string DataFolder;         // where parameters files come from, ending with "/"
  std::string StylesFolder;       // the user's style sheets; none are loaded when empty
  std::string DocumentsFolder;    // the product's folder in the user's documents
  uint16_t Build = 0;             // the build number of the program's version
};
// The program's own: the user's registry, the data folders and the program's version.
TAppEnvironment ProgramAppEnvironment();

inline constexpr int UpdateCheckDelayMs = 30000;
inline constexpr int NewFeaturesDelayMs = 1000;
// How long hand-over failures are gathered before their one notice.
inline constexpr int HandOverFailureDelayMs = 1000;
inline constexpr int AutoSaveIntervalMs = 300000;
inline constexpr std::string_view NewFeaturesKey = "NewFeatures";
inline constexpr std::string_view EditorShortcutsKey = "Shortcuts\\Editor";
inline constexpr std::string_view GlobalShortcutsKey = "Shortcuts\\Global";

// Reads a text outline, OPML or FreeMind file into a map of the id Id ("" keeps the file's own) and
// writes it as a new native document at the first free name of Target (name.iwdx, name(1).iwdx,
// ...); answers that name. Raises the import error, followed by ErrorTail, when the file holds no
// map; nothing is written then.
std::string ImportOutlineDocument(const std::string& Source, TMindMapFormatKind Kind, const std::string& Target,
                                  std::string_view Id, std::string_view ErrorTail);

class TIdeaweaveApp {
 public:
  TIdeaweaveApp(TAppForm Form, TAppEnvironment Environment);
  virtual ~TIdeaweaveApp();
  TIdeaweaveApp(const TIdeaweaveApp&) = delete;
  TIdeaweaveApp& operator=(const TIdeaweaveApp&) = delete;

  bool SingleWindow() const noexcept { return FForm == TAppForm::afSingleWindow; }
  const TAppEnvironment& Environment() const noexcept { return FEnvironment; }
  // The folder in which the file dialogs start.
  std::string DefaultDirectory;
  // Set by a form when its stored state was read; SaveState writes only then.
  bool StateLoaded = false;

  // Opens the listed files that exist and have a known kind (foreign kinds imported first);
  // answers whether something was opened.
  virtual bool OpenDocuments(const std::vector<std::string>& Paths) = 0;
  // Commits every open document whose editor is idle.
  virtual void AutoSaveDocuments() = 0;
  // Saves every modified, writable document.
  virtual void SaveModifiedDocuments() = 0;
  // Closes all document windows.
  virtual void CloseAllDocuments() = 0;
  // Shows the open dialog in Folder (see DialogFolder) and opens the choice.
  virtual bool OpenDocumentWithDialog(const std::string& Folder) = 0;
  virtual void OpenDocument(TMindMapProvider* Provider, const std::string& Path, const std::string& ElementId) = 0;
  // A new document from the template the user chooses, made in Folder (see DialogFolder) and
  // opened; false when the user cancelled or nothing was opened. Both forms of the application
  // make one; the base makes none.
  virtual bool NewDocumentFromTemplate(const std::string& /*Folder*/) { return false; }
  // Stores the form's own state.
  virtual void SaveState() {}
  // The program's window that lists the favourite documents, made on first use, shown and raised.
  virtual void ShowFavoritesWindow() {}
  // The program's window that searches the documents below the user's folders, likewise.
  virtual void ShowDirectorySearchWindow() {}
  // Opens the start documents and runs the main loop until the program ends; false when the
  // program ends without having opened anything and nothing is to be stored. Prefetch (nil when
  // nothing was read ahead) goes to the open of the first start document, and what it holds is
  // dropped once the start documents are open.
  virtual bool Run(TV1Conversion Conversion, const std::vector<std::string>& StartDocuments,
                   TStartDocumentPrefetch* Prefetch) = 0;
  // Another start of the program: the form brings its window to the front.
  virtual void BringToFront() {}
  // Re-reads the stored shortcuts into every editor's actions and the global ones.
  virtual void ApplyShortcuts() {}

  // The copies of the editor's and the global actions that the keyboard shortcuts page edits:
  // replaced by two empty lists here, which the forms fill with CopyActions.
  virtual void BuildShortcutActionLists();
  TActionList* EditorShortcutActions() const noexcept { return FEditorShortcuts.get(); }
  TActionList* GlobalShortcutActions() const noexcept { return FGlobalShortcuts.get(); }
  // After the page changed the copies: stores them below "Shortcuts", applies them and frees
  // them. Nothing happens while the editor copy is missing or empty.
  void StoreShortcuts();
  // Each action of Source as a new action of Target with its name, caption and shortcut.
  static void CopyActions(const TActionList& Source, TActionList& Target);
  // The stored shortcuts of the editor's (global) actions applied to List, when any are stored.
  void LoadEditorShortcuts(TActionList& List) const;
  void LoadGlobalShortcuts(TActionList& List) const;

  // Queues the start of the running program (the timers) for the loop's first turn; Run calls it
  // just before the loop.
  // The start documents are being opened: paths skipped meanwhile are told once they are open.
  void BeginStart() noexcept { FStarting = true; }
  void PostStarted();
  // Enables the new-features, update-check and auto-save timers.
  void StartTimers();

  // The receiving side of the hand-over: reads and deletes the parameters file, then opens the
  // listed documents. Failures are gathered and shown as one notice a moment after the first
  // (HandOverFailureTimer), so that a flood of bad calls makes one notice, not a dialog each.
  void HandleRemoteOpen(const std::string& FileName);
  // Imports a foreign document into a new native document beside it and answers its name; "" when
  // the kind is not one that imports. Raises when the document cannot be read.
  std::string ImportDocument(const std::string& Path);
  // The documents of Paths to open, in order: files that exist and have a kind the program reads,
  // foreign kinds imported first. A file that fails to import is skipped with an error notice, so
  // that one bad file does not keep the others from opening; a missing file, a folder or a file of
  // a kind the program does not read is skipped with a warning in the feedback centre.
  std::vector<std::string> ResolveDocuments(const std::vector<std::string>& Paths);
  // Says which of the paths given to open were skipped and why, once the documents that did open
  // are shown (the call is posted when the first is skipped): one notice in the window that shows
  // notices, or a message when no window shows them. Nothing when none was skipped.
  void ShowSkippedPaths();
  // The notice of this build's new features, once per build.
  bool ShowNewFeaturesOnce();
  // The start folder of a file dialog: Folder, else DefaultDirectory, else the product's documents
  // folder, else the user's documents folder, each only when it exists; "" when none does.
  std::string DialogFolder(const std::string& Folder) const;

  // The recovery files of documents with unsaved changes, in the data folder; nullptr without one.
  TRecoveryStore* RecoveryStore() const noexcept { return FRecovery.get(); }
  // When the last run left recovery files (it ended without saving its changes), the form's
  // recovery dialog lists them; answers whether a recovered map was opened. Nothing is offered
  // after a quit signal.
  bool OfferRecoveredMaps();
  // Opens the map of Entry as the modified, unsaved document of its original path, so that a save
  // writes it there; a missing original is made from the map first. The recovery file stays until
  // the changes are saved. An original written after the map (changed elsewhere and synced, or
  // saved by a later run), or open with unsaved changes already, is not replaced: the map is saved
  // as a new document beside it ("name(1).iwdx") and opened, and a notice says so. False (with an
  // error notice) when it cannot be read or opened.
  bool OpenRecoveredMap(const TRecoveryEntry& Entry);
  // Makes Target a document holding the map of Entry (a copy of the original with its pictures when
  // that exists), opens and saves it; the recovery file goes once the save wrote the map. A Target
  // that a window shows with changes not saved yet is refused before anything is written: its
  // changes and their recovery file stay. False as above.
  bool SaveRecoveredMapAs(const TRecoveryEntry& Entry, const std::string& Target);
  // Moves the recovery file to the desktop's trash; false (with an error notice) when it stays.
  bool DiscardRecoveredMap(const TRecoveryEntry& Entry);

  // The pooled timers, for the forms and tests.
  TOneShotTimer& UpdateCheckTimer() const noexcept { return *FUpdateCheckTimer; }
  TOneShotTimer& NewFeaturesTimer() const noexcept { return *FNewFeaturesTimer; }
  TIntervalTimer& AutoSaveTimer() const noexcept { return *FAutoSaveTimer; }
  TOneShotTimer& HandOverFailureTimer() const noexcept { return *FHandOverFailureTimer; }

 protected:
  // The modal notice of the new features; true when the user asked for more information.
  virtual bool AskNewFeatures() { return false; }
  // Runs the scheduled update check of the registered update checker.
  virtual void CheckScheduledUpdate();
  // The program's first loop turn (the posted start); the default starts the timers.
  virtual void Started() { StartTimers(); }
  // Whether a window is there to show the feedback centre's notices.
  virtual bool ShowsNotices() const;
  TRegistryHive& Hive() const;
  // The form's recovery dialog over Entries, which acts through the calls above.
  virtual void ShowRecoveryDialog(const std::vector<TRecoveryEntry>& /*Entries*/) {}
  // The editor control that shows Path after opening it as a start document does; nullptr when it
  // could not be opened (the error was reported).
  virtual TStorageMindMapEditor* OpenEditorOf(const std::string& /*Path*/) { return nullptr; }

 private:
  TAppForm FForm;
  TAppEnvironment FEnvironment;
  TPostTarget FMessages;
  // Saves Map (of Entry) as a new document beside its original, which stays as it is, opens it and
  // tells the user; the recovery file has served then. False when it cannot be opened or saved.
  bool SaveRecoveredMapBeside(const TRecoveryEntry& Entry, const TRecoveredMap& Map);
  void LoadShortcuts(std::string_view Subkey, TActionList& List) const;
  void ShowHandOverFailures();
  void NoteSkippedPath(const std::string& Reason, const std::string& Path);
  // A warning in the feedback centre, shown at once; without a window to show it, a notice of kind
  // Otherwise.
  void ShowWarning(const std::string& Title, const std::string& Message, TNoticeKind Otherwise);

  std::unique_ptr<TIdeaweaveAppStub> FStub;
  std::unique_ptr<TActionList> FEditorShortcuts;
  std::unique_ptr<TActionList> FGlobalShortcuts;
  std::unique_ptr<TOneShotTimer> FUpdateCheckTimer;
  std::unique_ptr<TOneShotTimer> FNewFeaturesTimer;
  std::unique_ptr<TIntervalTimer> FAutoSaveTimer;
  // Hand-overs that failed since the last notice about them.
  int FHandOverFailures = 0;
  std::string FFirstHandOverFailure;
  std::unique_ptr<TOneShotTimer> FHandOverFailureTimer;
  // Paths given to open that were skipped, with the reason, since they were last shown.
  std::vector<std::pair<std::string, std::string>> FSkippedPaths;
  bool FStarting = false;
  bool FRecoveredOpened = false;
  // The keepers that write to it go with the forms' windows, in the forms' destructors, before it.
  std::unique_ptr<TRecoveryStore> FRecovery;
};

// The running application object, nullptr before it is made and after it is gone.
TIdeaweaveApp* IdeaweaveApp() noexcept;

// The import of a kind that does not go through the filer factory (PDF bookmarks, iThoughts maps):
// makes the native document beside Path and answers its name. The exchange layer installs them.
using TFileImporter = std::function<std::string(const std::string& Path)>;
void SetFileImporter(TMindMapFormatKind Kind, TFileImporter Importer);

}  // namespace iw
