// The layout steps that the map and its read driver start. The layout code carries them out and
// the program's start-up installs it (InstallMapLayoutSteps in model/layout/LayoutSteps.h), so that
// the document neither includes nor links anything of the layouters that walk it.
#pragma once

#include <cstdint>

namespace iw {

class TMindMap;
struct THierarchyChanges;

// Which branches a layout measures again.
enum class TLayoutScope : uint8_t {
  // Every branch, as for a map that was never laid out.
  lsWholeMap,
  // The branches with a changed topic (TBranchMeasure); the others keep their boxes. Places every
  // topic exactly where a whole-map layout would.
  lsChangedBranches,
};

// The steps as installed; a step left empty does nothing, so that a map without the layout code
// keeps its topics where they are.
struct TMapLayoutSteps {
  // Normalises the layout kinds of the map's topics.
  void (*PropagateLayoutKinds)(TMindMap& Map) = nullptr;
  // The same after a hierarchy change: only the branches below the changed child lists, unless
  // kinds may have changed elsewhere too.
  void (*PropagateChangedLayoutKinds)(TMindMap& Map, const THierarchyChanges& Changes) = nullptr;
  // Places every topic of the map.
  void (*LayoutMap)(const TMindMap& Map, TLayoutScope Scope) = nullptr;
  // Places a map whose document stored no positions.
  void (*PlaceUnplacedMap)(const TMindMap& Map) = nullptr;
  // Settles free-form branches after their topics were moved.
  void (*FreeFormPostStep)(const TMindMap& Map) = nullptr;
};
// Installed once at start-up, before any map is made: maps made on worker threads read them too.
void SetMapLayoutSteps(const TMapLayoutSteps& Steps) noexcept;
const TMapLayoutSteps& MapLayoutSteps() noexcept;

// The installed steps, called by the map and its read driver.
void PropagateLayoutKinds(TMindMap& Map);
void PropagateLayoutKinds(TMindMap& Map, const THierarchyChanges& Changes);
void LayoutMap(const TMindMap& Map, TLayoutScope Scope);
void PlaceUnplacedMap(const TMindMap& Map);
void FreeFormPostStep(const TMindMap& Map);

}  // namespace iw
