// The decisions of the group border frame and the map style dialog that need no window: how a
// group border style maps onto the frame's controls and back, and how the map style dialog's Apply
// becomes at most one undo step.
#pragma once

#include <functional>

#include "platform/Colors.h"

namespace iw {

class TMindMap;
class TMindMapStyle;
class TNodeGroupStyle;

// What the group border frame's controls hold: list indexes, track bar positions and colours.
struct TNodeGroupFrameValues {
  int BorderStyleIndex = 0;
  int StrokeStyleIndex = 0;
  int BorderWidthPosition = 0;  // half points
  TColor FillColor = clNone;
  TColor StrokeColor = clNone;
  int PaddingPosition = 0;

  // A width off the half-point grid goes to the nearest position (halves to even).
  static TNodeGroupFrameValues FromStyle(const TNodeGroupStyle& Style);
  // Writes every value inside one update bracket of Style; an index outside its list keeps the
  // style's value, the padding is kept within its range.
  void SaveToStyle(TNodeGroupStyle& Style) const;
};

// The map style dialog's Apply. Save writes the dialog's pages into the map style, inside the
// map's and the map style's update brackets; then the label style loses any font of its own (the
// map style never sets a label font). Only when the document text then differs from before is one
// undo step "Mind Map Style" recorded (and the map marked modified); true when the text
// changed.
bool ApplyMapStyle(TMindMap& Map, const std::function<void(TMindMapStyle& Style)>& Save);

}  // namespace iw
