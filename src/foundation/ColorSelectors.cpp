// The colour selector's rules.
#include "foundation/ColorSelectors.h"

#include <algorithm>
#include <cassert>
#include <cctype>

#include "foundation/ClassEx.h"
#include "foundation/FoundationServices.h"
#include "foundation/Localization.h"
#include "platform/ProgramHooks.h"

namespace iw {

// Holds a selector's colour, swatch size and look, turns the dialog's answer into callbacks, and
// converts custom colours between text lines and numbers. Setters store the value before asking
// for a redraw, and DialogClosed goes through SetSelectedColor, so both routes share its change
// test. The custom colour list is held in the shared services object, but the functions that work
// on its lines take a list as an argument. NormalizeCustomColors must run before CustomColorsOf if
// FFFFFFFF entries are to count as black, since the parser drops eight-digit values.
TSwatchLook SwatchLook(TColor Color, TNoneColorLook NoneLook) noexcept {
  if (Color != clNone) return TSwatchLook::slColor;
  return NoneLook == TNoneColorLook::ncAutoText ? TSwatchLook::slAutoText : TSwatchLook::slCrossed;
}

void TColorSelectorState::Redraw() {
  if (OnRedraw) OnRedraw();
}

// The equality test stops a handler that sets the same colour again, and both callbacks already
// see the new value.
void TColorSelectorState::SetSelectedColor(TColor Value) {
  if (FSelectedColor == Value) return;
  FSelectedColor = Value;
  Redraw();
  if (OnColorChange) OnColorChange();
}

void TColorSelectorState::SetGlyphWidth(int Value) {
  if (FGlyphWidth == Value) return;
  FGlyphWidth = Value;
  Redraw();
}

void TColorSelectorState::SetGlyphHeight(int Value) {
  if (FGlyphHeight == Value) return;
  FGlyphHeight = Value;
  Redraw();
}

void TColorSelectorState::SetNoneLook(TNoneColorLook Value) {
  if (FNoneLook == Value) return;
  FNoneLook = Value;
  Redraw();
}

// A zero D is refused before the division; a width of 16 going from 96 to 144 becomes 24.
void TColorSelectorState::ScaleBy(int M, int D) {
  if (M == D || D == 0) return;
  FGlyphHeight = MulDiv(FGlyphHeight, M, D);
  FGlyphWidth = MulDiv(FGlyphWidth, M, D);
  Redraw();
}

void TColorSelectorState::DialogClosed(std::optional<TColor> Picked) {
  if (!Picked) return;
  // Checked before anything is stored, so the exception leaves the old colour in place and fires
  // no callback.
  if (*Picked == InvalidDialogColor)
    throw ZADIzuzaVevudurov(Translate("color_selector_invalid_color", "Selected color is not a valid custom color"));
  SetSelectedColor(*Picked);
  // Fires even when the pick equals the current colour, where SetSelectedColor stays silent.
  if (OnColorSelected) OnColorSelected();
}

namespace {

std::shared_ptr<IStringList>& CustomColorsHolder() {
  return FoundationServices().CustomColors;
}

std::optional<TColor> ParseHexColor(std::string_view S) {
  if (S.size() != 6) return std::nullopt;
  TColor C = 0;
  for (char Ch : S) {
    const int D = std::isdigit(static_cast<unsigned char>(Ch)) ? Ch - '0'
                  : (Ch >= 'a' && Ch <= 'f')                   ? Ch - 'a' + 10
                  : (Ch >= 'A' && Ch <= 'F')                   ? Ch - 'A' + 10
                                                               : -1;
    if (D < 0) return std::nullopt;
    // Each digit moves the earlier ones up four bits, so "0000FF" gives 255.
    C = C << 4 | TColor(D);
  }
  return C;
}

bool SameText(std::string_view A, std::string_view B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
           return std::toupper(static_cast<unsigned char>(X)) == std::toupper(static_cast<unsigned char>(Y));
         });
}

}  // namespace

std::shared_ptr<IStringList> CustomColorList() {
  return CustomColorsHolder();
}

void SetCustomColorList(std::shared_ptr<IStringList> List) {
  // Noted before the move, which leaves List empty.
  NoteHookInstalled("SetCustomColorList", static_cast<bool>(List));
  CustomColorsHolder() = std::move(List);
}

void NormalizeCustomColors(IStringList& List) {
  for (int I = 0; I < List.GetCount(); ++I)
    if (SameText(List.GetValueFromIndex(I), "FFFFFFFF")) List.SetString(I, List.GetName(I) + "=000000");
}

std::vector<TColor> CustomColorsOf(const IStringList& List) {
  std::vector<TColor> R;
  for (int I = 0; I < List.GetCount(); ++I)
    if (auto C = ParseHexColor(List.GetValueFromIndex(I))) R.push_back(*C);
  return R;
}

void StoreCustomColors(IStringList& List, const std::vector<TColor>& Colors) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  List.Clear();
  // Names run from ColorA to ColorZ, so colours past the 26th are dropped.
  for (size_t I = 0; I < Colors.size() && I < 26; ++I) {
    std::string Line = "Color";
    Line += char('A' + I);
    Line += '=';
    // Shifts 20 down to 0 yield six digits, the length ParseHexColor demands; higher bits are left
    // out.
    for (int Shift = 20; Shift >= 0; Shift -= 4) Line += Hex[(Colors[I] >> Shift) & 0xF];
    List.Add(Line);
  }
}

const std::vector<TColor>& StandardDialogColors() {
  static const std::vector<TColor> Colors = {
      RGB(0, 0, 0),   RGB(128, 128, 128), RGB(128, 0, 0),     RGB(128, 128, 0),   RGB(0, 128, 0), RGB(0, 128, 128),
      RGB(0, 0, 128), RGB(128, 0, 128),   RGB(255, 255, 255), RGB(192, 192, 192), RGB(255, 0, 0), RGB(255, 255, 0),
      RGB(0, 255, 0), RGB(0, 255, 255),   RGB(0, 0, 255),     RGB(255, 0, 255),
  };
  return Colors;
}

std::vector<TColor> CustomColorsAfterPick(std::vector<TColor> Custom, TColor Picked) {
  const auto& Std = StandardDialogColors();
  if (std::find(Std.begin(), Std.end(), Picked) != Std.end() ||
      std::find(Custom.begin(), Custom.end(), Picked) != Custom.end())
    return Custom;
  // Inserted first and cut afterwards: a full list of 16 grows to 17 and loses its last entry.
  Custom.insert(Custom.begin(), Picked);
  if (Custom.size() > MaxCustomColors) Custom.resize(MaxCustomColors);
  return Custom;
}

}  // namespace iw
