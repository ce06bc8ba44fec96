// The data folder layouts, the documents folder and the settings registry path.
#include "foundation/IWPaths.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <vector>

#include "foundation/FileUtil.h"
#include "foundation/FoundationServices.h"
#include "platform/MainLoop.h"
#include "platform/Notices.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {
// The data folders requested in this run: each is tested and made at most once.
std::set<std::string>& RequestedDataDirs() {
  AssertMainThread();
  static std::set<std::string> Dirs;
  return Dirs;
}

// The path enters the set before the test, so a second request returns it without touching the
// disk, even when the folder has been removed since.
std::string RequestDataDir(std::string Path, const char* FailureText) {
  if (RequestedDataDirs().insert(Path).second && !IsExistingDirectory(Path)) {
    // The call's own result is not looked at; the folder test after it decides whether the notice
    // appears.
    g_mkdir_with_parents(Path.c_str(), 0755);
    if (!IsExistingDirectory(Path)) ShowNotice(TNoticeKind::nkError, std::string(FailureText) + "\n" + Path);
  }
  return Path;
}

void ForceFolder(const std::string& Path) {
  if (!Path.empty()) g_mkdir_with_parents(Path.c_str(), 0755);
}

// Gives a reference to the owning pointer itself, so that MakeAppPaths can replace the layout and
// FreeAppPaths can reset it in the one shared place.
std::unique_ptr<TIW2AppPaths>& GlobalPaths() {
  AssertMainThread();
  return FoundationServices().AppPaths;
}
}  // namespace

std::string GetProductAppDataDir(std::string_view Product, int Major) {
  // The "/" is added here because BuildPaths appends bare subfolder names to the result.
  return RequestDataDir(GetAppDataVersionPath(MakerFolderName, Product, Major, 0) + "/",
                        "Unable to create App Data Directory");
}

std::string GetProductLocalAppDataDir(std::string_view Product, int Major) {
  return RequestDataDir(GetLocalAppDataVersionPath(MakerFolderName, Product, Major, 0) + "/",
                        "Unable to create Local App Data Directory");
}

std::string GetAppDataDir(int Major) {
  return GetProductAppDataDir(ProductFolderName, Major);
}

std::string GetLocalAppDataDir(int Major) {
  return GetProductLocalAppDataDir(ProductFolderName, Major);
}

std::string GetDocumentsProductDir() {
  return IncludeTrailingPathDelimiter(GetDocumentsPath()) + ProductFolderName;
}

std::string GetSettingsRegistryKey(int Major) {
  if (Major < 2) return Format("%s\\%d.0", "Software\\Halvorn\\Ideaweave", Major);
  return Format("Software\\Halvorn Tools\\Ideaweave\\%d.0", Major);
}

void TAppPaths::ClearScratchFolder() {
  // An empty path or a lone "/" ends here, so an unset layout deletes nothing and the root folder
  // is not scanned.
  if (ScratchFolder.size() <= 1) return;
  std::string Dir = ExcludeTrailingPathDelimiter(ScratchFolder);
  DIR* D = ::opendir(Dir.c_str());
  if (!D) return;
  // Names are collected first and deleted after the folder is closed, because removing entries
  // during a readdir scan leaves it unspecified what the scan still returns.
  std::vector<std::string> Files;
  while (dirent* E = ::readdir(D)) {
    std::string Name = E->d_name;
    if (Name == "." || Name == "..") continue;
    struct stat St {};
    // a link is deleted as a link, never followed
    if (::fstatat(::dirfd(D), E->d_name, &St, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(St.st_mode))
      Files.push_back(Dir + "/" + Name);
  }
  ::closedir(D);
  for (const std::string& F : Files) ::unlink(F.c_str());
}

TIW2AppPaths::TIW2AppPaths() {
  // Must run before ClearScratchFolder, which reads ScratchFolder. Called from a constructor, the
  // virtual call reaches this class's own BuildPaths, not an override further down.
  BuildPaths();
  ClearScratchFolder();
}

void TIW2AppPaths::BuildPaths() {
  // This call makes the version folder itself if need be; the subfolders below stay mere strings
  // until ForceFolders.
  const std::string Local = GetLocalAppDataDir(2);
  ClipboardFolder = Local + "Clipboard/";
  CustomIconsFolder = Local + "Custom Icons/";
  ImageSourcesFolder = Local + "Image Sources/";
  LocalImagesFolder = Local + "Local Images/";
  ScratchFolder = Local + "Scratch/";
  SettingsFolder = Local + "Settings/";
  SpellingFolder = Local + "Spelling/";
  StylesFolder = Local + "Styles/";
}

void TIW2AppPaths::ForceFolders() {
  for (const std::string* F : {&StylesFolder, &LocalImagesFolder, &CustomIconsFolder, &ClipboardFolder, &ScratchFolder,
                               &SettingsFolder, &SpellingFolder, &ImageSourcesFolder})
    ForceFolder(*F);
}

TIW1AppPaths::TIW1AppPaths() {
  BuildPaths();
  ClearScratchFolder();
}

namespace {
// The registry value "MindMapStore" of the first version's key as read, and the folder it names
// (expanded, absolute, with a trailing "/"); the folder is empty when the value is missing, empty
// or unreadable.
std::string ReadV1MapStoreSetting(std::string& Setting) {
  try {
    TRegistry Reg;
    if (Reg.OpenKeyReadOnly("\\" + GetSettingsRegistryKey(1)) && Reg.ValueExists("MindMapStore")) {
      // Setting keeps the raw text even when no folder can be made from it, so the caller can tell
      // what was configured from what is used.
      Setting = Reg.ReadString("MindMapStore");
      if (!Setting.empty()) {
        // Variables are expanded before the drive test, since the start of the path may itself
        // come from one.
        std::string Expanded = ExpandEnvironmentVars(Setting);
        std::string Absolute;
        if (!HasDrive(Expanded)) {
          // With a null buffer getcwd allocates the result, which is why it is freed below; on
          // failure it gives null and "/" serves as the base. In /home/u the value "Maps" becomes
          // "/home/u/Maps".
          char* Cwd = ::getcwd(nullptr, 0);
          std::string Base = Cwd ? Cwd : "/";
          std::free(Cwd);
          Expanded = IncludeTrailingPathDelimiter(Base) + Expanded;
        }
        if (CombineAndCanonicalize("/", Expanded, Absolute)) return IncludeTrailingPathDelimiter(Absolute);
      }
    }
  } catch (const ERegistryException&) {
  }
  // A missing key or value, an empty value, a path that cannot be combined and a registry
  // exception all end here; callers take the empty result as the sign to use the version 1 data
  // folder.
  return {};
}
}  // namespace

std::string GetV1MapStoreFolder() {
  std::string Setting;
  std::string Folder = ReadV1MapStoreSetting(Setting);
  // The same fallback as in TIW1AppPaths::BuildPaths; the two must stay alike for both to name the
  // same folder.
  return Folder.empty() ? GetAppDataDir(1) : Folder;
}

void TIW1AppPaths::BuildPaths() {
  MapStoreFolder = ReadV1MapStoreSetting(MapStoreSetting);
  const std::string Local = GetLocalAppDataDir(1);
  const std::string Roaming = GetAppDataDir(1);
  // Settled before the lines below, because the images and styles folders derive from it: with a
  // store of "/maps/" they are "/maps/Images/" and "/maps/", whatever the data folder is.
  if (MapStoreFolder.empty()) MapStoreFolder = Roaming;
  ClipboardFolder = Local + "Clipboard/";
  CustomIconsFolder = Local + "Custom Icons/";
  ImageSourcesFolder = Local + "Image Sources/";
  LocalImagesFolder = MapStoreFolder + "Images/";
  ScratchFolder = Local + "Scratch/";
  SettingsFolder = Local;
  SpellingFolder = Roaming;
  StylesFolder = MapStoreFolder;
}

void TIW1AppPaths::ForceFolders() {
  // StylesFolder is not listed because BuildPaths makes it equal to MapStoreFolder, which is.
  for (const std::string* F : {&MapStoreFolder, &LocalImagesFolder, &CustomIconsFolder, &ClipboardFolder,
                               &ScratchFolder, &SettingsFolder, &SpellingFolder, &ImageSourcesFolder})
    ForceFolder(*F);
}

TIW2AppPaths* AppPaths() {
  return GlobalPaths().get();
}

TIW2AppPaths& MakeAppPaths() {
  // The new layout is complete, its Scratch folder emptied, before the old one is freed; pointers
  // got earlier from AppPaths() end with the old one.
  GlobalPaths() = std::make_unique<TIW2AppPaths>();
  return *GlobalPaths();
}

void FreeAppPaths() {
  GlobalPaths().reset();
}

}  // namespace iw
