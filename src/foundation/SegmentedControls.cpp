// The segmented control's rules.
#include "foundation/SegmentedControls.h"

#include <algorithm>

#include "foundation/ImageButtons.h"
#include "platform/SysUtils.h"

namespace iw {

// Places a row of segments, maps a point back to one of them, and sets up their button states for
// a selection mode. SegmentLayout fills a TSegmentLayout, and its SegmentRect and SegmentAt work
// from those same numbers, so both agree. The selection itself lives only in the button states,
// which ApplySelectionMode configures and SelectedSegment reads.
TSegmentGroupRule SegmentGroupRule(TSegmentSelectionMode Mode, int Index) noexcept {
  switch (Mode) {
    case TSegmentSelectionMode::smButtons:
      return {0, true};
    case TSegmentSelectionMode::smSingle:
      return {1, false};
    case TSegmentSelectionMode::smToggles:
      return {Index + 1, true};
  }
  return {};
}

TRect TSegmentLayout::SegmentRect(int Index) const noexcept {
  return TRect::FromBounds(Margin + Index * (SegmentWidth + 1), Margin, SegmentWidth, SegmentHeight);
}

int TSegmentLayout::SegmentAt(TPoint P) const noexcept {
  // The left edge is tested here because division truncates toward zero: a small negative offset
  // would otherwise count as segment 0.
  if (SegmentWidth <= 0 || P.Y < Margin || P.Y >= Margin + SegmentHeight || P.X < Margin) return -1;
  const int Offset = P.X - Margin;
  // A one-pixel gap follows each segment: with SegmentWidth 25 the step is 26, so offset 25 hits
  // nothing and 26 is segment 1.
  const int Index = Offset / (SegmentWidth + 1);
  if (Index >= Count || Offset % (SegmentWidth + 1) == SegmentWidth) return -1;
  return Index;
}

TSegmentLayout SegmentLayout(int PixelsPerInch, int ImageWidth, int Count) noexcept {
  TSegmentLayout L;
  L.Count = std::max(Count, 0);
  L.Margin = Round(PixelsPerInch * 3 / 96.0);
  L.SegmentWidth = ImageWidth + 3 * L.Margin;
  L.SegmentHeight = ImageWidth + L.Margin;
  // X(Count) + A - 1: the last segment's right edge plus the margin.
  L.PanelWidth = L.Margin + L.Count * (L.SegmentWidth + 1) + L.Margin - 1;
  L.PanelHeight = 3 * L.Margin + ImageWidth;
  return L;
}

int StepSegment(int Current, int Step, int Count) noexcept {
  if (Count <= 0) return -1;
  return std::clamp(Current + Step, 0, Count - 1);
}

int SelectedSegment(const std::vector<TImageSpeedButtonState*>& Segments) noexcept {
  for (size_t I = 0; I < Segments.size(); ++I)
    if (Segments[I]->Down()) return int(I);
  return -1;
}

void ApplySelectionMode(const std::vector<TImageSpeedButtonState*>& Segments, TSegmentSelectionMode Mode) {
  for (size_t I = 0; I < Segments.size(); ++I) {
    const TSegmentGroupRule Rule = SegmentGroupRule(Mode, int(I));
    Segments[I]->SetGroupIndex(Rule.GroupIndex);
    Segments[I]->SetAllowAllUp(Rule.AllowAllUp);
  }
}

}  // namespace iw
