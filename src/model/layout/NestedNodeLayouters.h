// The layout driver of a map: it normalises the layout kinds of the topics and places the topics
// of every branch with the sub-layouter of the branch's kind. A topic whose kind differs from the
// one it inherits starts a branch of its own; branches nest.
#pragma once

#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "foundation/Float2D.h"
#include "model/basics/BranchGrowth.h"
#include "model/basics/LayoutOpts.h"
#include "model/document/MapLayoutSteps.h"
#include "model/layout/RelationPathBuilders.h"

namespace iw {

class TMindMap;
class TMindMapNode;
class TNestedNodeLayouter;
struct THierarchyChanges;

// Places the topics of one branch. A sub-layouter handles the children of kind 0 or of its own
// kind itself; every other child is handed to that child's own sub-layouter.
class TSubLayouter {
 public:
  TSubLayouter(TNestedNodeLayouter& Driver, TMindMapNode& Topic);
  virtual ~TSubLayouter() = default;
  TSubLayouter(const TSubLayouter&) = delete;
  TSubLayouter& operator=(const TSubLayouter&) = delete;

  // Stores on Topic the size of its branch box (SubtreeSize), from the measured branches of its
  // children. Level is 0 for a central theme and grows by one per generation.
  virtual void Measure(TMindMapNode& Topic, int Level) = 0;
  // Places Topic and its descendants. With a Position, that is where the centre of the branch box
  // goes; without one the topic stays and its branch grows around it.
  virtual void Arrange(TMindMapNode& Topic, int Level, const std::optional<TFloatPoint>& Position) = 0;
  // Routes connections after placement; nothing by default.
  virtual void PostStep(TMindMapNode& Topic);

  bool Baseline = false;
  TMindMapNode& Topic;
  TLayoutMode Kind;
  TLayoutDirection Direction;
  TLayoutFlow Flow;
  TNestedNodeLayouter& Driver;
  TDirectionFlags ChildFlags;

 protected:
  // Whether Child is laid out by this sub-layouter (kind 0 or this kind).
  bool Handles(const TMindMapNode& Child) const noexcept;
  // Measure of a child: by this sub-layouter or by the child's own.
  void MeasureChild(TMindMapNode& Child, int Level);
};

class TNestedNodeLayouter {
 public:
  explicit TNestedNodeLayouter(const TMindMap& Map);
  ~TNestedNodeLayouter();
  TNestedNodeLayouter(const TNestedNodeLayouter&) = delete;
  TNestedNodeLayouter& operator=(const TNestedNodeLayouter&) = delete;

  // A child that repeats the kind it inherits gets kind 0; below radial and matrix topics no child
  // keeps a kind of its own; a radial branch starts only inside a free-form branch.
  static void PropagateLayoutKinds(TMindMap& Map);
  // The same for the branches below the child lists Changes names, when the kinds elsewhere are
  // as the last normalisation left them (the map's kinds epoch); else for the whole map.
  static void PropagateLayoutKinds(TMindMap& Map, const THierarchyChanges& Changes);
  // Measures and arranges every central theme's branch. The layouters read the map and place its
  // topics and connectors; they change nothing else of it. With lsChangedBranches a tidy tree takes
  // the box of a branch in which nothing changed from its last measure.
  static void LayoutMap(const TMindMap& Map, TLayoutScope Scope = TLayoutScope::lsWholeMap);
  // Lays an imported outline out: every central theme strictly horizontal, the roots stacked top
  // to bottom 60 apart.
  static void LayoutImportedMap(TMindMap& Map);
  // Places the topics of a map whose document stored no positions (one written by another
  // program): its free-form branches are laid out once as strictly horizontal trees and several
  // central themes stacked as an import's are; the topics then keep these places as their own.
  static void PlaceUnplacedMap(const TMindMap& Map);
  // Routes the connections of the free-form branches again, run while topics are dragged.
  static void FreeFormPostStep(const TMindMap& Map);

  // The sub-layouter made for Topic in this pass, else a new one of the topic's kind; nil for a
  // kind without one.
  TSubLayouter* GetSubLayouter(TMindMapNode& Topic);
  // Every topic of Root's tree starts the arrange in the centre, but for those below a branch
  // whose box was taken: such a branch, if kept whole, keeps the sides the last pass gave it.
  void StartSides(TMindMapNode& Root);

  const TMindMap& Map;
  bool Baseline = false;
  TLayoutScope Scope = TLayoutScope::lsWholeMap;
  // The map's layout epoch when the pass began: kept boxes of another epoch are not taken.
  uint64_t Epoch = 0;
  // This pass, counted across maps (TBranchMeasure::Pass).
  uint32_t Pass = 0;
  // The topics whose branch box a tidy tree took from the last measure in this pass.
  std::unordered_set<const TMindMapNode*> Taken;
  // Routes the connections of free-form parts; it keeps the sums it computes for one pass.
  TRelationPathBuilder Builder;

 private:
  // Moves each central theme's branch so that the branches stand top to bottom, 60 apart.
  static void StackCentralThemes(const TMindMap& Map);

  std::unordered_map<const TMindMapNode*, std::unique_ptr<TSubLayouter>> FSubLayouters;
};

// ---- Readers of the layout results (painter, keyboard navigation, drop markers)

// Bit 0 of DirectionFlags, or neither horizontal bit.
bool NodeGrowsRight(const TMindMapNode& Topic) noexcept;
// Bit 2 of DirectionFlags, or neither vertical bit.
bool NodeGrowsDown(const TMindMapNode& Topic) noexcept;
// The topic's bounds; for a hidden topic a rectangle of its branch size centred on it.
TFloatRect GetMatrixNodeRect(const TMindMapNode& Topic);
// The topic's branch box shrunk by 10 on every side (by at most half its extent).
TFloatRect GetLayoutItemRect(const TMindMapNode& Topic) noexcept;

}  // namespace iw
