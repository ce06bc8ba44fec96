// The font-style byte that topic texts, styles and text markup share.
#pragma once

#include <cstdint>

namespace iw {

// A set of the bits below; stored formats keep it as one byte.
using TFontStyles = uint8_t;

constexpr TFontStyles fsBold = 1;
constexpr TFontStyles fsItalic = 2;
constexpr TFontStyles fsUnderline = 4;
constexpr TFontStyles fsStrikeOut = 8;

}  // namespace iw
