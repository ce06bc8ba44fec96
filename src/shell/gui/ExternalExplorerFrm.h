// The explorer of one folder provider: one folder at a time as a flat list (sub-folders first,
// then documents), a breadcrumb bar above it, a toolbar and a context menu with the file
// commands. Selecting a document opens it in the current editor; the explorer follows the editor
// to the folder of a document of its provider, and watches the shown folder so that the list
// stays current. It lives on its own in a window (ShowForm) or embedded in another window's page
// (TFormEx::CreateEmbedded).
#pragma once

#include <gtkmm/menu.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/EnumSets.h"
#include "shell/gui/FileListForms.h"
#include "storage/ExplorerRules.h"

namespace iw {

class TAction;
class TBreadcrumbBar;
class TDirectoryWatch;
class TExternalProvider;
class TMindMapEditorObserver;
class TMindMapStorage;
class TOneShotTimer;

// What LoadContentsOfPath selects after loading.
enum class TLoadContentsStep : uint8_t { lcpKeepFocusedItem, lcpSelectNewFolder };
using TLoadContentsSteps = TEnumSet<TLoadContentsStep>;
// Select again the focused folder or foreign file.
inline constexpr TLoadContentsSteps lcpKeepFocusedItem{TLoadContentsStep::lcpKeepFocusedItem};
// Select the pending new folder and start renaming it.
inline constexpr TLoadContentsSteps lcpSelectNewFolder{TLoadContentsStep::lcpSelectNewFolder};

// The stored state's name is this prefix and the provider's Name.
inline constexpr const char* ExternalExplorerStatePrefix = "TExternalExplorerForm.";

class TExternalExplorerFormEx : public TFileListForm {
 public:
  // Provider is not owned; it must outlive the explorer.
  explicit TExternalExplorerFormEx(TExternalProvider* Provider);
  ~TExternalExplorerFormEx() override;

  TExternalProvider* Provider() const noexcept { return FProvider; }
  std::string FormStateName() const;

  // --- What is shown
  // "/" then "/a", "/a/b", ...: the current folder is the last entry.
  const std::vector<std::string>& PathStack() const noexcept { return FPathStack; }
  const std::string& CurrentPath() const { return FPathStack.back(); }
  // The paths of the selected items of the given kinds, in list order.
  std::vector<std::string> GetSelectedPaths(std::initializer_list<TFileListItemKind> Kinds) const;

  // --- Navigation
  void NavigateInto(const std::string& RelativePath);
  void NavigateUp();
  void BreadcrumbNavigate(const std::string& RelativePath);
  // Lists a folder of the provider (relative path) with the flags above.
  void LoadContentsOfPath(const std::string& RelativePath, TLoadContentsSteps Steps);
  // Selects, focuses and shows the focused folder or foreign file, else the row of Storage's
  // document; clears the selection when neither is there.
  void SelectStorageItem(TMindMapStorage* Storage);

  // --- View options (stored with the form's state)
  void SetShowThumbnails(bool Value);
  bool ShowDateModified() const noexcept { return FShowDateModified; }
  void SetShowDateModified(bool Value);
  bool SortOnDate() const noexcept { return FSortOnDate; }
  void SetSortOnDate(bool Value);
  void SaveState() const;

  // --- Commands
  void RefreshActionExecute();
  void OpenDirectoryActionExecute();
  void NewActionExecute();
  void DuplicateActionExecute();
  void AddFolderActionExecute();
  void DeleteActionExecute();
  // A failure lists the folder again and raises the error.
  void RenameItem(const std::string& Path, const std::string& NewName) override;
  void ImportActionExecute();
  // Imports Files into the current folder, each on its own (a failing one is reported and the
  // next follows), then opens the last one that was imported.
  void ImportFiles(const std::vector<std::string>& Files);
  void ConvertActionExecute();
  void CopyMoveActionExecute();

  TAction& Action(TExplorerAction Which) const;

  // The copy and move dialog over the selected documents of this provider; the program's dialog
  // unless replaced.
  std::function<void(TExternalProvider& Source, const std::vector<std::string>& Files)> OnCopyMove;
  // The files to import; the converter's import dialog unless replaced. Empty: cancelled.
  std::function<std::vector<std::string>()> OnSelectImportFiles;

  TBreadcrumbBar& BreadcrumbBar() const noexcept { return *FBreadcrumbBar; }
  TOneShotTimer& DirectoryChangeDelayTimer() const noexcept { return *FDelayTimer; }
  TDirectoryWatch& DirectoryWatch() const noexcept { return *FWatch; }

 private:
  void BuildActions();
  void BuildToolbarAndMenus();
  void RestoreState();
  void RowActivated(int Index) override;
  void SelectionChanged() override;
  void ImageSizeChanged() override;
  void EditorDocumentChanged(TMindMapStorage* Storage);
  void DirectoryChanged();
  void OpenInEditor(const std::string& Path);
  void ConvertToNative(const std::string& FileName);

  TExternalProvider* FProvider;
  std::vector<std::string> FPathStack;
  std::string FPendingNewFolder;
  bool FShowDateModified = true;
  bool FSortOnDate = false;
  std::vector<TAction*> FActions;  // by TExplorerAction
  std::unique_ptr<TBreadcrumbBar> FBreadcrumbBar;
  std::unique_ptr<TDirectoryWatch> FWatch;
  std::unique_ptr<TOneShotTimer> FDelayTimer;
  std::unique_ptr<TMindMapEditorObserver> FEditorObserver;
  Gtk::Menu FSortingMenu;
};

}  // namespace iw
