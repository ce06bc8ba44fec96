// The map's update bracket, its change notifications, the style and image-store handlers, the
// derived-state pipeline that runs before painting, and the view's interaction: pending edits,
// the in-place editor, revealing topics and the hot topic.
#include "model/document/IWMindMaps.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "foundation/Localization.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSearch.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/MapLayoutSteps.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/MindNodeStyleData.h"
#include "model/styles/PangoStyleData.h"

namespace iw {

namespace {

// Topics whose texts are measured ahead together: half the measure cache's default size, so that
// every text of a slice is still there when its topic asks.
constexpr size_t MeasureAheadSlice = 8192;

// The topic whose branch box a change of Element's size can change: a topic, the topic below a
// connection, the topic holding a label or picture.
TMindMapNode* LayoutTopicOf(TMindMapElement* Element) {
  if (!Element) return nullptr;
  if (TMindMapNode* N = AsMindMapNode(Element)) return N;
  if (Element->GetElementType() == etParentRelation) return static_cast<TParentRelation*>(Element)->GetTarget();
  if (Element->GetElementType() == etImage || Element->GetElementType() == etText) {
    TCompositeElement* Container = static_cast<TContainedElement*>(Element)->GetContainer();
    if (!Container) return nullptr;
    if (TMindMapNode* N = AsMindMapNode(Container)) return N;
    if (Container->GetElementType() == etParentRelation) return static_cast<TParentRelation*>(Container)->GetTarget();
  }
  return nullptr;
}

struct TFlagGuard {
  bool& Flag;
  explicit TFlagGuard(bool& F) : Flag(F) { Flag = true; }
  ~TFlagGuard() { Flag = false; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;
};

}  // namespace

// ---- The bracket

void TMindMap::BeginUpdate() {
  if (FUpdateCount++ == 0) FChangeFlags = {};
}

void TMindMap::EndUpdate() {
  if (FUpdateCount <= 0 || --FUpdateCount > 0) return;
  // The requests of this bracket are taken as they stand and the word is cleared before anything
  // is dispatched: a notifier that opens a bracket of its own during the dispatch starts from an
  // empty word and dispatches its own requests, so none of the outer requests can be lost on the
  // way, and a view that raises leaves no stale request behind. Without a view they are dropped.
  const TMindMapChanges Flags = FChangeFlags;
  FChangeFlags = {};
  if (FEditor && !Flags.Empty()) DispatchChanges(Flags);
}

void TMindMap::DispatchChanges(TMindMapChanges Flags) {
  // The changes marked the levels and the layout generation when they were made; a layout run
  // inside the bracket since then found the map as it is now.
  if (Flags & mcHierarchy) NotifyHierarchyChanged();
  if ((Flags & mcViewState) && FEditor) FEditor->SetViewState(FDoc.ViewState);
  if ((Flags & mcStyleSheet) && FEditor) FEditor->StyleSheetChanged(FDoc.StyleSheet);
  if ((Flags & mcTitle) && FEditor) FEditor->MapTitleChanged();
  if (Flags & mcSelection) SelectionChanged();
  if ((Flags & mcLayout) && FEditor) FEditor->LayoutChanged(nullptr);
  if ((Flags & mcContent) && FEditor) FEditor->Invalidate();
  const bool SearchRequested = static_cast<bool>(Flags & mcSearch);
  if ((Flags & mcShowSelection) && Selection().GetSelectedElement()) MakeSelectionVisible();
  if (Search().IsSearchActive() && (SearchRequested || (FChangeFlags & mcSearch))) Search().RunSearch();
}

// ---- Notifiers

void TMindMap::LayoutGenerationChanged() noexcept {
  static std::atomic<uint64_t> Last{0};
  if (FLayoutGenerationSeen) {
    FLayoutGeneration = Last.fetch_add(1, std::memory_order_relaxed) + 1;
    FLayoutGenerationSeen = false;
  }
  ContentChanged();
}

uint64_t TMindMap::NewHierarchyEpoch() noexcept {
  static std::atomic<uint64_t> Last{0};
  return Last.fetch_add(1, std::memory_order_relaxed) + 1;
}

void TMindMap::RenewLayoutEpoch() noexcept {
  static std::atomic<uint64_t> Last{0};
  FLayoutEpoch = Last.fetch_add(1, std::memory_order_relaxed) + 1;
  MarkAllTopicsStale();
}

void TMindMap::ElementChanged(TMindMapElement* Element) {
  NoteStaleTopic(LayoutTopicOf(Element));
  LayoutGenerationChanged();
  if (IsUpdating())
    FChangeFlags |= mcContent;
  else if (FEditor)
    FEditor->Invalidate();
}

void TMindMap::ElementLayoutChanged(TMindMapElement* Element) {
  // A label moved on its topic changes the topic's full bounds.
  if (TMindMapNode* Topic = LayoutTopicOf(Element)) {
    Topic->BranchChanged();
    NoteStaleTopic(Topic);
  }
  LayoutGenerationChanged();
  if (IsUpdating()) {
    FChangeFlags |= mcContent | mcLayout;
    return;
  }
  if (!FEditor) return;
  FEditor->Invalidate();
  if (Element && Element == Selection().GetSelectedElement()) FEditor->LayoutChanged(Element);
}

void TMindMap::ElementSizeChanged(TMindMapElement* Element) {
  InvalidateLayout();
  ElementLayoutChanged(Element);
}

void TMindMap::SelectionChanged() {
  if (IsUpdating()) {
    FChangeFlags |= mcSelection;
    return;
  }
  TMindMapElement* Primary = Selection().GetSelectedElement();
  if (FEditor) FEditor->SelectionChanged();
  if (FModelessEditor) FModelessEditor->SelectionChanged(Primary);
  ForEachHierarchyListener([&](TCustomHierarchyListener& L) { L.SelectionChanged(Primary); });
}

void TMindMap::TitleChanged() {
  if (IsUpdating())
    FChangeFlags |= mcTitle;
  else if (FEditor)
    FEditor->MapTitleChanged();
}

void TMindMap::HierarchyChanged() {
  FDoc.LevelsDirty = true;
  LayoutGenerationChanged();
  if (IsUpdating()) {
    FChangeFlags |= mcHierarchy;
    return;
  }
  NotifyHierarchyChanged();
}

void TMindMap::ChildListChanged(const TMindMapNode* Parent) {
  // Another order of a child list keeps every level but changes the order the trees are walked in.
  FHierarchyEpoch = NewHierarchyEpoch();
  NoteChildList(Parent);
  HierarchyChanged();
}

namespace {

// Beyond this many changes a listener is better off reading the whole tree again; the lists also
// stay small while a map without listeners (a document being built) changes on and on.
constexpr size_t MostHierarchyChangesFollowed = 4096;

}  // namespace

void TMindMap::NoteChildList(const TMindMapNode* Parent) {
  FKindsHierarchyEpoch = 0;
  if (FHierarchyChanges.All) return;
  if (FHierarchyChanges.Parents.size() + FHierarchyChanges.Deleted.size() >= MostHierarchyChangesFollowed) {
    NoteWholeHierarchy();
    return;
  }
  if (FHierarchyChanges.Parents.empty() || FHierarchyChanges.Parents.back() != Parent)
    FHierarchyChanges.Parents.push_back(Parent);
}

void TMindMap::NoteDeletedTopics(const std::vector<TMindMapNode*>& Topics) {
  FKindsHierarchyEpoch = 0;
  if (FHierarchyChanges.All) return;
  if (FHierarchyChanges.Parents.size() + FHierarchyChanges.Deleted.size() + Topics.size() >
      MostHierarchyChangesFollowed) {
    NoteWholeHierarchy();
    return;
  }
  FHierarchyChanges.Deleted.insert(FHierarchyChanges.Deleted.end(), Topics.begin(), Topics.end());
}

void TMindMap::NoteWholeHierarchy() noexcept {
  FHierarchyChanges.All = true;
  FKindsHierarchyEpoch = 0;
  FHierarchyChanges.Parents.clear();
  FHierarchyChanges.Deleted.clear();
}

void TMindMap::NotifyHierarchyChanged() {
  // The changes told are taken out first: a listener that changes the tree meanwhile starts a new
  // list, which its own notice then tells.
  THierarchyChanges Told = std::exchange(FHierarchyChanges, {});
  std::swap(FDispatchedHierarchy, Told);
  ForEachHierarchyListener([&](TCustomHierarchyListener& L) { L.HierarchyChanged(); });
  std::swap(FDispatchedHierarchy, Told);
  PropagateLayoutKinds(*this, Told);
}

void TMindMap::CentralThemesChanged() {
  TMapUpdate Update(*this);
  RenewLayoutEpoch();
  FDoc.LevelsDirty = true;
  LayoutGenerationChanged();
  for (auto& N : FDoc.Nodes) N->Invalidate(nfSize | nfNumbering);
  FChangeFlags |= mcContent | mcHierarchy;
}

void TMindMap::SearchContentChanged() {
  if (IsUpdating()) {
    FChangeFlags |= mcSearch | mcHierarchy;
    FDoc.LevelsDirty = true;
    LayoutGenerationChanged();
    return;
  }
  // An inactive search has no results to refresh.
  if (Search().IsSearchActive()) Search().RunSearch();
}

void TMindMap::MakeSelectionVisible() {
  if (IsUpdating()) {
    FChangeFlags |= mcShowSelection;
    return;
  }
  TMindMapElement* Primary = Selection().GetSelectedElement();
  if (!FEditor || !Primary) return;
  if (FDoc.LayoutDirty) UpdateLayout();
  if (FEditor) FEditor->MakeNodeVisible(Primary, TScrollMotion::smJump);
}

// ---- Styles

void TMindMap::SetStyleSheet(TStyleSheet* Sheet) {
  if (Sheet == FDoc.StyleSheet) return;
  if (!IsLoading()) PushUndo(Translate("undoable_op_change_style", "Change Style"));
  ApplyStyleSheet(Sheet);
}

void TMindMap::ApplyStyleSheet(TStyleSheet* Sheet) {
  FDoc.StyleSheet = Sheet;
  LayoutGenerationChanged();
  if (!Sheet) return;
  TMapUpdate Update(*this);
  Sheet->ApplyTo(*this);
  FChangeFlags |= mcContent | mcStyleSheet;
  if (!IsLoading()) FModified = true;
}

void TMindMap::MapStyleChanged() {
  TMapUpdate Update(*this);
  StyleChanged();
  InvalidateWholeLayout();
  FChangeFlags |= mcContent;
}

void TMindMap::StyleDefaultsChanged() {
  if (IsLoading()) return;
  TMapUpdate Update(*this);
  for (auto& N : FDoc.Nodes) N->Invalidate(nfLineSize | nfSize);
  const std::vector<TMindMapNode*> Themes = FDoc.CentralThemes;
  for (TMindMapNode* Theme : Themes) {
    if (FDoc.StyleSheet) {
      FDoc.StyleSheet->ApplyToBranch(*Theme);
    } else {
      std::vector<TMindMapNode*> Branch;
      Theme->AddSubtreeToList(Branch);
      for (TMindMapNode* N : Branch) TStyleSheet::ApplyLevel(*N);
    }
  }
}

void TMindMap::StyleChanged() {
  TMapUpdate Update(*this);
  RenewLayoutEpoch();
  LayoutGenerationChanged();
  for (auto& N : FDoc.Nodes) {
    N->TextStyleChanged();
    N->GetParentRelation().TextStyleChanged();
  }
  for (auto& L : FDoc.CrossLinks) L->TextStyleChanged();
}

void TMindMap::InvalidateAll() {
  TMapUpdate Update(*this);
  StyleChanged();
  for (auto& N : FDoc.Nodes) N->Invalidate(nfText);
}

void TMindMap::NodeStyleDataChanged() {
  for (auto& N : FDoc.Nodes) N->StyleDataChanged();
}

void TMindMap::StyleSheetChanged(TStyleSheet* Sheet) {
  if (!Sheet || Sheet != FDoc.StyleSheet) return;
  const bool Modified = FModified;
  ApplyStyleSheet(Sheet);
  // A sheet rebuilt for the style options shows the same document in another appearance: the
  // document itself did not change.
  if (StyleManager().NotifyingOptions()) FModified = Modified;
}

void TMindMap::StyleSheetDeleted(TStyleSheet* Sheet) {
  if (Sheet && Sheet == FDoc.StyleSheet) ApplyStyleSheet(StyleManager().GetDefaultStyleSheet());
}

void TMindMap::ImageStoreChanged(TNamedPngSurfaceCache* Store, std::string_view Key, TImageStoreChange Change) {
  if (!Store || Store != FImageCache) return;
  TMapUpdate Update(*this);
  for (auto& N : FDoc.Nodes) {
    N->ImageStoreChanged(Key, Change);
    N->GetParentRelation().ImageStoreChanged(Key, Change);
  }
  for (auto& L : FDoc.CrossLinks) L->ImageStoreChanged(Key, Change);
}

// ---- Derived state

void TMindMap::RequestMeasureRoom(size_t Texts, size_t TextBytes) noexcept {
  ChangeTextMeasureCacheDemand(static_cast<std::ptrdiff_t>(Texts) - static_cast<std::ptrdiff_t>(FMeasureRoomTexts),
                               static_cast<std::ptrdiff_t>(TextBytes) - static_cast<std::ptrdiff_t>(FMeasureRoomBytes));
  FMeasureRoomTexts = Texts;
  FMeasureRoomBytes = TextBytes;
}

void TMindMap::NoteStaleTopic(TMindMapNode* Topic) noexcept {
  if (!Topic || Topic->FStaleNoted || Topic == FMeasuringTopic || FDoc.AllTopicsStale) return;
  // Past half the map a visit of every topic costs less than the list.
  if (FDoc.StaleTopics.size() >= FDoc.Nodes.size() / 2 + 256) {
    MarkAllTopicsStale();
    return;
  }
  try {
    FDoc.StaleTopics.push_back(Topic);
    Topic->FStaleNoted = true;
  } catch (...) {
    MarkAllTopicsStale();
  }
}

void TMindMap::MarkAllTopicsStale() noexcept {
  for (TMindMapNode* N : FDoc.StaleTopics) N->FStaleNoted = false;
  FDoc.StaleTopics.clear();
  FDoc.AllTopicsStale = true;
  FDoc.AllTopicsResized = true;
}

void TMindMap::ForgetStaleTopics() noexcept {
  // A topic still marked was left over by the measuring's rounds: the next layout measures it.
  std::erase_if(FDoc.StaleTopics, [](TMindMapNode* N) {
    if (!N->FInvalidFlags.Empty()) return false;
    N->FStaleNoted = false;
    return true;
  });
  FDoc.AllTopicsResized = false;
}

void TMindMap::MeasureStaleTopics() {
  // Measuring dominates the first layout of a large map: the texts a slice of topics will measure
  // are measured together first (on worker threads where the measure supports it), a slice at a
  // time so that the measure cache still holds them when the topics ask. While the workers measure
  // one slice, this thread gathers the next slice's texts and sizes the slice measured before.
  const TMindNodeStyleData& Data = StyleManager().GetSubBranchData();
  const std::unique_ptr<TTextMeasureBatch> Batches[2] = {Data.CreateMeasureBatch(), Data.CreateMeasureBatch()};
  struct TMeasuringGuard {
    const TMindMapNode*& Topic;
    ~TMeasuringGuard() { Topic = nullptr; }
  } Guard{FMeasuringTopic};
  // Measures the topics At(Begin) .. At(End - 1); At gives nil for a topic no longer listed.
  auto Measure = [&](auto&& At, size_t Begin, size_t End) {
    auto Gather = [&](TTextMeasureBatch& Batch, size_t First) {
      for (size_t I = First; I < std::min(End, First + MeasureAheadSlice); ++I)
        if (TMindMapNode* N = At(I)) N->AddTextMeasure(Batch);
      Batch.Start();
    };
    if (Batches[0] && Begin < End) Gather(*Batches[0], Begin);
    for (size_t First = Begin, Slice = 0; First < End; First += MeasureAheadSlice, ++Slice) {
      const size_t Last = std::min(End, First + MeasureAheadSlice);
      if (TTextMeasureBatch* Batch = Batches[Slice % 2].get()) {
        if (Last < End) Gather(*Batches[(Slice + 1) % 2], Last);
        Batch->Finish();
      }
      for (size_t I = First; I < Last; ++I) {
        TMindMapNode* N = At(I);
        if (!N) continue;
        FMeasuringTopic = N;
        N->UpdateElementSizes();
        N->Validate();
        N->GetParentRelation().UpdateElementSizes();
      }
      FMeasuringTopic = nullptr;
    }
  };
  if (FDoc.AllTopicsStale) {
    FDoc.AllTopicsStale = false;
    const size_t Count = FDoc.Nodes.size();
    Measure([this, Count](size_t I) { return I < Count ? FDoc.Nodes[I].get() : nullptr; }, 0, Count);
  }
  // Measuring one topic may make another stale (a style applied to a branch): those are measured
  // too, a few rounds at most; what is left stays listed for the next layout.
  auto Listed = [this](size_t I) { return I < FDoc.StaleTopics.size() ? FDoc.StaleTopics[I] : nullptr; };
  for (size_t Done = 0, Round = 0; Done < FDoc.StaleTopics.size() && Round < 4; ++Round) {
    const size_t End = FDoc.StaleTopics.size();
    Measure(Listed, Done, End);
    Done = End;
  }
}

void TMindMap::UpdateLayout() {
  // Nothing a layout reads has changed since the last one ended: the view asks before every paint
  // and the editor after every command, and on a large map a layout that finds nothing to do still
  // visits every topic.
  if (FLaidOutGeneration == GetLayoutGeneration() && !FDoc.LevelsDirty && !FDoc.LayoutDirty) return;
  TMapUpdate Update(*this);
  if (FDoc.LevelsDirty) UpdateLevels();
  // The cache keeps every text of the map, so that a layout that measures them all (a restored
  // undo step, a changed style) finds them however many there are. The room asked for is worked
  // out again when every topic is measured; between those it follows the number of topics.
  size_t TextBytes = FMeasureRoomBytes;
  if (FDoc.AllTopicsStale) {
    TextBytes = 0;
    for (const auto& N : FDoc.Nodes) TextBytes += N->GetText().size();
  }
  RequestMeasureRoom(FDoc.Nodes.size(), TextBytes);
  MeasureStaleTopics();
  for (auto& L : FDoc.CrossLinks) L->UpdateElementSizes();
  // The texts are measured: the kept measures' pages need not stay in memory.
  ReleaseKeptTextMeasurePages();
  if (!FDoc.LayoutDirty) {
    FLaidOutGeneration = GetLayoutGeneration();
    return;
  }
  LayoutGenerationChanged();
  UpdateRelationGeometry();
  Relayout();
  UpdateCrossLinkPaths();
  UpdateNodeGroupBounds();
  // The cross links and group borders above moved after the layout's last generation was made.
  for (TKeptBounds& Kept : FKeptBounds) Kept = {};
  FLaidOutGeneration = GetLayoutGeneration();
}

void TMindMap::Relayout() {
  if (FRelayoutRunning) return;
  FRelayoutRunning = true;
  struct TGuard {
    bool& Flag;
    ~TGuard() { Flag = false; }
  } Guard{FRelayoutRunning};
  if (FElementMoveCount > 0) {
    TMapUpdate Update(*this);
    FreeFormPostStep(*this);
    LayoutGenerationChanged();
    return;
  }
  if (FDoc.AllTopicsResized)
    for (auto& N : FDoc.Nodes) N->UpdateSize();
  else
    for (TMindMapNode* N : FDoc.StaleTopics) N->UpdateSize();
  ForgetStaleTopics();
  if (FDoc.TopicsUnplaced) {
    FDoc.TopicsUnplaced = false;
    PlaceUnplacedMap(*this);
    // That pass laid the free-form branches out as trees.
    RenewLayoutEpoch();
  }
  LayoutMap(*this, TLayoutScope::lsChangedBranches);
  LayoutGenerationChanged();
  FChangeFlags |= mcLayout | mcSelection;
  FDoc.LayoutDirty = false;
}

void TMindMap::UpdateLevels() {
  if (FDoc.RollUpTopics == 0) {
    FDoc.LevelsDirty = false;
    return;
  }
  std::vector<TMindMapNode*> List;
  List.reserve(FDoc.Nodes.size());
  for (TMindMapNode* Theme : FDoc.CentralThemes) Theme->AddSubtreeToList(List);
  // Children before their parents, so that a roll-up reads fresh values.
  for (auto It = List.rbegin(); It != List.rend(); ++It) (*It)->UpdateRollUpProgress();
  FDoc.LevelsDirty = false;
}

void TMindMap::UpdateRelationGeometry() {
  // A connection's line follows its own style, its topic's level and its parent's layout kind: a
  // change of any of them notes the topic, or renews the epoch for the kind of a central theme.
  if (FDoc.AllTopicsResized)
    for (auto& N : FDoc.Nodes) N->GetParentRelation().UpdateLineGeometry();
  else
    for (TMindMapNode* N : FDoc.StaleTopics) N->GetParentRelation().UpdateLineGeometry();
  for (auto& L : FDoc.CrossLinks) L->UpdateLineGeometry();
}

void TMindMap::UpdateCrossLinkPaths() {
  for (auto& L : FDoc.CrossLinks) L->UpdatePath();
}

void TMindMap::UpdateNodeGroupBounds() {
  for (auto& G : FDoc.NodeGroups) G->UpdateBounds();
}

void TMindMap::RefreshTopicLinks() {
  for (auto& N : FDoc.Nodes)
    if (N->HasLink()) N->RefreshLink();
}

// ---- The view's interaction

void TMindMap::NotifyBeforeSelectionChange(TMindMapElement* Element) {
  if (FModelessEditor) FModelessEditor->CommitEdits(Element);
  ForEachHierarchyListener([&](TCustomHierarchyListener& L) { L.CommitEdits(Element); });
}

void TMindMap::CommitPendingEdits() {
  if (!FModelessEditor || FCommitRunning) return;
  TFlagGuard Guard(FCommitRunning);
  NotifyBeforeSelectionChange(Selection().GetSelectedElement());
}

bool TMindMap::HoldsUnstoredEdits() {
  bool Holds = FModelessEditor && FModelessEditor->HoldsUnstoredEdits();
  ForEachHierarchyListener([&](TCustomHierarchyListener& L) { Holds = Holds || L.HoldsUnstoredEdits(); });
  return Holds;
}

void TMindMap::StoreUnstoredEdits() {
  if (FModelessEditor) FModelessEditor->StoreUnstoredEdits();
  ForEachHierarchyListener([](TCustomHierarchyListener& L) { L.StoreUnstoredEdits(); });
}

TMindMapNode* TMindMap::EndEditorInteraction() {
  // The selection is read only once the interaction is over: closing the in-place editor of a new
  // topic left empty deletes that topic, and a topic taken before would then be gone.
  if (FEditor && !FInteractionRunning) {
    TFlagGuard Guard(FInteractionRunning);
    FEditor->CancelInteraction();
  }
  return FLoaded ? Selection().GetSelectedNode() : nullptr;
}

// ---- Reveal

void TMindMap::RevealNode(TMindMapNode* Node) {
  if (!Node) return;
  Node->SetHidden(false);
  for (TMindMapNode* P = Node->GetParent(); P; P = P->GetParent()) {
    P->SetCollapsed(false);
    P->SetHidden(false);
  }
}

void TMindMap::RevealElement(TMindMapElement* Element) {
  if (!Element) return;
  switch (Element->GetElementType()) {
    case etNode:
      RevealNode(static_cast<TMindMapNode*>(Element));
      return;
    case etImage:
    case etText: {
      TCompositeElement* Container = static_cast<TContainedElement*>(Element)->GetContainer();
      if (!Container) return;
      if (TMindMapNode* N = AsMindMapNode(Container)) {
        RevealNode(N);
      } else if (Container->IsRelation()) {
        auto* R = static_cast<TMindMapRelation*>(Container);
        RevealNode(R->GetSource());
        RevealNode(R->GetTarget());
      }
      return;
    }
    case etNone:
    case etCrossLink:
    case etParentRelation:
    case etNodeGroup:
      return;
  }
}

void TMindMap::SetHotNode(TMindMapNode* Node) {
  if (Node == FDoc.HotNode) return;
  if (FDoc.HotNode) FDoc.HotNode->FHot = false;
  FDoc.HotNode = Node;
  if (Node) Node->FHot = true;
  ElementChanged(Node);
}

}  // namespace iw
