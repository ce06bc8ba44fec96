// The slides of a map, their capture and application, and the focus marking for the painter.
#include "model/document/MapSlides.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "foundation/CairoSurfaces.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"

namespace iw {

namespace {

// Records which branches of a map are collapsed or hidden as lists of topic GUIDs and brings that
// view back later. Capture and Apply walk the branches alike and stop at the same kinds of topic,
// so one restores just what the other recorded. TMapSlides owns the slides in their order; its
// edits end in Changed, which reports at once or waits for the outermost EndUpdate, while loading
// fires its events directly and leaves the map unmarked. FocusElements turns a slide's GUIDs back
// into topics and hands them to the focusser, which rewrites the Focused flags across the map.
void MakeGuidSet(TIStringList& List) {
  List.SetSorted(true);
  List.SetDuplicates(TDuplicates::dupIgnore);
}

// Calls Visit for every topic of every central theme's branch, parents before children and
// children in order; Visit answers whether to descend into the topic's children. Iterative,
// because maps come from files.
template <class TVisit>
void WalkBranches(TMindMap& Map, TVisit Visit) {
  std::vector<TMindMapNode*> Stack;
  const auto& Themes = Map.CentralThemes();
  // The stack gives back the last entry first, so siblings go on in reverse: A, B, C are pushed as
  // C, B, A. A is then popped first, and its whole branch is finished before B.
  for (auto It = Themes.rbegin(); It != Themes.rend(); ++It) Stack.push_back(*It);
  while (!Stack.empty()) {
    TMindMapNode* N = Stack.back();
    Stack.pop_back();
    if (!Visit(N)) continue;
    const auto& Children = N->Children();
    for (auto It = Children.rbegin(); It != Children.rend(); ++It) Stack.push_back(*It);
  }
}

bool ListsGuid(const TIStringList& List, const TMindMapNode* Node) {
  // Only GUIDs the topic already has count: asking for one would make a GUID and mark the map
  // modified merely by showing a slide.
  const std::string& Guid = Node->GetGuid();
  return !Guid.empty() && List.Contains(Guid);
}

// Reaches one level down only: the element and the elements it directly contains. Nothing recurses
// into those.
void SetFocused(TCompositeElement& Element, bool Value) {
  Element.Focused = Value;
  for (int I = 0; I < Element.GetElementCount(); ++I) Element.GetElement(I)->Focused = Value;
}

}  // namespace

// ---- TMapSlide

TMapSlide::TMapSlide(TMindMap& Map) : FMap(Map) {
  // FElements is left out here, because its order is the order of the slide's topics and sorting
  // would destroy it.
  MakeGuidSet(FCollapsed);
  MakeGuidSet(FHidden);
}

// Defined here because the header only declares TImageSurface, and a unique_ptr can delete only a
// complete type.
TMapSlide::~TMapSlide() = default;

// All three lists start empty, so a slide can be captured again. With a null Elements the slide
// ends up without shown topics; an earlier selection is not kept. Null entries in Elements are
// skipped.
void TMapSlide::Capture(const std::vector<TMindMapNode*>* Elements) {
  FCollapsed.Clear();
  FElements.Clear();
  FHidden.Clear();
  WalkBranches(FMap, [this](TMindMapNode* N) {
    // Hidden is tested first, so a topic that is both hidden and collapsed is recorded as hidden
    // only. Neither kind is descended into: flags further down such a branch are not recorded.
    if (N->IsHidden()) {
      FHidden.Add(N->EnsureGuid());
      return false;
    }
    if (N->IsCollapsed()) {
      FCollapsed.Add(N->EnsureGuid());
      return false;
    }
    return true;
  });
  if (Elements)
    for (TMindMapNode* N : *Elements)
      if (N) FElements.Add(N->EnsureGuid());
}

// Sets or clears the flags of each topic it reaches, so a topic hidden since the capture and not
// listed becomes visible again. Below a hidden or collapsed topic nothing is touched: Capture
// recorded nothing there, and clearing those flags would open inner branches the slide knows
// nothing about.
void TMapSlide::Apply() {
  TMapUpdate Update(FMap);
  WalkBranches(FMap, [this](TMindMapNode* N) {
    const bool Hidden = ListsGuid(FHidden, N);
    N->SetHidden(Hidden);
    if (Hidden) return false;
    const bool Collapsed = ListsGuid(FCollapsed, N);
    N->SetCollapsed(Collapsed);
    return !Collapsed;
  });
}

void TMapSlide::GetElements(std::vector<TMindMapNode*>& List) const {
  const int Count = FElements.GetCount();
  if (Count == 0) return;
  // Makes room once for the largest possible result: 3 topics already in List and 4 GUIDs ask for
  // 7. GUIDs without a topic merely leave room unused.
  List.reserve(std::max(List.capacity(), List.size() + static_cast<size_t>(Count)));
  // One index of the map's GUIDs instead of a scan of every topic per GUID. The first topic with a
  // GUID wins, as a lookup by GUID would find it.
  std::unordered_map<std::string, TMindMapNode*> ByGuid;
  for (int I = 0; I < FMap.GetNodeCount(); ++I) {
    TMindMapNode* N = FMap.GetNode(I);
    if (N->HasGuid()) ByGuid.emplace(N->GetGuid(), N);
  }
  for (int I = 0; I < Count; ++I) {
    auto It = ByGuid.find(FElements.GetString(I));
    if (It != ByGuid.end()) List.push_back(It->second);
  }
}

// The pointers lead to the slide's own members and end with it. Writing through them bypasses
// TMapSlides::Changed, so the caller has to report the change.
void TMapSlide::GetLists(TIStringList*& Elements, TIStringList*& Collapsed, TIStringList*& Hidden) noexcept {
  Elements = &FElements;
  Collapsed = &FCollapsed;
  Hidden = &FHidden;
}

// Takes ownership and frees the previous thumbnail; null just removes it.
void TMapSlide::SetThumbnail(std::unique_ptr<TImageSurface> Bitmap) {
  FThumbnail = std::move(Bitmap);
}

bool TMapSlide::FocusElements() {
  std::vector<TMindMapNode*> Topics;
  GetElements(Topics);
  // Runs for an empty list too, which clears the old focus. A false result therefore means that
  // nothing is focused now.
  TMapSlideAutoFocusser::Apply(FMap, Topics);
  return !Topics.empty();
}

void TMapSlide::RemoveMissingElements() {
  std::unordered_set<std::string> Existing;
  for (int I = 0; I < FMap.GetNodeCount(); ++I) {
    const TMindMapNode* N = FMap.GetNode(I);
    if (N->HasGuid()) Existing.insert(N->GetGuid());
  }
  // Each list is walked from its end, because a deletion moves the later entries up and a forward
  // walk would skip the one after it.
  for (TIStringList* List : {&FElements, &FCollapsed, &FHidden})
    for (int I = List->GetCount() - 1; I >= 0; --I)
      if (!Existing.contains(List->GetString(I))) List->Delete(I);
}

// ---- TMapSlides

TMapSlides::TMapSlides(TMindMap& Map) : FMap(Map) {
  if (!FMap.GetSlides()) FMap.AttachSlides(this);
}

TMapSlides::~TMapSlides() {
  FMap.DetachSlides(this);
}

TMapSlide* TMapSlides::GetSlide(int Index) const {
  if (Index < 0 || Index >= GetCount()) RaiseListIndexError(Index);
  return FSlides[static_cast<size_t>(Index)].get();
}

TMapSlide* TMapSlides::GetFirstSlide() const noexcept {
  return FSlides.empty() ? nullptr : FSlides.front().get();
}

TMapSlide* TMapSlides::GetLastSlide() const noexcept {
  return FSlides.empty() ? nullptr : FSlides.back().get();
}

int TMapSlides::IndexOf(const TMapSlide* Slide) const noexcept {
  for (size_t I = 0; I < FSlides.size(); ++I)
    if (FSlides[I].get() == Slide) return static_cast<int>(I);
  return -1;
}

TMapSlide* TMapSlides::AddSlide() {
  return InsertSlide(GetCount());
}

TMapSlide* TMapSlides::InsertSlide(int Index) {
  // An index equal to the count is valid and appends; AddSlide relies on that.
  if (Index < 0 || Index > GetCount()) RaiseListIndexError(Index);
  auto Slide = std::make_unique<TMapSlide>(FMap);
  TMapSlide* Result = Slide.get();
  FSlides.insert(FSlides.begin() + Index, std::move(Slide));
  Changed();
  return Result;
}

void TMapSlides::Delete(int Index) {
  if (Index < 0 || Index >= GetCount()) return;
  // The slide leaves the list before the event, so handlers no longer find it there, but it is
  // freed only afterwards, so the pointer they receive is still valid during the call.
  std::unique_ptr<TMapSlide> Slide = std::move(FSlides[static_cast<size_t>(Index)]);
  FSlides.erase(FSlides.begin() + Index);
  FireSlideDeleted(Slide.get());
  Slide.reset();
  Changed();
}

void TMapSlides::Clear() {
  // Unlike in Delete, the slides are already freed when the event comes, hence the null argument.
  // An empty list is reported as changed too.
  FSlides.clear();
  FireSlideDeleted(nullptr);
  Changed();
}

void TMapSlides::Exchange(int Index1, int Index2) {
  if (Index1 < 0 || Index1 >= GetCount()) RaiseListIndexError(Index1);
  if (Index2 < 0 || Index2 >= GetCount()) RaiseListIndexError(Index2);
  if (Index1 == Index2) return;
  std::swap(FSlides[static_cast<size_t>(Index1)], FSlides[static_cast<size_t>(Index2)]);
  Changed();
}

void TMapSlides::Move(int CurIndex, int NewIndex) {
  if (CurIndex < 0 || CurIndex >= GetCount()) RaiseListIndexError(CurIndex);
  if (NewIndex < 0 || NewIndex >= GetCount()) RaiseListIndexError(NewIndex);
  if (CurIndex == NewIndex) return;
  // NewIndex is the place in the finished list. Moving 1 to 3 in A B C D leaves A C D after the
  // erase, and inserting at 3 gives A C D B.
  std::unique_ptr<TMapSlide> Slide = std::move(FSlides[static_cast<size_t>(CurIndex)]);
  FSlides.erase(FSlides.begin() + CurIndex);
  FSlides.insert(FSlides.begin() + NewIndex, std::move(Slide));
  Changed();
}

void TMapSlides::BeginUpdate() {
  // Only the outermost call resets the flag; a nested one would otherwise lose a change already
  // made in the outer bracket.
  if (FUpdateCount++ == 0) FChangePending = false;
}

void TMapSlides::EndUpdate() {
  // A surplus EndUpdate is ignored, so the count cannot go negative and upset later brackets.
  if (FUpdateCount <= 0) return;
  if (--FUpdateCount == 0 && FChangePending) {
    FChangePending = false;
    DoChanged();
  }
}

void TMapSlides::Changed() {
  if (FUpdateCount <= 0)
    DoChanged();
  else
    FChangePending = true;
}

void TMapSlides::DoChanged() {
  // Silent while loading; EndLoading fires the event itself once the slides are read.
  if (FLoading) return;
  FMap.SetModified(true);
  FireChange();
}

namespace {

// The order must follow the fields of TSlideLists: all three have the same type, so swapped lists
// would still compile.
TMapSlidesState::TSlideLists ListsOf(const TMapSlide& Slide) {
  return {Slide.GetElementGuids().GetList(), Slide.GetCollapsedGuids().GetList(), Slide.GetHiddenGuids().GetList()};
}

}  // namespace

std::shared_ptr<const TMapSlidesState> TMapSlides::TakeState() const {
  auto State = std::make_shared<TMapSlidesState>();
  State->Slides.reserve(FSlides.size());
  for (const auto& Slide : FSlides) State->Slides.push_back(ListsOf(*Slide));
  return State;
}

void TMapSlides::RestoreState(const TMapSlidesState& State) {
  std::vector<TMapSlidesState::TSlideLists> Now;
  Now.reserve(FSlides.size());
  for (const auto& Slide : FSlides) Now.push_back(ListsOf(*Slide));
  if (Now == State.Slides) return;
  // Everything is made before the list changes, so that a failure leaves the slides as they were.
  std::vector<std::unique_ptr<TMapSlide>> Restored;
  Restored.reserve(State.Slides.size());
  for (const TMapSlidesState::TSlideLists& Lists : State.Slides) {
    auto Slide = std::make_unique<TMapSlide>(FMap);
    TIStringList *Elements = nullptr, *Collapsed = nullptr, *Hidden = nullptr;
    Slide->GetLists(Elements, Collapsed, Hidden);
    for (const std::string& Guid : Lists.Elements) Elements->Add(Guid);
    for (const std::string& Guid : Lists.Collapsed) Collapsed->Add(Guid);
    for (const std::string& Guid : Lists.Hidden) Hidden->Add(Guid);
    Restored.push_back(std::move(Slide));
  }
  // A restored slide takes the first remaining thumbnail of an old slide with equal lists. The
  // move empties the old slide, so of two equal slides the second takes the next picture and none
  // is handed out twice.
  for (size_t I = 0; I < Restored.size(); ++I)
    for (size_t J = 0; J < Now.size(); ++J)
      if (FSlides[J] && FSlides[J]->GetThumbnail() && Now[J] == State.Slides[I]) {
        Restored[I]->SetThumbnail(std::move(FSlides[J]->FThumbnail));
        break;
      }
  // The old slides stay alive in Gone until the handlers have dropped their pointers.
  std::vector<std::unique_ptr<TMapSlide>> Gone = std::exchange(FSlides, std::move(Restored));
  FireSlideDeleted(nullptr);
  Gone.clear();
  if (FUpdateCount > 0)
    FChangePending = true;
  else
    FireChange();
}

void TMapSlides::BeginLoading() {
  FLoading = true;
  FBrokenFile = false;
  FBrokenFileMessage.clear();
  FSlides.clear();
  // The null argument says that all slides went. The change event is fired directly, because
  // DoChanged keeps quiet once FLoading is set.
  FireSlideDeleted(nullptr);
  FireChange();
}

void TMapSlides::EndLoading() {
  // Lowered before the event, so that handlers no longer see a list that is loading.
  FLoading = false;
  FireChange();
}

void TMapSlides::SetBrokenFile(std::string Message) {
  FBrokenFile = true;
  FBrokenFileMessage = std::move(Message);
}

void TMapSlides::AcceptBrokenFile() noexcept {
  FBrokenFile = false;
  FBrokenFileMessage.clear();
}

void TMapSlides::FireSlideDeleted(TMapSlide* Slide) {
  if (OnSlideDeleted) OnSlideDeleted(*this, Slide);
}

void TMapSlides::FireChange() {
  if (OnChange) OnChange(*this);
}

// ---- TMapSlideAutoFocusser

void TMapSlideAutoFocusser::Apply(TMindMap& Map, const std::vector<TMindMapNode*>& Topics) {
  const std::unordered_set<const TMindMapNode*> Listed(Topics.begin(), Topics.end());
  // Null counts as not listed, which covers a topic without a parent.
  auto IsListed = [&Listed](const TMindMapNode* N) { return N && Listed.contains(N); };
  for (int I = 0; I < Map.GetNodeCount(); ++I) {
    TMindMapNode* N = Map.GetNode(I);
    const bool Focused = IsListed(N);
    SetFocused(*N, Focused);
    // Both ends must be listed: in a chain A, B, C with only A and C listed, neither relation is
    // focused.
    SetFocused(N->GetParentRelation(), Focused && IsListed(N->GetParent()));
  }
  for (int I = 0; I < Map.GetCrossLinkCount(); ++I) {
    TCrossLink* L = Map.GetCrossLink(I);
    SetFocused(*L, IsListed(L->Source) && IsListed(L->Target));
  }
  for (int I = 0; I < Map.GetNodeGroupCount(); ++I) {
    TNodeGroup* G = Map.GetNodeGroup(I);
    bool Any = false;
    for (int J = 0; J < G->GetNodeCount() && !Any; ++J) Any = IsListed(G->GetNode(J));
    G->Focused = Any;
  }
}

}  // namespace iw
