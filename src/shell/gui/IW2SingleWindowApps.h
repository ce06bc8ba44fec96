// The single-window form of the application object: one main window with the explorer of documents
// and one editor. Opening a document anywhere replaces the editor's document; the document open at
// the end is opened again at the next start.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/StorageHistory.h"
#include "platform/MainLoop.h"
#include "shell/IWApps.h"
#include "storage/TemplateChoosers.h"

namespace iw {

class TDocumentHistoryProvider;
class TIW2SearchForm;
class TIWSearchServices;
class TIdeaweave2MainForm;
class TMindMapProvider;

// The document open at the end, in the application's form state ("Ideaweave2App").
inline constexpr const char* ActiveDiagramValue = "ActiveDiagram";
inline constexpr const char* ActiveProviderValue = "ActiveProvider";
// "navigation-history.xml" in the settings folder: the recently used documents.
inline constexpr const char* NavigationHistoryFileName = "navigation-history.xml";

class TSingleWindowApp : public TIdeaweaveApp {
 public:
  // Registers the Files provider and reads the stored state.
  explicit TSingleWindowApp(TAppEnvironment Environment);
  ~TSingleWindowApp() override;

  bool OpenDocuments(const std::vector<std::string>& Paths) override;
  void AutoSaveDocuments() override;
  void SaveModifiedDocuments() override;
  void CloseAllDocuments() override;
  // The open dialog starts in DefaultDirectory, which it leaves as it is.
  bool OpenDocumentWithDialog(const std::string& Folder) override;
  // The new document is made in Folder by the explorer's folder provider that holds it, under the
  // name the user gives, or through the save dialog outside the folders; it opens in the editor
  // once the document open there is written.
  bool NewDocumentFromTemplate(const std::string& Folder) override;
  // A document of the Files provider (or of none) opens in the folder provider it lies in.
  void OpenDocument(TMindMapProvider* Provider, const std::string& Path, const std::string& ElementId) override;
  void SaveState() override;
  void ShowFavoritesWindow() override;
  void ShowDirectorySearchWindow() override;
  // Makes the main window, opens the first start document that opens, else the document open at
  // the last end, and runs the main loop until the main window closes.
  bool Run(TV1Conversion Conversion, const std::vector<std::string>& StartDocuments,
           TStartDocumentPrefetch* Prefetch) override;
  void BringToFront() override;
  void ApplyShortcuts() override;
  void BuildShortcutActionLists() override;

  // Opens a file that exists and has a kind the program reads (a foreign kind imported first) in
  // the editor; false otherwise.
  bool OpenFile(const std::string& Path);
  // The first registered folder provider whose root holds Path, else the Files provider of the
  // document services.
  TMindMapProvider* FindProviderOfPath(const std::string& Path) const;
  TDocumentHistoryProvider* GetFilesProvider() const noexcept { return FFilesProvider; }
  // The main window while the application runs; nullptr before Run.
  TIdeaweave2MainForm* MainForm() const noexcept { return FMainForm.get(); }
  // The document open at the last end.
  const TStorageHistoryPointRef& LastDocument() const noexcept { return FLastDocument; }
  // "<data folder>/Settings/<name>".
  std::string SettingsFile(const std::string& Name) const;

 protected:
  bool AskNewFeatures() override;
  void ShowRecoveryDialog(const std::vector<TRecoveryEntry>& Entries) override;
  TStorageMindMapEditor* OpenEditorOf(const std::string& Path) override;
  // Starts the timers and gives the editor the focus.
  void Started() override;

 private:
  void LoadState();
  // The folder providers of the explorer, the default one made when there is none.
  std::vector<TMindMapProvider*> LoadFolderProviders();
  void ReopenLastDocument();
  // When no window of the program is active any more, commits the document unless its text is
  // being edited in place.
  void CommitIfDeactivated();

  TDocumentHistoryProvider* FFilesProvider = nullptr;  // registered by the document services
  std::vector<TMindMapProvider*> FFolderProviders;     // likewise
  TStorageHistoryPointRef FLastDocument;
  std::unique_ptr<TIdeaweave2MainForm> FMainForm;
  std::unique_ptr<TIWSearchServices> FSearchServices;
  std::unique_ptr<TIW2SearchForm> FFavoritesWindow;
  std::unique_ptr<TIW2SearchForm> FDirectorySearchWindow;
  std::function<void()> FQuit;
  bool FClosing = false;  // in CloseAllDocuments
  TPostTarget FPosts;
};

}  // namespace iw
