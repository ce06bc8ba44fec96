// The common part of the explorers' file-list windows: a customisable toolbar above a flat list of
// file items (picture, name and date), their selection, in-place renaming, the context menu, the
// action list whose shortcuts give way while a name is edited, and the view of large images.
#pragma once

#include <gtkmm/checkmenuitem.h>
#include <gtkmm/liststore.h>
#include <gtkmm/menu.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/toolbar.h>
#include <gtkmm/treeview.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/gui/FormEx.h"
#include "platform/MainLoop.h"
#include "shell/gui/FileListViews.h"
#include "storage/FileListItems.h"

namespace iw {

class TAction;
class TActionList;
class TActionListState;
class TGtkToolbarView;
class TImageSizeObserver;
class TThumbnailManager;

class TFileListForm : public TFormEx {
 public:
  ~TFileListForm() override;

  // The listed entries in display order; row i shows item i.
  const std::vector<TFileListItem>& Items() const noexcept { return FItems; }
  // The index of the focused row, -1 for none.
  int FocusedIndex() const;
  // The text the empty list shows.
  const std::string& EmptyText() const noexcept { return FEmptyText; }
  bool ShowThumbnails() const noexcept { return FShowThumbnails; }

  // Starts editing the focused row's name in place; the rename runs when the edit ends.
  void RenameActionExecute();
  // Renames the item at Path to NewName (what ending an in-place edit runs).
  virtual void RenameItem(const std::string& Path, const std::string& NewName) = 0;

  TActionList& ActionList() const noexcept { return *FActionList; }
  // Updates every action's Enabled by the window's rules.
  void UpdateActions();

  Gtk::TreeView Treeview;
  Gtk::Toolbar Toolbar;
  Gtk::Menu& ContextMenu() noexcept { return FPopup; }
  // The toolbar's own menu: Customize... and Use Large Images.
  Gtk::Menu& CustomizePopup() noexcept { return FCustomizePopup; }
  TGtkToolbarView& ToolbarView() const noexcept { return *FToolbarView; }
  // Opens the toolbar customisation dialog; true when the user confirmed it.
  bool CustomizeItemClick();
  bool NameEditing() const noexcept { return FNameEditing; }

  const TFileListColumns Columns;

 protected:
  explicit TFileListForm(const std::string& FormName);

  // Every modified document is saved before files are renamed, copied or duplicated; without the
  // application object only the current editor's.
  static void SaveModifiedDocuments();

  // A new action of the list; its enabling and handler are the window's.
  TAction& AddAction(const char* Name, const std::string& Caption, const char* ShortCut, int ImageIndex);
  // After the actions are added: their images and hints, and the state that clears and restores
  // their shortcuts.
  void FinishActions();
  // A toolbar button of Action named Name for the stored layouts; Hidden ones are there to be shown
  // through customising.
  void AppendToolButton(TAction& Action, const char* Name, bool Hidden = false);
  // The drop-down button "NewBtn" of NewAction whose menu holds MenuActions.
  void AppendNewButton(TAction& NewAction, std::initializer_list<TAction*> MenuActions);
  // Registers the toolbar with the layout store under the form's name (its items go by their
  // widget names) and builds the toolbar's popup. After the toolbar's items are added.
  void SetUpToolbarCustomizing();
  // The list: picture and name column, date column, name editing and the context menu.
  void BuildTree();
  // Follows the program's image size from now on (and once now).
  void ObserveImageSize();
  // The image size changed: the toolbar, its popup and the list take it.
  virtual void ImageSizeChanged();

  // The list rows from Items.
  void FillRows();
  // Selects and focuses row Index alone and scrolls it into view (in the middle when Center).
  void SelectRow(int Index, bool Center);
  void ClearSelection();
  const TFileListItem* FocusedItem() const;
  // The indexes of the selected rows, in list order.
  std::vector<size_t> SelectedIndexes() const;
  // Ends an in-place edit without renaming.
  void EndNameEditing();
  // Empties the list; the windows' destructors run it while their own parts still exist.
  void ClearList();
  // Runs a command: an error goes to the application's handler, an abort shows nothing.
  static void Guarded(const std::function<void()>& Command);

  // The user selected other rows (not while the list is filled or a name edited).
  virtual void SelectionChanged() = 0;
  // A double click or Enter on row Index.
  virtual void RowActivated(int Index) = 0;

  std::vector<TFileListItem> FItems;
  std::string FEmptyText;
  bool FShowThumbnails = true;
  bool FFilling = false;
  std::unique_ptr<TThumbnailManager> FThumbnails;
  std::unique_ptr<TActionList> FActionList;
  Glib::RefPtr<Gtk::ListStore> FStore;
  Gtk::ScrolledWindow FScroller;
  Gtk::Menu FPopup;
  Gtk::Menu FNewMenu;
  TPostTarget FPosts;

 private:
  void SetNameEditing(bool Value);
  void NameEdited(const Glib::ustring& RowPath, const Glib::ustring& Text);
  void PictureCellData(Gtk::CellRenderer* Cell, const Gtk::TreeIter& Row);

  std::string FFormName;
  bool FNameEditing = false;
  std::unique_ptr<TActionListState> FActionListState;
  std::unique_ptr<TImageSizeObserver> FImageSizeObserver;
  std::shared_ptr<TGtkToolbarView> FToolbarView;
  Gtk::CellRendererText* FNameCell = nullptr;  // owned by its column
  Gtk::TreeViewColumn* FNameColumn = nullptr;
  Gtk::Menu FCustomizePopup;
  Gtk::CheckMenuItem* FLargeImagesItem = nullptr;  // owned by its menu
};

}  // namespace iw
