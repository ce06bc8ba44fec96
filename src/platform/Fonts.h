// The font of a control or a canvas: family name, size in whole points, style bits and colour. The
// GUI turns it into a pango font description for its widgets.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Colors.h"

namespace iw {

// The bits of TFont::Style (the font-style byte that topic texts and styles share).
inline constexpr uint8_t FontStyleBold = 1;
inline constexpr uint8_t FontStyleItalic = 2;
inline constexpr uint8_t FontStyleUnderline = 4;
inline constexpr uint8_t FontStyleStrikeOut = 8;

struct TFont {
  // The desktop's interface font family.
  static constexpr const char* DefaultName = "Sans";

  std::string Name = DefaultName;
  int Size = 9;
  uint8_t Style = 0;
  TColor Color = clWindowText;

  friend bool operator==(const TFont&, const TFont&) = default;
};

}  // namespace iw
