// Routing of the parent relations of a free-form part of a map, one way per connection style of
// the map style: centred, baseline and left-right.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "foundation/Float2D.h"

namespace iw {

class TMindMapNode;

// Whether centred routing stops at topics of an automatic layout kind, whose branches route their
// own relations, or goes on through the whole branch (the radial layouter's use).
enum class TAutomaticBranches : uint8_t { abStop, abEnter };

class TRelationPathBuilder {
 public:
  // Each starts at a topic whose ConnectionPoint is set, routes the relation to every child, sets
  // the child's ConnectionPoint and goes on into the children. Nothing for a missing or collapsed
  // topic; baseline and left-right routing stop at automatic layout kinds.
  //
  // Limit clamps the control points' offsets (the post step passes (0, 0)).
  void BuildCentredConnections(TMindMapNode* Topic, const TFloatPoint& Limit, TAutomaticBranches Automatic);
  // Hint is the horizontal offset of the control points or elbow from the start (0 at the top).
  void BuildBaselineConnections(TMindMapNode* Topic, double Hint);
  void BuildLeftRightConnections(TMindMapNode* Topic, double Hint);

  // Forgets the branch sums: needed when topics moved since the last routing.
  void Reset() { FSums.clear(); }

 private:
  struct TSum {
    double X = 0;
    double Count = 0;
  };
  // The sum of (x - X) over the topic and all its descendants: negative when the branch lies left
  // of X. Branch sums are computed once per builder, so routing stays linear in the map size.
  double SideSum(TMindMapNode& Topic, double X);

  std::unordered_map<const TMindMapNode*, TSum> FSums;
};

}  // namespace iw
