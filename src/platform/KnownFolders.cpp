// The user's XDG folders, read from the environment each time.
#include "platform/KnownFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/Files.h"

namespace iw {

namespace {
// An unset, empty or relative value gives an empty string, so callers have one test for "not
// usable". The XDG specification likewise tells programs to ignore relative paths.
std::string EnvAbsolute(const char* Name) {
  const char* V = std::getenv(Name);
  if (!V || V[0] != '/') return {};
  return V;
}

// The size test keeps the root folder: "/home/u//" becomes "/home/u", but "//" stops at "/". An
// empty string passes through unchanged.
std::string StripTrailingSlashes(std::string P) {
  while (P.size() > 1 && P.back() == '/') P.pop_back();
  return P;
}

// Home + "/" + Sub without doubling the slash when the home folder is the root.
std::string BelowHome(std::string_view Sub) {
  std::string Home = GetHomeDir();
  if (Home == "/") Home.clear();
  return Home + "/" + std::string(Sub);
}

std::string XdgDir(const char* Var, const char* Fallback) {
  std::string Dir = EnvAbsolute(Var);
  if (Dir.empty()) Dir = BelowHome(Fallback);
  return StripTrailingSlashes(Dir);
}
}  // namespace

std::string GetHomeDir() {
  // Unlike the XDG variables, HOME is taken even when it is relative; only an unset or empty one
  // leads on to the password entry.
  if (const char* Home = std::getenv("HOME"); Home && Home[0]) return StripTrailingSlashes(Home);
  // sysconf answers -1 when it knows no limit; cast to size_t, that would ask for a huge buffer,
  // hence the fixed size in its place.
  long Size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> Buf(Size > 0 ? static_cast<size_t>(Size) : 16384);
  passwd Pw{};
  passwd* Found = nullptr;
  // A return of 0 with Found still null means that the user has no entry. pw_dir points into Buf,
  // so it is copied into a string before Buf goes out of scope.
  if (::getpwuid_r(::getuid(), &Pw, Buf.data(), Buf.size(), &Found) == 0 && Found && Found->pw_dir)
    return StripTrailingSlashes(Found->pw_dir);
  return "/";
}

std::string GetUserDataDir() {
  return XdgDir("XDG_DATA_HOME", ".local/share");
}
std::string GetUserConfigDir() {
  return XdgDir("XDG_CONFIG_HOME", ".config");
}
std::string GetUserCacheDir() {
  return XdgDir("XDG_CACHE_HOME", ".cache");
}

std::string GetTempDir() {
  std::string Dir = EnvAbsolute("TMPDIR");
  return Dir.empty() ? std::string("/tmp") : StripTrailingSlashes(Dir);
}

std::string GetUserDocumentsDir() {
  const std::string Home = GetHomeDir();
  std::string Text;
  try {
    // When this throws EFileError, Text stays empty, the loop below does not run and the answer is
    // the Documents folder below the home folder.
    Text = ReadFileBytes(GetUserConfigDir() + "/user-dirs.dirs", 1 << 20);
  } catch (const EFileError&) {
  }
  // Lines look like XDG_DOCUMENTS_DIR="$HOME/Documents"; the value is either below $HOME or
  // absolute, with shell escapes for '"', '\\', '$' and '`'. The last valid line wins.
  std::string Result;
  size_t Pos = 0;
  while (Pos < Text.size()) {
    size_t End = Text.find('\n', Pos);
    if (End == std::string::npos) End = Text.size();
    std::string_view Line(Text.data() + Pos, End - Pos);
    // Moved on before any of the "continue" lines, so a rejected line cannot be read again. After
    // a last line without a newline Pos is Text.size() + 1, which ends the loop.
    Pos = End + 1;
    while (!Line.empty() && (Line.front() == ' ' || Line.front() == '\t')) Line.remove_prefix(1);
    constexpr std::string_view Key = "XDG_DOCUMENTS_DIR";
    if (Line.substr(0, Key.size()) != Key) continue;
    Line.remove_prefix(Key.size());
    while (!Line.empty() && (Line.front() == ' ' || Line.front() == '\t')) Line.remove_prefix(1);
    // This also rejects longer names that merely start with the key, such as
    // XDG_DOCUMENTS_DIR2="/x".
    if (Line.empty() || Line.front() != '=') continue;
    Line.remove_prefix(1);
    while (!Line.empty() && (Line.front() == ' ' || Line.front() == '\t')) Line.remove_prefix(1);
    if (Line.empty() || Line.front() != '"') continue;
    Line.remove_prefix(1);
    std::string Value;
    bool Closed = false;
    for (size_t I = 0; I < Line.size(); ++I) {
      char C = Line[I];
      // The escaped character is taken literally, so \" does not close the value.
      if (C == '\\' && I + 1 < Line.size()) {
        Value += Line[++I];
      } else if (C == '"') {
        Closed = true;
        break;
      } else {
        Value += C;
      }
    }
    // A value without its closing quote is dropped and the result of an earlier line stands. Text
    // after the closing quote is not looked at.
    if (!Closed) continue;
    std::string Dir;
    // The name must end after $HOME: "$HOME/Docs" is expanded, "$HOMEX/Docs" is skipped.
    if (Value.rfind("$HOME", 0) == 0 && (Value.size() == 5 || Value[5] == '/'))
      Dir = (Home == "/" ? std::string() : Home) + Value.substr(5);
    else if (!Value.empty() && Value[0] == '/')
      Dir = Value;
    else
      continue;
    Result = StripTrailingSlashes(Dir);
  }
  return Result.empty() ? BelowHome("Documents") : Result;
}

}  // namespace iw
