// Toolbar themes, the window appearance and the system colours.
#include "platform/Appearance.h"

#include <algorithm>

#include "platform/ProgramHooks.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

struct TTheme {
  std::string Name;
  std::string Css;
  TColor DisabledImageTint = clNone;
};

// Current names an entry of Themes: it starts as the built-in one, SetToolbarTheme takes only
// registered names, and themes are replaced or added but not removed.
struct TAppearanceState {
  std::vector<TTheme> Themes{{"Whidbey", ""}};
  std::string Current = "Whidbey";
  TUIAppearance Window = TUIAppearance::uaLight;
  std::shared_ptr<IAppearanceBackend> Backend;
};

// Built at the first call, so code that runs during static initialisation can already register
// themes.
TAppearanceState& State() {
  static TAppearanceState S;
  return S;
}

// Ignores ASCII case. The pointer goes into the Themes vector, so adding a theme may invalidate
// it.
TTheme* FindTheme(std::string_view Name) {
  for (TTheme& T : State().Themes)
    if (SameTextAscii(T.Name, Name)) return &T;
  return nullptr;
}

// Colours hold red in the lowest byte: clInfoBk's light 0xE1FFFF is #ffffe1 in CSS.
struct TSystemColor {
  TColor Color;
  TColor Light;
  TColor Dark;
};

// Light: the Windows defaults the stored colours were chosen against. Dark: the dark window style.
constexpr TSystemColor SystemColors[] = {
    {clActiveCaption, 0xD1B499, 0x2B2B2B}, {clInactiveCaption, 0xDBCDBF, 0x3A3A3A},
    {clMenu, 0xF0F0F0, 0x2B2B2B},          {clWindow, 0xFFFFFF, 0x1F1F1F},
    {clWindowFrame, 0x646464, 0x141414},   {clMenuText, 0x000000, 0xF0F0F0},
    {clWindowText, 0x000000, 0xF0F0F0},    {clHighlight, 0xD77800, 0xD77800},
    {clHighlightText, 0xFFFFFF, 0xFFFFFF}, {clBtnFace, 0xF0F0F0, 0x2B2B2B},
    {clBtnShadow, 0xA0A0A0, 0x5F5F5F},     {clGrayText, 0x6D6D6D, 0x8A8A8A},
    {clBtnText, 0x000000, 0xF0F0F0},       {clInactiveCaptionText, 0x000000, 0xC0C0C0},
    {clBtnHighlight, 0xFFFFFF, 0x4A4A4A},  {clInfoText, 0x000000, 0xF0F0F0},
    {clInfoBk, 0xE1FFFF, 0x333333},
};

}  // namespace

// A new backend is brought up to date at once, toolbar style first and then window appearance, so
// choices made while there was none take effect now. A null backend detaches the old one and
// leaves the state as it is.
void SetAppearanceBackend(std::shared_ptr<IAppearanceBackend> Backend) {
  NoteHookInstalled("SetAppearanceBackend", static_cast<bool>(Backend));
  TAppearanceState& S = State();
  S.Backend = std::move(Backend);
  if (!S.Backend) return;
  if (TTheme* T = FindTheme(S.Current)) S.Backend->ApplyToolbarStyle(T->Css);
  S.Backend->ApplyWindowAppearance(S.Window, WindowAppearanceCss(S.Window));
}

// A known name keeps its place and first spelling and gets the new style and tint. If that theme
// is current, the backend receives the style right away; a new theme is only stored until
// SetToolbarTheme picks it.
void RegisterToolbarTheme(std::string_view Name, std::string Css, TColor DisabledImageTint) {
  if (TTheme* T = FindTheme(Name)) {
    T->Css = std::move(Css);
    T->DisabledImageTint = DisabledImageTint;
    if (SameTextAscii(T->Name, State().Current) && State().Backend) State().Backend->ApplyToolbarStyle(T->Css);
    return;
  }
  State().Themes.push_back({std::string(Name), std::move(Css), DisabledImageTint});
}

bool IsToolbarThemeRegistered(std::string_view Name) {
  return FindTheme(Name) != nullptr;
}

std::vector<std::string> ToolbarThemeNames() {
  std::vector<std::string> R;
  for (const TTheme& T : State().Themes) R.push_back(T.Name);
  return R;
}

bool SetToolbarTheme(std::string_view Name) {
  TTheme* T = FindTheme(Name);
  if (!T) return false;
  // Takes the registered spelling, so choosing "whidbey" makes CurrentToolbarTheme answer
  // "Whidbey".
  State().Current = T->Name;
  if (State().Backend) State().Backend->ApplyToolbarStyle(T->Css);
  return true;
}

const std::string& CurrentToolbarTheme() {
  return State().Current;
}

TColor CurrentDisabledImageTint() {
  const TTheme* T = FindTheme(State().Current);
  return T ? T->DisabledImageTint : clNone;
}

bool SetWindowAppearance(TUIAppearance Appearance) {
  TAppearanceState& S = State();
  // The backend is asked before the state changes: if it refuses, FWindow-dependent colours from
  // ColorToRGB stay those of the old appearance. Without a backend the choice is just recorded.
  if (S.Backend && !S.Backend->ApplyWindowAppearance(Appearance, WindowAppearanceCss(Appearance))) return false;
  S.Window = Appearance;
  return true;
}

TUIAppearance CurrentWindowAppearance() {
  return State().Window;
}

std::string WindowAppearanceCss(TUIAppearance Appearance) {
  // Read-only edits take the face colour under the light (system) style only.
  if (Appearance == TUIAppearance::uaLight)
    return ".iw-read-only, .iw-read-only text { background-color: " +
           ColorToCss(SystemColorToRGB(clBtnFace, TUIAppearance::uaLight)) + "; }\n";
  // Resolves for the dark style explicitly, because ColorToCss alone would use the current
  // appearance, and SetWindowAppearance builds this text before it switches.
  auto C = [](TColor Sys) { return ColorToCss(SystemColorToRGB(Sys, TUIAppearance::uaDark)); };
  return "window, dialog, window.background { background-color: " + C(clBtnFace) + "; color: " + C(clWindowText) +
         "; }\n"
         "entry, textview text, treeview.view { background-color: " +
         C(clWindow) + "; color: " + C(clWindowText) + "; }\n";
}

TColor SystemColorToRGB(TColor Color, TUIAppearance Appearance) {
  if (!IsSystemColor(Color)) return Color & 0xFFFFFF;
  for (const TSystemColor& S : SystemColors)
    if (S.Color == Color) return Appearance == TUIAppearance::uaDark ? S.Dark : S.Light;
  // A system colour without a row gets the same value as clBtnFace.
  return Appearance == TUIAppearance::uaDark ? 0x2B2B2B : 0xF0F0F0;
}

// The answer for a system colour follows the current window appearance, so a stored result is out
// of date once that changes.
TColor ColorToRGB(TColor Color) {
  return SystemColorToRGB(Color, State().Window);
}

std::string ColorToCss(TColor Color) {
  const TColor C = ColorToRGB(Color);
  // Written red first, the reverse of the stored order: clHighlight, 0xD77800, becomes "#0078d7".
  return "#" + AsciiLowerCase(IntToHex(GetRValue(C), 2) + IntToHex(GetGValue(C), 2) + IntToHex(GetBValue(C), 2));
}

}  // namespace iw
