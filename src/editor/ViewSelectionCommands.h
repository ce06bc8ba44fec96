// The map view's selection commands: selecting every element of a kind or the search's matches,
// and the steps out of a selection that Escape and a click on empty area take.
#pragma once

#include <cstdint>

namespace iw {

class TMindMap;

// What SelectAllOfKind selects.
enum class TSelectAllKind : uint8_t { sakTopics = 1, sakImages, sakTexts, sakCrossLinks, sakRelations };

class TViewSelectionCommands {
 public:
  explicit TViewSelectionCommands(TMindMap& Map) noexcept : FMap(Map) {}

  // Selects every element of a kind: all topics, the images in topics, the free texts, the cross
  // links, or all relations.
  void SelectAllOfKind(TSelectAllKind Kind);
  // Selects the topics the map search marked.
  void SelectSearchMatches();
  // One step out: a multiple selection keeps its primary element, a selected topic gives way to the
  // group border holding it (or to nothing); false when nothing was selected.
  bool StepOut();
  // A click on empty area: a multiple selection keeps its primary element, else nothing stays
  // selected.
  void Deselect();

 private:
  TMindMap& FMap;
};

}  // namespace iw
