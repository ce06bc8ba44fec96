// File list entries, their orders and the listing of one folder.
#include "storage/FileListItems.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "foundation/FileUtil.h"
#include "foundation/HVStrUtils.h"
#include "model/format/IwdxFormat.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

// Reads a folder's entries, turns them into list items and orders such items. ListExplorerFolder,
// HasSubFolders and SubFolderNames all pass a callback to ForEachEntry, which hands over a name
// with its stat data. A link is examined as itself, so it passes neither the folder test nor the
// regular file test. The comparers are chains of steps in which a later step decides only when the
// earlier ones gave 0. ListExplorerFolder does not sort; that is left to SortFileListItems.
int CompareDates(double A, double B) {
  if (A > B) return -1;  // newer first
  if (A < B) return 1;
  return 0;
}

// Two folders, or two entries that are not folders, give 0, which sends the caller on to names or
// dates.
int CompareFolderFirst(const TFileListItem& A, const TFileListItem& B) {
  if (A.IsFolder() == B.IsFolder()) return 0;
  return A.IsFolder() ? -1 : 1;
}

double FileDate(const struct stat& St) {
  const double Whole = LocalDateTime(St.st_mtim.tv_sec);
  // 0 stands for no date and must stay exactly 0, so no milliseconds are added to it. Otherwise
  // 250900000 ns is cut to 250 ms and adds 250/86400000 of a day.
  if (Whole == 0) return 0;
  // Milliseconds, as the listing keeps them.
  return Whole + static_cast<double>(St.st_mtim.tv_nsec / 1000000) / 86400000.0;
}

// Calls Visit(name, stat) for every entry of Folder but "." and "..", without following links;
// false when the folder cannot be read.
template <class TVisit>
bool ForEachEntry(const std::string& Folder, TVisit Visit) {
  // The root "/" is kept as it is, since without its delimiter the path would be empty.
  const std::string Dir = Folder.size() > 1 ? ExcludeTrailingPathDelimiter(Folder) : Folder;
  const int Fd = ::open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0) return false;
  // On success the stream owns Fd and closedir closes it, so Fd may be used for fstatat only
  // inside the loop. On failure Fd still has to be closed here.
  DIR* D = ::fdopendir(Fd);
  if (!D) {
    ::close(Fd);
    return false;
  }
  while (dirent* E = ::readdir(D)) {
    const std::string_view Name = E->d_name;
    if (Name == "." || Name == "..") continue;
    struct stat St {};
    // An entry deleted since readdir returned it fails here and is skipped; the rest is still
    // visited.
    if (::fstatat(Fd, E->d_name, &St, AT_SYMLINK_NOFOLLOW) != 0) continue;
    Visit(std::string(Name), St);
  }
  ::closedir(D);
  return true;
}

}  // namespace

// The dot is part of the comparison, so "mm" or an empty extension gives flkOther, which
// ListExplorerFolder leaves out.
TFileListItemKind TFileListItem::KindOfExtension(std::string_view Ext) {
  if (SameTextAscii(Ext, ".iwdx")) return TFileListItemKind::flkNative;
  if (SameTextAscii(Ext, ".mm")) return TFileListItemKind::flkFreeMind;
  if (SameTextAscii(Ext, ".opml")) return TFileListItemKind::flkOpml;
  return TFileListItemKind::flkOther;
}

int CompareFileListItemsByName(const TFileListItem& A, const TFileListItem& B) {
  if (int R = CompareFolderFirst(A, B)) return R;
  if (int R = NaturalCompareText(A.Name, B.Name)) return R;
  return CompareDates(A.Date, B.Date);
}

int CompareFileListItemsByDate(const TFileListItem& A, const TFileListItem& B) {
  if (int R = CompareFolderFirst(A, B)) return R;
  if (int R = CompareDates(A.Date, B.Date)) return R;
  return NaturalCompareText(A.Name, B.Name);
}

void SortFileListItems(std::vector<TFileListItem>& Items, TFileListOrder Order) {
  auto* Compare = Order == TFileListOrder::floDate ? &CompareFileListItemsByDate : &CompareFileListItemsByName;
  // Items that compare equal keep their given order. "Plan.iwdx" and "Plan.mm" both carry the name
  // "Plan", so with equal dates only that order separates them.
  std::stable_sort(Items.begin(), Items.end(),
                   [Compare](const TFileListItem& A, const TFileListItem& B) { return Compare(A, B) < 0; });
}

std::optional<std::vector<TFileListItem>> ListExplorerFolder(const std::string& Folder) {
  const std::string Base = IncludeTrailingPathDelimiter(Folder);
  std::vector<TFileListItem> Items;
  const bool Read = ForEachEntry(Folder, [&](const std::string& Name, const struct stat& St) {
    if (Name.front() == '.') return;
    if (S_ISDIR(St.st_mode)) {
      TFileListItem Item(TFileListItemKind::flkFolder);
      Item.Name = Name;
      Item.Path = Base + Name;
      Item.Date = FileDate(St);
      Items.push_back(std::move(Item));
      return;
    }
    if (!S_ISREG(St.st_mode)) return;
    const TFileListItemKind Kind = TFileListItem::KindOfExtension(ExtractFileExt(Name));
    if (Kind == TFileListItemKind::flkOther) return;
    TFileListItem Item(Kind);
    // The name loses its extension, while Path below is built from the full entry name and still
    // opens the file.
    Item.Name = FileNameWithoutExt(Name);
    Item.Path = Base + Name;
    Item.Date = FileDate(St);
    Items.push_back(std::move(Item));
  });
  if (!Read) return std::nullopt;
  return Items;
}

bool HasSubFolders(const std::string& Folder) {
  bool Found = false;
  // The visit cannot be stopped early, so Found is carried along once set. A folder that cannot be
  // read gives false, like one without subfolders.
  ForEachEntry(Folder, [&](const std::string&, const struct stat& St) { Found = Found || S_ISDIR(St.st_mode); });
  return Found;
}

std::vector<std::string> SubFolderNames(const std::string& Folder) {
  std::vector<std::string> Names;
  ForEachEntry(Folder, [&](const std::string& Name, const struct stat& St) {
    if (S_ISDIR(St.st_mode)) Names.push_back(Name);
  });
  std::stable_sort(Names.begin(), Names.end(),
                   [](const std::string& A, const std::string& B) { return NaturalCompareText(A, B) < 0; });
  return Names;
}

}  // namespace iw
