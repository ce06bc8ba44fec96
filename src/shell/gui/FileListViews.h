// What the file lists of the explorers show for one item: its picture (the document's thumbnail or
// the icon of its kind) and its date text.
#pragma once

#include <cairomm/surface.h>

#include <string>

#include "storage/FileListItems.h"

namespace iw {

class TThumbnailManager;

// The item's thumbnail when Thumbnails is given and the item is a native document (rendered at
// once when it is missing or outdated), else the tree folder icon of its kind; none without one.
Cairo::RefPtr<Cairo::ImageSurface> FileListItemPicture(const TFileListItem& Item, TThumbnailManager* Thumbnails);

// "YYYY-MM-DD hh:mm:ss", "" for a date that cannot be shown.
std::string FileListDateText(double Date);

}  // namespace iw
