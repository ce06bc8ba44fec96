// The dark toolbar theme's palette, state rows, metrics and style sheet.
#include "foundation/TBXVovTheme.h"

#include "platform/Appearance.h"

namespace iw {

// Derives a dark theme's colours from a base and an accent colour and writes them out as a GTK
// style sheet. Blend mixes two colours channel by channel, Percent being the share of the first,
// and BuildVovPalette fills the palette with such mixes and some fixed colours. VovThemeCss reads
// palette rows by state, and RegisterVovTheme hands the finished sheet over once. The row, metric
// and margin functions are plain lookups that depend on their arguments alone.
TColor Blend(TColor A, TColor B, int Percent) noexcept {
  auto Mix = [Percent](unsigned X, unsigned Y) {
    // Adding 50 rounds to the nearest value: 255 and 0 at 25 percent give (6375 + 50) / 100 = 64,
    // where plain division gives 63. Percent has to stay within 0 to 100, because a negative share
    // would wrap when made unsigned.
    return (X * unsigned(Percent) + Y * unsigned(100 - Percent) + 50) / 100;
  };
  return RGB(uint8_t(Mix(GetRValue(A), GetRValue(B))), uint8_t(Mix(GetGValue(A), GetGValue(B))),
             uint8_t(Mix(GetBValue(A), GetBValue(B))));
}

TVovPalette BuildVovPalette() {
  const TColor Base = VovBaseColor, Accent = VovAccentColor;
  TVovPalette P{};
  // Set first, since the mixes below read ToolbarColor back from the palette.
  P.MenubarColor = P.ToolbarColor = P.PopupColor = P.DockPanelColor = Base;
  // 80 percent of the toolbar colour and 20 of black: a channel of 100 becomes 80.
  P.BarSepColor = Blend(P.ToolbarColor, clBlack, 80);
  P.EditFrameColor = Blend(P.ToolbarColor, clWhite, 90);
  P.EditFrameDisColor = Blend(P.ToolbarColor, clWhite, 75);
  // The frame and button tables below copy this value, so it has to be set before them.
  P.PopupFrameColor = Blend(Base, clBlack, 40);
  P.WinFrameColors = {{{P.PopupFrameColor, P.PopupFrameColor, clWhite}, {P.PopupFrameColor, Base, 0x7B7B7B}}};
  P.PnlFrameColors = {{{P.PopupFrameColor, P.PopupFrameColor, clWhite}, {0xC0C0C0, 0xC0C0C0, 0xC0C0C0}}};
  // Blend(white, toolbar, 25) moved away from the toolbar colour for contrast.
  const TColor DisabledText = 0x7D7D7D;
  const TColor Grey = Blend(clWhite, P.ToolbarColor, 25);
  P.BtnItemColors = {{
      {clNone, clWhite, clNone},
      {clWhite, DisabledText, Blend(Base, clWhite, 75)},
      {Grey, clWhite, P.PopupFrameColor},
      {Blend(Base, Accent, 15), clBlack, Base},
      {Accent, clWhite, Grey},
      {0x0000FF, 0x008000, clNone},
      {Blend(Accent, clWhite, 75), clWhite, Base},
      {Accent, clWhite, Grey},
  }};
  P.MenuItemColors = {{
      {clNone, clWhite, clNone},
      {clNone, DisabledText, clNone},
      {Accent, clWhite, Grey},
      {Base, 0x999999, clNone},
  }};
  P.DragHandleColor = Blend(Base, clWhite, 60);
  P.PopupSeparatorColor = P.ToolbarSeparatorColor = Blend(Base, clBlack, 60);
  // Each channel is (0 * 25 + 5 * 75 + 50) / 100 = 4, just off black.
  P.IconShadowColor = Blend(clBlack, 0x050505, 25);
  P.DockColor = Blend(Base, 0x404040, 45);
  // Built on BarSepColor, not on the base, so a change to the separator mix shifts this edge too.
  P.LightEdgeColor = Blend(P.BarSepColor, clWhite, 75);
  return P;
}

// An item in a popup menu that is drawn in toolbar style takes the button rows instead.
bool UsesMenuColors(const TVovItemState& S) noexcept {
  return S.InPopupMenu && !S.ToolbarStyle;
}

TVovMenuRow VovMenuRow(const TVovItemState& S) noexcept {
  if (S.Enabled) return S.Hover != THoverKind::hkNone ? TVovMenuRow::mrHot : TVovMenuRow::mrNormal;
  // A disabled item reacts to keyboard hover but not to the mouse, which leaves it in the plain
  // disabled row.
  return S.Hover == THoverKind::hkKeyboardHover ? TVovMenuRow::mrDisabledKeyboardHot : TVovMenuRow::mrDisabled;
}

// The order of the tests is the precedence: disabled, popup parent, pushed, checked, then hover.
// An enabled item that is pushed, checked and hovered at once gets brPushed, since the checked
// test is not reached.
TVovButtonRow VovButtonRow(const TVovItemState& S) noexcept {
  const bool Hovered = S.Hover != THoverKind::hkNone;
  if (!S.Enabled)
    return S.Hover == THoverKind::hkKeyboardHover ? TVovButtonRow::brDisabledKeyboardHot : TVovButtonRow::brDisabled;
  if (S.PopupParent) return TVovButtonRow::brPopupParent;
  if (S.Pushed) return TVovButtonRow::brPushed;
  if (S.Checked) return Hovered ? TVovButtonRow::brCheckedHot : TVovButtonRow::brChecked;
  return Hovered ? TVovButtonRow::brHot : TVovButtonRow::brNormal;
}

// An index without a value here answers -1. Zero is a real metric, as index 32 shows, so a caller
// has to test for -1 and not for 0.
int VovIntegerMetric(int Index) noexcept {
  switch (Index) {
    case 10:
      return 12;
    case 20:
      return 8;
    case 21:
      return 3;
    case 32:
      return 0;
    case 33:
      return 8;
    case 34:
      return 3;
    case 35:
      return 7;
    case 36:
      return 2;
    case 37:
      return 2;
    case 50:
      return 5;
    case 60:
      return 1;
    case 61:
      return 2;
    case 62:
      return 2;
    case 65:
      return 14;
    default:
      return -1;
  }
}

// True for 5, 6 and 7; any other index, negative ones included, is false.
bool VovBooleanMetric(int Index) noexcept {
  return Index >= 5 && Index <= 7;
}

TVovMargins VovMargins(int Kind) noexcept {
  switch (Kind) {
    case 1:
      return {2, 2};
    case 2:
      return {1, 3};
    case 3:
      return {3, 1};
    default:
      return {0, 0};
  }
}

// Rules of equal specificity are settled by their order in CSS, so the order of these blocks
// matters: checked has to follow hover, and active has to follow both, to win when several states
// hold.
std::string VovThemeCss(const TVovPalette& P) {
  auto C = [](TColor Color) { return ColorToCss(Color); };
  const TVovItemColors& Hot = P.Button(TVovButtonRow::brHot);
  const TVovItemColors& Pushed = P.Button(TVovButtonRow::brPushed);
  const TVovItemColors& Checked = P.Button(TVovButtonRow::brChecked);
  const TVovItemColors& CheckedHot = P.Button(TVovButtonRow::brCheckedHot);
  const TVovItemColors& Normal = P.Button(TVovButtonRow::brNormal);
  const TVovItemColors& Disabled = P.Button(TVovButtonRow::brDisabled);
  const TVovItemColors& MenuHot = P.Menu(TVovMenuRow::mrHot);
  const TVovItemColors& MenuNormal = P.Menu(TVovMenuRow::mrNormal);
  const TVovItemColors& MenuDisabled = P.Menu(TVovMenuRow::mrDisabled);
  std::string S;
  // The four border colours run top, right, bottom, left, so the light edge is at the top and left
  // and the dark one at the right and bottom, which makes the bar look raised.
  S += "toolbar, .iw-toolbar { background-color: " + C(P.ToolbarColor) +
       "; background-image: none; color: " + C(Normal.Text) +
       "; border-style: solid; border-color: " + C(P.LightEdgeColor) + " " + C(P.BarSepColor) + " " + C(P.BarSepColor) +
       " " + C(P.LightEdgeColor) + "; }\n";
  // Clears the images and shadows that the desktop theme may set, so that the state rules below
  // need to give colours alone.
  S += "toolbar button, .iw-toolbar button { background-color: transparent; background-image: none; "
       "border-color: transparent; box-shadow: none; text-shadow: none; -gtk-icon-shadow: none; color: " +
       C(Normal.Text) + "; }\n";
  S += "toolbar button:hover, .iw-toolbar button:hover { background-color: " + C(Hot.Body) +
       "; border-color: " + C(Hot.Frame) + "; color: " + C(Hot.Text) + "; }\n";
  S += "toolbar button:checked, .iw-toolbar button:checked { background-color: " + C(Checked.Body) +
       "; border-color: " + C(Checked.Frame) + "; color: " + C(Checked.Text) + "; }\n";
  S += "toolbar button:checked:hover, .iw-toolbar button:checked:hover { background-color: " + C(CheckedHot.Body) +
       "; border-color: " + C(CheckedHot.Frame) + "; color: " + C(CheckedHot.Text) + "; }\n";
  // The checked:active selector is there because checked:hover has two pseudo-classes and would
  // outrank a plain :active on a checked button under the pointer. The border is the popup frame
  // colour, not the pushed row's own frame.
  S += "toolbar button:active, .iw-toolbar button:active, toolbar button:checked:active { background-color: " +
       C(Pushed.Body) + "; border-color: " + C(P.PopupFrameColor) + "; color: " + C(Pushed.Text) + "; }\n";
  S += "toolbar button:disabled, .iw-toolbar button:disabled { color: " + C(Disabled.Text) + "; }\n";
  S += "toolbar separator, .iw-toolbar separator { background-color: " + C(P.ToolbarSeparatorColor) +
       "; color: " + C(P.ToolbarSeparatorColor) + "; }\n";
  S += "menubar { background-color: " + C(P.MenubarColor) + "; background-image: none; color: " + C(Normal.Text) +
       "; box-shadow: none; border-bottom: 1px solid " + C(P.BarSepColor) + "; }\n";
  S += "menubar > menuitem { color: " + C(Normal.Text) + "; }\n";
  // Uses the accent constant and white directly, so changes to the palette's hot rows do not reach
  // the menu bar.
  S += "menubar > menuitem:hover { background-color: " + C(VovAccentColor) + "; color: " + C(clWhite) +
       "; box-shadow: none; }\n";
  S += "menu, .menu, .context-menu { background-color: " + C(P.PopupColor) + "; color: " + C(MenuNormal.Text) +
       "; border: 1px solid " + C(P.PopupFrameColor) + "; }\n";
  S += "menu menuitem, .menu menuitem { color: " + C(MenuNormal.Text) + "; }\n";
  S += "menu menuitem:hover, .menu menuitem:hover { background-color: " + C(MenuHot.Body) +
       "; color: " + C(MenuHot.Text) + "; }\n";
  S += "menu menuitem:disabled, .menu menuitem:disabled { color: " + C(MenuDisabled.Text) + "; }\n";
  // Shortcut texts have a colour rule of their own, so they do not inherit the item's hover
  // colour.
  S += "menu menuitem .accelerator { color: " + C(MenuDisabled.Text) + "; }\n";
  S += "menu separator, .menu separator { background-color: " + C(P.PopupSeparatorColor) + "; }\n";
  S += "statusbar { background-color: " + C(P.ToolbarColor) + "; color: " + C(Normal.Text) +
       "; border-top: 1px solid " + C(P.LightEdgeColor) + "; }\n";
  S += ".iw-dock { background-color: " + C(P.DockColor) + "; }\n";
  return S;
}

void RegisterVovTheme() {
  static bool Registered = false;
  // Repeated calls return here, so the palette and style sheet are not built and registered again.
  if (Registered) return;
  Registered = true;
  RegisterToolbarTheme(VovThemeName, VovThemeCss(BuildVovPalette()), VovDisabledIconColor);
}

}  // namespace iw
