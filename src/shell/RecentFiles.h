// The list of recently opened documents of the multi-window form: full paths, the most recent
// first, at most 20, kept in "recent-files.txt" in the settings folder.
#pragma once

#include <string>
#include <vector>

namespace iw {

inline constexpr int MaxRecentFiles = 20;
inline constexpr const char* RecentFilesFileName = "recent-files.txt";

class TRecentFiles {
 public:
  const std::vector<std::string>& Items() const noexcept { return FItems; }
  // Moves Path to the top (adding it when new) and drops the oldest entries beyond 20. Paths are
  // made absolute first, so that two spellings of one file count once.
  void Add(const std::string& Path);
  // Reads the list (one path a line, any line end, UTF-8 or a file with a byte-order mark) and
  // drops every entry whose file is gone from a folder that is there; an entry whose folder is out
  // of reach (a drive that is not mounted) stays. Raises the file errors of reading.
  void LoadFromFile(const std::string& FileName);
  // Writes at most 20 lines, CR LF ends, in UTF-8 (or the UTF-16 of a file that was read with
  // that mark), replacing the file atomically. A file the last load could not read is first set
  // aside (SetFileAside), so the user's only copy of it is kept; when that fails nothing is
  // written. Raises the file errors of writing.
  void SaveToFile(const std::string& FileName);

 private:
  std::vector<std::string> FItems;
  bool FUtf16 = false;
  // The file of the last load could not be read.
  std::string FUnreadFile;
};

}  // namespace iw
