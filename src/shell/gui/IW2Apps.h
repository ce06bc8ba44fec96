// The multi-window form of the application object: one top-level editor window per document,
// the list of recently opened files, and the end of the program when the last window closes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/EditorWindowList.h"
#include "shell/IWApps.h"
#include "shell/RecentFiles.h"
#include "storage/TemplateChoosers.h"

namespace Gtk {
class Menu;
}

namespace iw {

class TDocumentsProvider;
class TFeedbackRouter;
class TIW2EditorWindow;
class TIW2SearchForm;
class TIWSearchServices;
class TMindMapEditorForm;
class TOneShotTimer;
class TThumbnailManager;

// The form state that keeps the application's own values, and the one it holds.
inline constexpr const char* AppStateName = "Ideaweave2App";
inline constexpr const char* DefaultDirectoryValue = "DefaultDirectory";
// The getting-started map of a first start, in the product's documents folder.
inline constexpr std::string_view WelcomeMapFileName = "Welcome.iwdx";

// The template chooser's answer: the file and title of the template chosen, none when cancelled.
using TTemplateChooserFunc = std::function<std::optional<TTemplateChoice>()>;

class TMultiWindowApp : public TIdeaweaveApp {
 public:
  // Registers the Files provider and reads the recent files.
  explicit TMultiWindowApp(TAppEnvironment Environment);
  ~TMultiWindowApp() override;

  bool OpenDocuments(const std::vector<std::string>& Paths) override;
  // OpenDocuments for the start documents: Prefetch goes to the open of the document it read.
  bool OpenDocuments(const std::vector<std::string>& Paths, TStartDocumentPrefetch* Prefetch);
  void AutoSaveDocuments() override;
  void SaveModifiedDocuments() override;
  void CloseAllDocuments() override;
  bool OpenDocumentWithDialog(const std::string& Folder) override;
  void OpenDocument(TMindMapProvider* Provider, const std::string& Path, const std::string& ElementId) override;
  void SaveState() override;
  void ShowFavoritesWindow() override;
  void ShowDirectorySearchWindow() override;
  bool Run(TV1Conversion Conversion, const std::vector<std::string>& StartDocuments,
           TStartDocumentPrefetch* Prefetch) override;
  void BringToFront() override;
  void ApplyShortcuts() override;
  // The copies come from the first editor window's actions.
  void BuildShortcutActionLists() override;

  // The window that shows Path, raised, or a new one that opens it; the path moves to the top of
  // the recent files. EAbort when the document could not be opened.
  TIW2EditorWindow& OpenPath(const std::string& Path);
  // The same; nullptr when the document could not be opened (the error names the file, and no
  // empty window is left behind).
  TIW2EditorWindow* TryOpenPath(const std::string& Path, TStartDocumentPrefetch* Prefetch = nullptr);
  TIW2EditorWindow* FindEditorWindow(const std::string& Path) const;
  // The active editor window keeps its bounds and state, so that the next window opens there.
  void StoreActiveWindowState();
  TIW2EditorWindow* FirstEditorWindow() const noexcept;
  const TEditorWindowList<TIW2EditorWindow>& EditorWindows() const noexcept { return FWindows; }
  TRecentFiles& RecentFiles() noexcept { return FRecentFiles; }
  TDocumentsProvider* GetFilesProvider() const noexcept { return FFilesProvider; }
  // The directory search of the documents provider, for the whole run.
  TIWSearchServices& SearchServices() noexcept { return *FSearchServices; }
  // The open favourites and search windows; nullptr while closed.
  TIW2SearchForm* FavoritesWindow() const noexcept { return FFavoritesWindow.get(); }
  TIW2SearchForm* DirectorySearchWindow() const noexcept { return FDirectorySearchWindow.get(); }
  // "<data folder>/Settings/favorites.txt".
  std::string FavoritesPath() const;
  // "<data folder>/Settings/recent-files.txt".
  std::string RecentFilesPath() const;
  // Opens the command-line documents, else the most recent file, else the welcome map (made on the
  // first start), else what the open dialog or a new document from a template gives; false when
  // nothing opened. Right after a conversion of the first version's settings the command line is
  // left alone: the first version's maps are exported first, then a new map or the open dialog
  // follows as the user chose.
  bool OpenStartDocuments(const std::vector<std::string>& Paths, TV1Conversion Conversion = TV1Conversion::vcNone,
                          TStartDocumentPrefetch* Prefetch = nullptr);
  // The export wizard of the first version's private store, proposing DefaultDirectory and keeping
  // the folder chosen there; true when the user chose to create a new map. The export stays
  // pending for the next start unless the wizard was finished or its export ran.
  bool ExportFormerStore();

  // A new document file through the Files provider's save dialog, starting in Folder (see
  // DialogFolder) with Name suggested (the default name when blank): a copy of SourceFile, or an
  // empty map without one. "" when cancelled; raises the file errors.
  std::string NewDocumentFile(const std::string& Folder, const std::string& SourceFile, std::string_view Name);
  // The template chooser, then NewDocumentFile; the new document is opened and prepared: a
  // template's copy shows its main central theme and is saved, an empty map gets a central theme
  // titled after the file whose text is edited at once. False when cancelled.
  bool NewDocumentFromTemplate(const std::string& Folder) override;
  // Writes the getting-started map to Path in the current language, its main central theme
  // selected; false (and no file left behind) when anything fails.
  bool CreateGettingStartedMap(const std::string& Path);

  // The template chooser's answer; by default the chooser itself.
  TTemplateChooserFunc OnChooseTemplate;

 protected:
  bool AskNewFeatures() override;
  // Notices go to an editor window: none is there before the first opens or after the last closed.
  bool ShowsNotices() const override { return !FWindows.Empty(); }
  void ShowRecoveryDialog(const std::vector<TRecoveryEntry>& Entries) override;
  TStorageMindMapEditor* OpenEditorOf(const std::string& Path) override;

 private:
  std::unique_ptr<TIW2EditorWindow> CreateEditorWindow(const std::string& Path, TStartDocumentPrefetch* Prefetch);
  void WindowClosed(TIW2EditorWindow& Window);
  // When no window of the program is active any more, commits every document that is not being
  // edited in place.
  void CommitIfDeactivated();
  // One item per recent file, opening it.
  void FillRecentMenu(Gtk::Menu& Menu);
  void EndIfNoWindows();
  void LoadState();

  TDocumentsProvider* FFilesProvider = nullptr;  // owned by the provider list
  TRecentFiles FRecentFiles;
  TEditorWindowList<TIW2EditorWindow> FWindows;
  std::vector<std::unique_ptr<TIW2EditorWindow>> FClosedWindows;  // freed on the next loop turn
  std::unique_ptr<TThumbnailManager> FThumbnails;
  std::unique_ptr<TIWSearchServices> FSearchServices;
  std::unique_ptr<TIW2SearchForm> FFavoritesWindow;
  std::unique_ptr<TIW2SearchForm> FDirectorySearchWindow;
  std::unique_ptr<TOneShotTimer> FEndTimer;
  // The feedback centre's delegate while the application lives.
  std::unique_ptr<TFeedbackRouter> FFeedbackRouter;
  TPostTarget FPosts;
  std::function<void()> FQuit;
};

// A new document from a template, as both forms make it: the template chooser (Choose, or the
// chooser itself when Choose is empty), then MakeFile makes the document's file from the choice (an
// empty file name for an empty map) and answers its path ("" when the user cancelled), then Show
// opens that path and answers the editor form that shows it (nullptr when it was not opened). A
// template's copy shows its main central theme and is saved when idle; an empty map gets a central
// theme titled after the file whose text is edited at once. False when cancelled or not opened.
bool NewDocumentFromChosenTemplate(const TTemplateChooserFunc& Choose,
                                   const std::function<std::string(const TTemplateChoice& Choice)>& MakeFile,
                                   const std::function<TMindMapEditorForm*(const std::string& Path)>& Show);

// Whether the user has left the program: none of its windows is active and none of its modal
// dialogs is on screen (a dialog just shown may not have the focus yet; the program is not left
// while it asks something).
bool ApplicationDeactivated();

// Runs Handler once, on the loop turn right after the first paint of a loaded map in an editor
// window has finished; handlers run in the order they were added. The program's measuring mode
// waits for it. Add before the window is made.
void AfterFirstMapPaint(std::function<void()> Handler);

}  // namespace iw
