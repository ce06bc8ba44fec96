// The explorer of one folder provider: one folder at a time as a flat list (sub-folders first,
// then documents), a breadcrumb bar above it, a toolbar and a context menu with the file
// commands. Selecting a document opens it in the current editor; the explorer follows the editor
// to the folder of a document of its provider, and watches the shown folder so that the list
// stays current. It lives on its own in a window (ShowForm) or embedded in another window's page
// (TFormEx::CreateEmbedded).
#pragma once

#include <gtkmm/liststore.h>
#include <gtkmm/menu.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/toolbar.h>
#include <gtkmm/treeview.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/gui/FormEx.h"
#include "platform/MainLoop.h"
#include "storage/ExplorerRules.h"
#include "storage/FileListItems.h"

namespace iw {

class TAction;
class TActionList;
class TActionListState;
class TBreadcrumbBar;
class TDirectoryWatch;
class TExternalProvider;
class TImageSizeObserver;
class TMindMapEditorObserver;
class TMindMapStorage;
class TOneShotTimer;
class TThumbnailManager;

// Flags of LoadContentsOfPath.
inline constexpr int lcpKeepFocusedItem = 1;  // select again the focused folder or foreign file
inline constexpr int lcpSelectNewFolder = 2;  // select the pending new folder and start renaming it

// The stored state's name is this prefix and the provider's Name.
inline constexpr const char* ExternalExplorerStatePrefix = "TExternalExplorerForm.";

class TExternalExplorerFormEx : public TFormEx {
 public:
  // Provider is not owned; it must outlive the explorer.
  explicit TExternalExplorerFormEx(TExternalProvider* Provider);
  ~TExternalExplorerFormEx() override;

  TExternalProvider* Provider() const noexcept { return FProvider; }
  std::string FormStateName() const;

  // --- What is shown
  // The listed entries in display order; row i shows item i.
  const std::vector<TFileListItem>& Items() const noexcept { return FItems; }
  // "/" then "/a", "/a/b", ...: the current folder is the last entry.
  const std::vector<std::string>& PathStack() const noexcept { return FPathStack; }
  const std::string& CurrentPath() const { return FPathStack.back(); }
  // The index of the focused row, -1 for none.
  int FocusedIndex() const;
  // The paths of the selected items of the given kinds, in list order.
  std::vector<std::string> GetSelectedPaths(std::initializer_list<TFileListItemKind> Kinds) const;
  // The text the empty list shows.
  const std::string& EmptyText() const noexcept { return FEmptyText; }

  // --- Navigation
  void NavigateInto(const std::string& RelativePath);
  void NavigateUp();
  void BreadcrumbNavigate(const std::string& RelativePath);
  // Lists a folder of the provider (relative path) with the flags above.
  void LoadContentsOfPath(const std::string& RelativePath, int Flags);
  // Selects, focuses and shows the focused folder or foreign file, else the row of Storage's
  // document; clears the selection when neither is there.
  void SelectStorageItem(TMindMapStorage* Storage);

  // --- View options (stored with the form's state)
  bool ShowThumbnails() const noexcept { return FShowThumbnails; }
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
  // Starts editing the focused row's name in place; the rename runs when the edit ends.
  void RenameActionExecute();
  // Renames the item at Path to NewName (what ending an in-place edit runs). A failure lists the
  // folder again and raises the error.
  void RenameItem(const std::string& Path, const std::string& NewName);
  void ImportActionExecute();
  // Imports Files into the current folder, each on its own (a failing one is reported and the
  // next follows), then opens the last one that was imported.
  void ImportFiles(const std::vector<std::string>& Files);
  void ConvertActionExecute();
  void CopyMoveActionExecute();

  TAction& Action(TExplorerAction Which) const;
  TActionList& ActionList() const noexcept { return *FActionList; }
  // Updates every action's Enabled by the explorer's rules.
  void UpdateActions();

  // The copy and move dialog over the selected documents of this provider; the program's dialog
  // unless replaced.
  std::function<void(TExternalProvider& Source, const std::vector<std::string>& Files)> OnCopyMove;
  // The files to import; the converter's import dialog unless replaced. Empty: cancelled.
  std::function<std::vector<std::string>()> OnSelectImportFiles;

  TBreadcrumbBar& BreadcrumbBar() const noexcept { return *FBreadcrumbBar; }
  Gtk::TreeView Treeview;
  Gtk::Toolbar Toolbar;
  Gtk::Menu& ContextMenu() noexcept { return FPopup; }
  TOneShotTimer& DirectoryChangeDelayTimer() const noexcept { return *FDelayTimer; }
  TDirectoryWatch& DirectoryWatch() const noexcept { return *FWatch; }
  bool NameEditing() const noexcept { return FNameEditing; }

  struct TColumns : Gtk::TreeModelColumnRecord {
    TColumns() {
      add(Name);
      add(Detail);
      add(Index);
    }
    Gtk::TreeModelColumn<Glib::ustring> Name;
    Gtk::TreeModelColumn<Glib::ustring> Detail;
    Gtk::TreeModelColumn<int> Index;
  };
  const TColumns Columns;

 private:
  void BuildActions();
  void BuildToolbarAndMenus();
  void BuildTree();
  void RestoreState();
  void FillRows();
  void SelectRow(int Index, bool Center);
  void ClearSelection();
  const TFileListItem* FocusedItem() const;
  void RowActivated(int Index);
  void SelectionChanged();
  void EditorDocumentChanged(TMindMapStorage* Storage);
  void DirectoryChanged();
  void SetNameEditing(bool Value);
  void NameEdited(const Glib::ustring& RowPath, const Glib::ustring& Text);
  void OpenInEditor(const std::string& Path);
  void ConvertToNative(const std::string& FileName);
  void PictureCellData(Gtk::CellRenderer* Cell, const Gtk::TreeIter& Row);
  bool TreeButtonPress(GdkEventButton* Event);
  // Runs a command: an error goes to the application's handler, an abort shows nothing.
  void Guarded(const std::function<void()>& Command);

  TExternalProvider* FProvider;
  std::vector<TFileListItem> FItems;
  std::vector<std::string> FPathStack;
  std::string FPendingNewFolder;
  std::string FEmptyText;
  bool FShowThumbnails = true;
  bool FShowDateModified = true;
  bool FSortOnDate = false;
  bool FNameEditing = false;
  bool FFilling = false;
  std::unique_ptr<TActionList> FActionList;
  std::unique_ptr<TActionListState> FActionListState;
  std::vector<TAction*> FActions;  // by TExplorerAction
  std::unique_ptr<TBreadcrumbBar> FBreadcrumbBar;
  std::unique_ptr<TThumbnailManager> FThumbnails;
  std::unique_ptr<TDirectoryWatch> FWatch;
  std::unique_ptr<TOneShotTimer> FDelayTimer;
  std::unique_ptr<TMindMapEditorObserver> FEditorObserver;
  std::unique_ptr<TImageSizeObserver> FImageSizeObserver;
  Glib::RefPtr<Gtk::ListStore> FStore;
  Gtk::CellRendererText* FNameCell = nullptr;  // owned by its column
  Gtk::TreeViewColumn* FNameColumn = nullptr;
  Gtk::ScrolledWindow FScroller;
  Gtk::Menu FPopup;
  Gtk::Menu FNewMenu;
  Gtk::Menu FSortingMenu;
  TPostTarget FPosts;
};

}  // namespace iw
