// The conversions between RGB and HLS colours and the darkening built on them.
#include "model/basics/HlsColors.h"

#include <algorithm>

namespace iw {

namespace {

// Converts between packed RGB and hue, luminance and saturation in integer arithmetic, and darkens
// a colour by going there and back. Each division adds its own rounding term, so changing one
// shifts the resulting colours.
constexpr int HlsMax = 240;
constexpr int RgbMax = 255;
// The hue reported for greys.
constexpr int UndefinedHue = HlsMax * 2 / 3;

// Gives one channel on the 0..240 scale, rising from N1 to N2 over a sixth of the circle and
// falling back later. Hue is wrapped once, which covers the offsets of a third either way that
// ColorHLSToRGB adds to a hue in 0..240.
int HueToRgb(int N1, int N2, int Hue) noexcept {
  if (Hue < 0) Hue += HlsMax;
  if (Hue > HlsMax) Hue -= HlsMax;
  if (Hue < HlsMax / 6) return N1 + ((N2 - N1) * Hue + HlsMax / 12) / (HlsMax / 6);
  if (Hue < HlsMax / 2) return N2;
  if (Hue < HlsMax * 2 / 3) return N1 + ((N2 - N1) * (HlsMax * 2 / 3 - Hue) + HlsMax / 12) / (HlsMax / 6);
  return N1;
}

TColor MakeRgb(int R, int G, int B) noexcept {
  R = std::clamp(R, 0, 255);
  G = std::clamp(G, 0, 255);
  B = std::clamp(B, 0, 255);
  return static_cast<TColor>(R) | (static_cast<TColor>(G) << 8) | (static_cast<TColor>(B) << 16);
}

}  // namespace

THlsColor ColorRGBToHLS(TColor Color) noexcept {
  const int R = static_cast<int>(Color & 0xFF);
  const int G = static_cast<int>((Color >> 8) & 0xFF);
  const int B = static_cast<int>((Color >> 16) & 0xFF);
  const int Max = std::max({R, G, B});
  const int Min = std::min({R, G, B});
  THlsColor Result;
  Result.Luminance = ((Max + Min) * HlsMax + RgbMax) / (2 * RgbMax);
  // Greys must return here, since Delta would be zero in the divisions below.
  if (Max == Min) {
    Result.Saturation = 0;
    Result.Hue = UndefinedHue;
    return Result;
  }
  const int Delta = Max - Min;
  if (Result.Luminance <= HlsMax / 2)
    Result.Saturation = (Delta * HlsMax + (Max + Min) / 2) / (Max + Min);
  else
    Result.Saturation = (Delta * HlsMax + (2 * RgbMax - Max - Min) / 2) / (2 * RgbMax - Max - Min);
  // Each delta is the channel's distance from the maximum in units of a sixth of the circle. For
  // (255, 128, 0) the green delta is 20 and the blue 40, giving hue 20.
  const int RDelta = ((Max - R) * (HlsMax / 6) + Delta / 2) / Delta;
  const int GDelta = ((Max - G) * (HlsMax / 6) + Delta / 2) / Delta;
  const int BDelta = ((Max - B) * (HlsMax / 6) + Delta / 2) / Delta;
  int Hue;
  if (R == Max)
    Hue = BDelta - GDelta;
  else if (G == Max)
    Hue = HlsMax / 3 + RDelta - BDelta;
  else
    Hue = HlsMax * 2 / 3 + GDelta - RDelta;
  // Red as the maximum with more blue than green gives a negative hue: (255, 0, 128) yields -20,
  // wrapped to 220.
  if (Hue < 0) Hue += HlsMax;
  if (Hue > HlsMax) Hue -= HlsMax;
  Result.Hue = Hue;
  return Result;
}

TColor ColorHLSToRGB(int Hue, int Luminance, int Saturation) noexcept {
  if (Saturation == 0) {
    const int V = Luminance * RgbMax / HlsMax;
    return MakeRgb(V, V, V);
  }
  // Magic2 is the upper channel level and Magic1 the lower; together they make twice the
  // luminance.
  const int Magic2 = Luminance <= HlsMax / 2 ? (Luminance * (HlsMax + Saturation) + HlsMax / 2) / HlsMax
                                             : Luminance + Saturation - (Luminance * Saturation + HlsMax / 2) / HlsMax;
  const int Magic1 = 2 * Luminance - Magic2;
  const int R = (HueToRgb(Magic1, Magic2, Hue + HlsMax / 3) * RgbMax + HlsMax / 2) / HlsMax;
  const int G = (HueToRgb(Magic1, Magic2, Hue) * RgbMax + HlsMax / 2) / HlsMax;
  const int B = (HueToRgb(Magic1, Magic2, Hue - HlsMax / 3) * RgbMax + HlsMax / 2) / HlsMax;
  return MakeRgb(R, G, B);
}

// The mask drops the byte above the three channels. Orange (255, 128, 0) has luminance 120, halved
// to 60, and comes back as (128, 64, 0).
TColor DarkenColor(TColor Color) noexcept {
  const THlsColor Hls = ColorRGBToHLS(Color & 0xFFFFFF);
  return ColorHLSToRGB(Hls.Hue, Hls.Luminance / 2, Hls.Saturation);
}

}  // namespace iw
