// What the painter derives from a laid-out map and keeps across paints: for as long as the map's
// layout generation holds, the box of every branch, for skipping whole branches outside the view,
// the branch borders and the drawing list of a paint that is repeated; for as long as its trees
// hold, the topics in the order they are painted.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "foundation/Float2D.h"
#include "render/MapDrawingLists.h"
#include "render/MapHullBuilders.h"
#include "render/PaintTopics.h"

namespace iw {

class TMindMap;
class TMindMapNode;

class TMapPaintCache {
 public:
  // The cache of Map (one for each of the maps painted lately); main thread only, like all painting.
  static TMapPaintCache& For(const TMindMap& Map);

  // Node's branch in paint order: from the map's trees, or, for a topic outside them, written
  // into Scratch.
  std::span<const TPaintTopic> Branch(const TMindMapNode& Node, std::vector<TPaintTopic>& Scratch);
  // False when nothing the painter draws for Topic's branch (the topics, their contained elements,
  // the relations to the children with their labels and hidden markers, matrix grids, badges and
  // line widths) can reach Clip.
  bool BranchMeets(const TPaintTopic& Topic, const TFloatRect& Clip) {
    if (Topic.Box == NoBranchBox) return true;
    if (!FHaveBoxes) BuildBranchBoxes();
    return FloatRectsIntersect(FBoxes[Topic.Box], Clip);
  }
  // Whether any topic draws a branch border.
  bool AnyHull();
  // The branch borders, as TMapHullBuilder::BuildHulls gives them; while the generation holds,
  // only the topics' under-colours are written again.
  const std::vector<TMapHull>& BuildHulls();
  // Sets every topic's under-colour to none (no branch borders, or none shown); while the trees
  // hold and no branch borders were built, only the topics given a colour since the last time are
  // written again.
  void ClearUnderColors();
  // Records that the painter gave Node an under-colour of its own (a group border's fill).
  void NoteUnderColor(const TMindMapNode& Node);

  // The drawing list for the paint Key describes: a complete one to replay, or a new one to record
  // into when the paint before had the same key (a paint seen once is not worth recording), or
  // none, and the paint draws directly. The paint holds the list: a change of the map while it
  // records drops the list from the cache, not from under the paint.
  std::shared_ptr<TMapDrawingList> DrawingFor(const TDrawingKey& Key);
  // Paints served from a drawing list so far.
  uint64_t GetReplays() const noexcept { return FReplays; }
  // Drops the drawing list and the key before, so that the next paints draw directly again.
  void ForgetDrawing();

 private:
  explicit TMapPaintCache(const TMindMap& Map) : FMap(Map) {}
  void Sync();
  void BuildTopics();
  void BuildBranchBoxes();

  const TMindMap& FMap;
  uint64_t FGeneration = 0;
  // What the trees of the map were made of at the last generation: the paint order holds while
  // the same topics have the same parents in the same order.
  struct TTreeShape {
    uint64_t HierarchyEpoch = 0, LayoutEpoch = 0;
    int Topics = -1;
    friend bool operator==(const TTreeShape&, const TTreeShape&) = default;
  };
  TTreeShape FTreeShape;
  bool FHaveTopics = false;
  // Every tree of the map, one after the other.
  std::vector<TPaintTopic> FTopics;
  // Where each topic's branch starts in FTopics, made when a paint first starts below a root.
  std::unordered_map<const TMindMapNode*, size_t> FTopicIndex;
  bool FHaveBoxes = false;
  std::vector<TFloatRect> FBoxes;
  int FAnyHull = -1;
  bool FHaveHulls = false;
  TColor FHullBackground = clNone;
  TMapHullBuilder FHullBuilder;
  bool FUnderColorsCleared = false;
  std::vector<const TMindMapNode*> FUnderColorsSince;
  std::shared_ptr<TMapDrawingList> FDrawing;
  TDrawingKey FDrawingKey;
  std::optional<TDrawingKey> FLastKey;
  uint64_t FReplays = 0;
};

}  // namespace iw
