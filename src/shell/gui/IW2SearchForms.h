// The small stay-on-top windows that list documents: the search in the user's folders, whose
// searches run on a worker thread with a progress bar, and the favourites. Each row shows the
// document's thumbnail (or its icon), its name and its date or found topic; missing thumbnails are
// made one at a time while the loop is idle. Choosing a row opens its document (a search result
// with the found topic selected). What is listed and in which order is decided by
// storage/SearchLists.h; the windows show it.
#pragma once

#include <cairomm/surface.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/cellrendererpixbuf.h>
#include <gtkmm/checkmenuitem.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/liststore.h>
#include <gtkmm/menu.h>
#include <gtkmm/progressbar.h>
#include <gtkmm/radiomenuitem.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/treeview.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/gui/FormEx.h"
#include "platform/MainLoop.h"
#include "platform/gui/ImageListViews.h"
#include "shell/gui/FileListViews.h"
#include "storage/SearchLists.h"

namespace iw {

class TImageSizeObserver;
class TIWSearchServices;
class TMindMapProvider;
class TOneShotTimer;
class TThumbnailInfoItem;
class TThumbnailManager;

enum class TSearchFormKind : uint8_t { sfkDirectories, sfkFavorites };

// The stored state's names of the two windows.
inline constexpr const char* DirectorySearchStateName = "GlobalSearchForm";
inline constexpr const char* FavoritesStateName = "FavoritesForm";

// The folder list dialog; the new list on OK, nothing on Cancel.
using TEditDirectoriesHook =
    std::function<std::optional<std::vector<std::string>>(const std::vector<std::string>& Directories)>;

// The dialog that edits the folder list of the directory search: the folders in their order, Add
// (a folder chooser) and Delete.
class TSearchDirectoriesForm : public Gtk::Dialog {
 public:
  explicit TSearchDirectoriesForm(const std::vector<std::string>& Directories);
  // Shows the dialog modally over the active window: the new list on OK, nothing on Cancel.
  static std::optional<std::vector<std::string>> Execute(const std::vector<std::string>& Directories);
  std::vector<std::string> Directories() const;

 private:
  void AddFolder();
  void DeleteFolder();
  void UpdateButtons();

  Gtk::TreeModelColumn<Glib::ustring> FFolder;
  Gtk::TreeModelColumnRecord FRecord;
  Glib::RefPtr<Gtk::ListStore> FStore;
  Gtk::Label FListLabel;
  Gtk::TreeView FList;
  Gtk::ScrolledWindow FScroller;
  Gtk::Box FButtons;
  Gtk::Button FAddButton, FDeleteButton;
  // The folder added last in this dialog, where the next folder chooser starts.
  std::string FAddedHere;
};

class TIW2SearchForm : public TFormEx {
 public:
  // Services: the program's directory search (used by the directory window only). Provider: the
  // provider the listed documents open with.
  TIW2SearchForm(TSearchFormKind Kind, TIWSearchServices& Services, TMindMapProvider* Provider);
  ~TIW2SearchForm() override;

  TSearchFormKind Kind() const noexcept { return FKind; }
  const char* FormStateName() const noexcept;

  // Opens a listed document; the application object's OpenDocument unless replaced.
  std::function<void(TMindMapProvider* Provider, const std::string& Path, const std::string& TopicGuid)> OnOpen;
  // The folder-list dialog; TSearchDirectoriesForm::Execute unless replaced.
  TEditDirectoriesHook OnEditDirectories;
  // After the window closed (the owner frees it then).
  std::function<void(TIW2SearchForm& Sender)> OnClosed;

  // The rows shown, in display order.
  const std::vector<TSearchListItem>& Items() const noexcept { return FItems; }
  // Searches for Text at once (what the delay after typing ends in); with no folders the folder
  // dialog comes first.
  void SearchNow();
  // The folder dialog; on OK the folders change, the state is stored and the search runs again.
  void EditDirectories();
  // Thumbnails of the documents in place of their icons.
  void SetShowThumbnails(bool Value);
  bool ShowThumbnails() const noexcept { return FShowThumbnails; }
  // The picture row Row shows now: its thumbnail, a blank one while it is being made, or the
  // document icon; nothing outside the rows.
  Cairo::RefPtr<Cairo::ImageSurface> RowPicture(int Row);
  // Whether thumbnails are still to be made for the listed documents.
  bool ThumbnailsPending() const noexcept { return FRenderIdle.connected(); }
  void SetSortOnDate(bool Value);
  bool SortOnDate() const noexcept { return FSortOnDate; }
  // The documents' modification dates beside their names.
  void SetShowDateModified(bool Value);
  bool ShowDateModified() const noexcept { return FShowDateModified; }
  bool Searching() const;
  // Lists the favourites again (the store's change callback).
  void ListFavorites();

  Gtk::Entry SearchEdit;
  Gtk::Button OptionsBtn;
  Gtk::ProgressBar Progress;
  Gtk::TreeView Treeview;
  Gtk::Label EmptyLabel;
  // Under the list: how many documents the last search could not look into; hidden for none.
  Gtk::Label SkippedLabel;
  TOneShotTimer& SearchDelayTimer() const noexcept { return *FSearchDelayTimer; }
  TOneShotTimer& CloseTimer() const noexcept { return *FCloseTimer; }

  const TFileListColumns Columns;
  // The column whose mark (the favourite star) removes a favourite.
  Gtk::TreeViewColumn* RemoveColumn() const noexcept { return FRemoveColumn; }

 protected:
  void DoShow() override;

 private:
  void FillTree(std::vector<TSearchListItem> Items);
  void RefreshList();
  void OpenRow(int Index);
  void SelectionChanged();
  bool TreeButtonPress(GdkEventButton* Event);
  void ClearSelection();
  void SearchDone(std::vector<TSearchListItem> Items);
  void SaveCustomState() const;
  void RestoreCustomState();
  void ShowPopup(GdkEventButton* Event);
  void ImageSizeChanged();
  void UpdateTreeImages();
  void PictureCellData(const Gtk::TreeIter& Row);
  // The thumbnail entry of item Index when it shows one; nullptr for the icon.
  TThumbnailInfoItem* ThumbnailOf(size_t Index);
  void ScheduleRendering();
  bool RenderNextThumbnail();

  TSearchFormKind FKind;
  TMindMapProvider* FProvider;
  std::unique_ptr<TDirectorySearchRun> FRun;
  std::vector<TSearchListItem> FItems;
  bool FSortOnDate = false;
  bool FShowDateModified = true;
  bool FShowThumbnails = true;
  TThumbnailManager* FThumbnails = nullptr;                     // the documents provider's; not owned
  std::vector<double> FItemDates;                               // FItems' file dates for the thumbnails
  std::map<int, Cairo::RefPtr<Cairo::ImageSurface>> FPictures;  // by thumbnail index
  Cairo::RefPtr<Cairo::ImageSurface> FBlankPicture, FDocumentIcon;
  sigc::connection FRenderIdle;
  sigc::connection FTakeFocus;
  std::unique_ptr<TImageSizeObserver> FImageSizeObserver;
  Gtk::CellRendererPixbuf* FPictureCell;           // owned by their columns
  Gtk::CellRendererPixbuf* FRemoveCell = nullptr;  // the favourites window's
  bool FFilling = false;
  bool FKeyInput = false;
  Glib::RefPtr<Gtk::ListStore> FStore;
  Gtk::TreeViewColumn* FRemoveColumn = nullptr;
  Gtk::Box FTopPanel{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::ScrolledWindow FScroller;
  TImageListIcon FOptionsIcon;
  Gtk::Menu FPopup;
  Gtk::CheckMenuItem FShowThumbnailsItem;
  Gtk::CheckMenuItem FShowDateModifiedItem;
  Gtk::MenuItem FSortingItem;
  Gtk::Menu FSortingMenu;
  Gtk::RadioMenuItem::Group FSortGroup;
  Gtk::RadioMenuItem FSortByNameItem{FSortGroup}, FSortByDateItem{FSortGroup};
  std::unique_ptr<TOneShotTimer> FSearchDelayTimer;
  std::unique_ptr<TOneShotTimer> FCloseTimer;
  TPostTarget FPosts;
};

// Where a search window stands among the program's windows: the multi-window form keeps it, a
// small tool window, over the editor windows it opens documents in.
enum class TSearchWindowPlace : uint8_t { swpNormal, swpKeptAbove };

// Makes the window of that kind when it is missing, then shows and raises it; a closed window is
// freed, and the next show makes a new one.
void ShowSearchWindow(std::unique_ptr<TIW2SearchForm>& Window, TSearchFormKind Kind, TIWSearchServices& Services,
                      TMindMapProvider* Provider, TSearchWindowPlace Place);

}  // namespace iw
