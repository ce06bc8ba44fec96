// File primitives of the platform: whole-file reads and atomic replacement.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/SysUtils.h"

namespace iw {

// A file operation that failed; Message names the file and the system's reason.
class EFileError : public Exception {
 public:
  using Exception::Exception;
};

// Reads a whole regular file, opened without blocking. Raises EFileError when it cannot be opened
// or read, is no regular file (a pipe, a device, a socket), or is larger than MaxBytes (told by its
// size before reading, and by what is read).
std::string ReadFileBytes(const std::string& FileName, size_t MaxBytes = size_t(1) << 31);

// A whole regular file mapped for reading: its pages are read as they are touched. Empty when the
// file cannot be opened or mapped, or is empty. The mapping stays valid while the object lives,
// also when the file is replaced by a rename or deleted.
class TMappedFile {
 public:
  explicit TMappedFile(const std::string& FileName);
  ~TMappedFile();
  TMappedFile(const TMappedFile&) = delete;
  TMappedFile& operator=(const TMappedFile&) = delete;

  std::string_view Bytes() const noexcept { return {static_cast<const char*>(FData), FSize}; }
  // Lets the pages read so far go from the process's memory; they are read again (from the
  // system's file cache) when touched.
  void ReleasePages() const noexcept;

 private:
  void* FData = nullptr;
  size_t FSize = 0;
};

// ---- Replacing a file: every save goes through these.

// The file a save to FileName replaces: a symbolic link followed to its end (a relative link counts
// from the link's folder), so that a save through a link replaces the file it points to and keeps
// the link. Raises EFileError, before anything is written, for links that loop and for an existing
// file that may not be written (the user lacks write permission, or the file has none for anybody).
std::string ReplacementTarget(const std::string& FileName);

// True when no save could replace FileName, whoever runs the program: the file or its folder lies on
// a read-only mount, or the folder has no write permission for anybody (a save writes its new file
// next to the old one). Opening such a document shows it read-only from the start.
bool IsWriteProtectedLocation(const std::string& FileName);

// A new empty file, open for writing, in Target's folder under a hidden unique name
// (".<name>.XXXXXXXX.tmp"), locked while it is open. When Target exists the file takes its
// permissions and, where the process may set them, its owner (root) and group. Raises EFileError
// naming Target.
struct TReplacementFile {
  int Fd = -1;
  std::string Name;
};
TReplacementFile CreateReplacementFile(const std::string& Target);
// Gives File the permissions, owner and group of Target as far as the process may, when Target
// exists (for a file another library wrote in place of the one CreateReplacementFile made).
void KeepReplacedFileAttributes(const std::string& Target, const std::string& File) noexcept;
// Flushes the complete file TempName to disk and renames it over Target, then flushes the folder.
// On failure TempName is removed, Target is untouched and EFileError is raised naming Target.
void CommitReplacementFile(const std::string& TempName, const std::string& Target);

// Deletes what interrupted replacements of Target left beside it: its replacement files and the
// archive library's files named after them (".<name>.XXXXXXXX.tmp.XXXXXX"), only those older than
// MinAge that no writer holds locked, so that a save running in another process keeps its file.
// Errors are ignored; the number of files deleted.
int RemoveStaleReplacementFiles(const std::string& Target, std::chrono::seconds MinAge);

// Replaces FileName with Data atomically through the calls above: the bytes go to a temporary file
// beside the file replaced, which is flushed to disk and renamed over it. On failure the old file is
// untouched, the temporary file is removed and EFileError is raised. A new file gets mode 0644
// (minus umask); an existing file keeps its mode and group.
void WriteFileAtomic(const std::string& FileName, std::string_view Data);

// The system's message for an errno value.
std::string ErrnoText(int Code);

// Sets a file the program could not read aside before it writes a new one in its place: FileName
// moves to the first free name of "<FileName>.bad", "<FileName>.bad1", ... "<FileName>.bad99",
// never over a file that is there (each one is a copy kept from an earlier run). Answers 0 when it
// moved or when there is no such file, else the errno value of the failure, the file then staying
// where it was.
[[nodiscard]] int SetFileAside(const std::string& FileName) noexcept;

// Writes all of Data to Fd, going on after a partial write and after an interrupted one (EINTR).
// Answers 0 when every byte was written, else the errno value of the write that failed.
[[nodiscard]] int WriteAll(int Fd, std::string_view Data) noexcept;

}  // namespace iw
