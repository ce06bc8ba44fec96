// Colours in hue, luminance and saturation, and the darkened stroke colour derived from a fill.
#pragma once

#include "platform/Colors.h"

namespace iw {

// Hue, luminance and saturation on the 0..240 scale, with the integer rounding of the platform's
// colour functions so that derived colours match those of documents made elsewhere.
struct THlsColor {
  int Hue = 0;
  int Luminance = 0;
  int Saturation = 0;
};
THlsColor ColorRGBToHLS(TColor Color) noexcept;
TColor ColorHLSToRGB(int Hue, int Luminance, int Saturation) noexcept;
// The colour with its luminance halved; strokes are derived from fills with it.
TColor DarkenColor(TColor Color) noexcept;

}  // namespace iw
