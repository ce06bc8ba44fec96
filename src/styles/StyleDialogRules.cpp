// The group border frame's values and the map style dialog's Apply.
#include "styles/StyleDialogRules.h"

#include <algorithm>

#include "foundation/IWUndoManagers.h"
#include "foundation/Localization.h"
#include "model/document/IWMindMaps.h"
#include "model/styles/MindMapStyling.h"
#include "styles/StylingUtils.h"

namespace iw {

namespace {
// Upper bounds for the indexes SaveToStyle casts to enums; they have to grow with the enums, or
// new kinds would be ignored.
constexpr int GroupBorderStyleCount = 8;
constexpr int StrokeStyleCount = 4;
}  // namespace

// Enum values become list indexes by their order, so the lists in the frame must follow the enums.
TNodeGroupFrameValues TNodeGroupFrameValues::FromStyle(const TNodeGroupStyle& Style) {
  TNodeGroupFrameValues V;
  V.BorderStyleIndex = static_cast<int>(Style.GetBorderStyle());
  V.StrokeStyleIndex = static_cast<int>(Style.GetStrokeStyle());
  V.BorderWidthPosition = GroupBorderWidthToPosition(Style.GetBorderWidth());
  V.FillColor = Style.GetFillColor();
  V.StrokeColor = Style.GetStrokeColor();
  V.PaddingPosition = PaddingToPosition(Style.GetPadding());
  return V;
}

void TNodeGroupFrameValues::SaveToStyle(TNodeGroupStyle& Style) const {
  TStyleUpdate Update(Style);
  // An index out of range, such as -1 for no choice, leaves the style's own value in place.
  if (BorderStyleIndex >= 0 && BorderStyleIndex < GroupBorderStyleCount)
    Style.SetBorderStyle(static_cast<TNodeGroupBorderStyle>(BorderStyleIndex));
  if (StrokeStyleIndex >= 0 && StrokeStyleIndex < StrokeStyleCount)
    Style.SetStrokeStyle(static_cast<TBorderStrokeStyle>(StrokeStyleIndex));
  Style.SetBorderWidth(PositionToGroupBorderWidth(BorderWidthPosition));
  Style.SetFillColor(FillColor);
  Style.SetStrokeColor(StrokeColor);
  Style.SetPadding(std::clamp(PaddingPosition, PaddingTrackerScale.Min, PaddingTrackerScale.Max));
}

// Runs Save as one undoable step and tells whether the map changed. An exception from Save reaches
// the caller after the map is restored.
bool ApplyMapStyle(TMindMap& Map, const std::function<void(TMindMapStyle& Style)>& Save) {
  const std::shared_ptr<TIWUndoState> State =
      Map.BeginUndoableOperation(Translate("map_style_dialog_title", "Mind Map Style"));
  try {
    // Both update objects end with the try block, before the comparison below, and on an exception
    // before the handler cancels the operation.
    TMapUpdate MapUpdate(Map);
    TMindMapStyle& Style = Map.GetMapStyle();
    TStyleUpdate StyleUpdate(Style);
    Save(Style);
    // Comes after Save, so the text style ends without a font of its own whatever Save assigned.
    Style.GetTextStyle().SetAssigned(TTextStyleAttr::tsaFont, false);
  } catch (...) {
    // Nothing half-written stays: the map goes back to the snapshot.
    Map.CancelUndoableOperation(State);
    throw;
  }
  // Compares the saved text with the snapshot, so values set to what they already were leave no
  // undo step.
  const bool Changed = Map.SaveToText(TMindMapFormatKind::mfkNative) != State->Snapshot;
  if (Changed)
    Map.CommitUndoableOperation(State);
  else if (Map.GetPendingUndo() == State.get())
    Map.DiscardPendingUndo();
  return Changed;
}

}  // namespace iw
