// Copying documents to a folder of any folder provider, or moving them within one provider: the
// choice the Copy / Move dialog makes, and the copier that does the file work on a worker thread
// and reports progress, failures and the end on the main loop.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "platform/WorkQueue.h"

namespace iw {

class TMindMap;
class TMindMapProvider;
class TMindMapProviders;
class TPostTarget;

// What the caller, the dialog and the copier pass on.
struct TProviderCopyData {
  TMindMapProvider* Source = nullptr;         // where the documents come from
  TMindMapProvider* InitialTarget = nullptr;  // the provider the dialog shows first
  TMindMapProvider* Target = nullptr;         // chosen in the dialog
  std::string Folder;                         // the chosen folder's full path

  // Sets Source and InitialTarget; no Target nor Folder yet.
  void Init(TMindMapProvider* ASource, TMindMapProvider* AInitialTarget);
  // Source, Target and a folder are given.
  bool IsComplete() const noexcept;
};

// Copy to another provider; Move within the source provider.
enum class TCopyMode : uint8_t { cmCopy, cmMove };

// The mode of a complete choice: Move when the target is the source.
TCopyMode CopyModeOf(const TProviderCopyData& Data) noexcept;

// The providers the dialog offers, one tab each, in registration order: every registered provider
// except the "Files" kind.
std::vector<TMindMapProvider*> CopyTargetProviders(const TMindMapProviders& List);

struct TCopyFailure {
  std::string Path;    // the source file
  std::string Reason;  // the system's message
};

// How a run went.
struct TCopyReport {
  TCopyMode Mode = TCopyMode::cmCopy;
  // Pairs of source and new path of the documents copied or moved, in order.
  std::vector<std::pair<std::string, std::string>> Done;
  // Files that could not be copied or moved; the run went on with the next.
  std::vector<TCopyFailure> Failed;
  // Files left alone because they already are in the target folder.
  std::vector<std::string> Skipped;
  // Documents whose incomplete copies, left in the target folder by an interrupted copy or move,
  // were deleted before the run.
  std::vector<std::string> Cleaned;
  bool Cancelled = false;
  // The path of the last document copied or moved; "" when none.
  std::string Last() const { return Done.empty() ? std::string() : Done.back().second; }
};

struct TCopyProgress {
  int Done = 0;  // files finished (copied, moved, skipped or failed)
  int Total = 0;
  std::string Current;  // the file being worked on
};

// Does the file work of one run. First the leftovers of interrupted runs in Folder go
// (RemoveInterruptedCopies). A document goes to the first free name in Folder ("name(n).ext"),
// never replacing a file, and only once it is complete. Copying reads the document (through a link to it too) into a
// new file. Moving renames it (within one file system; across file systems it is copied and the source removed after
// the copy is complete), so a link moves as a link and nothing it points to is touched (a link whose stored target is
// relative is made anew, relative again, so that it reaches the same file from the new folder). Folders, links to
// folders and links that lead nowhere or loop are refused as failures; so is a file that cannot be read or written.
// Files already in Folder (the same folder by device and inode, however it is spelled) are skipped. Runs on any thread;
// touches no provider or storage.
TCopyReport CopyDocumentFiles(TCopyMode Mode, const std::string& Folder, const std::vector<std::string>& Files,
                              const std::function<void(const TCopyProgress&)>& Progress = {},
                              std::stop_token Stop = {});

// Rewrites the document paths a map's links hold: map and document references, and the paths of
// "cloud:" voice memos and picture links (of the pictures among a topic's elements and of the
// picture embedded in it). Rewrite answers a path's new text, or "" to keep it. Answers how many
// links changed.
int RewriteDocumentLinks(TMindMap& Map, const std::function<std::string(const std::string&)>& Rewrite);

// After a copy or a move of a map from OldMapFile to NewMapFile: its links relative to its folder
// ("./…", "../…": links to maps and documents, voice memos and picture links) are written anew so
// that they reach the same files from the new place, or absolute where no relative path reaches. A
// link to a document that went along in the same run (a pair of Moved, source and new path) follows
// it; "." (the map itself) stays. Answers how many links changed.
int RebaseRelativeLinks(TMindMap& Map, const std::string& OldMapFile, const std::string& NewMapFile,
                        const std::vector<std::pair<std::string, std::string>>& Moved = {});

// The links of the native map file NewMapFile of Provider, copied or moved there from OldMapFile,
// as RebaseRelativeLinks makes them; the file is written (atomically) only when a link changed.
// Raises the errors of reading and writing.
void RebaseDocumentLinks(TMindMapProvider& Provider, const std::string& OldMapFile, const std::string& NewMapFile,
                         const std::vector<std::pair<std::string, std::string>>& Moved = {});

// After a move: every open storage of Provider whose path is OldPath, or lies below OldPath when it
// names a folder, follows to NewPath, and the editor observers hear that it moved. Main thread.
void MoveOpenStorages(TMindMapProvider& Provider, const std::string& OldPath, const std::string& NewPath);

// One run of the copier: the file work on a worker thread, the news on the main loop. Destroying it
// (main thread) asks the worker to stop, waits for it and drops the news not yet delivered.
class TMindMapCopier {
 public:
  TMindMapCopier();
  ~TMindMapCopier();
  TMindMapCopier(const TMindMapCopier&) = delete;
  TMindMapCopier& operator=(const TMindMapCopier&) = delete;

  // On the main loop after each file.
  std::function<void(const TCopyProgress&)> OnProgress;
  // On the main loop at the end, after the open storages of moved documents followed them and the
  // relative links of the documents copied or moved were made to reach their files again (a
  // document whose links could not be rewritten is reported as a failure; the document a moved
  // link leads to is left as it is).
  std::function<void(const TCopyReport&)> OnDone;

  // Starts a run for a complete choice (Move when the target is the source); raises EAbort (a
  // silent abort) for an incomplete one and EInvalidOperation while a run is going.
  void Start(const TProviderCopyData& Data, std::vector<std::string> Files);
  // Asks the worker to stop after the file it is working on; OnDone still comes, Cancelled set.
  void Cancel() noexcept;
  bool IsRunning() const noexcept { return FRunning; }

 private:
  void Finished(const TCopyReport& Report);

  std::unique_ptr<TPostTarget> FTarget;
  TMindMapProvider* FSource = nullptr;
  TMindMapProvider* FDestination = nullptr;
  bool FRunning = false;
  std::stop_source FStop;
  TSerialQueue FWork;
};

// The text that lists the failures of a report, one "path: reason" a line after the translated
// heading; "" when none failed.
std::string CopyFailuresText(const TCopyReport& Report);

// The text that lists the documents whose incomplete copies were deleted, one a line after the
// translated heading; "" when none.
std::string CopyCleanupText(const TCopyReport& Report);

// The end of a run the user started: the last document copied or moved opens in the current
// editor, failures are shown as an error notice, and deleted leftovers of an interrupted run as an
// information notice.
void FinishCopyRun(TMindMapProvider* Target, const TCopyReport& Report);

}  // namespace iw
