// The settings store: what one run writes the next reads, a bad value costs only itself, and a
// row that cannot be read is never overwritten.
#include "shell/IWSettingsStore.h"

#include <gtest/gtest.h>

#include "TestKit.h"
#include "editor/SnapEngines.h"
#include "foundation/ClassEx.h"
#include "foundation/FormStates.h"
#include "foundation/ScopeExit.h"
#include "model/CustomImageStores.h"
#include "model/IWStyleManager.h"
#include "model/MarkDownParsers.h"
#include "model/ModelServiceOwner.h"
#include "platform/Notices.h"
#include "platform/Registry.h"

namespace {

constexpr const char* Root = "Software\\Halvorn Tools\\Ideaweave\\2.0";

iw::TRegValue Str(std::string Name, std::string Text) {
  return {std::move(Name), iw::TRegDataType::rdString, 0, 0, std::move(Text)};
}
iw::TRegValue Dword(std::string Name, int32_t Value) {
  return {std::move(Name), iw::TRegDataType::rdInteger, Value, 0, {}};
}

class SettingsStore : public testing::Test {
 protected:
  SettingsStore() { iw::ResetUserRegistry(); }
  ~SettingsStore() override {
    // The program-wide objects go back to their defaults for the next test.
    iw::MarkDownProperties().SetMarkDownFilteringEnabled(true);
    iw::ImageStoreOptions().SetDefaultDensity(iw::TImageStoreOptions::DefaultDensityDpi);
  iw::SnapEngineOptions().SetGridSize(20);
    iw::TRegistryHive Empty;
    iw::TRegistry Registry(Empty);
    iw::FormStateStore().LoadFromRegistry(Registry);
    iw::TakePendingNotices();
    iw::ResetUserRegistry();
  }

  void Put(const std::string& Subkey, const iw::TRegValue& Value) {
    std::string Path = std::string(Root) + "\\" + Subkey;
    Hive.CreateKey(Path);
    Hive.SetValue(Path, Value);
  }
  const iw::TRegValue* Get(const std::string& Subkey, const std::string& Name) const {
    return Hive.FindValue(std::string(Root) + "\\" + Subkey, Name);
  }

  iwtest::TTempDir Home;
  iwtest::TScopedEnv HomeEnv{"HOME", Home.Path().c_str()};
  iwtest::TScopedEnv Config{"XDG_CONFIG_HOME", Home.File("config").c_str()};
  iwtest::TScopedEnv Data{"XDG_DATA_HOME", Home.File("data").c_str()};
  iw::TModelServiceOwner Services;
  iw::TRegistryHive Hive;
};

TEST_F(SettingsStore, WhatOneRunWritesTheNextReads) {
  {
    iw::TIWSettingsStorer Storer(Hive, Root);
    Storer.LoadSettings();
    iw::MarkDownProperties().SetMarkDownFilteringEnabled(false);
    iw::ImageStoreOptions().SetDefaultDensity(200);
    iw::SnapEngineOptions().SetGridSize(24);
    iw::StyleManager().SetShowFontWarning(!iw::StyleManager().GetShowFontWarning());
    iw::FormStateStore().FindOrAddState(nullptr, "Ideaweave2App").Left = 33;
    Storer.CustomColors().Add("ColorA=FFAA00");
    Storer.SaveSettings();
  }
  const bool FontWarning = iw::StyleManager().GetShowFontWarning();
  EXPECT_EQ(Get("MarkDown", "MarkDownFilteringEnabled")->Data, "False");
  EXPECT_EQ(Get("ImageOptions", "DefaultDensity")->Data, "200");
  ASSERT_NE(Get("SnapEngine", "GridSize"), nullptr);
  EXPECT_EQ(Get("CustomColors", "ColorA")->Data, "FFAA00");
  ASSERT_NE(Get("EditorOptions", "ShowFontWarning"), nullptr);
  EXPECT_EQ(Get("EditorOptions", "ShowFontWarning")->Type, iw::TRegDataType::rdString);

  // Back to what a fresh process has, then the next start reads.
  iw::MarkDownProperties().SetMarkDownFilteringEnabled(true);
  iw::ImageStoreOptions().SetDefaultDensity(iw::TImageStoreOptions::DefaultDensityDpi);
  iw::StyleManager().SetShowFontWarning(!FontWarning);
  iw::TRegistryHive Empty;
  iw::TRegistry EmptyRegistry(Empty);
  iw::FormStateStore().LoadFromRegistry(EmptyRegistry);

  iw::TIWSettingsStorer Next(Hive, Root);
  Next.LoadSettings();
  EXPECT_FALSE(iw::MarkDownProperties().GetMarkDownFilteringEnabled());
  EXPECT_EQ(iw::ImageStoreOptions().GetDefaultDensity(), 200);
  EXPECT_EQ(iw::SnapEngineOptions().GridSize(), 24);
  EXPECT_EQ(iw::StyleManager().GetShowFontWarning(), FontWarning);
  ASSERT_NE(iw::FormStateStore().FindState(nullptr, "Ideaweave2App"), nullptr);
  EXPECT_EQ(iw::FormStateStore().FindState(nullptr, "Ideaweave2App")->Left, 33);
  EXPECT_EQ(Next.CustomColors().GetText(), "ColorA=FFAA00\r\n");
  EXPECT_TRUE(iw::TakePendingNotices().empty());
}

TEST_F(SettingsStore, AMistypedValueCostsOnlyItself) {
  Put("EditorOptions", Dword("ShowFontWarning", 0));
  Put("ImageOptions", Str("DefaultDensity", "200"));
  Put("ImageOptions", Dword("ThumbnailSize.2", 5));
  iw::TIWSettingsStorer Storer(Hive, Root);
  Storer.LoadSettings();
  EXPECT_TRUE(Storer.RowLoaded(iw::TSettingsRow::srEditorOptions));
  EXPECT_TRUE(Storer.RowLoaded(iw::TSettingsRow::srImageOptions));
  EXPECT_EQ(iw::ImageStoreOptions().GetDefaultDensity(), 200) << "the good value beside the bad one is read";
  auto Notices = iw::TakePendingNotices();
  ASSERT_EQ(Notices.size(), 1u);
  EXPECT_NE(Notices[0].Text.find("EditorOptions\\ShowFontWarning"), std::string::npos) << Notices[0].Text;
  EXPECT_NE(Notices[0].Text.find("ImageOptions\\ThumbnailSize.2"), std::string::npos) << Notices[0].Text;

  iw::ImageStoreOptions().SetDefaultDensity(120);
  Storer.SaveSettings();
  EXPECT_EQ(Get("ImageOptions", "DefaultDensity")->Data, "120") << "changes of the run are kept";
  EXPECT_EQ(Get("EditorOptions", "ShowFontWarning")->Type, iw::TRegDataType::rdString);
}

TEST_F(SettingsStore, ARowThatCannotBeReadIsNotOverwritten) {
  Put("Converter", Str("ExportDirectory", "/kept"));
  iw::TIWSettingsStorer Storer(Hive, Root);
  int ConverterSaves = 0;
  Storer.SetRowHandler(iw::TSettingsRow::srConverter,
                       {[](iw::TIWSettingsStorer&) -> void { throw iw::Exception("unreadable converter settings"); },
                        [&](iw::TIWSettingsStorer&) { ++ConverterSaves; }});
  // Nothing is written before the settings were read.
  const std::string Before = Hive.SaveToText();
  Storer.SaveSettings();
  EXPECT_EQ(Hive.SaveToText(), Before);

  Storer.LoadSettings();
  EXPECT_TRUE(Storer.Loaded());
  EXPECT_FALSE(Storer.RowLoaded(iw::TSettingsRow::srConverter));
  EXPECT_TRUE(Storer.RowLoaded(iw::TSettingsRow::srMarkDown)) << "the rows after the failing one are read";
  auto Notices = iw::TakePendingNotices();
  ASSERT_EQ(Notices.size(), 1u);
  EXPECT_EQ(Notices[0].Text, "unreadable converter settings");

  Storer.SaveSettings();
  EXPECT_EQ(ConverterSaves, 0);
  EXPECT_EQ(Get("Converter", "ExportDirectory")->Data, "/kept");
  EXPECT_NE(Get("MarkDown", "MarkDownFilteringEnabled"), nullptr);
}

TEST_F(SettingsStore, ApplicationFormQuestion) {
  struct TCase {
    const char* Name;
    std::vector<std::pair<std::string, iw::TRegValue>> Values;
    bool Confirmed;
  } Cases[] = {
      {"nothing stored", {}, false},
      {"answered", {{"", Dword("appStyleConfirmed", 0)}}, true},
      {"single window on", {{"EditorOptions", Str("SingleWindowApp", "True")}}, true},
      {"single window off", {{"EditorOptions", Str("SingleWindowApp", "False")}}, false},
      {"not a Boolean", {{"EditorOptions", Str("SingleWindowApp", "maybe")}}, false},
      {"unreadable", {{"EditorOptions", Dword("SingleWindowApp", 1)}}, true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    iw::TRegistryHive H;
    for (const auto& [Subkey, Value] : C.Values) {
      std::string Path = Subkey.empty() ? std::string(Root) : std::string(Root) + "\\" + Subkey;
      H.CreateKey(Path);
      H.SetValue(Path, Value);
    }
    EXPECT_EQ(iw::TIWSettingsStorer::AppStyleConfirmed(H, Root), C.Confirmed);
  }
  iw::TIWSettingsStorer::StoreAppStyle(Hive, Root, true);
  EXPECT_TRUE(iw::TIWSettingsStorer::AppStyleConfirmed(Hive, Root));
  EXPECT_EQ(Hive.FindValue(Root, "appStyleConfirmed")->Int, 1);
  EXPECT_EQ(Get("EditorOptions", "SingleWindowApp")->Data, "False");
}

}  // namespace
