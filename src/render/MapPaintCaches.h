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
  // True when the topics of Node's branch, their contained elements and the relations to them lie
  // within Clip (only what is drawn beyond them, such as line widths and halos, may reach past
  // it): a walk that culls would keep nearly every branch.
  bool BranchWithin(const TMindMapNode& Node, const TFloatRect& Clip);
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
  // Makes the boxes of every branch of Map, which no paint has asked for yet: a document an undo
  // step read ahead while the program was idle, so that the undo that swaps it in paints at once.
  static void PrepareBranchBoxes(const TMindMap& Map);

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
  // BranchBox without the room around it for what is drawn beyond the boxes.
  TFloatRect TightBranchBox(const TMindMapNode& Node);
  void BuildTopics();

  // A branch box kept for a topic: relative to the topic's position, without the margin and
  // without the relation from the topic's parent (which moves when the parent does).
  struct TKeptBox {
    const TMindMapNode* Node = nullptr;
    TFloatRect Box;
    // The layout generation at which the box was made or found to hold.
    uint64_t Generation = 0;
    // For a branch the layout may keep whole: the pass that measured it and the direction flags
    // its topic was placed with. A branch the layout keeps is placed again only by moving it
    // whole, so its box holds relative to the topic while these stay.
    uint32_t Pass = 0;
    uint8_t Flags = 0;
    bool Keepable = false;
    bool AnyHull = false;
  };
  // Node's slot, taken for it when it has none (TNodeScratch::PaintSlot).
  TKeptBox& Slot(const TMindMapNode& Node);
  // Whether Kept still describes Node's branch; confirms it for this generation.
  bool Holds(const TMindMapNode& Node, TKeptBox& Kept) const;
  // Makes Node's kept box again where its branch changed: only the branches below that changed are
  // visited.
  const TKeptBox& Ensure(const TMindMapNode& Node);
  void MakeKeptBox(const TMindMapNode& Node, TKeptBox& Kept);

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
  // The kept boxes of the map's document, kept with it (TMindMap::ViewData): one slot per topic
  // boxed. A slot whose topic was deleted is never taken for a new topic at the same address: that
  // one was never measured in the slot's pass. The slots are dropped with the document's layout
  // epoch, or when they might outnumber the topics.
  struct TKeptBoxes;
  TKeptBoxes* FBoxes = nullptr;
  // The topics Ensure is in, each with its slot and its next child to visit.
  struct TEnsureFrame {
    const TMindMapNode* Node;
    uint32_t Slot;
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
