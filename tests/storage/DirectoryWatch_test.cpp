// Directory watching: which changes are reported with which names, the tree below the folder (also
// folders made later, never through links), settings and the running state, and errors.
#include "storage/DirectoryWatch.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "StorageTestKit.h"

namespace iw {
namespace {

using iwtest::PumpFor;
using iwtest::PumpUntil;

// Drives a real TDirectoryWatch over temporary folders and compares what it reports as plain
// strings. The fixture's OnNotify handler joins an action word and the reported name, such as
// "added a.iwdx", and appends the result to Events, while OnChange just counts. A test changes
// files on disk and then waits in Saw, which pumps until the expected string is in Events. To show
// that something is not reported, tests pump for a fixed time before they look, so that a late
// event still counts against them.
std::string ActionName(TWatchAction A) {
  switch (A) {
    case TWatchAction::waAdded:
      return "added";
    case TWatchAction::waRemoved:
      return "removed";
    case TWatchAction::waModified:
      return "modified";
    case TWatchAction::waRenamedOld:
      return "renamed-old";
    case TWatchAction::waRenamedNew:
      return "renamed-new";
  }
  return "?";
}

// Watch is set up but not started, so that a test can choose its settings or add folders and links
// first. Dir is declared before Watch and therefore outlives it.
class DirectoryWatch : public testing::Test {
 protected:
  // The folder is set before OnChange is attached, so this first setting is not counted and tests
  // begin with Changes at 0.
  void SetUp() override {
    Watch.SetDirectory(Dir.Path());
    Watch.OnNotify = [this](TDirectoryWatch&, TWatchAction A, const std::string& Name) {
      Events.push_back(ActionName(A) + " " + Name);
    };
    Watch.OnChange = [this](TDirectoryWatch&) { ++Changes; };
  }
  // Searches the whole list, so an event that came earlier satisfies it at once and the order of
  // arrival is not checked. Clear Events before waiting for the same string a second time.
  bool Saw(const std::string& Event) {
    return PumpUntil([&] { return std::find(Events.begin(), Events.end(), Event) != Events.end(); });
  }
  std::string File(std::string_view Name) const { return Dir.File(Name); }

  iwtest::TTempDir Dir;
  TDirectoryWatch Watch;
  std::vector<std::string> Events;
  int Changes = 0;
};

TEST_F(DirectoryWatch, ReportsAddedChangedRenamedAndRemovedEntries) {
  Watch.Start();
  iwtest::WriteFile(File("a.iwdx"), "1");
  EXPECT_TRUE(Saw("added a.iwdx"));
  iwtest::WriteFile(File("a.iwdx"), "22");
  EXPECT_TRUE(Saw("modified a.iwdx"));
  std::filesystem::rename(File("a.iwdx"), File("b.iwdx"));
  // One rename gives two events, one for each name.
  EXPECT_TRUE(Saw("renamed-new b.iwdx"));
  EXPECT_TRUE(Saw("renamed-old a.iwdx"));
  std::filesystem::remove(File("b.iwdx"));
  EXPECT_TRUE(Saw("removed b.iwdx"));
}

TEST_F(DirectoryWatch, OnlyTheChosenActionsAndOptionsAreReported) {
  Watch.SetWatchActions({TWatchAction::waAdded, TWatchAction::waRenamedNew});
  Watch.Start();
  iwtest::WriteFile(File("a.iwdx"), "1");
  ASSERT_TRUE(Saw("added a.iwdx"));
  std::filesystem::rename(File("a.iwdx"), File("b.iwdx"));
  ASSERT_TRUE(Saw("renamed-new b.iwdx"));
  std::filesystem::remove(File("b.iwdx"));
  // The removal is not among the chosen actions, so there is no event to wait for. The full
  // comparison below also shows that the old name of the rename was left out.
  PumpFor(200);
  EXPECT_EQ(Events, (std::vector<std::string>{"added a.iwdx", "renamed-new b.iwdx"}));

  Events.clear();
  Watch.SetWatchActions(AllWatchActions);
  Watch.SetWatchOptions({TWatchOption::woDirName});
  // The file is made before the folder, so by the time "added Folder" is heard, a report about the
  // file should have come too.
  iwtest::WriteFile(File("c.iwdx"), "1");
  std::filesystem::create_directory(File("Folder"));
  ASSERT_TRUE(Saw("added Folder"));
  PumpFor(100);
  EXPECT_EQ(Events, std::vector<std::string>{"added Folder"}) << "files are not watched without woFileName";
}

TEST_F(DirectoryWatch, TheTreeBelowIsWatchedWithNamesRelativeToTheFolder) {
  std::filesystem::create_directories(File("Sub/Deep"));
  Watch.Start();
  // The folder itself, Sub and Sub/Deep.
  EXPECT_EQ(Watch.WatchedFolderCount(), 3);
  iwtest::WriteFile(File("Sub/Deep/Map.iwdx"), "1");
  EXPECT_TRUE(Saw("added Sub/Deep/Map.iwdx"));
  // A folder made later is watched from then on.
  std::filesystem::create_directories(File("New"));
  ASSERT_TRUE(Saw("added New"));
  iwtest::WriteFile(File("New/Later.iwdx"), "1");
  EXPECT_TRUE(Saw("added New/Later.iwdx"));
  // A removed folder is no longer watched.
  std::filesystem::remove_all(File("Sub"));
  ASSERT_TRUE(Saw("removed Sub"));
  // New had raised the count from 3 to 4; removing Sub takes Deep with it, which leaves the folder
  // and New.
  EXPECT_EQ(Watch.WatchedFolderCount(), 2);
}

TEST_F(DirectoryWatch, WithoutTheSubTreeOnlyTheFolderItselfIsWatched) {
  std::filesystem::create_directories(File("Sub"));
  Watch.SetWatchSubTree(false);
  Watch.Start();
  EXPECT_EQ(Watch.WatchedFolderCount(), 1);
  iwtest::WriteFile(File("Sub/Map.iwdx"), "1");
  // Written last as a marker: once it is reported, an event for the earlier file in Sub would be
  // due as well.
  iwtest::WriteFile(File("Top.iwdx"), "1");
  ASSERT_TRUE(Saw("added Top.iwdx"));
  PumpFor(100);
  EXPECT_EQ(std::count(Events.begin(), Events.end(), "added Sub/Map.iwdx"), 0);
}

TEST_F(DirectoryWatch, LinksToFoldersAreNotFollowed) {
  iwtest::TTempDir Outside;
  std::filesystem::create_directory_symlink(Outside.Path(), File("link"));
  // Following this link would lead back into the same folder without end.
  std::filesystem::create_directory_symlink(Dir.Path(), File("loop"));
  Watch.Start();
  EXPECT_EQ(Watch.WatchedFolderCount(), 1);
  iwtest::WriteFile(Outside.File("x.iwdx"), "1");
  iwtest::WriteFile(File("mark"), "1");
  ASSERT_TRUE(Saw("added mark"));
  PumpFor(100);
  // Names are relative to the folder, so a change heard through a link would read like
  // "link/x.iwdx"; the links' own names have no slash.
  for (const std::string& E : Events) EXPECT_EQ(E.find("/"), std::string::npos) << E;
}

TEST_F(DirectoryWatch, SettingsAndTheRunningStateTellOnChangeOnlyWhenTheyChange) {
  Watch.Stop();
  EXPECT_EQ(Changes, 0) << "stopping a watch that never ran";
  Watch.SetDirectory("  " + Dir.Path() + " ");
  EXPECT_EQ(Changes, 0) << "the same folder with blanks around it";
  Watch.Start();
  EXPECT_TRUE(Watch.Running());
  EXPECT_EQ(Changes, 1);
  Watch.Start();
  EXPECT_EQ(Changes, 1);
  // The subtree is watched by default, so this sets the value it already has.
  Watch.SetWatchSubTree(true);
  EXPECT_EQ(Changes, 1);
  iwtest::TTempDir Other;
  Watch.SetDirectory(Other.Path());
  EXPECT_TRUE(Watch.Running());
  // Just a lower bound: moving a running watch to another folder may tell more than once.
  EXPECT_GE(Changes, 2);
  iwtest::WriteFile(Other.File("moved.iwdx"), "1");
  EXPECT_TRUE(Saw("added moved.iwdx"));
  Watch.Stop();
  EXPECT_FALSE(Watch.Running());
}

TEST_F(DirectoryWatch, FoldersThatCannotBeWatchedAreRefused) {
  TDirectoryWatch Empty;
  try {
    Empty.Start();
    FAIL();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message, "Please specify a directory to watch");
  }
  Watch.SetDirectory(File("missing"));
  // A missing folder is accepted as a setting and refused by Start, so the count is reset between
  // the two to show that a failed Start tells nothing.
  Changes = 0;
  try {
    Watch.Start();
    FAIL();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message, "Error trying to create file handle for \"" + File("missing") + "\". Error code: 2");
  }
  EXPECT_FALSE(Watch.Running());
  EXPECT_EQ(Changes, 0);
}

TEST_F(DirectoryWatch, AHandlerMayDestroyTheWatch) {
  auto Owned = std::make_unique<TDirectoryWatch>();
  Owned->SetDirectory(Dir.Path());
  int Calls = 0;
  Owned->OnNotify = [&](TDirectoryWatch&, TWatchAction, const std::string&) {
    ++Calls;
    // Destroys the watch from inside its own call, so the watch must not touch its members once
    // the handler returns. Calls is raised first because the lambda may go with the watch.
    Owned.reset();
  };
  Owned->Start();
  iwtest::WriteFile(File("a"), "1");
  // Gives the watch more than one event to report; those still waiting after the first must be
  // dropped, hence exactly one call.
  std::filesystem::rename(File("a"), File("b"));
  EXPECT_TRUE(PumpUntil([&] { return Calls > 0; }));
  PumpFor(100);
  EXPECT_EQ(Calls, 1);
}

TEST_F(DirectoryWatch, TheRemovalOfTheWatchedFolderIsAnError) {
  iwtest::TTempDir Parent;
  // A folder inside Parent, so that the watched folder can vanish while its surroundings stay.
  const std::string Folder = Parent.File("watched");
  std::filesystem::create_directory(Folder);
  TDirectoryWatch W;
  W.SetDirectory(Folder);
  std::vector<std::string> Errors;
  W.OnError = [&](TDirectoryWatch&, int, const std::string& Message) { Errors.push_back(Message); };
  W.Start();
  std::filesystem::remove(Folder);
  EXPECT_TRUE(PumpUntil([&] { return !Errors.empty(); }));
}

}  // namespace
}  // namespace iw
