// The rules of the segmented control: a row of adjoining image buttons that acts as one control,
// as plain buttons, a choice of one, or a set of toggles. The layout of the row, which segment a
// point hits, the group rules of each mode and the selection over the segments' button states.
#pragma once

#include <vector>

#include "platform/Screen.h"

namespace iw {

class TImageSpeedButtonState;

// The colour of the frame drawn around the row ($00BBGGRR).
inline constexpr uint32_t SegmentFrameColor = 0xA4A0A0;

enum class TSegmentSelectionMode {
  smButtons,  // plain buttons, none stays down
  smSingle,   // exactly one segment down
  smToggles,  // each segment toggles by itself
};

// The radio group and all-up rule a segment gets in a mode (Index counts from 0).
struct TSegmentGroupRule {
  int GroupIndex = 0;
  bool AllowAllUp = true;
  friend bool operator==(const TSegmentGroupRule&, const TSegmentGroupRule&) = default;
};
TSegmentGroupRule SegmentGroupRule(TSegmentSelectionMode Mode, int Index) noexcept;

// Where the segments of a row lie on their panel.
struct TSegmentLayout {
  int Count = 0;
  int Margin = 0;  // A: the margin around the row, 3 pixels at 96 dpi
  int SegmentWidth = 0;
  int SegmentHeight = 0;
  int PanelWidth = 0;
  int PanelHeight = 0;
  // Segment Index's rectangle on the panel.
  TRect SegmentRect(int Index) const noexcept;
  // The segment under a panel point; -1 outside every segment (the gaps and margins included).
  int SegmentAt(TPoint P) const noexcept;
};
TSegmentLayout SegmentLayout(int PixelsPerInch, int ImageWidth, int Count) noexcept;

// The segment that arrow keys move the focus to from Current (Step -1 or +1); it stays at the ends.
int StepSegment(int Current, int Step, int Count) noexcept;

// The selection over a row's button states, left to right.
int SelectedSegment(const std::vector<TImageSpeedButtonState*>& Segments) noexcept;
void ApplySelectionMode(const std::vector<TImageSpeedButtonState*>& Segments, TSegmentSelectionMode Mode);

}  // namespace iw
