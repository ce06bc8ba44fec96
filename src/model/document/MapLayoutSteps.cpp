// The map's layout steps as installed.
#include "model/document/MapLayoutSteps.h"

namespace iw {

namespace {

// Every pointer starts null, so the calls below do nothing until the steps are installed.
TMapLayoutSteps GSteps;

}  // namespace

void SetMapLayoutSteps(const TMapLayoutSteps& Steps) noexcept {
  // A plain copy without a lock, hence the installation before other threads read it.
  GSteps = Steps;
}

const TMapLayoutSteps& MapLayoutSteps() noexcept {
  return GSteps;
}

void PropagateLayoutKinds(TMindMap& Map) {
  if (GSteps.PropagateLayoutKinds) GSteps.PropagateLayoutKinds(Map);
}

void PropagateLayoutKinds(TMindMap& Map, const THierarchyChanges& Changes) {
  // Uses its own step: if that one is empty, the whole-map step is not called instead.
  if (GSteps.PropagateChangedLayoutKinds) GSteps.PropagateChangedLayoutKinds(Map, Changes);
}

void LayoutMap(const TMindMap& Map, TLayoutScope Scope) {
  if (GSteps.LayoutMap) GSteps.LayoutMap(Map, Scope);
}

void PlaceUnplacedMap(const TMindMap& Map) {
  if (GSteps.PlaceUnplacedMap) GSteps.PlaceUnplacedMap(Map);
}

void FreeFormPostStep(const TMindMap& Map) {
  if (GSteps.FreeFormPostStep) GSteps.FreeFormPostStep(Map);
}

}  // namespace iw
