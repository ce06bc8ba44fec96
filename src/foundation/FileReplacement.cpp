// File replacement through the platform's replacement files.
#include "foundation/FileReplacement.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Files.h"
#include "platform/ProgramHooks.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

TReplaceFileWaiting& WaitingSlot() {
  static TReplaceFileWaiting Waiting;
  return Waiting;
}

bool& MoveSetting() {
  static bool Value = true;
  return Value;
}

// True while another program holds Target under an exclusive lock.
bool TargetLocked(const std::string& Target) {
  const int Fd = ::open(Target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0) return false;
  const bool Locked = ::flock(Fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(Fd);
  return Locked;
}

int FolderSync(const std::string& File) {
  const size_t Slash = File.rfind('/');
  const std::string Folder = Slash == std::string::npos ? "." : Slash == 0 ? "/" : File.substr(0, Slash);
  const int Dir = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Dir < 0) return errno;
  const int Rc = ::fsync(Dir) == 0 ? 0 : errno;
  ::close(Dir);
  return Rc;
}

// The errno of a platform file call that raised, EIO when it was lost on the way.
int LastError(int Saved) {
  return Saved != 0 ? Saved : EIO;
}

// Source's bytes into a replacement file beside Target, which is then renamed over it.
int CopyReplace(const std::string& Source, const std::string& Target) {
  const int In = ::open(Source.c_str(), O_RDONLY | O_CLOEXEC);
  if (In < 0) return errno;
  TReplacementFile Temp;
  try {
    Temp = CreateReplacementFile(Target);
  } catch (const EFileError&) {
    const int Code = LastError(errno);
    ::close(In);
    return Code;
  }
  int Code = 0;
  char Buf[65536];
  for (;;) {
    const ssize_t N = ::read(In, Buf, sizeof Buf);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) Code = LastError(errno);
    if (N <= 0) break;
    if ((Code = WriteAll(Temp.Fd, std::string_view(Buf, static_cast<size_t>(N)))) != 0) break;
  }
  ::close(In);
  if (Code != 0) {
    ::close(Temp.Fd);
    ::unlink(Temp.Name.c_str());
    return Code;
  }
  try {
    // Flushed, renamed over Target, folder flushed; the file stays locked until it is in place.
    CommitReplacementFile(Temp.Name, Target);
  } catch (const EFileError&) {
    Code = LastError(errno);
  }
  ::close(Temp.Fd);
  if (Code != 0) return Code;
  ::unlink(Source.c_str());
  return 0;
}

}  // namespace

bool UseMoveFileEx() noexcept {
  return MoveSetting();
}

void SetUseMoveFileEx(bool Value) noexcept {
  MoveSetting() = Value;
}

void LoadFileReplacementSetting(TRegistryHive& Hive, std::string_view Root) noexcept {
  try {
    TRegistry Registry(Hive);
    if (!Registry.OpenKeyReadOnly(std::string(Root) + "\\ExternalFiles")) return;
    if (Registry.GetDataType("UseMoveFileEx") != TRegDataType::rdString) return;
    const std::string Text = Trim(Registry.ReadString("UseMoveFileEx"));
    if (SameTextAscii(Text, "True"))
      SetUseMoveFileEx(true);
    else if (SameTextAscii(Text, "False"))
      SetUseMoveFileEx(false);
    else if (const int N = StrToIntDef(Text, 1); N == StrToIntDef(Text, 0))
      SetUseMoveFileEx(N != 0);
  } catch (...) {
    // The setting keeps its default.
  }
}

bool IsLockedFileError(int Code) noexcept {
  return Code == EBUSY || Code == ETXTBSY || Code == EAGAIN || Code == ETIMEDOUT;
}

void RaiseOSError(int Code) {
  throw EOSError(Code, ErrnoText(Code));
}

void SetReplaceFileWaiting(TReplaceFileWaiting Waiting) {
  NoteHookInstalled("SetReplaceFileWaiting", static_cast<bool>(Waiting));
  WaitingSlot() = std::move(Waiting);
}

bool ReplaceDocumentFile(const std::string& Source, const std::string& Target) {
  if (const TReplaceFileWaiting& Waiting = WaitingSlot()) return Waiting(Source, Target);
  if (const int Code = ReplaceFile(Source, Target); Code != 0) RaiseOSError(Code);
  return true;
}

int ReplaceFile(const std::string& Source, const std::string& FileName) {
  // Through a link the file it points to is replaced, and the link kept.
  std::string Target;
  try {
    Target = ReplacementTarget(FileName);
  } catch (const EFileError&) {
    return LastError(errno);
  }
  if (TargetLocked(Target)) return EBUSY;
  if (UseMoveFileEx()) {
    // The new file's bytes are on disk before its name replaces the old one.
    const int Fd = ::open(Source.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) return errno;
    const int Synced = ::fsync(Fd) == 0 ? 0 : errno;
    ::close(Fd);
    if (Synced != 0) return Synced;
    if (::rename(Source.c_str(), Target.c_str()) == 0) {
      FolderSync(Target);
      return 0;
    }
    // Another file system: a rename cannot reach it, and a plain copy over the document would
    // not be atomic.
    if (errno != EXDEV) return errno;
  }
  return CopyReplace(Source, Target);
}

}  // namespace iw
