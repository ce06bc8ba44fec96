// The favourite documents: adding and removing with one change notice each, and the file that keeps
// them between runs.
#include "storage/Favorites.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestKit.h"
#include "platform/Notices.h"

namespace iw {
namespace {

// gtest builds a new fixture for each test, so every test starts with its own temporary folder and
// nothing one test writes is there for the next.
class Favorites : public testing::Test {
 protected:
  // The stream is a temporary that dies at the end of its statement, so the file is closed and on
  // disk before the path is handed back. Tests need such real files because Load drops entries
  // whose file is gone.
  std::string Touch(const std::string& Name) const {
    const std::string Path = Dir.File(Name);
    std::ofstream(Path) << "x";
    return Path;
  }
  // This only builds the path. Tests that write the file by hand create Settings first, since an
  // ofstream does not make folders.
  std::string FileName() const { return Dir.File("Settings/favorites.txt"); }
  // Binary mode keeps line ends and encoding bytes as they are on disk. A file that cannot be
  // opened gives an empty string.
  static std::string Bytes(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
  }

  iwtest::TTempDir Dir;
};

TEST_F(Favorites, AddPutsNewPathsOnTopAndOnlyChangesFireTheNotice) {
  TFavoritesStore Store;
  int Changes = 0;
  Store.OnChange = [&](TFavoritesStore& Sender) {
    EXPECT_EQ(&Sender, &Store);
    ++Changes;
  };
  Store.Add("/docs/a.iwdx");
  Store.Add("/docs/b.iwdx");
  EXPECT_EQ(Store.Items(), (std::vector<std::string>{"/docs/b.iwdx", "/docs/a.iwdx"}));
  EXPECT_EQ(Changes, 2);
  // Three calls that change nothing: a path already listed, a path not listed, and an empty path.
  // The count therefore stays at 2.
  Store.Add("/docs/a.iwdx");
  Store.Remove("/docs/none.iwdx");
  Store.Add("");
  EXPECT_EQ(Changes, 2) << "no change, no notice";
  Store.Add("/docs/A.iwdx");
  EXPECT_EQ(Store.Items().front(), "/docs/A.iwdx") << "another letter case is another file";
  Store.Remove("/docs/a.iwdx");
  EXPECT_EQ(Store.Items(), (std::vector<std::string>{"/docs/A.iwdx", "/docs/b.iwdx"}));
  EXPECT_EQ(Changes, 4);
}

TEST_F(Favorites, TheListSurvivesSaveAndLoadWithoutFilesThatWentAway) {
  const std::string A = Touch("a.iwdx"), B = Touch("b b.iwdx"), C = Touch("c.iwdx");
  TFavoritesStore Store(FileName());
  Store.Load();
  EXPECT_TRUE(Store.Items().empty()) << "no file yet";
  std::filesystem::create_directories(Dir.File("Stick"));
  const std::string Away = Touch("Stick/d.iwdx");
  // Add puts each path on top, so the list is saved as C, B, A, Away. With B deleted below, C, A,
  // Away is what Load must give.
  for (const std::string& P : {Away, A, B, C}) Store.Add(P);
  Store.Save();
  // B's folder is still there, so its absence means the file was deleted and the entry is dropped.
  std::filesystem::remove(B);
  // A drive that is not mounted: the favourite's folder is missing too, so it stays.
  std::filesystem::rename(Dir.File("Stick"), Dir.File("Stick (elsewhere)"));

  TFavoritesStore Next(FileName());
  int Changes = 0;
  Next.OnChange = [&](TFavoritesStore&) { ++Changes; };
  // This entry exists only in memory, so it shows that Load replaces the list instead of adding to
  // it. Its own notice is taken out of the count by the reset, which leaves the count to measure
  // Load alone.
  Next.Add(Dir.File("stale.iwdx"));
  Changes = 0;
  Next.Load();
  EXPECT_EQ(Next.Items(), (std::vector<std::string>{C, A, Away}))
      << "the file replaces the list, the deleted file is gone, the one out of reach stays";
  EXPECT_EQ(Changes, 0);
}

TEST_F(Favorites, AFileIsWrittenBackInTheEncodingItWasReadWith) {
  // The file has to exist or Load would drop it, and the non-ASCII letter makes a wrongly decoded
  // path differ from A.
  const std::string A = Touch("ä.iwdx");
  std::filesystem::create_directories(Dir.File("Settings"));
  const std::string Utf16 = EncodeText(A + "\r\n", TTextEncodingKind::tekUtf16LE);
  std::ofstream(FileName(), std::ios::binary) << Utf16;
  TFavoritesStore Store(FileName());
  Store.Load();
  ASSERT_EQ(Store.Items(), std::vector<std::string>{A});
  Store.Save();
  EXPECT_EQ(Bytes(FileName()), Utf16);
}

TEST_F(Favorites, AnUnreadableFileIsReportedAndKeepsTheList) {
  std::vector<std::string> Errors;
  SetExceptionHandler([&](std::exception_ptr E) { Errors.push_back(ExceptionMessage(E)); });
  std::filesystem::create_directories(Dir.File("Settings"));
  // The explicit length 4 is needed because the literal starts with a zero byte: built from the
  // pointer alone, the string would be empty.
  std::ofstream(FileName(), std::ios::binary) << std::string("\x00\x00\xFE\xFF", 4) << "abc";
  TFavoritesStore Store(FileName());
  Store.Add("/docs/kept.iwdx");
  Store.Load();
  // The failed Load leaves the entry added before it in place, and one report reaches the handler.
  EXPECT_EQ(Store.Items(), std::vector<std::string>{"/docs/kept.iwdx"});
  EXPECT_EQ(Errors.size(), 1u);
  // The handler holds a reference to a local of this test, so it is taken out before that local
  // goes.
  SetExceptionHandler(nullptr);
}

TEST_F(Favorites, AnUnreadableFileIsMovedAsideBeforeTheListIsSaved) {
  int Errors = 0;
  SetExceptionHandler([&](std::exception_ptr) { ++Errors; });
  std::filesystem::create_directories(Dir.File("Settings"));
  const std::string Unreadable = std::string("\x00\x00\xFE\xFF", 4) + "abc";
  std::ofstream(FileName(), std::ios::binary) << Unreadable;
  // A copy kept from an earlier run is never replaced.
  std::ofstream(FileName() + ".bad", std::ios::binary) << "earlier";
  const std::string A = Touch("a.iwdx");
  TFavoritesStore Store(FileName());
  Store.Load();
  EXPECT_EQ(Errors, 1);
  // The save that follows has something new to write while the unreadable bytes still lie under
  // the list's name.
  Store.Add(A);
  Store.Save();
  // Moving the unreadable file aside is part of a successful save, so the count stays at the one
  // report from Load.
  EXPECT_EQ(Errors, 1);
  EXPECT_EQ(Bytes(FileName() + ".bad"), "earlier");
  // The plain .bad name is taken, so the unreadable bytes go to the next name, .bad1, unchanged.
  EXPECT_EQ(Bytes(FileName() + ".bad1"), Unreadable);
  EXPECT_EQ(Bytes(FileName()), A + "\r\n");
  // The list written is the file now: a second save moves nothing.
  Store.Save();
  EXPECT_FALSE(std::filesystem::exists(FileName() + ".bad2"));
  EXPECT_EQ(Bytes(FileName()), A + "\r\n");
  SetExceptionHandler(nullptr);
}

TEST_F(Favorites, AnUnreadableFileWithNoFreeNameBesideItIsNotWrittenOver) {
  int Errors = 0;
  SetExceptionHandler([&](std::exception_ptr) { ++Errors; });
  std::filesystem::create_directories(Dir.File("Settings"));
  const std::string Unreadable = std::string("\x00\x00\xFE\xFF", 4) + "abc";
  std::ofstream(FileName(), std::ios::binary) << Unreadable;
  // I = 0 makes .bad and 1 to 99 make .bad1 to .bad99, so all 100 names are taken and the save has
  // nowhere to move the unreadable file.
  for (int I = 0; I < 100; ++I)
    std::ofstream(FileName() + ".bad" + (I == 0 ? std::string() : std::to_string(I))) << "earlier";
  TFavoritesStore Store(FileName());
  Store.Load();
  Store.Add("/docs/a.iwdx");
  Store.Save();
  EXPECT_EQ(Errors, 2) << "the failed load and the failed save are both reported";
  // Save gives up before touching the file: the unreadable bytes are still under the list's own
  // name.
  EXPECT_EQ(Bytes(FileName()), Unreadable);
  EXPECT_EQ(Bytes(FileName() + ".bad99"), "earlier");
  SetExceptionHandler(nullptr);
}

}  // namespace
}  // namespace iw
