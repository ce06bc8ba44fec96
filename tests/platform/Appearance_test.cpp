// The screen's density with its test override, toolbar themes and the window appearance as the
// display-free side records and hands them to the GUI, and the system colours.
#include "platform/Appearance.h"

#include <gtest/gtest.h>

#include "platform/Screen.h"

using namespace iw;

namespace {

// Records the sheets and window appearances it is handed, so the test can check what reaches the
// GUI side without a display.
class TFakeBackend : public IAppearanceBackend {
 public:
  std::vector<std::string> ToolbarCss;
  std::vector<TUIAppearance> Windows;
  bool Refuse = false;
  void ApplyToolbarStyle(const std::string& Css) override { ToolbarCss.push_back(Css); }
  // A refused appearance is not recorded, and the false answer must reach the caller of
  // SetWindowAppearance.
  bool ApplyWindowAppearance(TUIAppearance A, const std::string&) override {
    if (Refuse) return false;
    Windows.push_back(A);
    return true;
  }
};

// Two monitors side by side: the second begins at X = 1920, and the first loses its top 32 pixels
// from the work area.
class TFakeScreen : public IScreenProvider {
 public:
  int PixelsPerInch() const override { return 120; }
  int DeviceScale() const override { return 2; }
  TRect PrimaryWorkArea() const override { return {0, 32, 1920, 1080}; }
  TRect MonitorWorkArea(TPoint P) const override {
    return P.X >= 1920 ? TRect{1920, 0, 3840, 2160} : PrimaryWorkArea();
  }
};

}  // namespace

TEST(Screen, DensityOverrideAndWorkAreas) {
  EXPECT_EQ(ScreenPixelsPerInch(), 96);
  EXPECT_EQ(ScaleToScreen(8), 8);
  SetScreenProvider(std::make_shared<TFakeScreen>());
  EXPECT_EQ(ScreenPixelsPerInch(), 120);
  EXPECT_EQ(ScreenDeviceScale(), 2);
  // 8 * 120 / 96 = 10. The device scale of 2 does not enter into it.
  EXPECT_EQ(ScaleToScreen(8), 10);
  EXPECT_EQ(GetMonitorWorkArea({2000, 10}), (TRect{1920, 0, 3840, 2160}));
  EXPECT_EQ(PrimaryWorkArea(), (TRect{0, 32, 1920, 1080}));
  {
    // The override goes before the provider for as long as it lives, and its device scale is 1
    // unless a second argument is given.
    TScreenDensityOverride At144(144);
    EXPECT_EQ(ScreenPixelsPerInch(), 144);
    EXPECT_EQ(ScreenDeviceScale(), 1);
    EXPECT_EQ(ScaleToScreen(9), 14);  // 13.5 rounds to even
    {
      // Overrides nest: the end of this one brings back 144, not the provider's 120.
      TScreenDensityOverride At192(192, 2);
      EXPECT_EQ(ScreenPixelsPerInch(), 192);
    }
    EXPECT_EQ(ScreenPixelsPerInch(), 144);
  }
  EXPECT_EQ(ScreenPixelsPerInch(), 120);
  // The provider is shared by the whole process, so it is taken out again to leave later tests the
  // default of 96.
  SetScreenProvider(nullptr);
  EXPECT_EQ(ScreenPixelsPerInch(), 96);

  EXPECT_EQ(IntersectRect({0, 0, 100, 100}, {50, 60, 200, 200}), (TRect{50, 60, 100, 100}));
  // The right edge is not part of a rectangle, so two that only touch at X = 10 share nothing.
  EXPECT_TRUE(IntersectRect({0, 0, 10, 10}, {10, 0, 20, 10}).IsEmpty());
}

TEST(Appearance, ThemesByNameAndTheWindowAppearance) {
  auto Backend = std::make_shared<TFakeBackend>();
  SetAppearanceBackend(Backend);
  ASSERT_EQ(Backend->ToolbarCss.size(), 1u);  // the current choices at once
  EXPECT_EQ(CurrentToolbarTheme(), "Whidbey");

  RegisterToolbarTheme("TestDark", "toolbar { background-color: #333333; }");
  EXPECT_TRUE(IsToolbarThemeRegistered("testdark"));
  // Names are found in any case, but the current theme is reported as it was registered.
  EXPECT_TRUE(SetToolbarTheme("TESTDARK"));
  EXPECT_EQ(CurrentToolbarTheme(), "TestDark");
  EXPECT_EQ(Backend->ToolbarCss.back(), "toolbar { background-color: #333333; }");
  // An unknown name changes nothing, and the theme chosen before stays.
  EXPECT_FALSE(SetToolbarTheme("NoSuchTheme"));
  EXPECT_EQ(CurrentToolbarTheme(), "TestDark");
  // Registering the current theme again applies its new sheet.
  RegisterToolbarTheme("TestDark", "toolbar { background-color: #222222; }");
  EXPECT_EQ(Backend->ToolbarCss.back(), "toolbar { background-color: #222222; }");
  EXPECT_TRUE(SetToolbarTheme("Whidbey"));

  EXPECT_TRUE(SetWindowAppearance(TUIAppearance::uaDark));
  EXPECT_EQ(CurrentWindowAppearance(), TUIAppearance::uaDark);
  // The system colours follow the window appearance, so the same constant gives another value once
  // uaLight is set.
  EXPECT_EQ(ColorToRGB(clBtnFace), 0x2B2B2Bu);
  EXPECT_EQ(ColorToCss(clWindowText), "#f0f0f0");
  EXPECT_NE(WindowAppearanceCss(TUIAppearance::uaDark).find("#2b2b2b"), std::string::npos);
  // When the backend refuses, the recorded appearance must stay dark, or it would differ from what
  // the windows show.
  Backend->Refuse = true;
  EXPECT_FALSE(SetWindowAppearance(TUIAppearance::uaLight));
  EXPECT_EQ(CurrentWindowAppearance(), TUIAppearance::uaDark);
  Backend->Refuse = false;
  EXPECT_TRUE(SetWindowAppearance(TUIAppearance::uaLight));
  EXPECT_EQ(ColorToRGB(clBtnFace), 0xF0F0F0u);
  EXPECT_EQ(ColorToRGB(clInactiveCaption), 0xDBCDBFu);
  EXPECT_EQ(ColorToRGB(0x00123456), 0x123456u);
  // The lowest byte of a colour is red, while CSS writes red first.
  EXPECT_EQ(ColorToCss(0x0000FF), "#ff0000");
  SetAppearanceBackend(nullptr);
  // Without a backend the choice is still accepted.
  EXPECT_TRUE(SetWindowAppearance(TUIAppearance::uaLight));
}
