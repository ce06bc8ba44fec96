// Keeps the recovery file of the document an editor control shows: a moment after the last change
// of a document with unsaved changes its map goes to the recovery store, and the file goes once the
// changes are saved or given up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace iw {

class TOneShotTimer;
class TRecoveryStore;
class TStorageMindMapEditor;

// How long the map must stay unchanged before it is written: typing does not write at every key.
inline constexpr int RecoveryWriteDelayMs = 2000;

class TRecoveryKeeper {
 public:
  TRecoveryKeeper(TStorageMindMapEditor& Editor, TRecoveryStore& Store, int DelayMs = RecoveryWriteDelayMs);
  // A control has one keeper at a time: it takes the control's OnRecoveredMapLoaded and
  // OnChangesDiscarded, and gives them up when it goes.
  // Leaves the file as it is: whether the changes were saved is told by DocumentLeaving.
  ~TRecoveryKeeper();
  TRecoveryKeeper(const TRecoveryKeeper&) = delete;
  TRecoveryKeeper& operator=(const TRecoveryKeeper&) = delete;

  // The owner calls this whenever it looks at the document's modified state (the modified
  // indicator's update): a changed map with unsaved changes (re)starts the delay; a map whose
  // changes were saved has its file removed.
  void MapMayHaveChanged();
  // Before the control leaves its document (another opens, it closes, the window goes): the file
  // goes when the changes were saved; it stays when they are still unsaved (a save that failed).
  void DocumentLeaving();
  // The user gave up the document's changes: the file goes although they are unsaved.
  void ChangesDiscarded();
  // Writes the map now when it holds changes the file does not (the delay's end). Serialising runs
  // here, on the main thread; the file is written by the store's thread.
  void WriteNow();
  // Whether a write is waiting for the delay to end.
  bool WritePending() const noexcept;

 private:
  // The path whose recovery file this keeper looks after; "" when the document is not one to keep.
  std::string KeptPath() const;
  void RemoveFile();
  TStorageMindMapEditor& FEditor;
  TRecoveryStore& FStore;
  std::unique_ptr<TOneShotTimer> FTimer;
  // The document whose content the last write (or the current delay) covers, and its revision.
  std::string FPath;
  uint64_t FRevision = 0;
  // A file may exist for FPath: written, queued, or left by an earlier run for the unsaved changes
  // now shown (a recovered map opened, whose file the store adopted for FPath). The store's removal
  // takes only such a file, never one an earlier run left that the user has not dealt with.
  bool FFileMayExist = false;
};

}  // namespace iw
