// The decisions of the style sheet gallery that need no display: its grid for a width, the height
// of its rows, which drops rearrange the sheets, the state it keeps between runs and the question
// it asks before deleting a sheet.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/IconGrids.h"
#include "model/styles/IWStyleManager.h"

namespace iw {

// The style selector's options as the form-state store keeps them.
inline constexpr const char* StyleImageSizeValue = "ImageSize";
inline constexpr const char* StyleColorModeValue = "StyleColorMode";
inline constexpr const char* UseClassicStylesValue = "UseClassicStyles";

class TDictionary;

// Count thumbnails ThumbWidth wide in a gallery whose client is ClientWidth wide, P the scaled
// 2 pixels: W = ClientWidth - 2 holds Trunc(W / (ThumbWidth + 2P) + 0.25) columns (at least one),
// each max(ThumbWidth + 2P, W div columns) wide.
TIconGridSize StyleGridSize(int ClientWidth, int ThumbWidth, int P, int Count) noexcept;
// 2P, one line of the name and the thumbnail.
int StyleGridRowHeight(int P, int TextHeight, int ThumbHeight) noexcept;
// A dragged sheet moves onto another existing cell only.
bool CanMoveStyleSheet(int From, int To, int Count) noexcept;

// "scmAutomatic", "scmLightMode", "scmDarkMode".
std::string StyleColorModeName(TStyleColorMode Mode);
std::optional<TStyleColorMode> StyleColorModeOfName(std::string_view Name);

// What the gallery keeps between runs; a value missing or out of range is left empty.
struct TStyleSelectorState {
  std::optional<int> ImageSize;
  std::optional<TStyleColorMode> ColorMode;
  std::optional<bool> UseClassicStyles;
};
inline constexpr const char* StyleSelectorStateName = "TStyleSelectorPanel";
TStyleSelectorState ReadStyleSelectorState(const TDictionary& State);
void WriteStyleSelectorState(TDictionary& State, int ImageSize, TStyleColorMode Mode, bool UseClassicStyles);

// The question before deleting the sheet Name; the name is put in as it stands, whatever it holds.
std::string DeleteStyleSheetQuestion(std::string_view Name);

}  // namespace iw
