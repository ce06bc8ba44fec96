// The layout steps that the map and its read driver start. The map's code declares them and the
// layout code defines them (MapLayoutSteps.cpp), so that the document includes nothing of the
// layouters that walk it.
#pragma once

#include <cstdint>

namespace iw {

class TMindMap;
struct THierarchyChanges;
struct TNodePlacement;

// Normalises the layout kinds of the map's topics (TNestedNodeLayouter::PropagateLayoutKinds).
void PropagateLayoutKinds(TMindMap& Map);
// The same after a hierarchy change: only the branches below the changed child lists, unless
// kinds may have changed elsewhere too.
void PropagateLayoutKinds(TMindMap& Map, const THierarchyChanges& Changes);
// Which branches a layout measures again.
enum class TLayoutScope : uint8_t {
  // Every branch, as for a map that was never laid out.
  lsWholeMap,
  // The branches with a changed topic (TBranchMeasure); the others keep their boxes. Places every
  // topic exactly where a whole-map layout would.
  lsChangedBranches,
};

// Places every topic of the map (TNestedNodeLayouter::LayoutMap).
void LayoutMap(const TMindMap& Map, TLayoutScope Scope);
// Places a map whose document stored no positions (TNestedNodeLayouter::PlaceUnplacedMap).
void PlaceUnplacedMap(const TMindMap& Map);
// Settles free-form branches after their topics were moved (TNestedNodeLayouter::FreeFormPostStep).
void FreeFormPostStep(const TMindMap& Map);
// The placement of new topics in free-form branches that the map uses until another is installed:
// the free placement of TIWNodeLayouter.
TNodePlacement DefaultNodePlacement();

}  // namespace iw
