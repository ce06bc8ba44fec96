// The font-style byte that topic texts, styles, text markup and the rich edit share, and the
// vertical offset of raised and lowered text.
#pragma once

#include <cstdint>

namespace iw {

// A set of the bits below; stored formats keep it as one byte.
using TFontStyles = uint8_t;

constexpr TFontStyles fsBold = 1;
constexpr TFontStyles fsItalic = 2;
constexpr TFontStyles fsUnderline = 4;
constexpr TFontStyles fsStrikeOut = 8;

// Vertical offset kinds of a run of text.
constexpr uint8_t okNormal = 0;
constexpr uint8_t okRaised = 1;
constexpr uint8_t okLowered = 2;

}  // namespace iw
