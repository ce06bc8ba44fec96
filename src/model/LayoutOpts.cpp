// Layout options, their presets and the legacy direction conversion.
#include "model/LayoutOpts.h"

#include <array>
#include <cstddef>

namespace iw {

// Supplies the default direction and flow of each layout mode and turns the single direction of
// older documents into that pair. CreateLegacy runs ConvertLegacyLayoutDirection, which starts
// from the defaults and overrides them where the mode gives the old value a meaning. The presets
// hold the same defaults, one shared constant object per mode.
uint8_t DefaultLayoutDirection(uint8_t Mode) noexcept {
  switch (Mode) {
    case lmFree:
      return ldManual;
    case lmHLinear:
      return ldAlternatingCompact;
    case lmMatrix:
      return ldBottom;
    default:
      return ldAuto;
  }
}

uint8_t DefaultLayoutFlow(uint8_t Mode) noexcept {
  switch (Mode) {
    case lmParent:
    case lmFree:
    case lmStrictHorizontal:
    case lmStrictVertical:
    case lmRadial:
      return lfDefault;
    default:
      return lfAuto;
  }
}

uint8_t DefaultLegacyLayoutDirection(uint8_t Mode) noexcept {
  return Mode == lmTopDown || Mode == lmMatrix ? lldBottom : lldAuto;
}

// Both outputs are written before the switch, so a legacy value that a mode does not list keeps
// that mode's defaults: lmList with lldRight yields ldAuto and lfAuto. Parent, free, radial and
// matrix modes ignore the legacy value.
void ConvertLegacyLayoutDirection(uint8_t Mode, uint8_t Legacy, uint8_t& Direction, uint8_t& Flow) noexcept {
  Direction = DefaultLayoutDirection(Mode);
  Flow = DefaultLayoutFlow(Mode);
  switch (Mode) {
    case lmStrictHorizontal:
      if (Legacy == lldAuto) Direction = ldAuto;
      if (Legacy == lldRight) Direction = ldRight;
      if (Legacy == lldLeft) Direction = ldLeft;
      if (Legacy == lldManual) Direction = ldManual;
      break;
    case lmStrictVertical:
      if (Legacy == lldAuto) Direction = ldAuto;
      if (Legacy == lldTop) Direction = ldTop;
      if (Legacy == lldBottom) Direction = ldBottom;
      if (Legacy == lldManual) Direction = ldManual;
      break;
    case lmList:
      if (Legacy == lldAuto) Flow = lfAuto;
      if (Legacy == lldLeft) Flow = lfRtl;
      if (Legacy == lldTopLtr) Direction = ldTop;
      if (Legacy == lldTopRtl) {
        Direction = ldTop;
        Flow = lfRtl;
      }
      break;
    case lmTopDown:
      if (Legacy == lldTop) Direction = ldTop;
      if (Legacy == lldTopRtl) {
        Direction = ldTop;
        Flow = lfRtl;
      }
      // With lldBottom and lldBottomRtl the direction stays at this mode's default, ldAuto; only
      // the flow tells them apart.
      if (Legacy == lldBottomRtl) Flow = lfRtl;
      break;
    case lmHLinear:
      if (Legacy == lldAuto) Direction = ldAlternatingCompact;
      if (Legacy == lldRight) Direction = ldAlternating;
      if (Legacy == lldTop) Direction = ldTop;
      if (Legacy == lldBottom) {
        Direction = ldBottom;
        Flow = lfRtl;
      }
      break;
    default:
      break;
  }
}

TLayoutOptions::TLayoutOptions(uint8_t AMode)
    : Direction(DefaultLayoutDirection(AMode)), Flow(DefaultLayoutFlow(AMode)), Mode(AMode) {}

// All three parameters are uint8_t, so swapped arguments still compile; flow comes before
// direction here, unlike in the fields.
TLayoutOptions::TLayoutOptions(uint8_t AMode, uint8_t AFlow, uint8_t ADirection)
    : Direction(ADirection), Flow(AFlow), Mode(AMode) {}

TLayoutOptions TLayoutOptions::CreateLegacy(uint8_t AMode, uint8_t LegacyDirection) {
  TLayoutOptions Result(AMode);
  ConvertLegacyLayoutDirection(AMode, LegacyDirection, Result.Direction, Result.Flow);
  return Result;
}

void TLayoutOptions::Assign(const TLayoutOptions& Source) noexcept {
  Direction = Source.Direction;
  Flow = Source.Flow;
  Mode = Source.Mode;
}

bool TLayoutOptions::Equals(const TLayoutOptions* Other) const noexcept {
  return Other && Other->Direction == Direction && Other->Flow == Flow && Other->Mode == Mode;
}

const TLayoutOptions& TLayoutOptions::GetPreset(uint8_t AMode) {
  static const std::array<TLayoutOptions, LayoutModeCount> Presets = [] {
    std::array<TLayoutOptions, LayoutModeCount> P;
    for (int I = 0; I < LayoutModeCount; ++I) P[static_cast<std::size_t>(I)] = TLayoutOptions(static_cast<uint8_t>(I));
    return P;
  }();
  return Presets[AMode < LayoutModeCount ? AMode : 0];
}

bool SameLayoutOptions(const TLayoutOptions* A, const TLayoutOptions* B) noexcept {
  // Must come first: past this line both pointers are set and A can be dereferenced. One null
  // alone gives false.
  if (!A || !B) return !A && !B;
  return A->Equals(B);
}

}  // namespace iw
