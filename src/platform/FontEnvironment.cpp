// The stamp of the font environment.
#include "platform/FontEnvironment.h"

#include <dirent.h>
#include <link.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/Hashing.h"
#include "platform/KnownFolders.h"

namespace iw {

namespace {

// The libraries whose versions decide how a text is shaped, rasterised and measured.
constexpr const char* TextLibraries[] = {"libpango",      "libharfbuzz", "libfreetype",
                                         "libfontconfig", "libcairo",    "libfribidi"};
// Bounds on the walk, so that an odd folder tree (a link loop, a huge collection) costs little.
constexpr int MaxDepth = 8;
constexpr int MaxEntries = 20000;

void AddStat(TStableHasher& H, const struct stat& St) {
  H.Add(static_cast<uint64_t>(St.st_dev))
      .Add(static_cast<uint64_t>(St.st_ino))
      .Add(static_cast<uint64_t>(St.st_size))
      .Add(static_cast<uint64_t>(St.st_mtim.tv_sec))
      .Add(static_cast<uint64_t>(St.st_mtim.tv_nsec));
}

// The path and its identity and time, or only the path when it does not exist.
void AddPath(TStableHasher& H, const std::string& Path) {
  H.Add(Path);
  struct stat St {};
  if (::stat(Path.c_str(), &St) == 0) AddStat(H, St);
}

// Path and, below it, every folder; with Files, every file too (configuration files, whose edits
// leave their folder's time alone). Entries come in the order the file system lists them, which
// stays while the folder does not change.
void AddTree(TStableHasher& H, const std::string& Path, bool Files, int Depth, int& Entries) {
  struct stat St {};
  H.Add(Path);
  if (::stat(Path.c_str(), &St) != 0) return;
  AddStat(H, St);
  if (!S_ISDIR(St.st_mode) || Depth >= MaxDepth) return;
  DIR* Dir = ::opendir(Path.c_str());
  if (!Dir) return;
  while (const dirent* E = ::readdir(Dir)) {
    if (++Entries > MaxEntries) break;
    const std::string_view Name = E->d_name;
    if (Name == "." || Name == "..") continue;
    const bool Folder = E->d_type == DT_DIR || E->d_type == DT_LNK || E->d_type == DT_UNKNOWN;
    if (Folder || Files) AddTree(H, Path + "/" + std::string(Name), Files, Depth + 1, Entries);
  }
  ::closedir(Dir);
}

std::string Env(const char* Name) {
  const char* V = std::getenv(Name);
  return V ? V : "";
}

}  // namespace

TFontEnvironment ReadFontEnvironment() {
  TFontEnvironment E;
  E.Home = GetHomeDir();
  E.ConfigHome = GetUserConfigDir();
  E.DataHome = GetUserDataDir();
  E.FontconfigFile = Env("FONTCONFIG_FILE");
  E.FontconfigPath = Env("FONTCONFIG_PATH");
  E.FontconfigSysroot = Env("FONTCONFIG_SYSROOT");
  E.PangoCairoBackend = Env("PANGOCAIRO_BACKEND");
  return E;
}

uint64_t FontEnvironmentStamp(const TFontEnvironment& E) {
  TStableHasher H;
  H.Add("font environment 1");
  AddPath(H, "/proc/self/exe");
  dl_iterate_phdr(
      [](dl_phdr_info* Info, size_t, void* Data) {
        const std::string_view Name = Info->dlpi_name ? Info->dlpi_name : "";
        for (const char* Library : TextLibraries)
          if (Name.find(Library) != std::string_view::npos) {
            AddPath(*static_cast<TStableHasher*>(Data), std::string(Name));
            break;
          }
        return 0;
      },
      &H);
  for (const std::string* Value : {&E.Home, &E.ConfigHome, &E.DataHome, &E.FontconfigFile, &E.FontconfigPath,
                                   &E.FontconfigSysroot, &E.PangoCairoBackend})
    H.Add(*Value);
  int Entries = 0;
  AddTree(H, E.FontconfigPath.empty() ? std::string("/etc/fonts") : E.FontconfigPath, true, 0, Entries);
  if (!E.FontconfigFile.empty()) AddTree(H, E.FontconfigFile, true, 0, Entries);
  AddTree(H, E.ConfigHome + "/fontconfig", true, 0, Entries);
  AddTree(H, E.Home + "/.fonts.conf", true, 0, Entries);
  AddTree(H, E.Home + "/.fonts.conf.d", true, 0, Entries);
  for (const std::string& Fonts : {std::string("/usr/share/fonts"), std::string("/usr/local/share/fonts"),
                                   E.DataHome + "/fonts", E.Home + "/.fonts"})
    AddTree(H, Fonts, false, 0, Entries);
  return H.Hash();
}

}  // namespace iw
