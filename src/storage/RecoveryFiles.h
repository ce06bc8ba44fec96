// Recovery files: the last state of each document with unsaved changes, written while the user
// works so that a crash, a kill or a power cut loses at most the last moments of work.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WorkQueue.h"

namespace iw {

// What a recovery file holds: the document's path, when it was written (seconds since the epoch)
// and the map in the native format.
struct TRecoveredMap {
  std::string OriginalPath;
  int64_t SavedAt = 0;
  std::string MapText;
};

// One file of the recovery folder as the start-up lists it.
struct TRecoveryEntry {
  std::string FileName;  // the recovery file, full path
  std::string OriginalPath;
  int64_t SavedAt = 0;
  // False for a file that cannot be read back (cut short, damaged): it is listed all the same, so
  // that the user can set it aside.
  bool Readable = false;
};

// "<hash of Path>.iwrecovery": the name a document's recovery file takes when no other file has it.
std::string RecoveryFileNameFor(std::string_view DocumentPath);
// The bytes of a recovery file, and back; nullopt when Bytes are not a whole recovery file.
std::string EncodeRecoveryFile(const TRecoveredMap& Map);
std::optional<TRecoveredMap> DecodeRecoveryFile(std::string_view Bytes);

// The recovery folder. Writes and removals run in the order they were asked for on a serial work
// queue of the store's own, so that a removal after a clean save is never undone by a write still under
// way; each write replaces its file atomically, so a kill in the middle leaves the last whole one.
// A file an earlier run left is that run's unsaved work until the user deals with it: the store never
// writes over it or removes it for a document, unless the user opened it as that document's changes
// (Adopt). A document whose name is taken so gets a file beside it ("<hash>-<n>.iwrecovery"), and
// the next start lists both.
class TRecoveryStore {
 public:
  explicit TRecoveryStore(std::string Folder);
  // Finishes the writes and removals already asked for.
  ~TRecoveryStore();
  TRecoveryStore(const TRecoveryStore&) = delete;
  TRecoveryStore& operator=(const TRecoveryStore&) = delete;

  const std::string& Folder() const noexcept { return FFolder; }
  // The folder and RecoveryFileNameFor(DocumentPath): the file the first write of DocumentPath
  // takes when no file has that name yet.
  std::string FileNameFor(std::string_view DocumentPath) const;

  // Queues writing MapText as the recovery file of DocumentPath, stamped with the current time. The
  // first write of a document in this store picks a name no file has (unless the document adopted
  // one); later writes and removals keep to it.
  void Write(std::string DocumentPath, std::string MapText);
  // Queues removing the recovery file of DocumentPath (its changes were saved or given up): the
  // file this store wrote for it or the one it adopted; nothing else.
  void Remove(std::string DocumentPath);
  // Queues taking Entry's file as the recovery file of DocumentPath: the user opened its map as the
  // document's unsaved changes, so the next writes replace it and a save removes it. A file this
  // store wrote for DocumentPath before is left as it is.
  void Adopt(const TRecoveryEntry& Entry, std::string DocumentPath);
  // Waits until everything queued so far is done.
  void Flush();
  // Called on the store's thread when a write fails (a full disk): the document's changes are then
  // not covered. Set before the first write.
  std::function<void(const std::string& DocumentPath, const std::string& Message)> OnWriteFailed;

  // The recovery files in the folder, oldest first; the files a write is still making are not
  // listed.
  std::vector<TRecoveryEntry> List() const;
  // The content of a listed file; nullopt when it cannot be read back.
  static std::optional<TRecoveredMap> Read(const TRecoveryEntry& Entry);
  // Moves a listed file to the desktop's trash: what it holds is the user's work. Raises EFileError
  // when the trash refuses it; the file stays then.
  static void Discard(const TRecoveryEntry& Entry);

 private:
  // The file of DocumentPath; picks a free name at the first call. On the store's queue only.
  const std::string& FileOf(const std::string& DocumentPath);
  std::string FFolder;
  // The recovery file of each document this store wrote or adopted. Used on the store's queue
  // only; it outlives the queue.
  std::map<std::string, std::string> FFiles;
  TSerialQueue FWork;
};

}  // namespace iw
