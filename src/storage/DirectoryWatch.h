// Reports changes below a folder (entries added, removed, changed or renamed) on the UI thread,
// through GIO's file monitors: one monitor per folder of the watched tree, kept up to date as
// folders come and go.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/EnumSets.h"

namespace iw {

// What kinds of change are watched.
enum class TWatchOption : uint8_t {
  woFileName,    // files created, deleted or renamed
  woDirName,     // folders created, deleted or renamed
  woAttributes,  // attributes (permissions, owner) changed
  woSize,        // content written
  woLastWrite,   // content written or the modification date set
  woLastAccess,  // the access date set
  woCreation,    // the creation date set
  woSecurity,    // permissions changed
};
using TWatchOptions = TEnumSet<TWatchOption>;

// What happened to an entry.
enum class TWatchAction : uint8_t { waAdded, waRemoved, waModified, waRenamedOld, waRenamedNew };
using TWatchActions = TEnumSet<TWatchAction>;

inline constexpr TWatchOptions AllWatchOptions{
    TWatchOption::woFileName,  TWatchOption::woDirName,    TWatchOption::woAttributes, TWatchOption::woSize,
    TWatchOption::woLastWrite, TWatchOption::woLastAccess, TWatchOption::woCreation,   TWatchOption::woSecurity};
inline constexpr TWatchActions AllWatchActions{TWatchAction::waAdded, TWatchAction::waRemoved, TWatchAction::waModified,
                                               TWatchAction::waRenamedOld, TWatchAction::waRenamedNew};

// Folders watched at most below one root; a larger tree is watched in part and reported once.
inline constexpr int MaxWatchedFolders = 20000;

class TDirectoryWatch {
 public:
  using TErrorEvent = std::function<void(TDirectoryWatch& Sender, int ErrorCode, const std::string& Message)>;
  using TChangeEvent = std::function<void(TDirectoryWatch& Sender)>;
  // FileName is relative to the watched folder, with "/" between folders ("Sub/Map.iwdx").
  using TNotifyEvent = std::function<void(TDirectoryWatch& Sender, TWatchAction Action, const std::string& FileName)>;

  // Stopped, watching everything below the folder.
  TDirectoryWatch();
  // Stops (telling OnChange).
  ~TDirectoryWatch();
  TDirectoryWatch(const TDirectoryWatch&) = delete;
  TDirectoryWatch& operator=(const TDirectoryWatch&) = delete;

  // Errors while watching: a tree too large to watch whole, the watched folder removed.
  TErrorEvent OnError;
  // The settings or the running state changed.
  TChangeEvent OnChange;
  // One change of an entry whose action is in WatchActions. A handler may destroy the watch.
  TNotifyEvent OnNotify;

  // Raises Exception "Please specify a directory to watch" without a folder, and "Error trying to
  // create file handle for "<folder>". Error code: <errno>" when it is no folder that can be read
  // (the watch stays stopped). Nothing when running.
  void Start();
  // Nothing when stopped.
  void Stop();
  bool Running() const noexcept;

  const std::string& GetDirectory() const noexcept { return FDirectory; }
  // Trimmed; nothing when unchanged; a running watch restarts.
  void SetDirectory(const std::string& Directory);
  TWatchOptions GetWatchOptions() const noexcept { return FWatchOptions; }
  void SetWatchOptions(TWatchOptions Options);
  TWatchActions GetWatchActions() const noexcept { return FWatchActions; }
  void SetWatchActions(TWatchActions Actions);
  bool GetWatchSubTree() const noexcept { return FWatchSubTree; }
  void SetWatchSubTree(bool Value);
  // The folders watched now (the root and those below it).
  int WatchedFolderCount() const noexcept;

 private:
  struct TState;
  void DoChange();
  void DoNotify(TWatchAction Action, const std::string& FileName);
  void ReportError(int Code, const std::string& Message);
  void Restart();

  TWatchOptions FWatchOptions = AllWatchOptions;
  TWatchActions FWatchActions = AllWatchActions;
  bool FWatchSubTree = true;
  std::string FDirectory;
  std::unique_ptr<TState> FState;
  std::shared_ptr<bool> FAlive;
};

}  // namespace iw
