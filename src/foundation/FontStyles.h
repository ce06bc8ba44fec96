// The font styles that topic texts, styles, text markup and the rich edit share, and the
// vertical offset of raised and lowered text.
#pragma once

#include <cstdint>

#include "platform/EnumSets.h"

namespace iw {

// Style N is bit N of the byte that stored formats and the registry keep (bold 1, italic 2,
// underline 4, strike-out 8): convert through Bits and FromBits there.
enum class TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
template <>
inline constexpr bool IsEnumSetItem<TFontStyle> = true;
// The set is the stored byte itself: every style value and text run holds one.
template <>
inline constexpr unsigned EnumSetWidth<TFontStyle> = 8;
using TFontStyles = TEnumSet<TFontStyle>;
static_assert(sizeof(TFontStyles) == 1);
// Whether the style has a bit in the stored byte (a number from outside may name any).
constexpr bool IsStoredFontStyle(TFontStyle Style) noexcept {
  return static_cast<unsigned>(Style) < 8;
}

// Vertical offset kinds of a run of text.
constexpr uint8_t okNormal = 0;
constexpr uint8_t okRaised = 1;
constexpr uint8_t okLowered = 2;

}  // namespace iw
