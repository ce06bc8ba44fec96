// The dark toolbar theme: the palette against its derivations, the state rows, the metrics and
// the style sheet made from the palette.
#include "foundation/TBXVovTheme.h"

#include <gtest/gtest.h>

#include "platform/SysUtils.h"

using namespace iw;

// Pins down the dark theme from its colours to its style sheet. BuildVovPalette produces the
// colour tables, VovButtonRow and VovMenuRow choose a row from an item's state, and VovThemeCss
// writes the palette out as CSS. The expected values are literals, so a change in a derivation
// shows up here.
TEST(TBXVovTheme, PaletteFollowsFromTheTwoColours) {
  const TVovPalette P = BuildVovPalette();
  struct TCase {
    const char* Name;
    TColor Got, Expected;
  } Cases[] = {
      {"toolbar", P.ToolbarColor, 0x333333},
      {"menu bar", P.MenubarColor, 0x333333},
      {"bar separator", P.BarSepColor, 0x292929},
      {"edit frame", P.EditFrameColor, 0x474747},
      {"disabled edit frame", P.EditFrameDisColor, 0x666666},
      {"popup frame", P.PopupFrameColor, 0x141414},
      {"drag handle", P.DragHandleColor, 0x858585},
      {"separators", P.PopupSeparatorColor, 0x1F1F1F},
      {"icon shadow", P.IconShadowColor, 0x040404},
      {"dock", P.DockColor, 0x3A3A3A},
      {"light edge", P.LightEdgeColor, 0x5F5F5F},
      {"inactive floating caption text", P.WinFrameColors[1][2], 0x7B7B7B},
      {"inactive panel border", P.PnlFrameColors[1][0], 0xC0C0C0},
  };
  for (const TCase& C : Cases) EXPECT_EQ(C.Got, C.Expected) << C.Name << " " << IntToHex(C.Got, 6);

  // Compared by position, so the order has to match the rows of the palette. The first value is
  // the body and the second the text; clNone means no colour.
  const TVovItemColors Buttons[] = {
      {clNone, 0xFFFFFF, clNone},     {0xFFFFFF, 0x7D7D7D, 0x666666}, {0x666666, 0xFFFFFF, 0x141414},
      {0xBE6E08, 0x000000, 0x333333}, {0xD77800, 0xFFFFFF, 0x666666}, {0x0000FF, 0x008000, clNone},
      {0xE19A40, 0xFFFFFF, 0x333333}, {0xD77800, 0xFFFFFF, 0x666666},
  };
  for (int I = 0; I < 8; ++I) EXPECT_EQ(P.BtnItemColors[size_t(I)], Buttons[I]) << "button row " << I;
  const TVovItemColors Menus[] = {{clNone, 0xFFFFFF, clNone},
                                  {clNone, 0x7D7D7D, clNone},
                                  {0xD77800, 0xFFFFFF, 0x666666},
                                  {0x333333, 0x999999, clNone}};
  for (int I = 0; I < 4; ++I) EXPECT_EQ(P.MenuItemColors[size_t(I)], Menus[I]) << "menu row " << I;
  // The last argument is the percentage of the first colour. For the high byte, with the accent at
  // 0xD7: 0.15 * 51 + 0.85 * 215 = 190.4, which gives 0xBE.
  EXPECT_EQ(Blend(0x333333, VovAccentColor, 15), 0xBE6E08u);
}

TEST(TBXVovTheme, StateRowsAndMetrics) {
  using B = TVovButtonRow;
  TVovItemState KeyboardDisabled;
  KeyboardDisabled.Enabled = false;
  KeyboardDisabled.Hover = THoverKind::hkKeyboardHover;
  EXPECT_EQ(VovButtonRow(KeyboardDisabled), B::brDisabledKeyboardHot);
  EXPECT_EQ(BuildVovPalette().Button(VovButtonRow(KeyboardDisabled)).Body, 0x0000FFu);  // red body, green text

  // The flags pile up on one state and are not cleared, so each step shows that the new flag
  // outranks those before it: popup parent over pushed, pushed over checked and hot.
  TVovItemState S;
  EXPECT_EQ(VovButtonRow(S), B::brNormal);
  S.Checked = true;
  EXPECT_EQ(VovButtonRow(S), B::brChecked);
  S.Hover = THoverKind::hkMouseHover;
  EXPECT_EQ(VovButtonRow(S), B::brCheckedHot);
  S.Pushed = true;
  EXPECT_EQ(VovButtonRow(S), B::brPushed);
  S.PopupParent = true;
  EXPECT_EQ(VovButtonRow(S), B::brPopupParent);

  TVovItemState Menu;
  Menu.InPopupMenu = true;
  EXPECT_TRUE(UsesMenuColors(Menu));
  Menu.Hover = THoverKind::hkKeyboardHover;
  EXPECT_EQ(VovMenuRow(Menu), TVovMenuRow::mrHot);
  Menu.Enabled = false;
  EXPECT_EQ(VovMenuRow(Menu), TVovMenuRow::mrDisabledKeyboardHot);
  // ToolbarStyle wins over InPopupMenu, so such an item takes the button colours even inside a
  // popup.
  Menu.ToolbarStyle = true;
  EXPECT_FALSE(UsesMenuColors(Menu));

  EXPECT_EQ(VovIntegerMetric(10), 12);  // not scaled on any screen
  EXPECT_EQ(VovIntegerMetric(65), 14);
  // An index with no value of its own gives -1, not 0; VovMargins(9) below gives zero margins
  // instead.
  EXPECT_EQ(VovIntegerMetric(11), -1);
  EXPECT_TRUE(VovBooleanMetric(6));
  EXPECT_FALSE(VovBooleanMetric(8));
  EXPECT_EQ(VovMargins(2), (TVovMargins{1, 3}));
  EXPECT_EQ(VovMargins(9), (TVovMargins{0, 0}));
}

TEST(TBXVovTheme, StyleSheetCarriesThePalette) {
  const std::string Css = VovThemeCss(BuildVovPalette());
  // Palette colours hold blue in the high byte, while CSS wants red first, so 0xD77800 must come
  // out as #0078d7. The greys read the same both ways and would not reveal a missing swap.
  for (const char* Part : {"toolbar, .iw-toolbar { background-color: #333333",
                           "button:hover { background-color: #0078d7", "button:checked { background-color: #666666",
                           "button:checked:hover { background-color: #409ae1", "background-color: #086ebe",
                           "button:disabled { color: #7d7d7d", "menu, .menu, .context-menu { background-color: #333333",
                           "border: 1px solid #141414", ".iw-dock { background-color: #3a3a3a"})
    EXPECT_NE(Css.find(Part), std::string::npos) << Part;
}
