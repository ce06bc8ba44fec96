// A topic's layout choice: the layout mode of its children with direction and flow, the shared
// presets per mode, and the conversion of the direction stored by older documents.
#pragma once

#include <cstdint>

namespace iw {

enum class TLayoutMode : uint8_t {
  lmParent,
  lmFree,
  lmStrictHorizontal,
  lmStrictVertical,
  lmList,
  lmTopDown,
  lmHLinear,
  lmRadial,
  lmMatrix
};
inline constexpr int LayoutModeCount = 9;

enum class TLayoutDirection : uint8_t {
  ldAuto,
  ldAutoCW,
  ldRight,
  ldLeft,
  ldBottom,
  ldTop,
  ldManual,
  ldAlternating,
  ldAlternatingCompact,
  ldEqualAngles
};

enum class TLayoutFlow : uint8_t { lfDefault, lfLtr, lfRtl, lfAuto, lfCompact };

// The "layout-direction" keyword of older documents.
enum class TLegacyLayoutDirection : uint8_t {
  lldAuto,
  lldRight,
  lldLeft,
  lldTop,
  lldTopLtr,
  lldTopRtl,
  lldBottom,
  lldBottomRtl,
  lldManual
};

class TLayoutOptions {
 public:
  // The mode with its default direction and flow.
  explicit TLayoutOptions(TLayoutMode Mode = TLayoutMode::lmParent) noexcept;
  TLayoutOptions(TLayoutMode Mode, TLayoutDirection Direction, TLayoutFlow Flow) noexcept
      : Mode(Mode), Direction(Direction), Flow(Flow) {}
  // The mode with the direction and flow that the "layout-direction" keyword of older documents
  // stands for; pairs without a meaning keep the mode's defaults.
  static TLayoutOptions CreateLegacy(TLayoutMode Mode, TLegacyLayoutDirection LegacyDirection) noexcept;

  TLayoutMode Mode = TLayoutMode::lmParent;
  TLayoutDirection Direction = TLayoutDirection::ldAuto;
  TLayoutFlow Flow = TLayoutFlow::lfDefault;

  void Assign(const TLayoutOptions& Source) noexcept;
  // Neither as the parent nor free.
  bool IsAutomatic() const noexcept { return Mode > TLayoutMode::lmFree; }
  bool Equals(const TLayoutOptions* Other) const noexcept;

  // The shared, unchangeable preset of a mode (modes above lmMatrix give the preset of lmParent).
  static const TLayoutOptions& GetPreset(TLayoutMode Mode);
};

// Both nil, or both given and equal.
bool SameLayoutOptions(const TLayoutOptions* A, const TLayoutOptions* B) noexcept;
TLayoutDirection DefaultLayoutDirection(TLayoutMode Mode) noexcept;
TLayoutFlow DefaultLayoutFlow(TLayoutMode Mode) noexcept;
TLegacyLayoutDirection DefaultLegacyLayoutDirection(TLayoutMode Mode) noexcept;

}  // namespace iw
