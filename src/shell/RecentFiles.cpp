// The recent-files list.
#include "shell/RecentFiles.h"

#include <algorithm>

#include "foundation/ClassEx.h"
#include "foundation/FileUtil.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "shell/EditorWindowList.h"

namespace iw {

void TRecentFiles::Add(const std::string& Path) {
  std::string Full = NormalDocumentPath(Path);
  // Erasing before inserting moves a known path to the front instead of listing it twice.
  std::erase(FItems, Full);
  FItems.insert(FItems.begin(), Full);
  if (FItems.size() > MaxRecentFiles) FItems.resize(MaxRecentFiles);
}

void TRecentFiles::LoadFromFile(const std::string& FileName) {
  TTextEncodingKind Kind = TTextEncodingKind::tekAnsi;
  // The name is set before the read and cleared after it: when the read throws, it stays set, and
  // SaveToFile knows to set that file aside. FItems is cleared only after a successful read, so a
  // failed one leaves the old list.
  FUnreadFile = FileName;
  std::vector<std::string> Lines = LoadStringsFromFile(FileName, &Kind);
  FUnreadFile.clear();
  FUtf16 = Kind == TTextEncodingKind::tekUtf16LE;
  FItems.clear();
  for (std::string& Line : Lines) {
    // A file on a drive that is not mounted stays for when it is back; only a file whose folder is
    // there without it is dropped.
    if (Line.empty() || PlaceStateOf(Line) == TPlaceState::psGone) continue;
    // The file runs from newest to oldest, so keeping the first of two equal lines keeps the more
    // recent place.
    if (std::find(FItems.begin(), FItems.end(), Line) == FItems.end()) FItems.push_back(std::move(Line));
    if (FItems.size() == MaxRecentFiles) break;
  }
}

void TRecentFiles::SaveToFile(const std::string& FileName) {
  if (!FUnreadFile.empty() && FUnreadFile == FileName) {
    if (const int Code = SetFileAside(FileName))
      throw EFileError(Format("Cannot move the unreadable file \"%s\" aside, so it is kept as it is: %s", FileName,
                              ErrnoText(Code)));
    // Cleared so that the next save does not set aside the file written below.
    FUnreadFile.clear();
  }
  std::string Text;
  for (const std::string& Item : FItems) Text += Item + "\r\n";
  SaveTextFile(FileName, Text, FUtf16 ? TTextEncodingKind::tekUtf16LE : TTextEncodingKind::tekAnsi);
}

}  // namespace iw
