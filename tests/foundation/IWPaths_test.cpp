// The data folder layouts, the documents folder and the settings registry path, with HOME and the
// XDG variables pointed at a temporary folder.
#include "foundation/IWPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "RunProgram.h"
#include "TestKit.h"
#include "platform/Notices.h"
#include "platform/Registry.h"

using namespace iw;
namespace fs = std::filesystem;

namespace {

// Gives each test an empty home folder. The user registry and the pending notices belong to the
// whole process, so they are emptied both before and after a test.
class AppPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetUserRegistry();
    TakePendingNotices();
  }
  void TearDown() override {
    ResetUserRegistry();
    TakePendingNotices();
  }
  // Ends with a slash, like the folders the code under test returns, so names are appended to it
  // directly.
  std::string Data() const { return Home.Path() + "/.local/share/HalvornTools/Ideaweave/2.0/"; }

  // Must stay the first member: HomeEnv reads its path when it is constructed. As members are
  // destroyed in reverse, the environment is also restored before the folder goes away.
  iwtest::TTempDir Home;
  iwtest::TScopedEnv HomeEnv{"HOME", Home.Path().c_str()};
  // With no value for the XDG variables the folders fall back to places below HOME, which is what
  // Data() expects.
  iwtest::TScopedEnv DataEnv{"XDG_DATA_HOME", nullptr};
  iwtest::TScopedEnv ConfigEnv{"XDG_CONFIG_HOME", nullptr};
};

// Every entry below Root, relative, folders with a trailing "/", sorted.
std::vector<std::string> Tree(const std::string& Root) {
  std::vector<std::string> Out;
  for (auto& E : fs::recursive_directory_iterator(Root)) {
    std::string Rel = fs::relative(E.path(), Root).string();
    // is_directory follows links, so without the second test a link to a folder would be listed as
    // a folder.
    if (E.is_directory() && !E.is_symlink()) Rel += "/";
    Out.push_back(Rel);
  }
  // Directory iteration has no fixed order, and the callers compare with a fixed list.
  std::sort(Out.begin(), Out.end());
  return Out;
}

}  // namespace

TEST(IWPaths, SettingsRegistryKeys) {
  // Version 1 sits under a different vendor key than versions 2 and 3, not just under another
  // number.
  EXPECT_EQ(GetSettingsRegistryKey(1), "Software\\Halvorn\\Ideaweave\\1.0");
  EXPECT_EQ(GetSettingsRegistryKey(2), "Software\\Halvorn Tools\\Ideaweave\\2.0");
  EXPECT_EQ(GetSettingsRegistryKey(3), "Software\\Halvorn Tools\\Ideaweave\\3.0");
}

TEST_F(AppPathsTest, TheDocumentsFolderIsNamedButNotMade) {
  EXPECT_EQ(GetDocumentsProductDir(), Home.Path() + "/Documents/Ideaweave");
  EXPECT_FALSE(fs::exists(Home.Path() + "/Documents"));
}

TEST_F(AppPathsTest, ADataFolderIsMadeOnlyOnItsFirstRequest) {
  EXPECT_EQ(GetLocalAppDataDir(2), Data());
  EXPECT_TRUE(fs::is_directory(Data()));
  // Removing the folder between two requests shows whether the second one makes it again. It does
  // not: the same path comes back and nothing is created.
  fs::remove(Data());
  EXPECT_EQ(GetLocalAppDataDir(2), Data());
  EXPECT_EQ(GetAppDataDir(2), Data()) << "no roaming folder of its own";
  EXPECT_FALSE(fs::exists(Data()));
  EXPECT_TRUE(TakePendingNotices().empty());
}

TEST_F(AppPathsTest, AFolderThatCannotBeMadeIsReportedOnce) {
  // A plain file in the place of the parent folder makes creation fail for any user, which missing
  // permissions would not do for root.
  iwtest::WriteFile(Home.File("blocker"), "a file where a folder should go");
  iwtest::TScopedEnv Blocked("XDG_DATA_HOME", Home.File("blocker").c_str());
  const std::string Want = Home.File("blocker") + "/HalvornTools/Ideaweave/2.0/";
  EXPECT_EQ(GetLocalAppDataDir(2), Want);
  // The path is returned even though the folder does not exist, and asking again adds no second
  // notice.
  EXPECT_EQ(GetLocalAppDataDir(2), Want);
  auto Notices = TakePendingNotices();
  ASSERT_EQ(Notices.size(), 1u);
  EXPECT_EQ(Notices[0].Text, "Unable to create Local App Data Directory\n" + Want);
}

TEST_F(AppPathsTest, TheVersion2LayoutAndItsScratchFolder) {
  // The scratch folder is filled before the paths object is constructed, because its constructor
  // is what cleans it.
  fs::create_directories(Data() + "Scratch/keep/inner");
  iwtest::WriteFile(Data() + "Scratch/a.png", "x");
  iwtest::WriteFile(Data() + "Scratch/.hidden", "x");
  iwtest::WriteFile(Data() + "Scratch/keep/inner/b.png", "x");
  iwtest::WriteFile(Home.File("outside.txt"), "precious");
  // Cleaning has to delete the link and not what it points to, so the target lies outside the data
  // folder and is read back below.
  fs::create_symlink(Home.File("outside.txt"), Data() + "Scratch/link");
  TIW2AppPaths P;
  EXPECT_EQ(P.StylesFolder, Data() + "Styles/");
  EXPECT_EQ(P.LocalImagesFolder, Data() + "Local Images/");
  EXPECT_EQ(P.SettingsFolder, Data() + "Settings/");
  // Files directly in the scratch folder are gone, the hidden one and the link included, but a
  // subfolder keeps its contents.
  EXPECT_EQ(Tree(Data() + "Scratch"), (std::vector<std::string>{"keep/", "keep/inner/", "keep/inner/b.png"}));
  EXPECT_EQ(iwtest::ReadFile(Home.File("outside.txt")), "precious");
  EXPECT_FALSE(fs::exists(Data() + "Styles")) << "made only by ForceFolders";
  P.ForceFolders();
  EXPECT_TRUE(fs::is_directory(P.ImageSourcesFolder));
}

TEST_F(AppPathsTest, TheDriverBuildsExactlyTheLayout) {
  fs::create_directories(Data() + "Scratch/sub");
  iwtest::WriteFile(Data() + "Scratch/old.tmp", "x");
  iwtest::WriteFile(Data() + "Scratch/sub/kept.tmp", "x");
  // The driver is a process of its own and inherits HOME from this one, so it works in the same
  // temporary home.
  auto R = iwtest::RunProgram({IW_IWDEV_PATH, "paths", "--create"});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_EQ(R.Out, "ClipboardFolder=" + Data() + "Clipboard/\n" + "CustomIconsFolder=" + Data() + "Custom Icons/\n" +
                       "ImageSourcesFolder=" + Data() + "Image Sources/\n" + "LocalImagesFolder=" + Data() +
                       "Local Images/\n" + "ScratchFolder=" + Data() + "Scratch/\n" + "SettingsFolder=" + Data() +
                       "Settings/\n" + "SpellingFolder=" + Data() + "Spelling/\n" + "StylesFolder=" + Data() +
                       "Styles/\n" + "Data=" + Data() + "\n" + "Documents=" + Home.Path() + "/Documents/Ideaweave\n");
  // The tree lists the whole home: old.tmp has been cleaned away, the file in the subfolder is
  // kept, and no Documents folder was made although its path was printed.
  EXPECT_EQ(Tree(Home.Path()), (std::vector<std::string>{
                                   ".local/",
                                   ".local/share/",
                                   ".local/share/HalvornTools/",
                                   ".local/share/HalvornTools/Ideaweave/",
                                   ".local/share/HalvornTools/Ideaweave/2.0/",
                                   ".local/share/HalvornTools/Ideaweave/2.0/Clipboard/",
                                   ".local/share/HalvornTools/Ideaweave/2.0/Custom Icons/",
                                   ".local/share/HalvornTools/Ideaweave/2.0/Image Sources/",
                                   ".local/share/HalvornTools/Ideaweave/2.0/Local Images/",
                                   ".local/share/HalvornTools/Ideaweave/2.0/Scratch/",
                                   ".local/share/HalvornTools/Ideaweave/2.0/Scratch/sub/",
                                   ".local/share/HalvornTools/Ideaweave/2.0/Scratch/sub/kept.tmp",
                                   ".local/share/HalvornTools/Ideaweave/2.0/Settings/",
                                   ".local/share/HalvornTools/Ideaweave/2.0/Spelling/",
                                   ".local/share/HalvornTools/Ideaweave/2.0/Styles/",
                               }));
  // without --create only the data folder itself is made
  iwtest::TTempDir Other;
  iwtest::TScopedEnv H("HOME", Other.Path().c_str());
  ASSERT_EQ(iwtest::RunProgram({IW_IWDEV_PATH, "paths"}).ExitCode, 0);
  // The five entries are the nested folders from .local down to 2.0.
  EXPECT_EQ(Tree(Other.Path()).size(), 5u);
}

TEST_F(AppPathsTest, TheVersion1LayoutFollowsTheStoredMapStore) {
  const std::string V1 = Home.Path() + "/.local/share/HalvornTools/Ideaweave/1.0/";
  // The second case stores this variable in percent signs. It expands to the folder "old", and the
  // backslash before Maps becomes a slash.
  iwtest::TScopedEnv Maps("IWTEST_MAPS", Home.File("old").c_str());
  const struct {
    const char* Name;
    // Writes the case's value into the version 1 key, which the loop has opened before the call.
    std::function<void(TRegistry&)> Store;
    std::string Want;
  } Cases[] = {
      {"none", [](TRegistry&) {}, V1},
      {"expanded", [](TRegistry& R) { R.WriteString("MindMapStore", "%IWTEST_MAPS%\\Maps"); }, Home.File("old/Maps/")},
      {"absolute, canonicalized", [](TRegistry& R) { R.WriteString("MindMapStore", "/x/./y/../z"); }, "/x/z/"},
      {"empty", [](TRegistry& R) { R.WriteString("MindMapStore", ""); }, V1},
      {"of another type", [](TRegistry& R) { R.WriteInteger("MindMapStore", 1); }, V1},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TRegistry Reg;
    // Removes what the case before has stored, so that "none" and the others start without a
    // value. The leading backslash makes the key path start at the root.
    Reg.DeleteKey("\\Software\\Halvorn");
    ASSERT_TRUE(Reg.OpenKey("\\" + GetSettingsRegistryKey(1), true));
    C.Store(Reg);
    // Constructed after the value is stored, since the constructor reads it. A missing, empty or
    // non-text value falls back to the version 1 folder.
    TIW1AppPaths P;
    EXPECT_EQ(P.MapStoreFolder, C.Want);
    // Images and styles move along with the map store, whereas settings, spelling and scratch stay
    // in the version 1 folder.
    EXPECT_EQ(P.LocalImagesFolder, C.Want + "Images/");
    EXPECT_EQ(P.StylesFolder, C.Want);
    EXPECT_EQ(P.SettingsFolder, V1);
    EXPECT_EQ(P.SpellingFolder, V1);
    EXPECT_EQ(P.ScratchFolder, V1 + "Scratch/");
  }
}

TEST_F(AppPathsTest, TheProgramWideLayout) {
  EXPECT_EQ(AppPaths(), nullptr);
  TIW2AppPaths& P = MakeAppPaths();
  EXPECT_EQ(AppPaths(), &P);
  // The layout is owned by the program-wide slot, so P must not be used after this.
  FreeAppPaths();
  EXPECT_EQ(AppPaths(), nullptr);
}
