#include "render/MapPaintCaches.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/layout/NestedNodeLayouters.h"
#include "platform/MainLoop.h"

namespace iw {

namespace {

// Room around a branch for what is drawn beyond the boxes: line widths, selection halos, arrow
// heads, note markers, collapse indicators and number labels below topics.
constexpr double BranchMargin = 40;

void AddRect(TFloatRect& Box, const TFloatRect& R) {
  Box = UnionFloatRect(Box, R);
}

// The part of Node's branch drawn for Node itself: its box and contained elements, the relation
// from its parent with the labels on it, its hidden marker and, for a matrix, the grid.
TFloatRect OwnBox(const TMindMapNode& Node) {
  TFloatRect Box = Node.Bounds();
  for (int I = 0; I < Node.GetElementCount(); ++I) AddRect(Box, Node.GetElement(I)->Bounds());
  if (Node.IsHidden()) AddRect(Box, Node.GetHiddenMarkerRect());
  if (Node.GetLayoutMode() == TLayoutMode::lmMatrix) AddRect(Box, GetLayoutItemRect(Node));
  if (Node.GetParent()) {
    const TParentRelation& Relation = Node.GetParentRelation();
    TFloatRect R = Relation.Bounds();
    const TRelationPath& Path = Relation.GetPath();
    if (Path.HasLeadIn) AddRect(R, {Path.LeadInPoint.X, Path.LeadInPoint.Y, 0, 0});
    if (Path.HasUnderlineEnd) AddRect(R, {Path.UnderlineEnd.X, Path.UnderlineEnd.Y, 0, 0});
    Relation.AddPathBounds(R);
    for (int I = 0; I < Relation.GetElementCount(); ++I) AddRect(R, Relation.GetElement(I)->Bounds());
    AddRect(Box, R);
  }
  return Box;
}

}  // namespace

TMapPaintCache& TMapPaintCache::For(const TMindMap& Map) {
  AssertMainThread();
  static std::vector<std::unique_ptr<TMapPaintCache>> Caches;
  auto It = std::find_if(Caches.begin(), Caches.end(), [&](const auto& C) { return &C->FMap == &Map; });
  if (It == Caches.end()) {
    if (Caches.size() >= 8) Caches.erase(Caches.begin());
    Caches.push_back(std::unique_ptr<TMapPaintCache>(new TMapPaintCache(Map)));
  } else {
    // The most recently used last.
    std::rotate(It, It + 1, Caches.end());
  }
  TMapPaintCache& Cache = *Caches.back();
  Cache.Sync();
  return Cache;
}

void TMapPaintCache::Sync() {
  // Generations are unique across maps, so a new map at an old map's address misses too.
  if (FMap.GetLayoutGeneration() == FGeneration) return;
  FGeneration = FMap.GetLayoutGeneration();
  // An edit makes a new generation, mostly without changing the trees: the paint order and the
  // cleared under-colours hold until the trees change. A new map has a new layout epoch.
  const TTreeShape Shape{FMap.GetHierarchyEpoch(), FMap.GetLayoutEpoch(), FMap.GetNodeCount()};
  if (Shape != FTreeShape) {
    FTreeShape = Shape;
    FHaveTopics = false;
    FUnderColorsCleared = false;
    FUnderColorsSince.clear();
  }
  FHaveBoxes = false;
  FAnyHull = -1;
  FHaveHulls = false;
  ForgetDrawing();
}

void TMapPaintCache::BuildTopics() {
  FTopics.clear();
  FTopicIndex.clear();
  FTopics.reserve(static_cast<size_t>(FMap.GetNodeCount()));
  for (int I = 0; I < FMap.GetNodeCount(); ++I)
    if (const TMindMapNode* Root = FMap.GetNode(I); !Root->GetParent()) AppendPaintBranch(*Root, FTopics);
  for (size_t I = 0; I < FTopics.size(); ++I) FTopics[I].Box = static_cast<uint32_t>(I);
  FHaveTopics = true;
}

void TMapPaintCache::BuildBranchBoxes() {
  if (!FHaveTopics) BuildTopics();
  bool AnyHull = false;
  // Children come after their parents: from the end, every child's box is ready when its parent's
  // is made, and a parent takes its children's boxes in their order.
  FBoxes.resize(FTopics.size());
  for (size_t I = FTopics.size(); I-- > 0;) {
    // Three steps ahead: the topic, then its relation, then the relation's path.
    if (I >= 3 * PrefetchStep) PrefetchObject(FTopics[I - 3 * PrefetchStep].Node);
    if (I >= 2 * PrefetchStep) PrefetchObject(&FTopics[I - 2 * PrefetchStep].Node->GetParentRelation());
    if (I >= PrefetchStep) PrefetchObject(&FTopics[I - PrefetchStep].Node->GetParentRelation().GetPath());
    const TPaintTopic& T = FTopics[I];
    AnyHull = AnyHull || T.Node->HasHull();
    TFloatRect Box = OwnBox(*T.Node);
    for (size_t C = I + 1; C < I + T.BranchSize; C += FTopics[C].BranchSize) Box = UnionFloatRect(Box, FBoxes[C]);
    FBoxes[I] = Box;
  }
  for (TFloatRect& Box : FBoxes)
    Box = {Box.Left - BranchMargin, Box.Top - BranchMargin, Box.Width + 2 * BranchMargin,
           Box.Height + 2 * BranchMargin};
  FHaveBoxes = true;
  // Every topic of the map lies in one of its trees.
  FAnyHull = AnyHull;
}

std::span<const TPaintTopic> TMapPaintCache::Branch(const TMindMapNode& Node, std::vector<TPaintTopic>& Scratch) {
  if (!FHaveTopics) BuildTopics();
  // Most paints start at the roots of the trees; pictures of selected branches are made seldom.
  for (size_t I = 0; I < FTopics.size(); I += FTopics[I].BranchSize)
    if (FTopics[I].Node == &Node) return {&FTopics[I], FTopics[I].BranchSize};
  if (FTopicIndex.empty())
    for (size_t I = 0; I < FTopics.size(); ++I) FTopicIndex.emplace(FTopics[I].Node, I);
  if (const auto It = FTopicIndex.find(&Node); It != FTopicIndex.end())
    return {&FTopics[It->second], FTopics[It->second].BranchSize};
  Scratch.clear();
  AppendPaintBranch(Node, Scratch);
  return Scratch;
}

bool TMapPaintCache::AnyHull() {
  // Found on the walk that makes the branch boxes, which a paint of a view makes anyway.
  if (FAnyHull < 0) BuildBranchBoxes();
  return FAnyHull != 0;
}

const std::vector<TMapHull>& TMapPaintCache::BuildHulls() {
  const TColor Background = FMap.GetMapStyle().GetBackgroundColor();
  if (FHaveHulls && Background == FHullBackground) {
    FHullBuilder.ApplyUnderColors();
    return FHullBuilder.Hulls();
  }
  FHullBackground = Background;
  FHaveHulls = true;
  FUnderColorsCleared = false;
  std::vector<TPaintTopic> Scratch;
  return FHullBuilder.BuildHulls(FMap, [&](const TMindMapNode& Theme) { return Branch(Theme, Scratch); });
}

void TMapPaintCache::ClearUnderColors() {
  if (FUnderColorsCleared) {
    for (const TMindMapNode* N : FUnderColorsSince) N->Scratch.UnderColor = clNone;
  } else {
    for (int I = 0; I < FMap.GetNodeCount(); ++I) FMap.GetNode(I)->Scratch.UnderColor = clNone;
    FUnderColorsCleared = true;
  }
  FUnderColorsSince.clear();
}

void TMapPaintCache::NoteUnderColor(const TMindMapNode& Node) {
  if (FUnderColorsCleared) FUnderColorsSince.push_back(&Node);
}

std::shared_ptr<TMapDrawingList> TMapPaintCache::DrawingFor(const TDrawingKey& Key) {
  if (FDrawing && FDrawingKey == Key) {
    // A recording that could not finish: this paint keeps drawing directly.
    if (!FDrawing->IsComplete()) {
      FDrawing->Abandon();
      return nullptr;
    }
    ++FReplays;
    return FDrawing;
  }
  if (FLastKey && *FLastKey == Key) {
    FDrawing = std::make_shared<TMapDrawingList>();
    FDrawingKey = Key;
    FLastKey.reset();
    return FDrawing;
  }
  FLastKey = Key;
  return nullptr;
}

void TMapPaintCache::ForgetDrawing() {
  FDrawing.reset();
  FLastKey.reset();
}

}  // namespace iw
