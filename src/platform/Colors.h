// Colours as the settings, styles and documents keep them: $00BBGGRR, with two sentinels and the
// system colours, which stand for a colour of the current appearance (ColorToRGB in
// platform/Appearance.h resolves them). Drawing code takes $AARRGGBB.
#pragma once

#include <cstdint>

namespace iw {

using TColor = uint32_t;

// No colour chosen anywhere up the chain: the element resolves it (palette colour, no fill).
inline constexpr TColor clDefault = 0x20000000;
// Explicitly no colour: nothing is filled or stroked.
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clBlack = 0x000000;

// System colours: $FF000000 plus the index of the colour.
inline constexpr TColor clSystemColor = 0xFF000000;
inline constexpr TColor clActiveCaption = clSystemColor | 2;
inline constexpr TColor clInactiveCaption = clSystemColor | 3;
inline constexpr TColor clMenu = clSystemColor | 4;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowFrame = clSystemColor | 6;
inline constexpr TColor clMenuText = clSystemColor | 7;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clInactiveCaptionText = clSystemColor | 19;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;
inline constexpr TColor clInfoText = clSystemColor | 23;
inline constexpr TColor clInfoBk = clSystemColor | 24;

constexpr bool IsSystemColor(TColor C) noexcept {
  return (C & 0xFF000000u) == clSystemColor;
}
constexpr uint8_t GetRValue(TColor C) noexcept {
  return uint8_t(C & 0xFF);
}
constexpr uint8_t GetGValue(TColor C) noexcept {
  return uint8_t((C >> 8) & 0xFF);
}
constexpr uint8_t GetBValue(TColor C) noexcept {
  return uint8_t((C >> 16) & 0xFF);
}
constexpr TColor RGB(uint8_t R, uint8_t G, uint8_t B) noexcept {
  return TColor(R) | TColor(G) << 8 | TColor(B) << 16;
}
// An opaque $AARRGGBB of an RGB colour (not a system colour or sentinel).
constexpr uint32_t ColorToArgb(TColor C) noexcept {
  return 0xFF000000u | uint32_t(GetRValue(C)) << 16 | uint32_t(GetGValue(C)) << 8 | GetBValue(C);
}

}  // namespace iw
