#include "render/MapPaintCaches.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/NodeDecorations.h"
#include "model/layout/NestedNodeLayouters.h"
#include "platform/MainLoop.h"

namespace iw {

namespace {

void AddRect(TFloatRect& Box, const TFloatRect& R) {
  Box = UnionFloatRect(Box, R);
}

// A kept box may lie this far off a fresh one: what the layout reads of a topic's place is put on
// a grid of 1/65536 unit, and a reading at the middle of a step may land a topic one step off.
constexpr double KeptBoxSlack = 1;

TFloatRect Translated(const TFloatRect& R, double DX, double DY) {
  return {R.Left + DX, R.Top + DY, R.Width, R.Height};
}

// The part of Node's branch drawn for Node itself, but for the relation from its parent: its box
// and contained elements, its hidden marker and, for a matrix, the grid.
TFloatRect OwnBox(const TMindMapNode& Node) {
  TFloatRect Box = Node.Bounds();
  for (int I = 0; I < Node.GetElementCount(); ++I) AddRect(Box, Node.GetElement(I)->Bounds());
  if (Node.IsHidden()) AddRect(Box, TNodeDecorations(Node).GetHiddenMarkerRect());
  if (Node.GetLayoutMode() == TLayoutMode::lmMatrix) AddRect(Box, GetLayoutItemRect(Node));
  return Box;
}

// The relation from Node's parent with the labels on it; Node has a parent.
TFloatRect RelationBox(const TMindMapNode& Node) {
  const TParentRelation& Relation = Node.GetParentRelation();
  TFloatRect R = Relation.Bounds();
  const TRelationPath& Path = Relation.GetPath();
  if (Path.HasLeadIn) AddRect(R, {Path.LeadInPoint.X, Path.LeadInPoint.Y, 0, 0});
  if (Path.HasUnderlineEnd) AddRect(R, {Path.UnderlineEnd.X, Path.UnderlineEnd.Y, 0, 0});
  Relation.AddPathBounds(R);
  for (int I = 0; I < Relation.GetElementCount(); ++I) AddRect(R, Relation.GetElement(I)->Bounds());
  return R;
}

// Whether the layout measured Node's branch as a whole in its last pass and may keep it: a tidy
// tree measured every topic of it, nothing in it changed since, in the map's layout epoch.
bool KeptByLayout(const TMindMapNode& Node, uint64_t LayoutEpoch) {
  const TBranchMeasure& K = Node.BranchMeasure;
  return K.Measurer && !K.Stale && K.Pass != 0 && K.Epoch == LayoutEpoch;
}

}  // namespace

struct TMapPaintCache::TKeptBoxes : TDocumentViewData {
  std::vector<TKeptBox> Slots;
  uint64_t Epoch = 0;
};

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
  // The boxes go with the document, which an undo swaps for another.
  std::unique_ptr<TDocumentViewData>& Data = FMap.ViewData();
  FBoxes = dynamic_cast<TKeptBoxes*>(Data.get());
  if (!FBoxes) {
    auto Boxes = std::make_unique<TKeptBoxes>();
    FBoxes = Boxes.get();
    Data = std::move(Boxes);
  }
  // Generations are unique across maps, so a new map at an old map's address misses too.
  if (FMap.GetLayoutGeneration() == FGeneration) return;
  FGeneration = FMap.GetLayoutGeneration();
  // An edit makes a new generation, mostly without changing the trees: the paint order holds until
  // the trees change. A new map has a new layout epoch.
  const TTreeShape Shape{FMap.GetHierarchyEpoch(), FMap.GetLayoutEpoch(), FMap.GetNodeCount()};
  if (Shape != FTreeShape) {
    FTreeShape = Shape;
    FHaveTopics = false;
  }
  if (FBoxes->Epoch != FMap.GetLayoutEpoch() ||
      FBoxes->Slots.size() > 2 * static_cast<size_t>(FMap.GetNodeCount()) + 1024) {
    FBoxes->Slots.clear();
    FBoxes->Epoch = FMap.GetLayoutEpoch();
  }
  // Mostly every topic takes a slot at the first paint: made at once, the slots are not copied as
  // they grow. At the first paint of 100 000 topics the grown slots held 11 MB (valgrind's massif),
  // the reserved ones 6.4 MB.
  if (FBoxes->Slots.empty()) FBoxes->Slots.reserve(static_cast<size_t>(FMap.GetNodeCount()));
  FAnyHull = -1;
  FHaveHulls = false;
  ForgetDrawing();
}

void TMapPaintCache::BuildTopics() {
  FTopics.clear();
  FTopicIndex.clear();
  FTopics.reserve(static_cast<size_t>(FMap.GetNodeCount()));
  for (const TMindMapNode* Root : FMap.CentralThemes()) AppendPaintBranch(*Root, FTopics);
  FHaveTopics = true;
}

bool TMapPaintCache::HoldsBranch(const TMindMapNode& Node) const {
  const TMindMapNode* Root = &Node;
  while (Root->GetParent()) Root = Root->GetParent();
  const auto& Themes = FMap.CentralThemes();
  return std::find(Themes.begin(), Themes.end(), Root) != Themes.end();
}

TMapPaintCache::TKeptBox& TMapPaintCache::Slot(const TMindMapNode& Node) {
  std::vector<TKeptBox>& Slots = FBoxes->Slots;
  uint32_t& Index = Node.Scratch.PaintSlot;
  if (Index < Slots.size() && Slots[Index].Node == &Node) return Slots[Index];
  Index = static_cast<uint32_t>(Slots.size());
  // A slot made now was not made at this generation.
  return Slots.emplace_back(TKeptBox{&Node, {}, FGeneration - 1, 0, 0, false, false});
}

bool TMapPaintCache::Holds(const TMindMapNode& Node, TKeptBox& Kept) const {
  if (Kept.Generation == FGeneration) return true;
  // A box made at another generation holds where the layout kept the branch whole since: it was
  // measured in the same pass and its topic placed with the same flags. Only the branches an edit
  // changed were measured again; the others, moved or not, keep their boxes. Measured (bench_edit,
  // Release, 1600 x 1000 view, paint share, the start commit's then these, two runs on a loaded
  // machine): at 100 000 topics add child 27 / 17 -> 13 / 5.4 ms, delete 25 / 18 -> 5.6 / 5.1,
  // move 38 / 22 -> 7.2 / 5.2, rename 25 / 14 -> 7.0 / 4.8, collapse 23 / 15 -> 5.2 / 4.7. At
  // 10 000 and 20 000 topics 6 to 10 ms before, 4 to 8 after: mostly the drawing of the view
  // itself. An undo brings in a document whose boxes were made while the program was idle
  // (PrepareBranchBoxes), at the generation it brings.
  if (!Kept.Keepable || !KeptByLayout(Node, FBoxes->Epoch) || Node.BranchMeasure.Pass != Kept.Pass ||
      Node.DirectionFlags.Bits() != Kept.Flags)
    return false;
  Kept.Generation = FGeneration;
  return true;
}

const TMapPaintCache::TKeptBox& TMapPaintCache::Ensure(const TMindMapNode& Node) {
  std::vector<TKeptBox>& Slots = FBoxes->Slots;
  uint32_t Top = static_cast<uint32_t>(&Slot(Node) - Slots.data());
  if (Holds(Node, Slots[Top])) return Slots[Top];
  // Children before their parent, visiting only the branches whose boxes do not hold; iterative,
  // for deep branches from files. Slots are held by index: taking one may move them all.
  std::vector<TEnsureFrame>& Stack = FEnsureStack;
  Stack.assign(1, {&Node, Top, 0});
  while (!Stack.empty()) {
    TEnsureFrame& F = Stack.back();
    const auto& Children = F.Node->Children();
    if (F.Next < Children.size()) {
      const TMindMapNode* Child = Children[F.Next++];
      TKeptBox& Kept = Slot(*Child);
      if (!Holds(*Child, Kept)) Stack.push_back({Child, static_cast<uint32_t>(&Kept - Slots.data()), 0});
      continue;
    }
    MakeKeptBox(*F.Node, Slots[F.Slot]);
    Stack.pop_back();
  }
  return Slots[Top];
}

void TMapPaintCache::MakeKeptBox(const TMindMapNode& Node, TKeptBox& Kept) {
  TFloatRect Box = OwnBox(Node);
  bool AnyHull = Node.HasHull();
  const std::vector<TKeptBox>& Slots = FBoxes->Slots;
  bool Keepable = KeptByLayout(Node, FBoxes->Epoch);
  for (const TMindMapNode* Child : Node.Children()) {
    // Made or confirmed by Ensure just before.
    const TKeptBox& C = Slots[Child->Scratch.PaintSlot];
    const TFloatPoint At = Child->Position();
    Box = UnionFloatRect(UnionFloatRect(Box, Translated(C.Box, At.X, At.Y)), RelationBox(*Child));
    AnyHull = AnyHull || C.AnyHull;
    Keepable = Keepable && C.Keepable;
  }
  const TFloatPoint At = Node.Position();
  Kept.Box = Translated(Box, -At.X, -At.Y);
  Kept.Generation = FGeneration;
  Kept.Pass = Node.BranchMeasure.Pass;
  Kept.Flags = static_cast<uint8_t>(Node.DirectionFlags.Bits());
  Kept.Keepable = Keepable;
  Kept.AnyHull = AnyHull;
  ++FBoxCounts.Made;
}

void TMapPaintCache::ForgetBranchBoxes() {
  FBoxes->Slots.clear();
}

void TMapPaintCache::PrepareBranchBoxes(const TMindMap& Map) {
  // A cache of its own, which the caches of the maps painted lately need not make room for; the
  // boxes stay with the document.
  TMapPaintCache Cache(Map);
  Cache.Sync();
  for (const TMindMapNode* Root : Map.CentralThemes()) Cache.Ensure(*Root);
}

TFloatRect TMapPaintCache::TightBranchBox(const TMindMapNode& Node) {
  ++FBoxCounts.Asked;
  const TFloatPoint At = Node.Position();
  TFloatRect Box = Translated(Ensure(Node).Box, At.X, At.Y);
  if (Node.GetParent()) Box = UnionFloatRect(Box, RelationBox(Node));
  return Box;
}

bool TMapPaintCache::BranchWithin(const TMindMapNode& Node, const TFloatRect& Clip) {
  const TFloatRect Box = TightBranchBox(Node);
  return Box.Left >= Clip.Left && Box.Top >= Clip.Top && Box.Right() <= Clip.Right() && Box.Bottom() <= Clip.Bottom();
}

TFloatRect TMapPaintCache::BranchBox(const TMindMapNode& Node) {
  const TFloatRect Box = TightBranchBox(Node);
  // Room around a branch for what is drawn beyond the boxes: line widths, selection halos, arrow
  // heads, note markers, collapse indicators and number labels below topics.
  constexpr double Margin = 40 + KeptBoxSlack;
  return {Box.Left - Margin, Box.Top - Margin, Box.Width + 2 * Margin, Box.Height + 2 * Margin};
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
  if (FAnyHull < 0) {
    // From the kept boxes, which a paint of a view asks for anyway.
    FAnyHull = 0;
    for (const TMindMapNode* Root : FMap.CentralThemes())
      if (Ensure(*Root).AnyHull) FAnyHull = 1;
  }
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
  std::vector<TPaintTopic> Scratch;
  return FHullBuilder.BuildHulls(FMap, [&](const TMindMapNode& Theme) { return Branch(Theme, Scratch); });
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
