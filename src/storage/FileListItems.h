// One entry of a file listing (a folder, a document or another file), the two orders of folder
// listings, and the listing of one folder as the folder explorer shows it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

enum class TFileListItemKind : uint8_t {
  flkFolder = 1,
  flkNative = 2,    // ".iwdx"
  flkOpml = 4,      // ".opml"
  flkFreeMind = 5,  // ".mm"
  flkOther = 6,
};

class TFileListItem {
 public:
  explicit TFileListItem(TFileListItemKind Kind) : Kind(Kind) {}

  // The text shown: a folder's name or a file name without extension (with it in the search and
  // favourites windows).
  std::string Name;
  TFileListItemKind Kind;
  // The last write time as a local date-time (days since 1899-12-30, milliseconds kept).
  double Date = 0;
  // The full path of the file or folder.
  std::string Path;

  bool IsFolder() const noexcept { return Kind == TFileListItemKind::flkFolder; }
  // The kind of a file by its extension (with its dot), ignoring case.
  static TFileListItemKind KindOfExtension(std::string_view Ext);
};

// Folders first; then names in natural order (a9 before a10), equal names newer first.
int CompareFileListItemsByName(const TFileListItem& A, const TFileListItem& B);
// Folders first; then newer first, equal dates by name in natural order.
int CompareFileListItemsByDate(const TFileListItem& A, const TFileListItem& B);

enum class TFileListOrder : uint8_t { floName, floDate };
void SortFileListItems(std::vector<TFileListItem>& Items, TFileListOrder Order);

// The entries of Folder the folder explorer lists, unsorted: folders and the files of the kinds
// native, OPML and FreeMind. Hidden entries (names starting with ".") are left out, and so are
// symbolic links, so that nothing listed leads out of the folder or round in a loop. None when
// the folder cannot be read.
std::optional<std::vector<TFileListItem>> ListExplorerFolder(const std::string& Folder);

// Whether Folder holds a folder (hidden ones count; links to folders do not).
bool HasSubFolders(const std::string& Folder);
// The names of the folders in Folder (hidden ones included, links left out) in natural order;
// none when it cannot be read.
std::vector<std::string> SubFolderNames(const std::string& Folder);

}  // namespace iw
