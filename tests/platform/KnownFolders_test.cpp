// The user's XDG folders, moved by the environment.
#include "platform/KnownFolders.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TestKit.h"

using namespace iw;

// Trailing slashes are cut from what the environment gives, so "/x/tmp//" comes back as "/x/tmp".
// An unset, empty or relative value counts as absent and the default takes its place.
TEST(KnownFolders, BaseDirectoriesFollowTheEnvironment) {
  const struct {
    const char* Name;
    const char* Data;    // XDG_DATA_HOME, nullptr unset
    const char* Config;  // XDG_CONFIG_HOME
    const char* Tmp;     // TMPDIR
    std::string WantData, WantConfig, WantTmp;
  } Cases[] = {
      {"unset", nullptr, nullptr, nullptr, "/h/.local/share", "/h/.config", "/tmp"},
      {"set", "/x/data/", "/x/cfg", "/x/tmp//", "/x/data", "/x/cfg", "/x/tmp"},
      {"empty", "", "", "", "/h/.local/share", "/h/.config", "/tmp"},
      {"relative is ignored", "rel/data", "./cfg", "tmp", "/h/.local/share", "/h/.config", "/tmp"},
  };
  // The slash at the end is deliberate: the defaults are built on the cleaned home folder, so
  // "/h/" must give "/h/.config" and not "/h//.config".
  iwtest::TScopedEnv Home("HOME", "/h/");
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    iwtest::TScopedEnv D("XDG_DATA_HOME", C.Data), Cf("XDG_CONFIG_HOME", C.Config), T("TMPDIR", C.Tmp);
    EXPECT_EQ(GetHomeDir(), "/h");
    EXPECT_EQ(GetUserDataDir(), C.WantData);
    EXPECT_EQ(GetUserConfigDir(), C.WantConfig);
    EXPECT_EQ(GetTempDir(), C.WantTmp);
  }
}

TEST(KnownFolders, DocumentsComeFromUserDirsWithTheDefaultAsFallback) {
  iwtest::TTempDir Dir;
  iwtest::TScopedEnv Home("HOME", "/home/u");
  // user-dirs.dirs is looked up in the configuration folder, so pointing that at the temporary
  // folder keeps the settings of the account running the test out of the result.
  iwtest::TScopedEnv Cfg("XDG_CONFIG_HOME", Dir.Path().c_str());
  // The value must be absolute or start with $HOME and stand in closed quotes. A line that breaks
  // this is passed over and leaves HOME plus "/Documents".
  const struct {
    const char* Name;
    const char* File;  // nullptr: no user-dirs.dirs
    std::string Want;
  } Cases[] = {
      {"no file", nullptr, "/home/u/Documents"},
      {"below home", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", "/home/u/Dokumente"},
      {"absolute, spaced", "  XDG_DOCUMENTS_DIR = \"/data/my docs/\"\n", "/data/my docs"},
      {"escaped quote", "XDG_DOCUMENTS_DIR=\"$HOME/a\\\"b\"\n", "/home/u/a\"b"},
      {"comment and garbage", "# XDG_DOCUMENTS_DIR=\"/no\"\nXDG_DOCUMENTS_DIR=relative\n", "/home/u/Documents"},
      {"unterminated", "XDG_DOCUMENTS_DIR=\"/open\n", "/home/u/Documents"},
      {"last wins", "XDG_DOCUMENTS_DIR=\"/a\"\nXDG_DOCUMENTS_DIR=\"/b\"\n", "/b"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Each case starts without the file of the one before. Removing a file that does not exist is
    // no error, so the first case passes here too.
    std::filesystem::remove(Dir.File("user-dirs.dirs"));
    if (C.File) iwtest::WriteFile(Dir.File("user-dirs.dirs"), C.File);
    EXPECT_EQ(GetUserDocumentsDir(), C.Want);
  }
}
