// A topic's layout choice: the layout mode of its children with direction and flow, the shared
// presets per mode, and the conversion of the direction stored by older documents.
#pragma once

#include <cstdint>

namespace iw {

enum TLayoutMode : uint8_t {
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

enum TLayoutDirection : uint8_t {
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

enum TLayoutFlow : uint8_t { lfDefault, lfLtr, lfRtl, lfAuto, lfCompact };

// The "layout-direction" keyword of older documents.
enum TLegacyLayoutDirection : uint8_t {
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
  explicit TLayoutOptions(uint8_t Mode = lmParent);
  TLayoutOptions(uint8_t Mode, uint8_t Flow, uint8_t Direction);
  static TLayoutOptions CreateLegacy(uint8_t Mode, uint8_t LegacyDirection);

  uint8_t Direction = ldAuto;
  uint8_t Flow = lfDefault;
  uint8_t Mode = lmParent;

  void Assign(const TLayoutOptions& Source) noexcept;
  // Neither as the parent nor free.
  bool IsAutomatic() const noexcept { return Mode > lmFree; }
  bool Equals(const TLayoutOptions* Other) const noexcept;

  // The shared, unchangeable preset of a mode (modes above 8 give the preset of mode 0).
  static const TLayoutOptions& GetPreset(uint8_t Mode);
};

// Both nil, or both given and equal.
bool SameLayoutOptions(const TLayoutOptions* A, const TLayoutOptions* B) noexcept;
uint8_t DefaultLayoutDirection(uint8_t Mode) noexcept;
uint8_t DefaultLayoutFlow(uint8_t Mode) noexcept;
uint8_t DefaultLegacyLayoutDirection(uint8_t Mode) noexcept;
void ConvertLegacyLayoutDirection(uint8_t Mode, uint8_t LegacyDirection, uint8_t& Direction, uint8_t& Flow) noexcept;

}  // namespace iw
