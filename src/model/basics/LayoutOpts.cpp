// Layout options, their presets and the legacy direction conversion.
#include "model/basics/LayoutOpts.h"

#include <array>
#include <cstddef>

namespace iw {

using enum TLayoutMode;
using enum TLayoutDirection;
using enum TLayoutFlow;
using enum TLegacyLayoutDirection;

// Supplies the direction and flow that belong to each layout mode and translates the older single
// direction value into that pair. Constructing options from a mode fills in its defaults, and the
// legacy conversion starts from those and overrides only the combinations it knows. Presets are
// the same defaults, built once and handed out by reference.
TLayoutDirection DefaultLayoutDirection(TLayoutMode Mode) noexcept {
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

TLayoutFlow DefaultLayoutFlow(TLayoutMode Mode) noexcept {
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

TLegacyLayoutDirection DefaultLegacyLayoutDirection(TLayoutMode Mode) noexcept {
  return Mode == lmTopDown || Mode == lmMatrix ? lldBottom : lldAuto;
}

TLayoutOptions TLayoutOptions::CreateLegacy(TLayoutMode Mode, TLegacyLayoutDirection Legacy) noexcept {
  TLayoutOptions Result(Mode);
  // These references write straight into Result, so a legacy value that a mode does not list keeps
  // the mode's defaults. Strict horizontal with lldTop, for example, stays at ldAuto.
  TLayoutDirection& Direction = Result.Direction;
  TLayoutFlow& Flow = Result.Flow;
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
      // One legacy value carries both the side and the reading order, so it has to set both
      // fields.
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
      // Only the flow changes here; the direction stays at the mode's default, ldAuto.
      if (Legacy == lldBottomRtl) Flow = lfRtl;
      break;
    case lmHLinear:
      if (Legacy == lldAuto) Direction = ldAlternatingCompact;
      if (Legacy == lldRight) Direction = ldAlternating;
      if (Legacy == lldTop) Direction = ldTop;
      // In this mode the bottom value also turns the flow to right-to-left, unlike the top value,
      // which leaves the flow at lfAuto.
      if (Legacy == lldBottom) {
        Direction = ldBottom;
        Flow = lfRtl;
      }
      break;
    default:
      break;
  }
  return Result;
}

TLayoutOptions::TLayoutOptions(TLayoutMode AMode) noexcept
    : Mode(AMode), Direction(DefaultLayoutDirection(AMode)), Flow(DefaultLayoutFlow(AMode)) {}

void TLayoutOptions::Assign(const TLayoutOptions& Source) noexcept {
  Direction = Source.Direction;
  Flow = Source.Flow;
  Mode = Source.Mode;
}

// A null Other compares as different.
bool TLayoutOptions::Equals(const TLayoutOptions* Other) const noexcept {
  return Other && Other->Direction == Direction && Other->Flow == Flow && Other->Mode == Mode;
}

// The table is built on the first call and lives until the program ends, so the reference may be
// kept.
const TLayoutOptions& TLayoutOptions::GetPreset(TLayoutMode AMode) {
  static const std::array<TLayoutOptions, LayoutModeCount> Presets = [] {
    std::array<TLayoutOptions, LayoutModeCount> P;
    for (int I = 0; I < LayoutModeCount; ++I)
      P[static_cast<std::size_t>(I)] = TLayoutOptions(static_cast<TLayoutMode>(I));
    return P;
  }();
  const auto Index = static_cast<std::size_t>(AMode);
  // A mode value beyond the table falls back to the first preset instead of reading past the end.
  return Presets[Index < Presets.size() ? Index : 0];
}

// Two null pointers count as the same and a single null as different, so either argument may be
// absent.
bool SameLayoutOptions(const TLayoutOptions* A, const TLayoutOptions* B) noexcept {
  if (!A || !B) return !A && !B;
  return A->Equals(B);
}

}  // namespace iw
