// The tool pictures' names against the icon files they stand for.
#include "foundation/ToolImages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace iw {
namespace {

const std::filesystem::path ToolIconFolder = std::filesystem::path(IW_SOURCE_DIR) / "resources/icons/tool";

// Checks both directions with one set: each name takes its file out, so a name without a file, or
// one used twice, fails at the erase, and whatever is left at the end is a file without a name.
TEST(ToolImages, EveryPictureHasItsFileAndEveryFileItsPicture) {
  std::set<std::string> Files;
  for (const auto& Entry : std::filesystem::directory_iterator(ToolIconFolder))
    if (Entry.path().extension() == ".svg") Files.insert(Entry.path().filename().string());
  for (int Index = 0; Index < ToolImageCount; ++Index) {
    const std::string File(ToolImageFiles[Index]);
    SCOPED_TRACE(File);
    EXPECT_TRUE(Files.erase(File)) << "no such file in " << ToolIconFolder;
    // The image lists load a file at the index its name starts with.
    EXPECT_EQ(std::stoi(File.substr(0, 3)), Index);
  }
  // The message is evaluated only on failure, when the set has a first element to read.
  EXPECT_TRUE(Files.empty()) << "a tool icon without a name: " << *Files.begin();
}

TEST(ToolImages, NamesFollowTheFileNames) {
  struct TCase {
    TToolImage Image;
    const char* File;
  };
  // The test above goes by index alone, so only these samples notice enumerators that have slipped
  // against the file table.
  const TCase Cases[] = {{TToolImage::NewMindmap, "000-new-mindmap.svg"},
                         {TToolImage::Square, "025-square.svg"},
                         {TToolImage::SingleArrowTarget, "049-single-arrow-target.svg"},
                         {TToolImage::LineAutoTapered, "184-line-auto-tapered.svg"}};
  for (const TCase& C : Cases) EXPECT_EQ(ToolImageFiles[ToolImageIndex(C.Image)], C.File);
}

}  // namespace
}  // namespace iw
