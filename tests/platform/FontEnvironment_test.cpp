// The font environment's stamp follows the user's fonts and fontconfig configuration.
#include "platform/FontEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TestKit.h"

namespace iw {
namespace {

namespace fs = std::filesystem;

TEST(FontEnvironment, TheStampChangesWithTheUsersFontsAndConfiguration) {
  iwtest::TTempDir Home;
  fs::create_directories(Home.File("data/fonts/family"));
  fs::create_directories(Home.File("config/fontconfig"));
  iwtest::WriteFile(Home.File("config/fontconfig/fonts.conf"), "<fontconfig/>");
  iwtest::TScopedEnv HomeEnv{"HOME", Home.Path().c_str()};
  iwtest::TScopedEnv DataEnv{"XDG_DATA_HOME", Home.File("data").c_str()};
  iwtest::TScopedEnv ConfigEnv{"XDG_CONFIG_HOME", Home.File("config").c_str()};
  const uint64_t Stamp = FontEnvironmentStamp(ReadFontEnvironment());
  EXPECT_EQ(FontEnvironmentStamp(ReadFontEnvironment()), Stamp);
  // Times set apart from the last, as a file system with coarse times would not tell them apart.
  const auto Later = [](const std::string& Path) {
    fs::last_write_time(Path, fs::last_write_time(Path) + std::chrono::seconds(5));
  };
  iwtest::WriteFile(Home.File("data/fonts/family/New.ttf"), "font");
  Later(Home.File("data/fonts/family"));
  const uint64_t WithFont = FontEnvironmentStamp(ReadFontEnvironment());
  EXPECT_NE(WithFont, Stamp) << "a font installed in a folder below the user's fonts";
  Later(Home.File("config/fontconfig/fonts.conf"));
  EXPECT_NE(FontEnvironmentStamp(ReadFontEnvironment()), WithFont) << "the user's configuration edited";
}

}  // namespace
}  // namespace iw
