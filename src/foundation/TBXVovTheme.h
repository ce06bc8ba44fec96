// The dark toolbar theme "Vov": one palette derived from two colours, the base $333333 and the
// accent $D77800 ($BBGGRR), for toolbars, menu bars, popup menus, docks, dock panels and status
// bars; the colour row of every item state; the theme's metrics; and the palette expressed as a GTK
// style sheet, which the light and dark appearance switches in (the light appearance uses the
// default theme "Whidbey").
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/Colors.h"

namespace iw {

inline constexpr const char* VovThemeName = "Vov";
inline constexpr TColor VovBaseColor = 0x333333;
inline constexpr TColor VovAccentColor = 0xD77800;

// Each channel mixed as (A × Percent + B × (100 − Percent) + 50) div 100.
TColor Blend(TColor A, TColor B, int Percent) noexcept;

struct TVovItemColors {
  TColor Body, Text, Frame;
  friend bool operator==(const TVovItemColors&, const TVovItemColors&) = default;
};

// Rows of the button colours.
enum class TVovButtonRow : uint8_t {
  brNormal,
  brDisabled,
  brChecked,
  brPushed,
  brHot,
  brDisabledKeyboardHot,
  brCheckedHot,
  brPopupParent,
};
// Rows of the menu item colours.
enum class TVovMenuRow : uint8_t { mrNormal, mrDisabled, mrHot, mrDisabledKeyboardHot };

struct TVovPalette {
  TColor MenubarColor, ToolbarColor, PopupColor, DockPanelColor;
  TColor BarSepColor, EditFrameColor, EditFrameDisColor, PopupFrameColor;
  // Rows active, inactive; parts border, caption, caption text.
  std::array<std::array<TColor, 3>, 2> WinFrameColors, PnlFrameColors;
  std::array<TVovItemColors, 4> MenuItemColors;
  std::array<TVovItemColors, 8> BtnItemColors;
  TColor DragHandleColor, PopupSeparatorColor, ToolbarSeparatorColor, IconShadowColor;
  // The fill of docks and the light edge of toolbars.
  TColor DockColor, LightEdgeColor;

  const TVovItemColors& Button(TVovButtonRow Row) const { return BtnItemColors[size_t(Row)]; }
  const TVovItemColors& Menu(TVovMenuRow Row) const { return MenuItemColors[size_t(Row)]; }
};

// The palette (every build gives the same values).
TVovPalette BuildVovPalette();

enum class THoverKind : uint8_t { hkNone, hkKeyboardHover, hkMouseHover };

// The state of an item as the theme sees it.
struct TVovItemState {
  bool InPopupMenu = false;   // an item of an ordinary popup menu
  bool ToolbarStyle = false;  // a toolbar-style item (in popups too)
  bool Enabled = true;
  bool Pushed = false;
  bool Checked = false;
  bool PopupParent = false;  // its menu is open
  THoverKind Hover = THoverKind::hkNone;
};

// Items of popup menus that are not toolbar-style use the menu rows, all others the button rows.
bool UsesMenuColors(const TVovItemState& State) noexcept;
TVovMenuRow VovMenuRow(const TVovItemState& State) noexcept;
TVovButtonRow VovButtonRow(const TVovItemState& State) noexcept;

// The theme's answers for metric indexes (-1 for the default), flags and margins by kind.
int VovIntegerMetric(int Index) noexcept;
bool VovBooleanMetric(int Index) noexcept;
struct TVovMargins {
  int LeftRight, TopBottom;
  friend bool operator==(const TVovMargins&, const TVovMargins&) = default;
};
TVovMargins VovMargins(int Kind) noexcept;
// Disabled icons become silhouettes of this colour.
inline constexpr TColor VovDisabledIconColor = 0xA0A0A0;

// The palette as a GTK style sheet for toolbars, menu bars, menus, status bars and the program's
// docks (style class "iw-dock").
std::string VovThemeCss(const TVovPalette& Palette);

// Registers "Vov" as a toolbar theme of the platform (once; later calls do nothing).
void RegisterVovTheme();

}  // namespace iw
