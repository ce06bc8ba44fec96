// The explorer tab of the document history: the documents opened from anywhere on disk, listed by
// name as "Recent files" with their thumbnails. Selecting one opens it in the current editor; the
// list follows the history (new documents, deleted or renamed files) and marks the editor's
// document. It lives in a window of its own (ShowForm) or in another window's page
// (TFormEx::CreateEmbedded).
#pragma once

#include <gtkmm/checkmenuitem.h>
#include <gtkmm/liststore.h>
#include <gtkmm/menu.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/toolbar.h>
#include <gtkmm/treeview.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/gui/FormEx.h"
#include "platform/MainLoop.h"
#include "storage/FileListItems.h"

namespace iw {

class TAction;
class TActionList;
class TActionListState;
class TDocumentHistoryProvider;
class TDocumentServices;
class TImageSizeObserver;
class TMindMapEditorObserver;
class TMindMapStorage;
class TThumbnailManager;

inline constexpr const char* DocumentsExplorerStateName = "TDocumentsExplorerForm";

enum class TRecentFilesAction : uint8_t {
  rfaNew,
  rfaDuplicate,
  rfaOpen,
  rfaRename,
  rfaDelete,
  rfaClearHistory,
  rfaShowThumbnails,
};

class TDocumentsExplorerForm : public TFormEx {
 public:
  // Listens to the program's document services (one listener at a time: this one replaces any).
  TDocumentsExplorerForm();
  ~TDocumentsExplorerForm() override;

  TDocumentServices& Services() const noexcept { return *FServices; }
  TDocumentHistoryProvider* Provider() const;

  // The listed documents in display order (by name); row i shows item i.
  const std::vector<TFileListItem>& Items() const noexcept { return FItems; }
  // The index of the focused row, -1 for none.
  int FocusedIndex() const;
  // The paths of the selected rows in list order.
  std::vector<std::string> GetSelectedPaths() const;
  const std::string& EmptyText() const noexcept { return FEmptyText; }

  // Lists the existing files of the history by name and selects the editor's document.
  void RefreshList();
  // Selects, focuses and shows the row of Storage's file when it is a document of the history;
  // clears the selection otherwise.
  void SelectStorage(TMindMapStorage* Storage);

  bool ShowThumbnails() const noexcept { return FShowThumbnails; }
  void SetShowThumbnails(bool Value);
  void SaveState() const;

  // --- Commands
  void NewActionExecute();
  void DuplicateActionExecute();
  void OpenActionExecute();
  // Starts editing the focused row's name in place; the rename runs when the edit ends.
  void RenameActionExecute();
  void DeleteActionExecute();
  void ClearHistoryActionExecute();
  // Renames the document at Path to NewName (the extension stays). A failure lists the history
  // again and raises the error.
  void RenameItem(const std::string& Path, const std::string& NewName);

  TAction& Action(TRecentFilesAction Which) const;
  TActionList& ActionList() const noexcept { return *FActionList; }
  void UpdateActions();

  Gtk::TreeView Treeview;
  Gtk::Toolbar Toolbar;
  Gtk::Menu& ContextMenu() noexcept { return FPopup; }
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
  void SelectRow(int Index);
  void ClearSelection();
  const TFileListItem* FocusedItem() const;
  void OpenSelected();
  void SetNameEditing(bool Value);
  void NameEdited(const Glib::ustring& RowPath, const Glib::ustring& Text);
  void PictureCellData(Gtk::CellRenderer* Cell, const Gtk::TreeIter& Row);
  bool TreeButtonPress(GdkEventButton* Event);
  void UpdateToolImages();
  void Guarded(const std::function<void()>& Command);

  TDocumentServices* FServices;
  std::vector<TFileListItem> FItems;
  std::string FEmptyText;
  bool FShowThumbnails = true;
  bool FNameEditing = false;
  bool FFilling = false;
  std::unique_ptr<TActionList> FActionList;
  std::unique_ptr<TActionListState> FActionListState;
  std::vector<TAction*> FActions;  // by TRecentFilesAction
  std::unique_ptr<TThumbnailManager> FThumbnails;
  std::unique_ptr<TMindMapEditorObserver> FEditorObserver;
  std::unique_ptr<TImageSizeObserver> FImageSizeObserver;
  Glib::RefPtr<Gtk::ListStore> FStore;
  Gtk::CellRendererText* FNameCell = nullptr;  // owned by its column
  Gtk::TreeViewColumn* FNameColumn = nullptr;
  Gtk::ScrolledWindow FScroller;
  Gtk::Menu FPopup;
  Gtk::Menu FNewMenu;
  Gtk::Menu FToolbarPopup;
  Gtk::CheckMenuItem* FLargeImagesItem = nullptr;  // owned by its menu
  bool FUpdatingImages = false;
  TPostTarget FPosts;
};

}  // namespace iw
