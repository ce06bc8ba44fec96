// Atomic replacement of files.
#include "platform/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "TestKit.h"

using namespace iw;

TEST(Files, AtomicWriteReplacesAndLeavesNoTemporaryFiles) {
  iwtest::TTempDir Dir;
  const std::string F = Dir.File("a.txt");
  WriteFileAtomic(F, "one");
  ::chmod(F.c_str(), 0600);
  WriteFileAtomic(F, "two");
  EXPECT_EQ(ReadFileBytes(F), "two");
  struct stat St {};
  ASSERT_EQ(::stat(F.c_str(), &St), 0);
  EXPECT_EQ(St.st_mode & 0777, 0600u);
  int Count = 0;
  for (auto& E : std::filesystem::directory_iterator(Dir.Path())) ++Count, (void)E;
  EXPECT_EQ(Count, 1);
}

TEST(Files, FailedWriteKeepsTheOldFile) {
  iwtest::TTempDir Dir;
  const std::string F = Dir.File("keep.txt");
  WriteFileAtomic(F, "old");
  EXPECT_THROW(WriteFileAtomic(Dir.File("missing/x.txt"), "x"), EFileError);
  EXPECT_THROW(ReadFileBytes(Dir.File("missing.txt")), EFileError);
  EXPECT_THROW(ReadFileBytes(F, 2), EFileError);
  EXPECT_EQ(ReadFileBytes(F), "old");
}
