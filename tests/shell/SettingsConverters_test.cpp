// The first start after an upgrade carries the first version's side files and text styles over
// once, never replacing what this version already has.
#include "shell/SettingsConverters.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "TestKit.h"
#include "foundation/CfgStore.h"
#include "foundation/IWPaths.h"
#include "model/styles/IWStyleManager.h"
#include "platform/Notices.h"
#include "platform/Registry.h"

namespace {

namespace fs = std::filesystem;

class SettingsConversion : public testing::Test {
 protected:
  SettingsConversion() {
    iw::ResetUserRegistry();
    iw::StyleManager().SaveSettings(SavedStyles, "Saved");
  }
  ~SettingsConversion() override {
    // The conversion reads the text styles into the program's style manager.
    iw::StyleManager().LoadSettings(SavedStyles, "Saved");
    iw::ResetUserRegistry();
    iw::TakePendingNotices();
  }

  void MakeVersion1Settings() {
    iw::TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey("\\" + iw::GetSettingsRegistryKey(1), true));
    Reg.WriteString("Language", "en");
    ASSERT_TRUE(Reg.OpenKey("\\" + iw::GetSettingsRegistryKey(1) + "\\NodeStyles\\CentralTheme", true));
    Reg.WriteString("fontname", "Converted Sans");
  }
  bool Marked() {
    iw::TRegistry Reg;
    return Reg.OpenKeyReadOnly("\\" + iw::GetSettingsRegistryKey(2)) && Reg.ValueExists(iw::V1ConvertedValue) &&
           Reg.ReadBool(iw::V1ConvertedValue);
  }
  void Put(const std::string& Path, const std::string& Text) {
    fs::create_directories(fs::path(Path).parent_path());
    iwtest::WriteFile(Path, Text);
  }

  iw::TRegistryHive StylesHive;
  iw::TConfigStore SavedStyles{std::make_unique<iw::TRegistryStore>(StylesHive, "Styles")};
  iwtest::TTempDir Home;
  iwtest::TScopedEnv HomeEnv{"HOME", Home.Path().c_str()};
  iwtest::TScopedEnv DataEnv{"XDG_DATA_HOME", Home.File("data").c_str()};
  iwtest::TScopedEnv ConfigEnv{"XDG_CONFIG_HOME", Home.File("config").c_str()};
  iwtest::TScopedEnv CacheEnv{"XDG_CACHE_HOME", Home.File("cache").c_str()};
  const std::string V1 = Home.File("data/HalvornTools/Ideaweave/1.0/");
  const std::string V2 = Home.File("data/HalvornTools/Ideaweave/2.0/");
};

TEST_F(SettingsConversion, CopiesOnceAndNeverReplacesWhatThisVersionHas) {
  MakeVersion1Settings();
  Put(V1 + "Mine.iwdstyle", "style");
  Put(V1 + "node-style-presets.xml", "v1 presets");
  Put(V1 + "text-style-presets.xml", "v1 text presets");
  Put(V1 + "stylesheet-order.txt", "order");
  Put(V1 + "external-providers.xml", "providers");
  Put(V1 + "Custom Icons/star.PNG", "icon");
  Put(V1 + "custom_sp.adu", "words");
  Put(V1 + "Templates/Plan.iwdx", "user template");
  Put(V1 + "Templates/Basic.system.iwdx", "built-in template");
  Put(V2 + "Settings/node-style-presets.xml", "v2 presets");

  EXPECT_EQ(iw::ConvertVersion1Settings(), iw::TV1Conversion::vcConverted);
  EXPECT_TRUE(Marked());
  EXPECT_EQ(iwtest::ReadFile(V2 + "Styles/Mine.iwdstyle"), "style");
  EXPECT_EQ(iwtest::ReadFile(V2 + "Settings/node-style-presets.xml"), "v2 presets") << "never overwritten";
  EXPECT_EQ(iwtest::ReadFile(V2 + "Settings/text-style-presets.xml"), "v1 text presets");
  EXPECT_EQ(iwtest::ReadFile(V2 + "Settings/stylesheet-order.txt"), "order");
  EXPECT_EQ(iwtest::ReadFile(V2 + "external-providers.xml"), "providers");
  EXPECT_EQ(iwtest::ReadFile(V2 + "Custom Icons/star.PNG"), "icon");
  EXPECT_EQ(iwtest::ReadFile(V2 + "Spelling/custom_sp.adu"), "words");
  EXPECT_EQ(iwtest::ReadFile(V2 + "Templates/Plan.iwdx"), "user template");
  EXPECT_FALSE(fs::exists(V2 + "Templates/Basic.system.iwdx"));
  // No temporary copy is left behind.
  for (const auto& E : fs::recursive_directory_iterator(V2))
    EXPECT_EQ(E.path().string().find(".copy-"), std::string::npos) << E.path();
  // The text styles moved to this version's settings root.
  iw::TRegistry Reg;
  ASSERT_TRUE(Reg.OpenKeyReadOnly("\\" + iw::GetSettingsRegistryKey(2) + "\\NodeStyles\\CentralTheme"));
  EXPECT_EQ(Reg.ReadString("fontname"), "Converted Sans");
  // The first version's files stay as they were.
  EXPECT_EQ(iwtest::ReadFile(V1 + "node-style-presets.xml"), "v1 presets");
  EXPECT_TRUE(fs::exists(V1 + "Templates/Plan.iwdx"));

  // A start ended before the store's export ended (killed in its dialog) offers the export again,
  // converting nothing more; once the export has ended, nothing is offered.
  fs::remove(V2 + "Styles/Mine.iwdstyle");
  iw::ResetUserRegistry();
  EXPECT_EQ(iw::ConvertVersion1Settings(), iw::TV1Conversion::vcConverted);
  EXPECT_FALSE(fs::exists(V2 + "Styles/Mine.iwdstyle"));
  iw::MarkFormerStoreExported();
  iw::ResetUserRegistry();
  // A second start converts nothing, not even a file deleted meanwhile.
  EXPECT_EQ(iw::ConvertVersion1Settings(), iw::TV1Conversion::vcNone);
  EXPECT_FALSE(fs::exists(V2 + "Styles/Mine.iwdstyle"));
  EXPECT_TRUE(Marked());
}

TEST_F(SettingsConversion, AFailedCopyIsReportedOnceAndTheConversionIsNotRepeated) {
  MakeVersion1Settings();
  Put(V1 + "Mine.iwdstyle", "style");
  // A file where this version's style folder belongs: the style cannot be copied.
  Put(V2 + "Styles", "in the way");
  iw::TakePendingNotices();
  EXPECT_EQ(iw::ConvertVersion1Settings(), iw::TV1Conversion::vcConverted);
  EXPECT_TRUE(Marked());
  const std::vector<iw::TNotice> Notices = iw::TakePendingNotices();
  ASSERT_EQ(Notices.size(), 1u);
  EXPECT_EQ(Notices[0].Kind, iw::TNoticeKind::nkError);
  // The start went on to the old store's export, whose dialog ended.
  iw::MarkFormerStoreExported();

  // The user changes a text style; the next start must neither copy the first version's styles
  // over it, nor force the multi-window form again, nor report the failure again.
  {
    iw::TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey("\\" + iw::GetSettingsRegistryKey(2) + "\\NodeStyles\\CentralTheme", true));
    Reg.WriteString("fontname", "Changed Since");
  }
  fs::remove(V2 + "Styles");
  EXPECT_EQ(iw::ConvertVersion1Settings(), iw::TV1Conversion::vcNone);
  EXPECT_TRUE(iw::TakePendingNotices().empty());
  EXPECT_FALSE(fs::exists(V2 + "Styles/Mine.iwdstyle"));
  iw::TRegistry Reg;
  ASSERT_TRUE(Reg.OpenKeyReadOnly("\\" + iw::GetSettingsRegistryKey(2) + "\\NodeStyles\\CentralTheme"));
  EXPECT_EQ(Reg.ReadString("fontname"), "Changed Since");
}

TEST_F(SettingsConversion, WithoutFirstVersionSettingsNothingHappens) {
  EXPECT_EQ(iw::ConvertVersion1Settings(), iw::TV1Conversion::vcNone);
  EXPECT_FALSE(Marked());
  EXPECT_FALSE(fs::exists(V1)) << "no folder of the first version is made";
}

TEST_F(SettingsConversion, ACopyNeverReplacesAFileThatAppearedMeanwhile) {
  Put(Home.File("from/a.txt"), "new");
  Put(Home.File("to/a.txt"), "kept");
  EXPECT_TRUE(iw::CopyFileIfMissing(Home.File("from"), Home.File("to"), "a.txt")) << "the file is there";
  EXPECT_TRUE(iw::CopyFileIfMissing(Home.File("from"), Home.File("to"), "missing.txt")) << "nothing to copy";
  EXPECT_EQ(iwtest::ReadFile(Home.File("to/a.txt")), "kept");
  EXPECT_EQ(std::distance(fs::directory_iterator(Home.File("to")), fs::directory_iterator()), 1);
}

}  // namespace
