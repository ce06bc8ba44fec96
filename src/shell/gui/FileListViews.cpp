// Pictures and date texts of the explorers' file lists.
#include "shell/gui/FileListViews.h"

#include <cstdio>

#include "foundation/IWImages.h"
#include "model/format/IwdxFormat.h"
#include "platform/SysUtils.h"
#include "platform/gui/ImageListViews.h"
#include "storage/ThumbnailManagers.h"

namespace iw {

namespace {

// Icons of the tree folder images.
int KindImage(TFileListItemKind Kind) {
  switch (Kind) {
    case TFileListItemKind::flkFolder:
      return 1;
    case TFileListItemKind::flkNative:
      return 4;
    case TFileListItemKind::flkOpml:
      return 6;
    case TFileListItemKind::flkFreeMind:
      return 5;
    case TFileListItemKind::flkOther:
      return -1;
  }
  return -1;
}

}  // namespace

// Tries the thumbnail first and falls through to the kind's icon when there is no manager, the
// item is not native, or rendering left no usable image.
Cairo::RefPtr<Cairo::ImageSurface> FileListItemPicture(const TFileListItem& Item, TThumbnailManager* Thumbnails) {
  if (Thumbnails && Item.Kind == TFileListItemKind::flkNative) {
    TThumbnailInfoItem& Thumb = Thumbnails->FindThumbnail(Item.Path, "", Item.Date);
    if (Thumb.State != TThumbnailState::tsReady) Thumbnails->RenderThumbnail(Thumb, -1);
    // Tested after rendering, which may have set the index; with 3 images in the list only 0 to 2
    // pass.
    if (Thumb.ImageIndex >= 0 && Thumb.ImageIndex < Thumbnails->GetImageList().GetCount())
      return RasterToSurface(Thumbnails->GetImageList().GetImage(Thumb.ImageIndex), 1);
  }
  if (TIWImagesDM* Images = IWImagesDM()) {
    const TImageList& Icons = Images->GetTreeFolderImages();
    return RasterToSurface(Icons.Get(KindImage(Item.Kind)), Icons.DeviceScale());
  }
  return {};
}

std::string FileListDateText(double Date) {
  int Y = 0, M = 0, D = 0, H = 0, N = 0, S = 0;
  if (!DecodeDateTime(Date, Y, M, D, H, N, S)) return {};
  // A four-digit year makes 19 characters plus the terminator; snprintf would cut a longer text
  // off rather than overrun.
  char Buffer[32];
  std::snprintf(Buffer, sizeof Buffer, "%04d-%02d-%02d %02d:%02d:%02d", Y, M, D, H, N, S);
  return Buffer;
}

void SetFileListPictureCell(Gtk::CellRenderer& Cell, const TFileListItem* Item, TThumbnailManager* Thumbnails) {
  Cairo::RefPtr<Cairo::ImageSurface> Picture;
  // One renderer draws many rows, so without an item the empty picture is still set below to clear
  // the one before.
  if (Item) Picture = FileListItemPicture(*Item, Thumbnails);
  // The property's C++ setter cannot take an empty picture.
  g_object_set(Cell.gobj(), "surface", Picture ? Picture->cobj() : nullptr, nullptr);
}

bool PopupFileListMenu(Gtk::TreeView& Tree, Gtk::Menu& Popup, GdkEventButton* Event,
                       const std::function<void()>& BeforePopup) {
  if (Event->type != GDK_BUTTON_PRESS || Event->button != 3) return false;
  Gtk::TreeModel::Path Path;
  Gtk::TreeViewColumn* Column = nullptr;
  int CX = 0, CY = 0;
  // A row that is already selected leaves the selection alone, so the menu can act on several
  // rows. Over empty space nothing changes and the menu still opens.
  if (Tree.get_path_at_pos(static_cast<int>(Event->x), static_cast<int>(Event->y), Path, Column, CX, CY) &&
      !Tree.get_selection()->is_selected(Path))
    Tree.set_cursor(Path);
  // Runs once the selection is settled, so the callback sees the rows the menu is for. Calling an
  // empty function would throw, hence the test.
  if (BeforePopup) BeforePopup();
  Popup.popup_at_pointer(reinterpret_cast<GdkEvent*>(Event));
  return true;
}

}  // namespace iw
