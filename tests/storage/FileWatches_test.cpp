// File watches: a write to a watched file is heard of, also when the file is watched through a
// symbolic link whose target lies in another folder.
#include "storage/FileWatches.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "StorageTestKit.h"

namespace iw {
namespace {

TEST(FileWatches, AWriteIsHeardOfThroughTheFileOrALinkToIt) {
  iwtest::TTempDir Dir;
  std::filesystem::create_directories(Dir.File("real"));
  std::filesystem::create_directories(Dir.File("links"));
  const std::string Real = Dir.File("real/Plan.iwdx"), Link = Dir.File("links/Plan.iwdx");
  iwtest::WriteFile(Real, "one");
  ASSERT_EQ(::symlink(Real.c_str(), Link.c_str()), 0);
  for (const std::string& Watched : {Real, Link}) {
    SCOPED_TRACE(Watched);
    TFileWatches Watch;
    int Changes = 0;
    Watch.OnChange = [&](TFileWatches&) { ++Changes; };
    Watch.SetFiles({Watched});
    // Written anew beside it and renamed over it, as the program and sync clients write.
    const std::string Fresh = Dir.File("real/.fresh");
    iwtest::WriteFile(Fresh, "two " + Watched);
    ASSERT_EQ(::rename(Fresh.c_str(), Real.c_str()), 0);
    EXPECT_TRUE(iwtest::PumpUntil([&] { return Changes > 0; }, 10000));
  }
}

}  // namespace
}  // namespace iw
