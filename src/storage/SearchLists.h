// What the search-in-folders window and the favourites window list, without a window: the rows of
// the favourites, the rows of a directory search, their order, the stored folder list, and the
// directory search run on a worker thread whose results come back to the main loop.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/MainLoop.h"
#include "platform/WorkQueue.h"

namespace iw {

class TIWSearchServices;

// One listed document; with a topic when the search found the text in one.
struct TSearchListItem {
  std::string Path;
  std::string Name;         // the file name with extension
  int64_t Timestamp = 0;    // the file's modification time in ns since 1970; 0: the file is missing
  std::string TopicGuid{};  // empty for the document as a whole
  std::string TopicText{};
};

enum class TSearchListOrder : uint8_t { sloName, sloDate };

// Names in letter-case-blind order (path as the tie-break), or the newest first (then by name).
void SortSearchListItems(std::vector<TSearchListItem>& Items, TSearchListOrder Order);

// One row per favourite in the store's order, each dated by its file (0 when it is missing).
std::vector<TSearchListItem> FavoriteListItems(const std::vector<std::string>& Paths);

// The folder list as stored with the window: comma text, or the sentinel #1#2#3 for none.
inline constexpr std::string_view NoSearchPath = "\x01\x02\x03";
std::string SearchPathText(const std::vector<std::string>& Directories);
// The folders of a stored text; none for the sentinel or an empty text.
std::vector<std::string> SearchPathDirectories(std::string_view Text);

// The line under the search results that tells how many documents the search could not look into
// (refused or no map); empty for none.
std::string SkippedDocumentsText(int Count);

// Runs directory searches one at a time on a worker thread over the program's search services:
// a search for a text that folds to the last one searched is not run again unless the folders
// changed meanwhile. Results and progress are delivered on the main loop; a search that was
// replaced or cancelled delivers nothing. The services are not touched on the main thread while
// a search runs: change their folders through SetDirectories.
class TDirectorySearchRun {
 public:
  explicit TDirectorySearchRun(TIWSearchServices& Services);
  ~TDirectorySearchRun();
  TDirectorySearchRun(const TDirectorySearchRun&) = delete;
  TDirectorySearchRun& operator=(const TDirectorySearchRun&) = delete;

  // Done of Total documents read so far.
  std::function<void(int Done, int Total)> OnProgress;
  // The rows found: a document whose title matches by itself, then one row per matching topic;
  // by path, topics in document order.
  std::function<void(std::vector<TSearchListItem> Items)> OnDone;

  // Starts a search for Text unless it folds to the last text searched (an empty text clears the
  // result at once); true when a search started.
  bool SetSearchText(std::string_view Text);
  // Stops a running search (its result is dropped), changes the folders and, with a text given
  // before, searches again.
  void SetDirectories(std::vector<std::string> Directories);
  const std::vector<std::string>& GetDirectories() const;
  // Requests the running search to stop and waits for it; nothing is delivered for it.
  void Cancel();
  bool IsRunning() const noexcept { return FRunning; }
  // The documents below the folders that the delivered search could not look into (see
  // TMindMapSearchInfo::GetSkipReason); set before OnDone, 0 for a cleared list.
  int SkippedCount() const noexcept { return FSkippedCount; }

 private:
  void Start();

  TIWSearchServices& FServices;
  std::string FLastQuery;  // folded
  std::string FText;
  bool FRunning = false;
  int FSkippedCount = 0;
  uint64_t FGeneration = 0;
  TSerialQueue FWork;
  // Dropped with the object, so that a late result never reaches a gone window.
  std::unique_ptr<TPostTarget> FPosts;
};

}  // namespace iw
