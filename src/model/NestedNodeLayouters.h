// The layout driver of a map: it normalises the layout kinds of the topics and places the topics
// of every branch with the sub-layouter of the branch's kind.
#pragma once

namespace iw {

class TMindMap;
class TMindMapNode;

class TNestedNodeLayouter {
 public:
  // A child that repeats the kind it inherits gets kind 0; below radial and matrix topics no child
  // keeps a kind of its own; a radial branch starts only inside a free-form branch.
  static void PropagateLayoutKinds(TMindMap& Map);
  // Measures and arranges every central theme's branch. The layouters read the map and place its
  // topics; they change nothing else of it.
  static void LayoutMap(const TMindMap& Map);
  // The arrange step of the free-form branches, run while topics are dragged.
  static void FreeFormPostStep(const TMindMap& Map);
};

}  // namespace iw
