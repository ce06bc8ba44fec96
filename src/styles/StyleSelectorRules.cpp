/*
 * Works out the gallery's column layout, checks drag moves, turns the saved options into text and
 * back, and fills in the delete question. The functions keep nothing between calls. Reading and
 * writing the options share the colour mode names, so what is written reads back as the same mode.
 */
#include "styles/StyleSelectorRules.h"

#include <algorithm>
#include <cmath>

#include "foundation/Dictionaries.h"
#include "foundation/Localization.h"

namespace iw {

TIconGridSize StyleGridSize(int ClientWidth, int ThumbWidth, int P, int Count) noexcept {
  TIconGridSize G;
  const int W = ClientWidth - 2;
  // At least 1, so the division below cannot be by zero.
  const int Step = std::max(ThumbWidth + 2 * P, 1);
  // Adding 0.25 grants a column once three quarters of it fit: W 343 and Step 196 give 1.75 +
  // 0.25, so 2 columns.
  G.Cols = std::max(static_cast<int>(std::trunc(static_cast<double>(std::max(W, 0)) / Step + 0.25)), 1);
  G.Rows = GridRowCount(Count, G.Cols);
  // Spare width is shared out: W 800 with 4 columns of Step 196 gives 200 each.
  G.ColWidth = std::max(Step, std::max(W, 0) / G.Cols);
  return G;
}

int StyleGridRowHeight(int P, int TextHeight, int ThumbHeight) noexcept {
  return 2 * P + TextHeight + ThumbHeight;
}

bool CanMoveStyleSheet(int From, int To, int Count) noexcept {
  return From >= 0 && To >= 0 && From != To && From < Count && To < Count;
}

std::string StyleColorModeName(TStyleColorMode Mode) {
  switch (Mode) {
    case scmLightMode:
      return "scmLightMode";
    case scmDarkMode:
      return "scmDarkMode";
    case scmAutomatic:
      break;
  }
  return "scmAutomatic";
}

std::optional<TStyleColorMode> StyleColorModeOfName(std::string_view Name) {
  // Comparing with the written names keeps one spelling for both directions; the match is exact,
  // including case.
  for (TStyleColorMode M : {scmAutomatic, scmLightMode, scmDarkMode})
    if (Name == StyleColorModeName(M)) return M;
  return std::nullopt;
}

TStyleSelectorState ReadStyleSelectorState(const TDictionary& State) {
  TStyleSelectorState S;
  if (State.Contains(StyleImageSizeValue)) {
    // The fallback -1 lies outside 0 to 2, so it leaves ImageSize empty.
    const int Size = State.GetInteger(StyleImageSizeValue, -1);
    if (Size >= 0 && Size <= 2) S.ImageSize = Size;
  }
  if (State.Contains(StyleColorModeValue)) S.ColorMode = StyleColorModeOfName(State.GetValue(StyleColorModeValue));
  if (State.Contains(UseClassicStylesValue)) {
    const std::string& V = State.GetValue(UseClassicStylesValue);
    if (V == "True" || V == "False") S.UseClassicStyles = V == "True";
  }
  return S;
}

void WriteStyleSelectorState(TDictionary& State, int ImageSize, TStyleColorMode Mode, bool UseClassicStyles) {
  State.SetValue(StyleImageSizeValue, std::to_string(ImageSize));
  State.SetValue(StyleColorModeValue, StyleColorModeName(Mode));
  State.SetValue(UseClassicStylesValue, UseClassicStyles ? "True" : "False");
}

std::string DeleteStyleSheetQuestion(std::string_view Name) {
  std::string Text =
      Translate("delete_stylesheet_dialog_message", "Delete style sheet \"%@\"?\\nDelete cannot be undone.");
  // Every "%@" takes the name; the name itself is never read as a pattern.
  std::string Result;
  for (size_t I = 0; I < Text.size(); ++I) {
    // At the last character compare sees one character only, so a lone final "%" is copied.
    if (Text.compare(I, 2, "%@") == 0) {
      Result += Name;
      ++I;
    } else {
      Result += Text[I];
    }
  }
  return Result;
}

}  // namespace iw
