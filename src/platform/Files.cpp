// File primitives of the platform.
#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace iw {

std::string ErrnoText(int Code) {
  char Buf[256];
  // GNU strerror_r returns the message pointer
  const char* Msg = strerror_r(Code, Buf, sizeof Buf);
  return Msg ? std::string(Msg) : std::string();
}

int SetFileAside(const std::string& FileName) noexcept {
  int Code = 0;
  for (int I = 0; I < 100; ++I) {
    const std::string Aside = FileName + ".bad" + (I == 0 ? std::string() : std::to_string(I));
    if (::renameat2(AT_FDCWD, FileName.c_str(), AT_FDCWD, Aside.c_str(), RENAME_NOREPLACE) == 0) return 0;
    Code = errno;
    if (Code == ENOENT) return 0;
    if (Code == EEXIST) continue;
    if (Code != EINVAL && Code != ENOSYS && Code != ENOTSUP) return Code;
    // A file system without the no-replace rename: a hard link fails when the name is taken. Should
    // the original stay, the link still holds its bytes when the new file replaces it.
    if (::link(FileName.c_str(), Aside.c_str()) == 0) {
      ::unlink(FileName.c_str());
      return 0;
    }
    Code = errno;
    if (Code != EEXIST) return Code;
  }
  return Code;
}

int WriteAll(int Fd, std::string_view Data) noexcept {
  while (!Data.empty()) {
    const ssize_t N = ::write(Fd, Data.data(), Data.size());
    if (N < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // No progress on a non-empty write would repeat forever; no file system answers so on purpose.
    if (N == 0) return EIO;
    Data.remove_prefix(static_cast<size_t>(N));
  }
  return 0;
}

namespace {
[[noreturn]] void RaiseFileError(const char* What, const std::string& FileName, int Code) {
  throw EFileError(Format("%s \"%s\": %s", What, FileName, ErrnoText(Code)));
}

std::string FolderOf(const std::string& FileName) {
  auto P = FileName.find_last_of('/');
  if (P == std::string::npos) return ".";
  if (P == 0) return "/";
  return FileName.substr(0, P);
}

// The part of Target's name that the names of its replacement files carry.
std::string ReplacementBaseOf(const std::string& Target) {
  const auto Slash = Target.find_last_of('/');
  std::string Base = Target.substr(Slash == std::string::npos ? 0 : Slash + 1);
  if (Base.size() > 200) Base.resize(200);
  return Base;
}

// Gives the file open as Fd (or, with Fd < 0, named File) the owner, group and permissions of Old.
// Only root may give a file to another user; everybody else keeps at least the group when it is one
// of theirs.
void TakeAttributesOf(const struct stat& Old, int Fd, const std::string& File) {
  auto Chown = [&](uid_t Uid, gid_t Gid) { return Fd >= 0 ? ::fchown(Fd, Uid, Gid) : ::chown(File.c_str(), Uid, Gid); };
  // Owner and group before the mode: changing them may clear set-ID bits that the mode restores.
  if (Chown(Old.st_uid, Old.st_gid) != 0 && Chown(static_cast<uid_t>(-1), Old.st_gid) != 0) {
    // not a group of the user: the file keeps the user's group
  }
  if (Fd >= 0)
    ::fchmod(Fd, Old.st_mode & 07777);
  else
    ::chmod(File.c_str(), Old.st_mode & 07777);
}

bool IsHexText(std::string_view S) {
  return std::all_of(S.begin(), S.end(),
                     [](char C) { return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'F') || (C >= 'a' && C <= 'f'); });
}

bool IsAlnumText(std::string_view S) {
  return std::all_of(S.begin(), S.end(),
                     [](char C) { return (C >= '0' && C <= '9') || (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z'); });
}

// True while a writer holds the file open under its lock (or it cannot be checked).
bool IsLockedByWriter(const std::string& File) {
  const int Fd = ::open(File.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (Fd < 0) return errno != ENOENT;
  const bool Locked = ::flock(Fd, LOCK_EX | LOCK_NB) != 0;
  ::close(Fd);
  return Locked;
}
}  // namespace

std::string ReadFileBytes(const std::string& FileName, size_t MaxBytes) {
  // Without blocking: opening a named pipe for reading would otherwise wait for a writer for ever.
  int Fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (Fd < 0) RaiseFileError("Cannot open file", FileName, errno);
  struct stat St {};
  if (::fstat(Fd, &St) != 0) {
    int E = errno;
    ::close(Fd);
    RaiseFileError("Cannot read file", FileName, E);
  }
  if (S_ISDIR(St.st_mode)) {
    ::close(Fd);
    RaiseFileError("Cannot read file", FileName, EISDIR);
  }
  // Only regular files: a pipe may never end, and a device such as /dev/zero never does.
  if (!S_ISREG(St.st_mode)) {
    ::close(Fd);
    RaiseFileError("Not a regular file", FileName, EINVAL);
  }
  if (static_cast<uint64_t>(St.st_size) > MaxBytes) {
    ::close(Fd);
    RaiseFileError("Cannot read file", FileName, EFBIG);
  }
  std::string Data;
  if (St.st_size > 0) Data.reserve(std::min<size_t>(static_cast<size_t>(St.st_size), MaxBytes));
  char Buf[65536];
  for (;;) {
    ssize_t N = ::read(Fd, Buf, sizeof Buf);
    if (N < 0) {
      if (errno == EINTR) continue;
      int E = errno;
      ::close(Fd);
      RaiseFileError("Cannot read file", FileName, E);
    }
    if (N == 0) break;
    if (Data.size() + static_cast<size_t>(N) > MaxBytes) {
      ::close(Fd);
      RaiseFileError("Cannot read file", FileName, EFBIG);
    }
    Data.append(Buf, static_cast<size_t>(N));
  }
  ::close(Fd);
  return Data;
}

std::string ReplacementTarget(const std::string& FileName) {
  std::string Current = FileName;
  for (int Hop = 0; Hop < 40; ++Hop) {
    struct stat St {};
    if (::lstat(Current.c_str(), &St) != 0) return Current;  // a new file
    if (!S_ISLNK(St.st_mode)) {
      // Root may write anything: a file without any write permission is still read-only to it.
      if (S_ISREG(St.st_mode) && ((St.st_mode & 0222) == 0 || ::access(Current.c_str(), W_OK) != 0))
        throw EFileError(Format("Cannot write file \"%s\": the file is read-only", FileName));
      return Current;
    }
    std::string Link(PATH_MAX, '\0');
    const ssize_t N = ::readlink(Current.c_str(), Link.data(), Link.size());
    if (N <= 0 || static_cast<size_t>(N) >= Link.size()) RaiseFileError("Cannot write file", FileName, errno);
    Link.resize(static_cast<size_t>(N));
    if (Link.front() != '/') {
      const auto Slash = Current.find_last_of('/');
      if (Slash != std::string::npos) Link = Current.substr(0, Slash + 1) + Link;
    }
    Current = std::move(Link);
  }
  RaiseFileError("Cannot write file", FileName, ELOOP);
}

bool IsWriteProtectedLocation(const std::string& FileName) {
  if (FileName.empty()) return false;
  const std::string Folder = FolderOf(FileName);
  for (const std::string& Path : {FileName, Folder}) {
    struct statvfs Fs {};
    if (::statvfs(Path.c_str(), &Fs) == 0 && (Fs.f_flag & ST_RDONLY) != 0) return true;
    // Some file systems (network, FUSE) report a writable mount yet refuse every write.
    if (::access(Path.c_str(), W_OK) != 0 && errno == EROFS) return true;
  }
  struct stat St {};
  return ::stat(Folder.c_str(), &St) == 0 && S_ISDIR(St.st_mode) && (St.st_mode & 0222) == 0;
}

TReplacementFile CreateReplacementFile(const std::string& Target) {
  const std::string Folder = FolderOf(Target);
  const std::string Base = ReplacementBaseOf(Target);
  static thread_local std::mt19937_64 Rng{std::random_device{}()};
  TReplacementFile File;
  for (int Try = 0; Try < 100 && File.Fd < 0; ++Try) {
    File.Name = Folder + "/." + Base + "." + IntToHex(Rng() & 0xFFFFFFFF, 8) + ".tmp";
    File.Fd = ::open(File.Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (File.Fd < 0 && errno != EEXIST) RaiseFileError("Cannot create file", Target, errno);
  }
  if (File.Fd < 0) RaiseFileError("Cannot create file", Target, EEXIST);
  // Held while the descriptor is open: tells RemoveStaleReplacementFiles that the file is in use.
  ::flock(File.Fd, LOCK_EX | LOCK_NB);
  struct stat Old {};
  if (::stat(Target.c_str(), &Old) == 0 && S_ISREG(Old.st_mode)) TakeAttributesOf(Old, File.Fd, File.Name);
  return File;
}

void KeepReplacedFileAttributes(const std::string& Target, const std::string& File) noexcept {
  struct stat Old {};
  if (::stat(Target.c_str(), &Old) != 0 || !S_ISREG(Old.st_mode)) return;
  TakeAttributesOf(Old, -1, File);
}

int RemoveStaleReplacementFiles(const std::string& Target, std::chrono::seconds MinAge) {
  const std::string Folder = FolderOf(Target);
  const std::string Prefix = "." + ReplacementBaseOf(Target) + ".";
  DIR* Dir = ::opendir(Folder.c_str());
  if (!Dir) return 0;
  std::vector<std::string> Names;
  while (const dirent* Entry = ::readdir(Dir)) {
    const std::string_view Name = Entry->d_name;
    if (!Name.starts_with(Prefix)) continue;
    // ".<name>.XXXXXXXX.tmp", and the archive library's ".<name>.XXXXXXXX.tmp.XXXXXX" beside it.
    const std::string_view Rest = Name.substr(Prefix.size());
    if (Rest.size() < 12 || !IsHexText(Rest.substr(0, 8)) || Rest.substr(8, 4) != ".tmp") continue;
    const std::string_view Tail = Rest.substr(12);
    if (!Tail.empty() && (Tail.size() != 7 || Tail.front() != '.' || !IsAlnumText(Tail.substr(1)))) continue;
    Names.emplace_back(Name);
  }
  ::closedir(Dir);
  const auto Now = std::chrono::system_clock::now();
  int Removed = 0;
  for (const std::string& Name : Names) {
    const std::string File = Folder + "/" + Name;
    struct stat St {};
    if (::lstat(File.c_str(), &St) != 0 || !S_ISREG(St.st_mode)) continue;
    const auto Modified = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(St.st_mtim.tv_sec)));
    if (Now - Modified < MinAge) continue;
    // The archive library's file belongs to the replacement file its name begins with.
    const std::string Owner = Name.size() == Prefix.size() + 19 ? Folder + "/" + Name.substr(0, Name.size() - 7) : File;
    if (IsLockedByWriter(File) || (Owner != File && IsLockedByWriter(Owner))) continue;
    if (::unlink(File.c_str()) == 0) ++Removed;
  }
  return Removed;
}

void CommitReplacementFile(const std::string& TempName, const std::string& Target) {
  auto Fail = [&](const char* What, int Code) {
    ::unlink(TempName.c_str());
    RaiseFileError(What, Target, Code);
  };
  const int Fd = ::open(TempName.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) Fail("Cannot write file", errno);
  const int Rc = ::fsync(Fd);
  const int Code = errno;
  ::close(Fd);
  if (Rc != 0) Fail("Cannot write file", Code);
  if (::rename(TempName.c_str(), Target.c_str()) != 0) Fail("Cannot replace file", errno);
  int Dir = ::open(FolderOf(Target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Dir >= 0) {
    ::fsync(Dir);
    ::close(Dir);
  }
}

TMappedFile::TMappedFile(const std::string& FileName) {
  const int Fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) return;
  struct stat St {};
  if (::fstat(Fd, &St) == 0 && S_ISREG(St.st_mode) && St.st_size > 0) {
    void* Data = ::mmap(nullptr, static_cast<size_t>(St.st_size), PROT_READ, MAP_PRIVATE, Fd, 0);
    if (Data != MAP_FAILED) {
      FData = Data;
      FSize = static_cast<size_t>(St.st_size);
    }
  }
  ::close(Fd);
}

TMappedFile::~TMappedFile() {
  if (FData) ::munmap(FData, FSize);
}

void TMappedFile::ReleasePages() const noexcept {
  if (FData) ::madvise(FData, FSize, MADV_DONTNEED);
}

void WriteFileAtomic(const std::string& FileName, std::string_view Data) {
  const std::string Target = ReplacementTarget(FileName);
  const TReplacementFile Temp = CreateReplacementFile(Target);
  auto Fail = [&](int Code) {
    ::close(Temp.Fd);
    ::unlink(Temp.Name.c_str());
    RaiseFileError("Cannot write file", FileName, Code);
  };
  if (const int Code = WriteAll(Temp.Fd, Data)) Fail(Code);
  if (::close(Temp.Fd) != 0) {
    int E = errno;
    ::unlink(Temp.Name.c_str());
    RaiseFileError("Cannot write file", FileName, E);
  }
  CommitReplacementFile(Temp.Name, Target);
}

}  // namespace iw
