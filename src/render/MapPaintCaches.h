// What the painter derives from a laid-out map and keeps across paints: the box of every branch it
// was asked for, for skipping whole branches outside the view, kept relative to the branch's topic
// for as long as the layout keeps the branch (so that a branch the layout only moved keeps its
// box); for as long as the map's layout generation holds, the branch borders and the drawing list
// of a paint that is repeated; for as long as its trees hold, the topics in the order they are
// painted.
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
  // Whether Node lies in one of the map's trees: only their branches have boxes.
  bool HoldsBranch(const TMindMapNode& Node) const;
  // A box around everything the painter draws for Node's branch (the topics, their contained
  // elements, the relations to the children with their labels and hidden markers, matrix grids,
  // badges and line widths) and for the relation from Node's parent. Node lies in the map's trees.
  TFloatRect BranchBox(const TMindMapNode& Node);
  // False when nothing the painter draws for Node's branch can reach Clip.
  bool BranchMeets(const TMindMapNode& Node, const TFloatRect& Clip) {
    return FloatRectsIntersect(BranchBox(Node), Clip);
  }
  // Whether any topic draws a branch border.
  bool AnyHull();
  // The branch borders, as TMapHullBuilder::BuildHulls gives them; while the generation holds,
  // only the topics' under-colours are written again.
  const std::vector<TMapHull>& BuildHulls();

  // What the branch boxes cost so far: the boxes asked for (one for each topic a culled walk
  // visits) and the branch boxes made anew (the others were kept from an earlier layout).
  struct TBoxCounts {
    uint64_t Asked = 0, Made = 0;
  };
  const TBoxCounts& BoxCounts() const noexcept { return FBoxCounts; }
  // Drops every kept branch box; the next boxes asked for are made from the topics.
  void ForgetBranchBoxes();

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

  // Whether the branch box kept in Node (TNodeScratch::PaintBox) still describes its branch;
  // confirms it for this generation.
  bool Holds(const TMindMapNode& Node) const;
  // Makes Node's kept box again where its branch changed: only the branches below that changed are
  // visited.
  void Ensure(const TMindMapNode& Node);
  void MakeKeptBox(const TMindMapNode& Node);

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
  TBoxCounts FBoxCounts;
  // The topics Ensure is in, each with its next child to visit.
  struct TEnsureFrame {
    const TMindMapNode* Node;
    size_t Next;
  };
  std::vector<TEnsureFrame> FEnsureStack;
  int FAnyHull = -1;
  bool FHaveHulls = false;
  TColor FHullBackground = clNone;
  TMapHullBuilder FHullBuilder;
  std::shared_ptr<TMapDrawingList> FDrawing;
  TDrawingKey FDrawingKey;
  std::optional<TDrawingKey> FLastKey;
  uint64_t FReplays = 0;
};

}  // namespace iw
