// The layout steps the map starts, carried out by the layout driver and the free placement.
#include "model/layout/LayoutSteps.h"

#include "model/document/IWMindMaps.h"
#include "model/document/MapLayoutSteps.h"
#include "model/layout/IWNodeLayouters.h"
#include "model/layout/NestedNodeLayouters.h"

namespace iw {

// Hands the map two sets of callbacks: the layout passes, which forward to TNestedNodeLayouter,
// and the placement of single topics and branches, which forwards to the static methods of
// TIWNodeLayouter. The callbacks capture nothing, so they depend on no object that must outlive
// this call.
void InstallMapLayoutSteps() {
  SetMapLayoutSteps({
      .PropagateLayoutKinds = [](TMindMap& Map) { TNestedNodeLayouter::PropagateLayoutKinds(Map); },
      .PropagateChangedLayoutKinds =
          [](TMindMap& Map, const THierarchyChanges& Changes) {
            TNestedNodeLayouter::PropagateLayoutKinds(Map, Changes);
          },
      .LayoutMap = [](const TMindMap& Map, TLayoutScope Scope) { TNestedNodeLayouter::LayoutMap(Map, Scope); },
      .PlaceUnplacedMap = [](const TMindMap& Map) { TNestedNodeLayouter::PlaceUnplacedMap(Map); },
      .FreeFormPostStep = [](const TMindMap& Map) { TNestedNodeLayouter::FreeFormPostStep(Map); },
  });
  TNodePlacement P;
  P.PlaceNewTopic = TIWNodeLayouter::PlaceNewTopic;
  P.PlaceNewSiblingTopic = TIWNodeLayouter::PlaceNewSiblingTopic;
  P.PlaceNearMainTheme = TIWNodeLayouter::PlaceNearMainTheme;
  P.MoveTopicOutOfOverlap = TIWNodeLayouter::MoveTopicOutOfOverlap;
  // The callback takes the root alone, so the choice to place the root together with its branch is
  // fixed here.
  P.PlaceSubtreeTopics = [](TMindMapNode& Root) { TIWNodeLayouter::PlaceSubtreeTopics(Root, TSubtreeRoot::srInclude); };
  P.PlaceTopicWithSubtree = TIWNodeLayouter::PlaceTopicWithSubtree;
  // Adapts a returned point to an output parameter; the result is true even for an empty map,
  // which gets its centre.
  P.FindCentralThemeLocation = [](const TMindMap& Map, TFloatPoint& Point) {
    Point = TIWNodeLayouter::FindCentralThemeLocation(Map);
    return true;
  };
  SetNodePlacement(P);
}

}  // namespace iw
