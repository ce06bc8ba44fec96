// Files, folders and the shell.
#include "foundation/FileUtil.h"

#include <dirent.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "foundation/CairoBase.h"
#include "foundation/HVStrUtils.h"
#include "platform/Files.h"
#include "platform/GLibMemory.h"
#include "platform/KnownFolders.h"
#include "platform/Notices.h"
#include "platform/SysUtils.h"
#include "platform/Utf8.h"

namespace iw {

namespace {

// Path functions here work on the text alone, cutting at the last slash or splitting into segments
// and joining them again, while the rest ask the system or GIO. Functions that write documents
// fill a replacement file first and commit it under the final name as their last step, so an error
// while writing never reaches the old file. Opening runs from ShellExecuteFile through
// OpenWithDefaultHandler to DefaultHandlerTarget, which decides what may be opened, and a failure
// travels back as text that is empty on success. No state is kept between calls.
constexpr size_t MaxPathBytes = PATH_MAX;

// The segments of a path with "." and ".." resolved; false when ".." climbs above the start.
bool NormalizeSegments(std::string_view Path, std::vector<std::string_view>& Segments) {
  // The segments are views into Path, so the text behind Path must outlive them; callers keep
  // joined text in a named variable for that reason.
  Segments.clear();
  size_t Pos = 0;
  while (Pos <= Path.size()) {
    size_t End = Path.find('/', Pos);
    if (End == std::string_view::npos) End = Path.size();
    std::string_view Seg = Path.substr(Pos, End - Pos);
    Pos = End + 1;
    // Doubled, leading and trailing slashes give empty segments, which vanish here: "/a//b/"
    // becomes "a", "b".
    if (Seg.empty() || Seg == ".") continue;
    if (Seg == "..") {
      // "/a/../.." fails here: the first ".." removes "a" and the second finds nothing left to
      // remove.
      if (Segments.empty()) return false;
      Segments.pop_back();
      continue;
    }
    Segments.push_back(Seg);
  }
  return true;
}

// Puts a slash before each segment, so the result is rooted and has no trailing slash; no segments
// at all stand for the root itself.
std::string JoinAbsolute(const std::vector<std::string_view>& Segments) {
  if (Segments.empty()) return "/";
  std::string Out;
  for (std::string_view S : Segments) {
    Out += '/';
    Out += S;
  }
  return Out;
}

// Index just after the last slash, 0 without a slash. For a path ending in a slash it equals the
// size, so the name part is empty.
size_t NamePartStart(std::string_view Path) {
  size_t P = Path.find_last_of('/');
  return P == std::string_view::npos ? 0 : P + 1;
}

// Uses lstat, so a link whose target is missing still counts as an entry that occupies the name.
// Any failure of lstat counts as absent.
bool EntryExists(const std::string& Path) {
  struct stat St {};
  return ::lstat(Path.c_str(), &St) == 0;
}

// Takes the text before the first colon as a scheme, in lower case, when it starts with a letter
// and has at least two characters; "c:x" therefore has none. A slash before the colon rules a
// scheme out, so "/a/b:c" stays a path. Scheme is left unchanged on false.
bool SchemeOf(std::string_view Text, std::string& Scheme) {
  size_t Colon = Text.find(':');
  if (Colon == std::string_view::npos || Colon < 2) return false;
  for (size_t I = 0; I < Colon; ++I) {
    char C = Text[I];
    bool Ok = (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') ||
              (I > 0 && ((C >= '0' && C <= '9') || C == '+' || C == '-' || C == '.'));
    if (!Ok) return false;
  }
  Scheme = AsciiLowerCase(Text.substr(0, Colon));
  return true;
}

}  // namespace

// --- Names and paths

std::string ExtractFileName(std::string_view Path) {
  return std::string(Path.substr(NamePartStart(Path)));
}

std::string ExtractFilePath(std::string_view Path) {
  return std::string(Path.substr(0, NamePartStart(Path)));
}

std::string ExtractFileExt(std::string_view Path) {
  size_t Start = NamePartStart(Path);
  size_t Dot = Path.find_last_of('.');
  // The last dot may belong to a folder: in "/a.b/map" the dot is at 2 and the name starts at 5,
  // so there is no extension.
  if (Dot == std::string_view::npos || Dot < Start) return {};
  return std::string(Path.substr(Dot));
}

std::string FileNameWithoutExt(std::string_view Path) {
  std::string Name = ExtractFileName(Path);
  return Name.substr(0, Name.size() - ExtractFileExt(Name).size());
}

std::string IncludeTrailingPathDelimiter(std::string_view Path) {
  std::string P(Path);
  if (!P.empty() && P.back() != '/') P += '/';
  return P;
}

// Removes repeated slashes too, but keeps the last remaining character, so "/" stays the root
// instead of becoming empty.
std::string ExcludeTrailingPathDelimiter(std::string_view Path) {
  std::string P(Path);
  while (P.size() > 1 && P.back() == '/') P.pop_back();
  return P;
}

bool HasDrive(std::string_view Path) {
  return !Path.empty() && Path.front() == '/';
}

bool GetRelativePath(std::string_view ToFile, std::string_view FromFolder, std::string& Relative) {
  Relative.clear();
  if (!HasDrive(ToFile) || !HasDrive(FromFolder)) return false;
  std::vector<std::string_view> To, From;
  if (!NormalizeSegments(ToFile, To) || !NormalizeSegments(FromFolder, From)) return false;
  // Skips the leading folders both paths share, then climbs once for each folder left in From.
  // From "/a/c" to "/a/b/x.iwdx" one segment is shared, which gives ".." and then "/b/x.iwdx".
  size_t Common = 0;
  while (Common < To.size() && Common < From.size() && To[Common] == From[Common]) ++Common;
  std::string Result;
  for (size_t I = Common; I < From.size(); ++I) Result += Result.empty() ? ".." : "/..";
  // Nothing to climb means the file lies in or below the folder, and the result starts with "./".
  if (Result.empty()) Result = ".";
  for (size_t I = Common; I < To.size(); ++I) {
    Result += '/';
    Result += To[I];
  }
  if (Result.size() > MaxPathBytes) return false;
  Relative = std::move(Result);
  return true;
}

bool CombineAndCanonicalize(std::string_view Folder, std::string_view Relative, std::string& Path) {
  Path.clear();
  if (Folder.empty()) return false;
  std::string Rel(Relative);
  for (char& C : Rel)
    if (C == '\\') C = '/';
  // A leading slash in Relative does not restart at the root: "/a" with "/b" gives "/a/b", because
  // the empty segment between them is dropped.
  std::string Joined = IncludeTrailingPathDelimiter(Folder) + Rel;
  std::vector<std::string_view> Segments;
  if (!NormalizeSegments(Joined, Segments)) return false;
  std::string Result = JoinAbsolute(Segments);
  if (!HasDrive(Folder)) {
    // a relative folder stays relative
    Result.erase(0, 1);
    // A folder such as "docs" with ".." leaves no segments, and "." keeps the result a usable
    // relative path.
    if (Result.empty()) Result = ".";
  }
  if (Result.size() > MaxPathBytes) return false;
  Path = std::move(Result);
  return true;
}

bool IsExistingDirectory(const std::string& Path) {
  struct stat St {};
  return !Path.empty() && ::stat(Path.c_str(), &St) == 0 && S_ISDIR(St.st_mode);
}

bool FileExistsQuiet(const std::string& FileName) {
  struct stat St {};
  return !FileName.empty() && ::stat(FileName.c_str(), &St) == 0 && !S_ISDIR(St.st_mode);
}

static bool IsInvalidFileNameChar(unsigned char C) {
  // The parameter is unsigned so that the bytes of UTF-8 characters, 128 and above, do not look
  // like negative values below 32.
  if (C < 32) return true;
  switch (C) {
    case '"':
    case '*':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '\\':
    case '|':
      return true;
    default:
      return false;
  }
}

bool HasInvalidFileNameChars(std::string_view Name) {
  for (char C : Name)
    if (IsInvalidFileNameChar(static_cast<unsigned char>(C))) return true;
  return false;
}

std::string ReplaceInvalidFileNameChars(std::string_view Name, std::string_view Replacement) {
  std::string Out;
  Out.reserve(Name.size());
  for (char C : Name) {
    if (IsInvalidFileNameChar(static_cast<unsigned char>(C)))
      Out += Replacement;
    else
      Out += C;
  }
  return Out;
}

std::string LimitFileNameLength(std::string_view Name) {
  std::string Result(Name);
  // A UTF-16 unit takes at most three bytes in UTF-8, so 79 units of well-formed text need at most
  // 237 bytes; the byte cut that follows is a bound of its own.
  if (Utf16Length(Result) >= 80) Result = Utf16Left(Result, 79);
  if (Result.size() > MaxFileNameBytes) Result = std::string(Utf8PrefixBytes(Result, MaxFileNameBytes));
  return Result;
}

std::string CleanDocumentName(std::string_view Text) {
  // Line breaks must become blanks before the invalid characters go, since they are control
  // characters themselves: "a", break, "b" gives "a b" and not "ab".
  std::string Name = ReplaceInvalidFileNameChars(ReplaceLineBreaks(Text, " "), "");
  std::erase(Name, '\x7F');
  TCharSet Edges = CharRange(0, 32);
  Edges.set('.');
  // Trimmed again after the cut, which may end on a blank.
  return TrimCharSet(LimitFileNameLength(TrimCharSet(Name, Edges)), Edges);
}

std::string MakeUniqueFileName(const std::string& FileName) {
  if (!EntryExists(FileName)) return FileName;
  const std::string Ext = ExtractFileExt(FileName);
  // The counter goes between stem and extension: "/d/map.iwdx" is tried as "/d/map(1).iwdx", then
  // "/d/map(2).iwdx".
  const std::string Stem = FileName.substr(0, FileName.size() - Ext.size());
  for (int N = 1;; ++N) {
    std::string Candidate = Format("%s(%d)%s", Stem, N, Ext);
    // Stopping at INT_MAX keeps N from overflowing; that last candidate is returned even if it is
    // taken.
    if (!EntryExists(Candidate) || N == INT_MAX) return Candidate;
  }
}

std::string ExpandEnvironmentVars(std::string_view S) {
  std::string Out;
  size_t I = 0;
  while (I < S.size()) {
    if (S[I] != '%') {
      Out += S[I++];
      continue;
    }
    size_t J = S.find('%', I + 1);
    // A "%" without a partner is ordinary text, so the remainder is copied as it is.
    if (J == std::string_view::npos) {
      Out.append(S.substr(I));
      break;
    }
    std::string Name(S.substr(I + 1, J - I - 1));
    const char* Value = Name.empty() ? nullptr : std::getenv(Name.c_str());
    if (Value) {
      // The value is appended without being scanned again, so a "%" inside it starts no further
      // replacement.
      Out += Value;
      I = J + 1;
    } else {
      // the closing "%" may open the next name
      Out += '%';
      Out += Name;
      // With "%x%HOME%" and x not set, "%x" is copied and scanning resumes at the second "%", so
      // HOME is still replaced.
      I = J;
    }
    // Once the output is longer than a path may be, the remaining text is dropped.
    if (Out.size() > MaxPathBytes) break;
  }
  return Out;
}

// --- Program and special folders

std::string GetModuleFileNameStr() {
  char Buf[PATH_MAX];
  // readlink writes no terminating zero, so the string is built from the returned length. A
  // failure gives "", and the folder functions then return "" too.
  ssize_t N = ::readlink("/proc/self/exe", Buf, sizeof Buf);
  return N > 0 ? std::string(Buf, static_cast<size_t>(N)) : std::string();
}

std::string GetModuleFolder() {
  return ExtractFilePath(GetModuleFileNameStr());
}

std::string GetExeFolder() {
  return GetModuleFolder();
}

std::string GetAppDataPath() {
  return GetUserDataDir();
}
std::string GetLocalAppDataPath() {
  return GetUserDataDir();
}
std::string GetCommonAppDataPath() {
  return GetUserDataDir();
}
std::string GetDocumentsPath() {
  return GetUserDocumentsDir();
}

std::string GetAppDataVersionPath(std::string_view Company, std::string_view Product, int Major, int Minor) {
  return Format("%s/%s/%s/%d.%d", GetAppDataPath(), Company, Product, Major, Minor);
}

std::string GetLocalAppDataVersionPath(std::string_view Company, std::string_view Product, int Major, int Minor) {
  return Format("%s/%s/%s/%d.%d", GetLocalAppDataPath(), Company, Product, Major, Minor);
}

// --- Files, folders and the shell

void CopyFileByStream(const std::string& Source, const std::string& Target) {
  // The error code is a parameter because the close and unlink calls made before raising may
  // overwrite errno.
  auto Raise = [](const char* What, const std::string& Name, int Code) {
    throw EFileError(Format("%s \"%s\": %s", What, Name, ErrnoText(Code)));
  };
  int In = ::open(Source.c_str(), O_RDONLY | O_CLOEXEC);
  if (In < 0) Raise("Cannot open file", Source, errno);
  TReplacementFile Out;
  std::string Replaced;
  // Both calls may throw while the source is already open, so it is closed before the exception
  // goes on.
  try {
    Replaced = ReplacementTarget(Target);
    Out = CreateReplacementFile(Replaced);
  } catch (...) {
    ::close(In);
    throw;
  }
  // Usable only once the replacement file exists. It closes both files, removes the replacement
  // and always ends in an exception, so the copy loop never continues after it.
  auto Fail = [&](const char* What, const std::string& Name, int Code) {
    ::close(In);
    ::close(Out.Fd);
    ::unlink(Out.Name.c_str());
    Raise(What, Name, Code);
  };
  std::vector<char> Buf(1 << 16);
  for (;;) {
    ssize_t N = ::read(In, Buf.data(), Buf.size());
    if (N < 0) {
      // A read interrupted by a signal has transferred nothing and is simply repeated.
      if (errno == EINTR) continue;
      Fail("Cannot read file", Source, errno);
    }
    if (N == 0) break;
    if (const int Code = WriteAll(Out.Fd, std::string_view(Buf.data(), static_cast<size_t>(N))))
      Fail("Cannot write file", Target, Code);
  }
  ::close(In);
  // Closing can report a write error the system had delayed, so it is checked before the commit;
  // errno is saved before unlink can change it.
  if (::close(Out.Fd) != 0) {
    int E = errno;
    ::unlink(Out.Name.c_str());
    Raise("Cannot write file", Target, E);
  }
  CommitReplacementFile(Out.Name, Replaced);
}

std::string CreateTempFileName(std::string_view Prefix) {
  // Invalid characters go before the cut, so they do not use up the three places: "a/bcd" gives
  // "abc".
  std::string Pre = CodePointLeft(ReplaceInvalidFileNameChars(Prefix, ""), 3);
  std::string Template = GetTempDir() + "/" + Pre + "XXXXXX.tmp";
  // The 4 is the length of ".tmp", which must follow the six X. mkstemps overwrites the X inside
  // Template and creates the file, which stays behind to hold the name until the caller removes
  // it.
  int Fd = ::mkstemps(Template.data(), 4);
  if (Fd < 0) throw Exception("GetTempFileName API failed. " + ErrnoText(errno));
  ::close(Fd);
  return Template;
}

void DeleteFolderQuiet(const std::string& Path) {
  if (Path.empty()) return;
  // With a trailing slash lstat would follow a link to its folder, and the link test below would
  // miss it.
  std::string Root = ExcludeTrailingPathDelimiter(Path);
  struct stat St {};
  if (::lstat(Root.c_str(), &St) != 0) return;
  if (S_ISLNK(St.st_mode)) {
    ::unlink(Root.c_str());
    return;
  }
  // A plain file given as Path is left alone.
  if (!S_ISDIR(St.st_mode)) return;
  // A folder is pushed once to empty it and stays on the stack until its subfolders are gone.
  struct TItem {
    std::string Path;
    bool Emptied;
  };
  std::vector<TItem> Stack{{Root, false}};
  while (!Stack.empty()) {
    // Seen for the second time, the folder has had its subfolders handled, as they lay above it on
    // the stack. If something could not be deleted, rmdir fails and the folder stays.
    if (Stack.back().Emptied) {
      ::rmdir(Stack.back().Path.c_str());
      Stack.pop_back();
      continue;
    }
    Stack.back().Emptied = true;
    // A copy, because pushing the subfolders may reallocate the stack and invalidate a reference
    // into it.
    const std::string Dir = Stack.back().Path;
    int Fd = ::open(Dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Emptied is already set, so the next round tries rmdir and pops the folder; an unreadable
    // folder cannot keep the loop running.
    if (Fd < 0) continue;
    // On success the stream owns Fd and closedir closes it; only the failure branch closes it
    // directly.
    DIR* D = ::fdopendir(Fd);
    if (!D) {
      ::close(Fd);
      continue;
    }
    // Subfolders are gathered by name and pushed after closedir, so one directory at most is open
    // at a time, however deep the tree is.
    std::vector<std::string> SubFolders;
    while (dirent* E = ::readdir(D)) {
      std::string_view Name = E->d_name;
      if (Name == "." || Name == "..") continue;
      struct stat ESt {};
      if (::fstatat(Fd, E->d_name, &ESt, AT_SYMLINK_NOFOLLOW) != 0) continue;
      if (S_ISDIR(ESt.st_mode))
        SubFolders.emplace_back(E->d_name);
      else
        ::unlinkat(Fd, E->d_name, 0);  // files and links themselves, never what a link points to
    }
    ::closedir(D);
    for (auto& Sub : SubFolders) Stack.push_back({Dir + "/" + Sub, false});
  }
}

namespace {

TGObjectHandle FileOf(const std::string& Path) {
  return TGObjectHandle(G_OBJECT(g_file_new_for_path(ExcludeTrailingPathDelimiter(Path).c_str())), TAdopt{});
}

}  // namespace

TPlaceState PlaceStateOf(const std::string& Path) {
  const std::string Trimmed = ExcludeTrailingPathDelimiter(Path);
  if (Trimmed.empty()) return TPlaceState::psGone;
  if (EntryExists(Trimmed)) return TPlaceState::psPresent;
  const std::string Folder = ExcludeTrailingPathDelimiter(ExtractFilePath(Trimmed));
  // For "/mnt/usb/map" a missing "/mnt/usb" means unreachable, while an existing one means the
  // entry is gone. A bare name has no folder part to test and counts as gone.
  return Folder.empty() || IsExistingDirectory(Folder) ? TPlaceState::psGone : TPlaceState::psUnreachable;
}

bool CanMoveToTrash(const std::string& Path) {
  if (Path.empty()) return false;
  const TGObjectHandle File = FileOf(Path);
  // Errors are not asked for: a failed query gives a null Info, which the return below turns into
  // false. Links are not followed, so the answer concerns the link itself.
  const TGObjectHandle Info(G_OBJECT(g_file_query_info(G_FILE(File.Get()), G_FILE_ATTRIBUTE_ACCESS_CAN_TRASH,
                                                       G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, nullptr)),
                            TAdopt{});
  return Info.Get() && g_file_info_get_attribute_boolean(G_FILE_INFO(Info.Get()), G_FILE_ATTRIBUTE_ACCESS_CAN_TRASH);
}

void MoveToTrash(const std::string& Path) {
  const TGObjectHandle File = FileOf(Path);
  GError* Err = nullptr;
  if (g_file_trash(G_FILE(File.Get()), nullptr, &Err)) return;
  // The message is copied before g_error_free releases it.
  const std::string Reason = Err ? Err->message : "the trash refused it";
  if (Err) g_error_free(Err);
  throw EFileError(Format("Cannot move \"%s\" to the trash: %s", Path, Reason));
}

void ReplaceFileTrashingOld(const std::string& FileName, std::string_view Data) {
  const TReplacementFile Temp = CreateReplacementFile(FileName);
  // Code keeps the first error; the file is closed in either case, and a close error counts only
  // if nothing failed earlier.
  int Code = WriteAll(Temp.Fd, Data);
  if (Code == 0 && ::fsync(Temp.Fd) != 0) Code = errno;
  if (::close(Temp.Fd) != 0 && Code == 0) Code = errno;
  if (Code != 0) {
    ::unlink(Temp.Name.c_str());
    throw EFileError(Format("Cannot write file \"%s\": %s", FileName, ErrnoText(Code)));
  }
  // The new content is complete on disk: the old file may go.
  try {
    MoveToTrash(FileName);
  } catch (...) {
    ::unlink(Temp.Name.c_str());
    throw;
  }
  // Runs after the old file has left for the trash, so the new file takes a name that is free.
  CommitReplacementFile(Temp.Name, FileName);
}

// Only the scheme is checked, and in any letter case, since SchemeOf lowers it; the remainder of
// the address is not examined.
bool IsAllowedWebAddress(std::string_view Text) {
  std::string Scheme;
  if (!SchemeOf(Text, Scheme)) return false;
  return Scheme == "http" || Scheme == "https" || Scheme == "mailto" || Scheme == "file";
}

TDefaultHandlerTarget DefaultHandlerTarget(std::string_view Verb, std::string_view FileName,
                                           std::string_view Directory) {
  if (!Verb.empty() && !SameTextAscii(Verb, "open") && !SameTextAscii(Verb, "explore"))
    return {{}, Format("The action \"%s\" is not supported.", Verb)};
  // Blanks around the text only decide whether it is an address; a path is taken exactly as given,
  // so that the file opened is the file a caller checked ("setup.exe " is not "setup.exe").
  const std::string Text = Trim(FileName);
  if (Text.empty()) return {{}, "Nothing to open."};
  std::string Scheme;
  if (IsAllowedWebAddress(Text)) return {Text, {}};
  // Allowed schemes have returned already, so any other scheme is refused here, before the file
  // system is asked: "notes:1.txt" is refused even if such a file exists, while "/a/notes:1.txt"
  // is a path.
  if (SchemeOf(Text, Scheme))
    return {{}, Format("\"%s\" cannot be opened: addresses of this kind are not allowed.", Text)};
  std::string Path(FileName);
  if (!HasDrive(Path)) {
    std::string Base = Directory.empty() ? std::string() : IncludeTrailingPathDelimiter(Directory);
    Path = Base + Path;
  }
  struct stat St {};
  if (::stat(Path.c_str(), &St) != 0) return {{}, Format("\"%s\" cannot be opened: %s", Path, ErrnoText(errno))};
  GError* Err = nullptr;
  // g_filename_to_uri accepts absolute paths only, so a path still relative, because Directory is
  // empty or relative itself, ends in the failure below.
  const TGMemory<gchar> U(g_filename_to_uri(Path.c_str(), nullptr, &Err));
  if (!U) {
    std::string Msg = Err ? Err->message : "invalid file name";
    if (Err) g_error_free(Err);
    return {{}, Format("\"%s\" cannot be opened: %s", Path, Msg)};
  }
  return {U.get(), {}};
}

std::string OpenWithDefaultHandler(std::string_view Verb, std::string_view FileName, std::string_view Directory) {
  const TDefaultHandlerTarget Target = DefaultHandlerTarget(Verb, FileName, Directory);
  if (!Target.Failure.empty()) return Target.Failure;
  GError* Err = nullptr;
  if (g_app_info_launch_default_for_uri(Target.Uri.c_str(), nullptr, &Err)) return {};
  std::string Msg = Err ? Err->message : "no application";
  if (Err) g_error_free(Err);
  return Format("\"%s\" cannot be opened: %s", Trim(FileName), Msg);
}

bool ShellExecuteFile(void* /*Window*/, std::string_view Verb, std::string_view FileName, bool ShowErrors,
                      int /*ShowCommand*/, std::string_view Directory, std::string_view /*Parameters*/) {
  // Blank text returns false without a notice, even with ShowErrors.
  if (Trim(FileName).empty()) return false;
  const std::string Failure = OpenWithDefaultHandler(Verb, FileName, Directory);
  if (Failure.empty()) return true;
  if (ShowErrors) ShowNotice(TNoticeKind::nkError, Failure);
  return false;
}

}  // namespace iw
