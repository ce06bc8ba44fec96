// Where the program keeps its data: the per-user data folders with their fixed subfolders, the
// product folder in the user's documents, and the registry path below which all settings live.
// Every other module takes its folders from AppPaths() or the functions here.
#pragma once

#include <string>
#include <string_view>

namespace iw {

inline constexpr const char* MakerFolderName = "HalvornTools";
inline constexpr const char* ProductFolderName = "Ideaweave";

// The data folder of a settings version, "<data>/HalvornTools/Ideaweave/<Major>.0/", made on its
// first request in a run (a failure is shown once as a notice; the path is returned anyway).
// There is no separate roaming folder on Linux: both give the XDG data folder's version folder.
std::string GetAppDataDir(int Major);
std::string GetLocalAppDataDir(int Major);
std::string GetProductAppDataDir(std::string_view Product, int Major);
std::string GetProductLocalAppDataDir(std::string_view Product, int Major);
// The user's documents folder + "/Ideaweave", without a trailing "/"; not created.
std::string GetDocumentsProductDir();
// "Software\Halvorn\Ideaweave\<Major>.0" below version 2, "Software\Halvorn Tools\Ideaweave\<Major>.0"
// from version 2 on.
std::string GetSettingsRegistryKey(int Major);

// The folder layout of one settings version; every folder ends with "/".
class TAppPaths {
 public:
  virtual ~TAppPaths() = default;
  TAppPaths(const TAppPaths&) = delete;
  TAppPaths& operator=(const TAppPaths&) = delete;

  std::string ClipboardFolder;
  std::string CustomIconsFolder;
  std::string ImageSourcesFolder;
  std::string LocalImagesFolder;
  std::string ScratchFolder;
  std::string SettingsFolder;
  std::string SpellingFolder;
  std::string StylesFolder;

  // Creates every folder of the layout with missing parents.
  virtual void ForceFolders() {}
  // Deletes the files directly inside ScratchFolder; subfolders and their content stay, failures
  // are ignored.
  void ClearScratchFolder();

 protected:
  TAppPaths() = default;
  virtual void BuildPaths() = 0;
};

// Settings version 2, the program's own layout below GetLocalAppDataDir(2).
class TIW2AppPaths : public TAppPaths {
 public:
  // Builds the paths and empties Scratch; creates no folder of the layout.
  TIW2AppPaths();
  void ForceFolders() override;

 protected:
  void BuildPaths() override;
};

// The layout of version 1, built while its settings are converted.
class TIW1AppPaths : public TAppPaths {
 public:
  TIW1AppPaths();
  void ForceFolders() override;

  std::string MapStoreSetting;  // the registry value "MindMapStore" as read
  std::string MapStoreFolder;   // with a trailing "/"

 protected:
  void BuildPaths() override;
};

// The first version's map store folder as TIW1AppPaths finds it, without making the layout (which
// empties its Scratch folder).
std::string GetV1MapStoreFolder();

// The program-wide layout; made by the start-up sequence (MakeAppPaths), nullptr before.
TIW2AppPaths* AppPaths();
// Makes the program-wide version-2 layout (replacing an earlier one) and returns it.
TIW2AppPaths& MakeAppPaths();
void FreeAppPaths();

}  // namespace iw
