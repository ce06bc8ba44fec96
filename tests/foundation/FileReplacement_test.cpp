// Replacing a document with a new file: both ways of the setting, a failure half-way, a document
// held locked by another program, and the stored setting.
#include "foundation/FileReplacement.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "TestKit.h"
#include "platform/Files.h"
#include "platform/Registry.h"

namespace {

namespace fs = std::filesystem;
using namespace iw;

// Replaces a target document by a source file in a temporary folder, once by moving and once by
// copying, and looks at the returned error code, both files and the number of folder entries.
// Counting the entries reveals helper files left behind under names the tests do not know. The
// choice between the two ways is program-wide state, so each test that depends on it sets it first
// and the fixture puts it back at the end.
void Write(const std::string& File, const std::string& Data) {
  std::ofstream(File, std::ios::binary) << Data;
}

std::string Read(const std::string& File) {
  return ReadFileBytes(File);
}

class FileReplacement : public testing::Test {
 protected:
  // Later tests expect the moving way, whatever the finished test had set.
  ~FileReplacement() override { SetUseMoveFileEx(true); }
  int FolderEntries() const {
    return static_cast<int>(std::distance(fs::directory_iterator(Dir.Path()), fs::directory_iterator()));
  }
  iwtest::TTempDir Dir;
  std::string Target = Dir.File("Plan.iwdx");
  std::string Source = Dir.File("new.tmp");
};

TEST_F(FileReplacement, BothWaysLeaveExactlyTheNewContent) {
  for (const bool Move : {true, false}) {
    SCOPED_TRACE(Move ? "move" : "copy");
    SetUseMoveFileEx(Move);
    // The old content is far longer than the new, so writing over it without cutting the rest
    // would show in the comparison.
    Write(Target, std::string(5000, 'o'));
    Write(Source, "new content");
    ASSERT_EQ(ReplaceFile(Source, Target), 0);
    EXPECT_EQ(Read(Target), "new content");
    EXPECT_FALSE(fs::exists(Source));
    EXPECT_EQ(FolderEntries(), 1) << "no replacement file is left";
  }
}

TEST_F(FileReplacement, CopyFailingHalfWayLeavesTheDocumentWhole) {
  SetUseMoveFileEx(false);
  Write(Target, "the saved document");
  // Opens as a file but gives no bytes: the copy fails after the new file was begun.
  fs::create_directory(Source);
  EXPECT_EQ(ReplaceFile(Source, Target), EISDIR);
  EXPECT_EQ(Read(Target), "the saved document");
  EXPECT_TRUE(fs::exists(Source));
  // The two entries are the document and the folder that stands in for the new file.
  EXPECT_EQ(FolderEntries(), 2) << "the replacement file is removed";
  // A missing new file touches nothing either.
  EXPECT_EQ(ReplaceFile(Dir.File("missing"), Target), ENOENT);
  EXPECT_EQ(Read(Target), "the saved document");
}

TEST_F(FileReplacement, DocumentLockedByAnotherProgramIsReportedAsLocked) {
  Write(Target, "old");
  Write(Source, "new");
  // flock belongs to the open file description, so a lock taken through a separate open conflicts
  // even within one process, just as another program's lock would.
  const int Fd = ::open(Target.c_str(), O_RDONLY);
  ASSERT_GE(Fd, 0);
  ASSERT_EQ(::flock(Fd, LOCK_EX), 0);
  const int Code = ReplaceFile(Source, Target);
  EXPECT_TRUE(IsLockedFileError(Code)) << Code;
  EXPECT_EQ(Read(Target), "old");
  ::close(Fd);
  // Closing the only descriptor released the lock, so the same call now succeeds.
  EXPECT_EQ(ReplaceFile(Source, Target), 0);
  EXPECT_EQ(Read(Target), "new");
}

TEST_F(FileReplacement, StoredSettingIsReadOnlyFromText) {
  const struct {
    TRegDataType Type;
    const char* Text;
    bool Expected;
  } Cases[] = {{TRegDataType::rdString, "False", false}, {TRegDataType::rdString, "true", true},
               {TRegDataType::rdString, "0", false},     {TRegDataType::rdString, "2", true},
               {TRegDataType::rdString, "maybe", false}, {TRegDataType::rdInteger, "1", false}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Text);
    // Starting from false, a true result can only come from the loaded value.
    SetUseMoveFileEx(false);
    TRegistryHive Hive;
    TRegistry Reg(Hive);
    ASSERT_TRUE(Reg.OpenKey("Root\\ExternalFiles", true));
    // For the integer case the text serves only as the trace label; the number 1 is stored, and it
    // must not switch the setting on.
    if (C.Type == TRegDataType::rdString)
      Reg.WriteString("UseMoveFileEx", C.Text);
    else
      Reg.WriteInteger("UseMoveFileEx", 1);
    LoadFileReplacementSetting(Hive, "Root");
    EXPECT_EQ(UseMoveFileEx(), C.Expected);
  }
}

}  // namespace
