// The layout steps the map starts, carried out by the layout driver and the free placement.
#include "model/document/MapLayoutSteps.h"

#include "model/document/IWMindMaps.h"
#include "model/layout/IWNodeLayouters.h"
#include "model/layout/NestedNodeLayouters.h"

namespace iw {

// Defines the layout passes as free functions that forward to TNestedNodeLayouter, and builds a
// TNodePlacement from the static methods of TIWNodeLayouter. The functions keep no state, so their
// effect lies wholly in the calls they pass on.
void PropagateLayoutKinds(TMindMap& Map) {
  TNestedNodeLayouter::PropagateLayoutKinds(Map);
}

void PropagateLayoutKinds(TMindMap& Map, const THierarchyChanges& Changes) {
  TNestedNodeLayouter::PropagateLayoutKinds(Map, Changes);
}

void LayoutMap(const TMindMap& Map, TLayoutScope Scope) {
  TNestedNodeLayouter::LayoutMap(Map, Scope);
}

void PlaceUnplacedMap(const TMindMap& Map) {
  TNestedNodeLayouter::PlaceUnplacedMap(Map);
}

void FreeFormPostStep(const TMindMap& Map) {
  TNestedNodeLayouter::FreeFormPostStep(Map);
}

// Returns the table by value and installs nothing; the caller decides where it is used.
TNodePlacement DefaultNodePlacement() {
  TNodePlacement P;
  P.PlaceNewTopic = TIWNodeLayouter::PlaceNewTopic;
  P.PlaceNewSiblingTopic = TIWNodeLayouter::PlaceNewSiblingTopic;
  P.PlaceNearMainTheme = TIWNodeLayouter::PlaceNearMainTheme;
  P.MoveTopicOutOfOverlap = TIWNodeLayouter::MoveTopicOutOfOverlap;
  // Fixes srInclude, so the root is placed before its descendants, which are positioned from it.
  P.PlaceSubtreeTopics = [](TMindMapNode& Root) { TIWNodeLayouter::PlaceSubtreeTopics(Root, TSubtreeRoot::srInclude); };
  P.PlaceTopicWithSubtree = TIWNodeLayouter::PlaceTopicWithSubtree;
  P.FindCentralThemeLocation = [](const TMindMap& Map, TFloatPoint& Point) {
    Point = TIWNodeLayouter::FindCentralThemeLocation(Map);
    // A point is found for every map, with the map's centre as the fallback.
    return true;
  };
  return P;
}

}  // namespace iw
