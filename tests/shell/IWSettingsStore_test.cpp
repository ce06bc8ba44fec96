// The settings store: what one run writes the next reads, a bad value costs only itself, and a
// row that cannot be read is never overwritten.
#include "shell/IWSettingsStore.h"

#include <gtest/gtest.h>

#include "TestKit.h"
#include "editor/EditorOptions.h"
#include "editor/IWMindMapViewer.h"
#include "editor/SnapEngines.h"
#include "editor/SpellCheckers.h"
#include "editor/ViewCompanions.h"
#include "foundation/ClassEx.h"
#include "foundation/Dictionaries.h"
#include "foundation/FormStates.h"
#include "foundation/ScopeExit.h"
#include "model/basics/MarkDownParsers.h"
#include "model/pictures/CustomImageStores.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/ModelServiceOwner.h"
#include "platform/Notices.h"
#include "platform/Registry.h"

namespace {

// Each storer in these tests is given this key, and Put and Get prefix it, so a subkey such as
// "MarkDown" is always named relative to it.
constexpr const char* Root = "Software\\Halvorn Tools\\Ideaweave\\2.0";

// The two number fields stay 0 because the data of a string value is its last field.
iw::TRegValue Str(std::string Name, std::string Text) {
  return {std::move(Name), iw::TRegDataType::rdString, 0, 0, std::move(Text)};
}
// The opposite of Str: the number sits in the Int field and the text stays empty. The tests use it
// mainly to plant an integer where the store expects a text.
iw::TRegValue Dword(std::string Name, int32_t Value) {
  return {std::move(Name), iw::TRegDataType::rdInteger, Value, 0, {}};
}

class SettingsStore : public testing::Test {
 protected:
  // The members are built before this body runs, so the environment already points into the
  // temporary home when the user registry is reset.
  SettingsStore() { iw::ResetUserRegistry(); }
  ~SettingsStore() override {
    // The program-wide objects go back to their defaults for the next test.
    iw::MarkDownProperties().SetMarkDownFilteringEnabled(true);
    iw::ImageStoreOptions().SetDefaultDensity(iw::TImageStoreOptions::DefaultDensityDpi);
    iw::SnapEngineOptions().SetGridSize(20);
    // Loading from a hive without keys empties the form state store, so a window state added by
    // one test is not found by the next.
    iw::TRegistryHive Empty;
    iw::TRegistry Registry(Empty);
    iw::FormStateStore().LoadFromRegistry(Registry);
    // Notices are collected program-wide. Draining them here lets the tests that expect exactly
    // one count their own.
    iw::TakePendingNotices();
    iw::ResetUserRegistry();
  }

  // The key is created before the value is set. Calls for the same subkey add up, and a second
  // call with the same name replaces the value, which the scale test uses to go from "1,5" to "9".
  void Put(const std::string& Subkey, const iw::TRegValue& Value) {
    std::string Path = std::string(Root) + "\\" + Subkey;
    Hive.CreateKey(Path);
    Hive.SetValue(Path, Value);
  }
  // Gives null when the value is absent. The tests ask again after every save instead of keeping
  // the pointer across one.
  const iw::TRegValue* Get(const std::string& Subkey, const std::string& Name) const {
    return Hive.FindValue(std::string(Root) + "\\" + Subkey, Name);
  }

  // Declared first because the overrides below take their paths from it. Members go in reverse
  // order, so the environment is put back before the folder object is destroyed.
  iwtest::TTempDir Home;
  iwtest::TScopedEnv HomeEnv{"HOME", Home.Path().c_str()};
  iwtest::TScopedEnv Config{"XDG_CONFIG_HOME", Home.File("config").c_str()};
  iwtest::TScopedEnv Data{"XDG_DATA_HOME", Home.File("data").c_str()};
  // Owns the style manager and the picture services, image options included. It is still alive
  // while the destructor's body runs, which that body needs in order to reset the image density.
  iw::TModelServiceOwner Services;
  // Plays the part of the stored settings between two runs: it outlives each storer, so a second
  // one reads what the first wrote.
  iw::TRegistryHive Hive;
};

TEST_F(SettingsStore, WhatOneRunWritesTheNextReads) {
  {
    iw::TIWSettingsStorer Storer(Hive, Root);
    // Needed although the hive is empty, since a storer that has not loaded writes nothing on
    // SaveSettings.
    Storer.LoadSettings();
    iw::MarkDownProperties().SetMarkDownFilteringEnabled(false);
    iw::ImageStoreOptions().SetDefaultDensity(200);
    iw::SnapEngineOptions().SetGridSize(24);
    // Flipped instead of set to a fixed value, so the test works whichever default the style
    // manager has.
    iw::StyleManager().SetShowFontWarning(!iw::StyleManager().GetShowFontWarning());
    iw::FormStateStore().FindOrAddState(nullptr, "Ideaweave2App").Left = 33;
    // The line splits at the equals sign when stored: the value is named ColorA and its data is
    // FFAA00.
    Storer.CustomColors().Add("ColorA=FFAA00");
    Storer.SaveSettings();
  }
  // The value after the flip, which is what the second storer has to bring back.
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
  // Set to the opposite of what was stored, so the check after the load can pass only if the load
  // changed it.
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
  // The colours come back as text lines, each ended by CR LF, whatever form they were added in.
  EXPECT_EQ(Next.CustomColors().GetText(), "ColorA=FFAA00\r\n");
  EXPECT_TRUE(iw::TakePendingNotices().empty());
}

TEST_F(SettingsStore, AMistypedValueCostsOnlyItself) {
  // This option is kept as a text, as the round trip above shows, so an integer here has the wrong
  // type.
  Put("EditorOptions", Dword("ShowFontWarning", 0));
  Put("ImageOptions", Str("DefaultDensity", "200"));
  Put("ImageOptions", Dword("ThumbnailSize.2", 5));
  iw::TIWSettingsStorer Storer(Hive, Root);
  Storer.LoadSettings();
  // A mistyped value does not mark its row as failed. That matters for the save below, which
  // passes over rows that did not load.
  EXPECT_TRUE(Storer.RowLoaded(iw::TSettingsRow::srEditorOptions));
  EXPECT_TRUE(Storer.RowLoaded(iw::TSettingsRow::srImageOptions));
  EXPECT_EQ(iw::ImageStoreOptions().GetDefaultDensity(), 200) << "the good value beside the bad one is read";
  // The two bad values lie in different rows, yet the load gathers them into one notice that names
  // each by subkey and value.
  auto Notices = iw::TakePendingNotices();
  ASSERT_EQ(Notices.size(), 1u);
  EXPECT_NE(Notices[0].Text.find("EditorOptions\\ShowFontWarning"), std::string::npos) << Notices[0].Text;
  EXPECT_NE(Notices[0].Text.find("ImageOptions\\ThumbnailSize.2"), std::string::npos) << Notices[0].Text;

  iw::ImageStoreOptions().SetDefaultDensity(120);
  Storer.SaveSettings();
  EXPECT_EQ(Get("ImageOptions", "DefaultDensity")->Data, "120") << "changes of the run are kept";
  // The save has replaced the planted integer by a text, so the mistyped value does not survive
  // the run.
  EXPECT_EQ(Get("EditorOptions", "ShowFontWarning")->Type, iw::TRegDataType::rdString);
}

TEST_F(SettingsStore, ARowThatCannotBeReadIsNotOverwritten) {
  Put("Converter", Str("ExportDirectory", "/kept"));
  iw::TIWSettingsStorer Storer(Hive, Root);
  int ConverterSaves = 0;
  // The pair is the row's load handler, then its save handler. The first always fails and the
  // second only counts, so any attempt to save the row shows in ConverterSaves.
  Storer.SetRowHandler(iw::TSettingsRow::srConverter,
                       {[](iw::TIWSettingsStorer&) -> void { throw iw::Exception("unreadable converter settings"); },
                        [&](iw::TIWSettingsStorer&) { ++ConverterSaves; }});
  // Nothing is written before the settings were read.
  const std::string Before = Hive.SaveToText();
  Storer.SaveSettings();
  // The whole hive is compared as text, so a write to any key would show, not just one to the
  // Converter row.
  EXPECT_EQ(Hive.SaveToText(), Before);

  Storer.LoadSettings();
  // Loaded() speaks for the load as a whole and is true even though one row failed. Whether a
  // single row may be saved is told by RowLoaded.
  EXPECT_TRUE(Storer.Loaded());
  EXPECT_FALSE(Storer.RowLoaded(iw::TSettingsRow::srConverter));
  EXPECT_TRUE(Storer.RowLoaded(iw::TSettingsRow::srMarkDown)) << "the rows after the failing one are read";
  auto Notices = iw::TakePendingNotices();
  ASSERT_EQ(Notices.size(), 1u);
  // The notice carries the message of the handler's exception unchanged.
  EXPECT_EQ(Notices[0].Text, "unreadable converter settings");

  Storer.SaveSettings();
  // The save handler is not called at all for the failed row, while the MarkDown row of the same
  // save is written.
  EXPECT_EQ(ConverterSaves, 0);
  EXPECT_EQ(Get("Converter", "ExportDirectory")->Data, "/kept");
  EXPECT_NE(Get("MarkDown", "MarkDownFilteringEnabled"), nullptr);
}

// The editor's preferences as a fresh process has them, put back after the test.
class EditorSettings : public SettingsStore {
 protected:
  // Runs after the base fixture's constructor and after Spelling is built. The options are copied
  // out before a test changes them, and the spelling mode gets a known start.
  EditorSettings() {
    iw::EditorOptions().SaveToDictionary(Defaults);
    Spelling.SetModeByName("addict");
  }
  // The scale and the cross-link flag are static settings outside the options object, so loading
  // Defaults does not cover them and they are reset one by one. The base destructor follows.
  ~EditorSettings() override {
    iw::EditorOptions().LoadFromDictionary(Defaults);
    iw::TMindMapViewer::SetEditorScaleFactor(1.0);
    iw::TAutoFocuser::SetIncludeCrossLinkedNodes(false);
  }
  iw::TDictionary Defaults;
  // Not passed to any storer, yet its mode is saved and loaded with the EditorOptions row. No
  // dictionary folders are given, as the tests look only at the mode's name.
  iw::TIWSpellChecker Spelling{iw::TSpellCheckerConfig{.DictionaryFolders = {}}};
};

TEST_F(EditorSettings, WhatOneRunWritesTheNextReadsAsTexts) {
  iw::TEditorOptions& Options = iw::EditorOptions();
  {
    iw::TIWSettingsStorer Storer(Hive, Root);
    Storer.LoadSettings();
    Options.SetCtrlScrollWheelZoom(true);
    Options.SetTopicsHaveHideTool(true);
    Options.SetCenterConnectedCTs(false);
    Options.SetNewMindMapLayout(iw::TLayoutOptions(iw::TLayoutMode::lmRadial));
    Options.AutoSave = false;
    Options.SetImageClipping(iw::TImageClipShape::icsCircle);
    iw::TMindMapViewer::SetEditorScaleFactor(1.25);
    iw::TAutoFocuser::SetIncludeCrossLinkedNodes(true);
    Spelling.SetModeByName("none");
    Storer.SaveSettings();
  }
  // The stored forms the next start depends on: Booleans as True or False, enumerations as
  // lower-case words, and the scale with a decimal point.
  const std::pair<const char*, const char*> Stored[] = {
      {"CtrlScrollWheelZoom", "True"}, {"TopicsHaveHideTool", "True"},
      {"CenterConnectedCTs", "False"}, {"NewMindMapLayout", "radial"},
      {"AutoSave", "False"},           {"ImageClipping", "circle"},
      {"EditorScaleFactor", "1.25"},   {"AFIncludeCrossLinkedNodes", "True"},
      {"SpellChecker", "none"},
  };
  for (const auto& [Name, Text] : Stored) {
    SCOPED_TRACE(Name);
    const iw::TRegValue* Value = Get("EditorOptions", Name);
    ASSERT_NE(Value, nullptr);
    EXPECT_EQ(Value->Type, iw::TRegDataType::rdString);
    EXPECT_EQ(Value->Data, Text);
  }

  // A fresh process, in a locale whose decimal separator is a comma.
  Options.LoadFromDictionary(Defaults);
  iw::TMindMapViewer::SetEditorScaleFactor(1.0);
  iw::TAutoFocuser::SetIncludeCrossLinkedNodes(false);
  Spelling.SetModeByName("addict");
  // Set before the load on purpose. A reader that followed this locale would stop at the point in
  // "1.25" and give 1.
  iwtest::TScopedLocale German("de_DE.UTF-8");
  int Changes = 0;
  // Swaps in a counter and keeps the handler that was there. The counter refers to a local
  // variable, so it must not stay installed beyond this test.
  auto Handler = std::exchange(Options.OnChange, [&](iw::TEditorOptions&) { ++Changes; });
  iw::TIWSettingsStorer Next(Hive, Root);
  Next.LoadSettings();
  Options.OnChange = Handler;
  EXPECT_TRUE(Options.CtrlScrollWheelZoom());
  EXPECT_TRUE(Options.TopicsHaveHideTool());
  EXPECT_FALSE(Options.CenterConnectedCTs());
  EXPECT_EQ(Options.NewMindMapLayout().Mode, iw::TLayoutMode::lmRadial);
  EXPECT_FALSE(Options.AutoSave);
  EXPECT_EQ(Options.ImageClipping(), iw::TImageClipShape::icsCircle);
  EXPECT_DOUBLE_EQ(iw::TMindMapViewer::EditorScaleFactor(), 1.25);
  EXPECT_TRUE(iw::TAutoFocuser::IncludeCrossLinkedNodes());
  EXPECT_EQ(Spelling.GetModeName(), "none");
  // Several options change in this load, but OnChange is raised once for the whole of it and not
  // once per option.
  EXPECT_EQ(Changes, 1) << "the open viewers hear of the loaded options once";
}

TEST_F(EditorSettings, AStoredTextThatIsNotAValueKeepsTheSetting) {
  // These have the right type, a string, but a text that does not parse: a comma as decimal
  // separator, an unknown mode name, a number or nothing where a Boolean belongs.
  const std::pair<const char*, const char*> Bad[] = {
      {"CtrlScrollWheelZoom", "maybe"},
      {"EditorScaleFactor", "1,5"},
      {"SpellChecker", "klingon"},
      {"AFIncludeCrossLinkedNodes", "2"},
      {"AutoSave", ""},
  };
  for (const auto& [Name, Text] : Bad) Put("EditorOptions", Str(Name, Text));
  iw::TIWSettingsStorer Storer(Hive, Root);
  Storer.LoadSettings();
  EXPECT_TRUE(Storer.RowLoaded(iw::TSettingsRow::srEditorOptions));
  // The expected values from here on are those in force before the load: a rejected text neither
  // clears a setting nor fails its row.
  EXPECT_FALSE(iw::EditorOptions().CtrlScrollWheelZoom());
  EXPECT_DOUBLE_EQ(iw::TMindMapViewer::EditorScaleFactor(), 1.0);
  EXPECT_EQ(Spelling.GetModeName(), "addict");
  EXPECT_FALSE(iw::TAutoFocuser::IncludeCrossLinkedNodes());
  // An empty text is not taken as False; the option stays on.
  EXPECT_TRUE(iw::EditorOptions().AutoSave);

  // A scale outside what the view allows is brought into its range.
  Put("EditorOptions", Str("EditorScaleFactor", "9"));
  Storer.LoadSettings();
  // Unlike "1,5", which is dropped, "9" is a proper number, so it is used after being limited to
  // the upper bound.
  EXPECT_DOUBLE_EQ(iw::TMindMapViewer::EditorScaleFactor(), iw::MaxEditorScale);
}

TEST_F(SettingsStore, ApplicationFormQuestion) {
  // Confirmed tells whether the question counts as answered. The mere presence of
  // appStyleConfirmed is enough, even with the data 0. A readable SingleWindowApp counts only when
  // it is True, while one of the wrong type counts as answered.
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
    // A new hive per case, so no value of an earlier case can answer a later one.
    iw::TRegistryHive H;
    for (const auto& [Subkey, Value] : C.Values) {
      // An empty subkey stands for the root key itself and must not leave a trailing backslash on
      // the path.
      std::string Path = Subkey.empty() ? std::string(Root) : std::string(Root) + "\\" + Subkey;
      H.CreateKey(Path);
      H.SetValue(Path, Value);
    }
    EXPECT_EQ(iw::TIWSettingsStorer::AppStyleConfirmed(H, Root), C.Confirmed);
  }
  iw::TIWSettingsStorer::StoreAppStyle(Hive, Root, true);
  EXPECT_TRUE(iw::TIWSettingsStorer::AppStyleConfirmed(Hive, Root));
  // The answer true means multiple windows: it is kept as 1 under the root key and as "False" in
  // SingleWindowApp.
  EXPECT_EQ(Hive.FindValue(Root, "appStyleConfirmed")->Int, 1);
  EXPECT_EQ(Get("EditorOptions", "SingleWindowApp")->Data, "False");
}

}  // namespace
