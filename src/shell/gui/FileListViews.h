// What the file lists of the explorers show for one item: its picture (the document's thumbnail or
// the icon of its kind) and its date text.
#pragma once

#include <cairomm/surface.h>
#include <gtkmm/cellrenderer.h>
#include <gtkmm/menu.h>
#include <gtkmm/treemodelcolumn.h>
#include <gtkmm/treeview.h>

#include <functional>
#include <string>

#include "storage/FileListItems.h"

namespace iw {

class TThumbnailManager;

// The stored state of the file lists (the explorers' and the search window's): what the list
// shows, and the search window's folders.
inline constexpr const char* ShowThumbnailsValue = "ShowThumbnails";
inline constexpr const char* ShowDateModifiedValue = "ShowDateModified";
inline constexpr const char* SortOnDateValue = "SortOnDate";
inline constexpr const char* SearchPathValue = "SearchPath";

// The model columns of a file list: the item's name, the line shown under it and its index in
// the form's item list.
struct TFileListColumns : Gtk::TreeModelColumnRecord {
  TFileListColumns() {
    add(Name);
    add(Detail);
    add(Index);
  }
  Gtk::TreeModelColumn<Glib::ustring> Name;
  Gtk::TreeModelColumn<Glib::ustring> Detail;
  Gtk::TreeModelColumn<int> Index;
};

// The item's thumbnail when Thumbnails is given and the item is a native document (rendered at
// once when it is missing or outdated), else the tree folder icon of its kind; none without one.
Cairo::RefPtr<Cairo::ImageSurface> FileListItemPicture(const TFileListItem& Item, TThumbnailManager* Thumbnails);

// Shows Item's picture (as FileListItemPicture) in a picture cell; an empty cell without an item.
void SetFileListPictureCell(Gtk::CellRenderer& Cell, const TFileListItem* Item, TThumbnailManager* Thumbnails);

// The right-button press of a file list: a row under the pointer that is not selected becomes the
// selection, BeforePopup runs (to update the actions) and Popup opens at the pointer. False for any
// other press, which the list handles itself.
bool PopupFileListMenu(Gtk::TreeView& Tree, Gtk::Menu& Popup, GdkEventButton* Event,
                       const std::function<void()>& BeforePopup);

// "YYYY-MM-DD hh:mm:ss", "" for a date that cannot be shown.
std::string FileListDateText(double Date);

}  // namespace iw
