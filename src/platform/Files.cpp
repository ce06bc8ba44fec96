// File primitives of the platform.
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

void WriteFileAtomic(const std::string& FileName, std::string_view Data) {
  const std::string Folder = FolderOf(FileName);
  std::string Base = FileName.substr(FileName.find_last_of('/') == std::string::npos ? 0 : FileName.find_last_of('/') + 1);
  if (Base.size() > 200) Base.resize(200);
  static thread_local std::mt19937_64 Rng{std::random_device{}()};
  std::string Temp;
  int Fd = -1;
  for (int Try = 0; Try < 100 && Fd < 0; ++Try) {
    Temp = Folder + "/." + Base + "." + IntToHex(Rng() & 0xFFFFFFFF, 8) + ".tmp";
    Fd = ::open(Temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (Fd < 0 && errno != EEXIST) RaiseFileError("Cannot create file", FileName, errno);
  }
  if (Fd < 0) RaiseFileError("Cannot create file", FileName, EEXIST);

  auto Fail = [&](int Code) {
    ::close(Fd);
    ::unlink(Temp.c_str());
    RaiseFileError("Cannot write file", FileName, Code);
  };
  struct stat Old {};
  if (::stat(FileName.c_str(), &Old) == 0 && S_ISREG(Old.st_mode)) ::fchmod(Fd, Old.st_mode & 07777);

  const char* P = Data.data();
  size_t Left = Data.size();
  while (Left > 0) {
    ssize_t N = ::write(Fd, P, Left);
    if (N < 0) {
      if (errno == EINTR) continue;
      Fail(errno);
    }
    P += N;
    Left -= static_cast<size_t>(N);
  }
  if (::fsync(Fd) != 0) Fail(errno);
  if (::close(Fd) != 0) {
    int E = errno;
    ::unlink(Temp.c_str());
    RaiseFileError("Cannot write file", FileName, E);
  }
  if (::rename(Temp.c_str(), FileName.c_str()) != 0) {
    int E = errno;
    ::unlink(Temp.c_str());
    RaiseFileError("Cannot replace file", FileName, E);
  }
  int Dir = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Dir >= 0) {
    ::fsync(Dir);
    ::close(Dir);
  }
}

}  // namespace iw
