// The values of the General, Snap Options and Fonts pages: what a page applies is what the next
// run reads back, a mistyped stored value costs only itself, and the editor scale changes only
// when the user moves it.
#include "shell/OptionPageValues.h"

#include <gtest/gtest.h>

#include "TestKit.h"
#include "editor/EditorOptions.h"
#include "editor/IWMindMapViewer.h"
#include "foundation/Dictionaries.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/MindNodeStyleData.h"
#include "model/styles/ModelServiceOwner.h"
#include "platform/Notices.h"
#include "platform/Registry.h"
#include "shell/IWSettingsStore.h"

namespace {

constexpr const char* Root = "Software\\Halvorn Tools\\Ideaweave\\2.0";

// The option objects, the style manager and the editor scale are shared by the whole process, so
// the fixture notes their values before a test and puts them back afterwards; one test's choices
// would otherwise be the next one's starting values.
class OptionPages : public testing::Test {
 protected:
  OptionPages() {
    iw::ResetUserRegistry();
    iw::EditorOptions().SaveToDictionary(EditorDefaults);
    Snap = iw::ReadSnapPage(iw::SnapEngineOptions());
    Fonts = iw::ReadVisualStylePage();
  }
  ~OptionPages() override {
    iw::EditorOptions().LoadFromDictionary(EditorDefaults);
    iw::ApplySnapPage(Snap, iw::SnapEngineOptions());
    iw::ApplyVisualStylePage(Fonts);
    // The scale needs its own line: ApplyVisualStylePage writes it only after MoveScale, and
    // nothing moved the scale in Fonts.
    iw::TMindMapViewer::SetEditorScaleFactor(1.0);
    iw::TakePendingNotices();
    iw::ResetUserRegistry();
  }
  // Saves what this run has, then puts the program's objects back to what a fresh process has
  // and reads the settings as the next run would.
  void Restart() {
    {
      iw::TIWSettingsStorer Storer(Hive, Root);
      // Loading comes first so that what Apply sets is the last change before SaveSettings writes.
      Storer.LoadSettings();
      Apply();
      Storer.SaveSettings();
    }
    // Puts the values from before the test back into memory. Without this step the values Apply
    // left there could satisfy a test although nothing had been stored.
    iw::EditorOptions().LoadFromDictionary(EditorDefaults);
    iw::ApplySnapPage(Snap, iw::SnapEngineOptions());
    iw::ApplyVisualStylePage(Fonts);
    iw::TIWSettingsStorer Next(Hive, Root);
    Next.LoadSettings();
  }
  // What the user does between loading and saving. A test sets it before it calls Restart, because
  // calling an empty std::function throws.
  std::function<void()> Apply;
  // Declared ahead of the three environment overrides, whose initialisers take paths from it.
  // Members are destroyed in reverse order, so the directory outlives the overrides.
  iwtest::TTempDir Home;
  iwtest::TScopedEnv HomeEnv{"HOME", Home.Path().c_str()};
  iwtest::TScopedEnv Config{"XDG_CONFIG_HOME", Home.File("config").c_str()};
  iwtest::TScopedEnv Data{"XDG_DATA_HOME", Home.File("data").c_str()};
  iw::TModelServiceOwner Services;
  iw::TRegistryHive Hive;
  iw::TDictionary EditorDefaults;
  iw::TSnapPageValues Snap;
  iw::TVisualStylePageValues Fonts;
};

TEST_F(OptionPages, TheGeneralPageAppliesInOneNoticeAndTheNextRunReadsItBack) {
  iw::TGeneralPageValues V = iw::ReadGeneralPage();
  V.Layout = iw::TLayoutOptions(iw::TLayoutMode::lmRadial);
  V.ShowEditorHint = false;
  V.ShowLinefeedHint = false;
  V.WheelZoom = iw::TWheelZoomDirection::wzdUpZoomsOut;
  V.CtrlWheel = iw::TCtrlWheelMode::cwmCtrlZooms;
  V.AutoSave = false;
  V.SingleWindowApp = true;
  int Changes = 0;
  iw::TGeneralPageNotices Notices;
  // The counter is in place only around ApplyGeneralPage, so changes raised by loading or by
  // putting the defaults back do not count. The old handler returns before Changes goes out of
  // scope.
  Apply = [&] {
    auto Handler = std::exchange(iw::EditorOptions().OnChange, [&](iw::TEditorOptions&) { ++Changes; });
    Notices = iw::ApplyGeneralPage(V);
    iw::EditorOptions().OnChange = Handler;
  };
  Restart();
  EXPECT_EQ(Changes, 1);
  EXPECT_TRUE(Notices.AppStyleChanged);
  EXPECT_FALSE(Notices.LanguageChanged);
  const iw::TGeneralPageValues Read = iw::ReadGeneralPage();
  EXPECT_EQ(Read.Layout.Mode, iw::TLayoutMode::lmRadial);
  EXPECT_FALSE(Read.ShowEditorHint);
  EXPECT_FALSE(Read.ShowLinefeedHint);
  EXPECT_EQ(Read.WheelZoom, iw::TWheelZoomDirection::wzdUpZoomsOut);
  EXPECT_EQ(Read.CtrlWheel, iw::TCtrlWheelMode::cwmCtrlZooms);
  EXPECT_FALSE(Read.AutoSave);
  EXPECT_TRUE(Read.SingleWindowApp);
  // Applying the same form again asks for no restart.
  EXPECT_FALSE(iw::ApplyGeneralPage(Read).AppStyleChanged);
}

TEST(GeneralPage, ALayoutFromTheParentShowsTheFreeLayoutsDefaults) {
  const iw::TLayoutOptions Shown = iw::ShownNewMapLayout(iw::TLayoutOptions(iw::TLayoutMode::lmParent));
  EXPECT_EQ(Shown.Mode, iw::TLayoutMode::lmFree);
  const iw::TLayoutOptions Strict(iw::TLayoutMode::lmStrictHorizontal);
  EXPECT_EQ(iw::NewMapLayoutDirFlowCaption(Strict).find(" - "), std::string::npos) << "the default flow is not named";
  // Picks a flow that is sure to differ from the default one: compact if the default is lfDefault,
  // otherwise lfDefault.
  const iw::TLayoutOptions OtherFlow(
      iw::TLayoutMode::lmStrictHorizontal, iw::DefaultLayoutDirection(iw::TLayoutMode::lmStrictHorizontal),
      iw::DefaultLayoutFlow(iw::TLayoutMode::lmStrictHorizontal) == iw::TLayoutFlow::lfDefault
          ? iw::TLayoutFlow::lfCompact
          : iw::TLayoutFlow::lfDefault);
  EXPECT_NE(iw::NewMapLayoutDirFlowCaption(OtherFlow).find(" - "), std::string::npos);
}

TEST_F(OptionPages, TheSnapPageKeepsAnEmptyGuideSetAndTheGridWithinItsRange) {
  // The sizes lie on both sides of the range of 8 to 100 and inside it: 7 is raised to 8, 101 is
  // lowered to 100 and 36 stays. The empty guide set has to come back empty and not as the set in
  // force before.
  for (const auto& [Size, Kept] : {std::pair{7, 8}, {101, 100}, {36, 36}}) {
    SCOPED_TRACE(Size);
    const iw::TSnapPageValues V{.SnapEnabled = true, .Guides = {}, .SnapToGrid = true, .GridSize = Size};
    int Changes = 0;
    Apply = [&] {
      auto Handler = std::exchange(iw::SnapEngineOptions().OnChange, [&](iw::TSnapEngineOptions&) { ++Changes; });
      iw::ApplySnapPage(V, iw::SnapEngineOptions());
      iw::SnapEngineOptions().OnChange = Handler;
    };
    Restart();
    EXPECT_EQ(Changes, 1);
    const iw::TSnapPageValues Read = iw::ReadSnapPage(iw::SnapEngineOptions());
    EXPECT_TRUE(Read.SnapEnabled);
    EXPECT_TRUE(Read.Guides.Empty());
    EXPECT_TRUE(Read.SnapToGrid);
    EXPECT_EQ(Read.GridSize, Kept);
  }
}

TEST_F(OptionPages, AMistypedSnapValueCostsOnlyItself) {
  const std::string Path = std::string(Root) + "\\SnapEngine";
  Hive.CreateKey(Path);
  // "twelve" is no number, so the grid size stays as the fixture found it. Of the two guide names
  // the known one is kept, and both "True" texts must still be read.
  for (const auto& [Name, Text] : {std::pair{"GridSize", "twelve"},
                                   {"SnapEnabled", "True"},
                                   {"ActiveGuideLines", "guideLeft,guideSideways"},
                                   {"SnapGrid", "True"}})
    Hive.SetValue(Path, {Name, iw::TRegDataType::rdString, 0, 0, Text});
  iw::TIWSettingsStorer Storer(Hive, Root);
  Storer.LoadSettings();
  const iw::TSnapPageValues Read = iw::ReadSnapPage(iw::SnapEngineOptions());
  EXPECT_EQ(Read.GridSize, Snap.GridSize);
  EXPECT_TRUE(Read.SnapEnabled);
  EXPECT_TRUE(Read.SnapToGrid);
  EXPECT_TRUE(Read.Guides.Contains(iw::TGuideLine::guideLeft));
}

TEST(FontsPage, TheTrackBarMapsPositionsAndFactorsBothWays) {
  // From position 100 to 200 the factor goes from 1.0 to 2.0, yet 149 stands for 1.4 and not 1.49,
  // and 1.4 has to lead back to 149.
  const struct {
    int Position;
    double Factor;
    const char* Caption;
  } Cases[] = {{0, 0.5, "50%"}, {100, 1.0, "100%"}, {200, 2.0, "200%"}, {149, 1.4, "140%"}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Position);
    EXPECT_DOUBLE_EQ(iw::ScaleFactorOfPosition(C.Position), C.Factor);
    EXPECT_EQ(iw::PositionOfScaleFactor(C.Factor), C.Position);
    EXPECT_EQ(iw::ScaleFactorCaption(C.Factor), C.Caption);
  }
  // A factor past the end goes to the last position, while 0 goes to the position of 1.0 and not
  // to the left end.
  EXPECT_EQ(iw::PositionOfScaleFactor(3.0), 200);
  EXPECT_EQ(iw::PositionOfScaleFactor(0), 100);
}

TEST_F(OptionPages, TheScaleChangesOnlyWhenMovedAndAFactorBeyondTheTrackBarIsKept) {
  // The last position stands for 2.0, so 3.0 cannot be shown. If applying wrote the position's
  // factor regardless, OK on an untouched page would turn 3.0 into 2.0.
  iw::TMindMapViewer::SetEditorScaleFactor(3.0);
  iw::TVisualStylePageValues V = iw::ReadVisualStylePage();
  EXPECT_EQ(V.ScalePosition, 200);
  iw::ApplyVisualStylePage(V);
  EXPECT_DOUBLE_EQ(iw::TMindMapViewer::EditorScaleFactor(), 3.0) << "an untouched scale is not clamped";
  V.MoveScale(0);
  EXPECT_DOUBLE_EQ(iw::TMindMapViewer::EditorScaleFactor(), 3.0) << "moving changes nothing before OK";
  iw::ApplyVisualStylePage(V);
  EXPECT_DOUBLE_EQ(iw::TMindMapViewer::EditorScaleFactor(), 0.5);
}

TEST_F(OptionPages, FontsAndScaleReachTheStyleManagerAndTheNextRun) {
  iw::TVisualStylePageValues V = iw::ReadVisualStylePage();
  iw::RestoreDefaultFonts(V);
  const std::string Family = iw::StyleManager().GetDefaultFontName();
  EXPECT_EQ(V.Fonts[2].Size, 10);
  EXPECT_EQ(V.Fonts[2].Style, iw::FontStyleBold) << "sub branches are restored bold";
  EXPECT_EQ(V.Fonts[3].Style, 0);
  V.Fonts[0].Size = 21;
  // This replaces the whole style, so the outline ends up italic and not bold. The central theme
  // gets only a new size and keeps the bold of the defaults.
  V.Fonts[4].Style = iw::FontStyleItalic;
  V.MoveScale(149);
  Apply = [&] { iw::ApplyVisualStylePage(V); };
  Restart();
  iw::TStyleManager& M = iw::StyleManager();
  EXPECT_EQ(M.GetCentralThemeData().GetFontSize(), 21);
  EXPECT_TRUE(M.GetCentralThemeData().IsBold());
  EXPECT_EQ(M.GetMainBranchData().GetFontSize(), 12);
  EXPECT_EQ(M.GetSubBranchData().GetFontName(), Family);
  EXPECT_TRUE(M.GetOutlineData().IsItalic());
  EXPECT_FALSE(M.GetOutlineData().IsBold());
  EXPECT_DOUBLE_EQ(iw::TMindMapViewer::EditorScaleFactor(), 1.4);
}

TEST_F(OptionPages, ASizeBetweenWholePointsIsKeptUnlessTheUserChangesIt) {
  iw::TMindNodeStyleData& Sub = iw::StyleManager().GetSubBranchData();
  iw::TMindNodeStyleData& Labels = iw::StyleManager().GetTextData();
  // 10.5 shows as 10 on the page. Writing that back would lose the half point, so applying has to
  // tell a size the user changed from one that was merely rounded.
  Sub.SetFontSize(10.5);
  Labels.SetFontSize(11.5);
  iw::TVisualStylePageValues V = iw::ReadVisualStylePage();
  EXPECT_EQ(V.Fonts[2].Size, 10) << "the samples show whole points";
  iw::ApplyVisualStylePage(V);
  EXPECT_DOUBLE_EQ(Sub.GetFontSize(), 10.5) << "OK on an untouched page";
  EXPECT_DOUBLE_EQ(Labels.GetFontSize(), 11.5);

  V.Fonts[2].Size = 13;
  iw::ApplyVisualStylePage(V);
  EXPECT_DOUBLE_EQ(Sub.GetFontSize(), 13) << "a size the user chose";
  EXPECT_DOUBLE_EQ(Labels.GetFontSize(), 11.5);

  // Restoring the defaults counts as a choice of size, so the 11.5 that survived both earlier
  // rounds becomes 10 as well.
  iw::RestoreDefaultFonts(V);
  iw::ApplyVisualStylePage(V);
  EXPECT_DOUBLE_EQ(Sub.GetFontSize(), 10);
  EXPECT_DOUBLE_EQ(Labels.GetFontSize(), 10) << "the defaults are whole points";
}

}  // namespace
