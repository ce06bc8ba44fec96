// The multi-window form of the application object: one top-level editor window per document,
// the list of recently opened files, and the end of the program when the last window closes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/EditorWindowList.h"
#include "shell/IWApps.h"
#include "shell/RecentFiles.h"

namespace Gtk {
class Menu;
}

namespace iw {

class TDocumentsProvider;
class TIW2EditorWindow;
class TOneShotTimer;

class TMultiWindowApp : public TIdeaweaveApp {
 public:
  // Registers the Files provider and reads the recent files.
  explicit TMultiWindowApp(TAppEnvironment Environment);
  ~TMultiWindowApp() override;

  bool OpenDocuments(const std::vector<std::string>& Paths) override;
  void AutoSaveDocuments() override;
  void SaveModifiedDocuments() override;
  void CloseAllDocuments() override;
  bool OpenDocumentWithDialog(const std::string& Folder) override;
  void OpenDocument(TMindMapProvider* Provider, const std::string& Path, const std::string& ElementId) override;
  void SaveState() override;
  bool Run(TV1Conversion Conversion, const std::vector<std::string>& StartDocuments) override;
  void BringToFront() override;

  // The window that shows Path, raised, or a new one that opens it; the path moves to the top of
  // the recent files.
  TIW2EditorWindow& OpenPath(const std::string& Path);
  TIW2EditorWindow* FindEditorWindow(const std::string& Path) const;
  TIW2EditorWindow* FirstEditorWindow() const noexcept;
  const TEditorWindowList<TIW2EditorWindow>& EditorWindows() const noexcept { return FWindows; }
  TRecentFiles& RecentFiles() noexcept { return FRecentFiles; }
  TDocumentsProvider* GetFilesProvider() const noexcept { return FFilesProvider; }
  // "<data folder>/Settings/recent-files.txt".
  std::string RecentFilesPath() const;
  // Opens the command-line documents, else the most recent file, else the welcome map, else
  // what the open dialog chooses; false when nothing opened.
  bool OpenStartDocuments(const std::vector<std::string>& Paths);

 protected:
  bool AskNewFeatures() override;

 private:
  std::unique_ptr<TIW2EditorWindow> CreateEditorWindow(const std::string& Path);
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
  std::unique_ptr<TOneShotTimer> FEndTimer;
  TPostTarget FPosts;
  std::function<void()> FQuit;
};

}  // namespace iw
