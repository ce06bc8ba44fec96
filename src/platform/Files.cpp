// File primitives of the platform.
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <random>

namespace iw {

std::string ErrnoText(int Code) {
  char Buf[256];
  // GNU strerror_r returns the message pointer
  const char* Msg = strerror_r(Code, Buf, sizeof Buf);
  return Msg ? std::string(Msg) : std::string();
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
}  // namespace

std::string ReadFileBytes(const std::string& FileName, size_t MaxBytes) {
  int Fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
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

TReplacementFile CreateReplacementFile(const std::string& Target) {
  const std::string Folder = FolderOf(Target);
  const auto Slash = Target.find_last_of('/');
  std::string Base = Target.substr(Slash == std::string::npos ? 0 : Slash + 1);
  if (Base.size() > 200) Base.resize(200);
  static thread_local std::mt19937_64 Rng{std::random_device{}()};
  TReplacementFile File;
  for (int Try = 0; Try < 100 && File.Fd < 0; ++Try) {
    File.Name = Folder + "/." + Base + "." + IntToHex(Rng() & 0xFFFFFFFF, 8) + ".tmp";
    File.Fd = ::open(File.Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (File.Fd < 0 && errno != EEXIST) RaiseFileError("Cannot create file", Target, errno);
  }
  if (File.Fd < 0) RaiseFileError("Cannot create file", Target, EEXIST);
  struct stat Old {};
  if (::stat(Target.c_str(), &Old) == 0 && S_ISREG(Old.st_mode)) {
    // The group first: changing it may clear the set-group-ID bit that the mode then restores.
    if (::fchown(File.Fd, static_cast<uid_t>(-1), Old.st_gid) != 0) {
      // not a group of the user: the file keeps the user's group
    }
    ::fchmod(File.Fd, Old.st_mode & 07777);
  }
  return File;
}

void KeepReplacedFileAttributes(const std::string& Target, const std::string& File) noexcept {
  struct stat Old {};
  if (::stat(Target.c_str(), &Old) != 0 || !S_ISREG(Old.st_mode)) return;
  if (::chown(File.c_str(), static_cast<uid_t>(-1), Old.st_gid) != 0) {
    // not a group of the user: the file keeps the user's group
  }
  ::chmod(File.c_str(), Old.st_mode & 07777);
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

void WriteFileAtomic(const std::string& FileName, std::string_view Data) {
  const std::string Target = ReplacementTarget(FileName);
  const TReplacementFile Temp = CreateReplacementFile(Target);
  auto Fail = [&](int Code) {
    ::close(Temp.Fd);
    ::unlink(Temp.Name.c_str());
    RaiseFileError("Cannot write file", FileName, Code);
  };
  const char* P = Data.data();
  size_t Left = Data.size();
  while (Left > 0) {
    ssize_t N = ::write(Temp.Fd, P, Left);
    if (N < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    P += N;
    Left -= static_cast<size_t>(N);
  }
  if (::close(Temp.Fd) != 0) {
    int E = errno;
    ::unlink(Temp.Name.c_str());
    RaiseFileError("Cannot write file", FileName, E);
  }
  CommitReplacementFile(Temp.Name, Target);
}

}  // namespace iw
