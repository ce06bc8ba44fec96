// The map document: construction, clearing, lookups, title, bounds, attachments, text exchange
// and the structure primitives that create and delete topics.
#include "model/document/IWMindMaps.h"

#include <algorithm>
#include <functional>
#include <new>
#include <unordered_set>
#include <utility>

#include "foundation/ClassEx.h"
#include "foundation/GuidUtils.h"
#include "foundation/HVStrUtils.h"
#include "foundation/IWUndoManagers.h"
#include "foundation/Localization.h"
#include "foundation/ScopeExit.h"
#include "model/document/IWFilerBases.h"
#include "model/document/IWMindMapsClipboard.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsContentCommands.h"
#include "model/document/IWMindMapsHitTests.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSearch.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/IWMindMapsStyleCommands.h"
#include "model/pictures/MapPictures.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/PangoStyleData.h"
#include "platform/Notices.h"
#include "platform/SysUtils.h"

namespace iw {

// ---- Construction and teardown

TMindMap::TMindMap(TNamedPngSurfaceCache* ImageCache)
    : FUndo(std::make_unique<TIWUndoManager>()),
      FSelection(std::make_unique<TMapSelection>(*this)),
      FHitTests(std::make_unique<TMapHitTests>(*this)),
      FClipboard(std::make_unique<TMapClipboard>(*this)),
      FSearch(std::make_unique<TMapSearch>(*this)),
      FStructureCommands(std::make_unique<TMapStructureCommands>(*this)),
      FContentCommands(std::make_unique<TMapContentCommands>(*this)),
      FStyleCommands(std::make_unique<TMapStyleCommands>(*this)) {
  FUndo->OnRestore = [this](TIWUndoState& State) { RestoreUndoState(State); };
  FUndo->OnSwap = [this](TIWUndoState& State) { return SwapUndoState(State); };
  LayoutGenerationChanged();
  RenewLayoutEpoch();
  CreateStyles();
  FStyleObserver = std::make_unique<TStyleManagerObserver>();
  FStyleObserver->OnNodeStyleDataChanged = [this] { NodeStyleDataChanged(); };
  FStyleObserver->OnTextStyleDataChanged = [this] { TextStyleDataChanged(); };
  FStyleObserver->OnStyleSheetChanged = [this](TStyleSheet& Sheet) { StyleSheetChanged(&Sheet); };
  FStyleObserver->OnStyleSheetDeleted = [this](TStyleSheet& Sheet) { StyleSheetDeleted(&Sheet); };
  SetImageCache(ImageCache);
}

// Cuts the routes by which others could call in before the content goes: the image and style
// observers, the editor and the hierarchy listeners. Clear comes after that, and still needs the
// styles because it calls MapStyle->Clear().
TMindMap::~TMindMap() {
  FImageObserver.reset();
  FStyleObserver.reset();
  FEditor.reset();
  FImageResolver.reset();
  FModelessEditor = nullptr;
  FHierarchyListeners.clear();
  KeepMeasuresOfAMapThatGoes(FMeasureRoomTexts);
  Clear();
  RequestMeasureRoom(0, 0);
  // The styles may not call back while the map goes.
  FDoc.MapStyle->OnChange = nullptr;
  FDoc.MapStyle->OnNodeStyleChange = nullptr;
  FDoc.LeveledStyle->OnChange = nullptr;
  FDoc.LeveledStyle->OnNodeStyleChange = nullptr;
  // Kept documents go before the surfaces are released, so that images only they refer to no
  // longer count as used.
  FDroppedDocuments.clear();
  ReleaseUnusedSurfaces();
}

// The leveled style is made first because the map style is constructed with a raw pointer to it.
// The callbacks are bound before the default sheet is applied, so changes made by the sheet
// already reach the map.
void TMindMap::CreateStyles() {
  FDoc.LeveledStyle = std::make_unique<TLeveledMindMapStyle>();
  FDoc.MapStyle = std::make_unique<TMindMapStyle>(FDoc.LeveledStyle.get());
  FDoc.StyleSheet = StyleManager().GetDefaultStyleSheet();
  BindStyles();
  if (FDoc.StyleSheet) FDoc.StyleSheet->ApplyTo(*this);
}

void TMindMap::BindStyles() {
  for (TMindMapStyleBase* S : {static_cast<TMindMapStyleBase*>(FDoc.LeveledStyle.get()),
                               static_cast<TMindMapStyleBase*>(FDoc.MapStyle.get())}) {
    S->OnChange = [this](TElementStyle&) { MapStyleChanged(); };
    S->OnNodeStyleChange = [this](TNodeStyleBase&) { StyleDefaultsChanged(); };
  }
}

void TMindMap::ReleaseUnusedSurfaces() {
  iw::ReleaseUnusedSurfaces(FImageCache);
}

// Frees links, groups and topics in bulk. Links and groups go first because they refer to topics.
// The raw pointer lists, CentralThemes and SearchResults, are emptied before Nodes destroys the
// topics they point to.
void TMindMap::FreeAllContent() {
  MarkAllTopicsStale();
  FDoc.CrossLinks.clear();
  FDoc.NodeGroups.clear();
  // Links between topics are cut in one pass: freeing them one by one would notify every parent.
  for (auto& N : FDoc.Nodes) {
    N->FParent = nullptr;
    N->FChildren.clear();
    // Without its map pointer a topic cannot reach back into the half-emptied document while it is
    // destroyed.
    N->FMap = nullptr;
  }
  HierarchyEdited();
  NoteWholeHierarchy();
  FDoc.CentralThemes.clear();
  FDoc.SearchResults.clear();
  FDoc.Nodes.clear();
  FDoc.NodeSet.clear();
  // The count is reset as a whole because this path skips the per-topic decrement that DeleteNode
  // makes.
  FDoc.RollUpTopics = 0;
}

// Empties the document but leaves the undo history, FLoaded and FModified alone; Close, InitNew
// and Load deal with those. Interaction and selection end first, while the elements they refer to
// still exist, and the raw topic pointers are dropped before FreeAllContent.
void TMindMap::Clear() {
  EndEditorInteraction();
  Selection().ResetSelection();
  FDoc.MainCentralTheme = nullptr;
  FDoc.Title.clear();
  FDoc.HotNode = nullptr;
  FDoc.RearrangeMarker.Clear();
  FDoc.LabelInsertionMarker.Clear();
  FChangeFlags |= mcSearch | mcHierarchy;
  FDoc.LevelsDirty = true;
  FreeAllContent();
  FDoc.Info.Clear();
  FDoc.MapStyle->Clear();
}

// Unlike Clear, this also resets the history and marks the map as not loaded, after which GetTitle
// returns an empty string. Load uses it to tidy up after a failed read.
void TMindMap::Close() {
  {
    TMapUpdate Update(*this);
    Clear();
    ResetHistory("");
    FDoc.Info.FromNewerVersion = false;
    FDoc.Info.ContentCut = false;
    FLoaded = false;
    FModified = false;
    FChangeFlags |= mcSelection | mcStyleSheet | mcTitle;
  }
  ReleaseUnusedSurfaces();
}

// Starts a fresh document, with or without a first central theme. An empty CentralThemeText
// selects the translated default text.
void TMindMap::InitNew(std::string_view CentralThemeText, std::string_view Guid, TNewMapContent Content) {
  {
    TMapUpdate Update(*this);
    Clear();
    ResetHistory(Guid);
    FDoc.Info.FromNewerVersion = false;
    FDoc.Info.ContentCut = false;
    // This has to follow Clear, which also clears FDoc.Info and would wipe the id again.
    FDoc.Info.GuidRead = Guid;
    SetStyleSheet(StyleManager().GetDefaultStyleSheet());
    if (Content == TNewMapContent::nmCentralTheme) {
      const std::string Text = CentralThemeText.empty()
                                   ? Translate("mindmap_default_central_theme_text", "Central Theme")
                                   : std::string(CentralThemeText);
      TMindMapNode* Node = CreateCentralTheme(Text);
      Selection().SelectElement(Node);
      if (FEditor) FEditor->ScrollToElement(GetMainCentralTheme(), TScrollMotion::smJump);
    }
    FLoaded = true;
    // Set last, so that creating and selecting the first theme does not leave the new map marked
    // as modified.
    FModified = false;
  }
  ReleaseUnusedSurfaces();
}

void TMindMap::MarkLoaded() {
  FLoaded = true;
  FModified = false;
}

// ---- Element access and lookups

TMindMapNode* TMindMap::GetNode(int Index) const {
  if (Index < 0 || Index >= GetNodeCount()) RaiseListIndexError(Index);
  return FDoc.Nodes[static_cast<size_t>(Index)].get();
}

// A linear search by address, so its cost grows with the map. It returns -1 when the topic is not
// here; HoldsNode answers plain membership from the set instead.
int TMindMap::IndexOfNode(const TMindMapNode* Node) const noexcept {
  for (size_t I = 0; I < FDoc.Nodes.size(); ++I)
    if (FDoc.Nodes[I].get() == Node) return static_cast<int>(I);
  return -1;
}

// Reads the element's type before the lookup, so a non-null Element must still be alive. HoldsNode
// below only compares the address.
bool TMindMap::ContainsNode(const TMindMapElement* Element) const noexcept {
  return Element && Element->GetElementType() == etNode && HoldsNode(static_cast<const TMindMapNode*>(Element));
}

// The pointer is looked up and never dereferenced, so even the address of a topic already deleted
// can be tested. This relies on NodeSet changing together with Nodes wherever topics are added or
// removed.
bool TMindMap::HoldsNode(const TMindMapNode* Node) const noexcept {
  return Node && FDoc.NodeSet.contains(Node);
}

TMindMapNode* TMindMap::GetCentralTheme(int Index) const {
  if (Index < 0 || Index >= GetCentralThemeCount()) RaiseListIndexError(Index);
  return FDoc.CentralThemes[static_cast<size_t>(Index)];
}

TCrossLink* TMindMap::GetCrossLink(int Index) const {
  if (Index < 0 || Index >= GetCrossLinkCount()) RaiseListIndexError(Index);
  return FDoc.CrossLinks[static_cast<size_t>(Index)].get();
}

TNodeGroup* TMindMap::GetNodeGroup(int Index) const {
  if (Index < 0 || Index >= GetNodeGroupCount()) RaiseListIndexError(Index);
  return FDoc.NodeGroups[static_cast<size_t>(Index)].get();
}

// Matches the id held in the topic's Scratch data. Negative ids are turned away at once, so they
// find nothing even if a topic carries one; with duplicates the first topic in list order wins.
TMindMapNode* TMindMap::FindNodeById(int Id) const noexcept {
  if (Id < 0) return nullptr;
  for (auto& N : FDoc.Nodes)
    if (N->Scratch.DocumentId == Id) return N.get();
  return nullptr;
}

TMindMapNode* TMindMap::FindNodeByGuid(std::string_view Guid) const noexcept {
  if (Guid.empty()) return nullptr;
  for (auto& N : FDoc.Nodes)
    if (N->IsGuid(Guid)) return N.get();
  return nullptr;
}

// Looks only at the composite's direct elements. An empty id returns null at once, so it cannot
// match an element that has no id.
TContainedElement* FindContainedElementByGuid(const TCompositeElement& Composite, std::string_view Guid) {
  if (Guid.empty()) return nullptr;
  for (int I = 0; I < Composite.GetElementCount(); ++I)
    if (Composite.GetElement(I)->IsGuid(Guid)) return Composite.GetElement(I);
  return nullptr;
}

// Searches topic by topic: the topic, its contained elements, its parent relation, then the
// relation's elements. Cross links with their elements follow, and groups come last. If an id
// occurs twice, the first hit in this order is returned.
TMindMapElement* TMindMap::FindElementByGuid(std::string_view Guid) const noexcept {
  if (Guid.empty()) return nullptr;
  for (auto& N : FDoc.Nodes) {
    if (N->IsGuid(Guid)) return N.get();
    if (TMindMapElement* E = FindContainedElementByGuid(*N, Guid)) return E;
    TParentRelation& R = N->GetParentRelation();
    if (R.IsGuid(Guid)) return &R;
    if (TMindMapElement* E = FindContainedElementByGuid(R, Guid)) return E;
  }
  for (auto& L : FDoc.CrossLinks) {
    if (L->IsGuid(Guid)) return L.get();
    if (TMindMapElement* E = FindContainedElementByGuid(*L, Guid)) return E;
  }
  for (auto& G : FDoc.NodeGroups)
    if (G->IsGuid(Guid)) return G.get();
  return nullptr;
}

std::vector<std::string> TMindMap::GetUsedIcons() const {
  std::vector<std::string> Names;
  for (auto& N : FDoc.Nodes) N->AddIconName(Names);
  return Names;
}

std::vector<std::string> TMindMap::GetUsedImageKeys() const {
  std::vector<std::string> Keys;
  for (auto& N : FDoc.Nodes) N->CollectImageKeys(Keys);
  for (auto& L : FDoc.CrossLinks) L->CollectImageKeys(Keys);
  return Keys;
}

bool TMindMap::HasImages() const {
  return std::any_of(FDoc.Nodes.begin(), FDoc.Nodes.end(), [](const auto& N) { return N->UsesMapImages(); }) ||
         std::any_of(FDoc.CrossLinks.begin(), FDoc.CrossLinks.end(), [](const auto& L) { return L->HasImages(); });
}

bool TMindMap::HasCrossLinkBetween(const TMindMapNode* A, const TMindMapNode* B) const noexcept {
  return std::any_of(FDoc.CrossLinks.begin(), FDoc.CrossLinks.end(), [&](const auto& L) { return L->Connects(A, B); });
}

// ---- Title and identity

std::string TMindMap::GetTitle() const {
  if (!FLoaded) return "";
  if (!FDoc.Title.empty()) return FDoc.Title;
  if (const TMindMapNode* Main = GetMainCentralTheme()) {
    // The plain text comes from the text itself, so a pending re-measure does not change it.
    std::string Text = Trim(Main->GetPlainText());
    return Text.empty() ? Translate("mindmap_unnamed_map", "Unnamed Mind Map") : Text;
  }
  return Translate("mindmap_empty_map", "Empty Mind Map");
}

std::string TMindMap::GetSingleLineTitle() const {
  return ReplaceLineBreaks(GetTitle(), " ");
}

// The stored title is a single trimmed line, so "My\nMap " is kept as "My Map". It is compared
// before and after this tidying, so that a change in white space alone adds no undo step.
void TMindMap::SetTitle(std::string_view Title) {
  if (Title == FDoc.Title) return;
  std::string Text = Trim(ReplaceLineBreaks(Title, " "));
  // A title equal to the main theme's text is stored as empty, so GetTitle goes on following the
  // theme when its text changes later. During loading the title is kept as it was read.
  if (!IsLoading() && !Text.empty() && Text == GetMainCentralThemeText()) Text.clear();
  if (Text == FDoc.Title) return;
  // The undo step is taken before the assignment, so it captures the old title.
  if (!IsLoading()) PushUndo(Translate("undoable_op_change_title", "Change Title"));
  FDoc.Title = std::move(Text);
  if (!IsLoading()) TitleChanged();
}

std::string TMindMap::GetMainCentralThemeText() const {
  const TMindMapNode* Main = GetMainCentralTheme();
  return Main ? Trim(Main->GetPlainText()) : std::string();
}

std::string TMindMap::GetSuggestedFileName() const {
  return MakeFileNameFromTitle(GetTitle());
}

void TMindMap::SetDocumentGuid(std::string_view Guid) {
  FDoc.Info.GuidToWrite = Guid;
}

// Starts from the id that was read, replacing any value set earlier through SetDocumentGuid, and
// creates a new one only when the document came without an id.
void TMindMap::EnsureDocumentGuid() {
  FDoc.Info.GuidToWrite = FDoc.Info.GuidRead;
  if (FDoc.Info.GuidToWrite.empty()) FDoc.Info.GuidToWrite = CreateUniqueId();
}

// Keeps the rule that a map with central themes also has a main one: if none is set, the first in
// the list takes the role. An existing choice is left alone, so callers that remove the main theme
// must null the pointer first.
void TMindMap::SettleMainCentralTheme() noexcept {
  if (!FDoc.MainCentralTheme && !FDoc.CentralThemes.empty()) FDoc.MainCentralTheme = FDoc.CentralThemes.front();
}

// Accepts only a parentless topic that is listed in CentralThemes. Null, a child topic or the
// current main theme is ignored without an undo step.
void TMindMap::SetMainCentralTheme(TMindMapNode* Node) {
  if (!Node || Node->GetParent() || Node == GetMainCentralTheme()) return;
  if (std::find(FDoc.CentralThemes.begin(), FDoc.CentralThemes.end(), Node) == FDoc.CentralThemes.end()) return;
  if (!IsLoading()) PushUndo(Translate("action_set_main_central_theme", "Make Main Central Theme"));
  FDoc.MainCentralTheme = Node;
  TitleChanged();
}

void TMindMap::SetAutoNumberingStyle(TAutoNumberingStyle Style) {
  if (Style == FDoc.AutoNumberingStyle) return;
  FDoc.AutoNumberingStyle = Style;
  if (!IsLoading()) {
    CentralThemesChanged();
    FModified = true;
  }
}

// ---- View state

TViewState TMindMap::GetViewState() const {
  return FEditor ? FEditor->GetViewState() : FDoc.ViewState;
}

// While an update is open the state is only stored and flagged; otherwise it goes straight to the
// editor.
void TMindMap::SetViewState(const TViewState& State) {
  FDoc.ViewState = State;
  if (IsUpdating())
    FChangeFlags |= mcViewState;
  else if (FEditor)
    FEditor->SetViewState(FDoc.ViewState);
}

// ---- Position and bounds

TFloatPoint TMindMap::Center() const {
  if (FDoc.Nodes.empty()) return {800, 800};
  const TFloatRect R = Bounds(THiddenElements::heInclude);
  return {R.Left + R.Width / 2, R.Top + R.Height / 2};
}

TFloatRect TMindMap::Bounds(THiddenElements Hidden) const {
  // The view asks on every scroll step, and a whole map's bounds visit every topic.
  if (FRelayoutRunning) return TakeBounds(Hidden);
  // There is one slot for each kind: 1 with hidden elements, 0 without. A slot is valid only while
  // its generation equals the current layout generation, so a change that affects bounds has to
  // move the generation.
  const size_t Index = Hidden == THiddenElements::heInclude ? 1 : 0;
  TKeptBounds& Kept = FKeptBounds[Index];
  if (const uint64_t Generation = GetLayoutGeneration(); Kept.Generation != Generation) {
    bool NothingHidden = false;
    Kept.Rect = TakeBounds(Hidden, &NothingHidden);
    Kept.Generation = Generation;
    // The view asks for both kinds, which with nothing hidden are the same.
    if (NothingHidden) FKeptBounds[1 - Index] = Kept;
  }
  return Kept.Rect;
}

// Measures the whole map afresh. NothingHidden, if given, is set to true only when topics, links
// and groups were all visible, which lets Bounds fill both slots from one pass.
TFloatRect TMindMap::TakeBounds(THiddenElements Hidden, bool* NothingHidden) const {
  const bool All = Hidden == THiddenElements::heInclude;
  TFloatRectUnion U;
  std::vector<TMindMapNode*> List;
  List.reserve(FDoc.Nodes.size());
  for (auto& N : FDoc.Nodes) List.push_back(N.get());
  // Topics join the union only if at least one of them counts, so a map whose topics are all
  // hidden adds no rectangle for them.
  bool AnyNode = false;
  for (TMindMapNode* N : List)
    if (All || N->IsVisible()) {
      AnyNode = true;
      break;
    }
  // Starts as true only for a map without topics. Otherwise NodesBounds reports it, or it stays
  // false because no topic was visible.
  bool AllVisible = !AnyNode && List.empty();
  if (AnyNode) U.Add(TMindMapNode::NodesBounds(List, Hidden, TRelationParts::rpInclude, &AllVisible));
  for (auto& L : FDoc.CrossLinks) {
    if (!L->IsVisible()) AllVisible = false;
    if (!All && !L->IsVisible()) continue;
    // A link adds to the bounds only through its contained elements or a custom path; a plain link
    // adds nothing of its own.
    if (L->HasElements()) {
      TFloatRect R = L->Bounds();
      L->AddElementsBounds(R);
      U.Add(R);
    }
    if (L->HasCustomPath()) {
      // The path's bounds are grown from the union so far, or from the link's own bounds when
      // nothing has been added yet.
      TFloatRect R = U.HasRect() ? U.Rect() : L->Bounds();
      L->AddPathBounds(R);
      U.Add(R);
    }
  }
  for (auto& G : FDoc.NodeGroups) {
    if (!G->IsVisible()) AllVisible = false;
    if (All || G->IsVisible()) U.Add(G->Bounds());
  }
  if (NothingHidden) *NothingHidden = AllVisible;
  return U.Rect();
}

namespace {
// Expresses growth as a negative inset. With Start 100, Size 200 and Margin 30 the inset is -30,
// giving Start 70 and Size 260. The Size / 2 limit matters only for a negative margin: it stops a
// shrinking axis at its middle instead of letting the size go below zero.
void GrowAxis(double& Start, double& Size, double Margin) {
  const double Inset = std::min(Size / 2, -Margin);
  Start += Inset;
  Size -= 2 * Inset;
}
}  // namespace

TFloatRect TMindMap::AddMargin30(const TFloatRect& Rect) noexcept {
  TFloatRect Result = Rect;
  GrowAxis(Result.Left, Result.Width, 30);
  GrowAxis(Result.Top, Result.Height, 30);
  return Result;
}

TFloatRect TMindMap::AddMargin18(const TFloatRect& Rect) noexcept {
  TFloatRect Result = Rect;
  GrowAxis(Result.Left, Result.Width, 18);
  GrowAxis(Result.Top, Result.Height, 18);
  return Result;
}

// ---- Attachments

void TMindMap::SetImageCache(TNamedPngSurfaceCache* Cache) {
  if (Cache == FImageCache) return;
  // Documents kept for undo use the cache they were read with: they keep their texts instead, and
  // the documents dropped by a new step go now, while the cache they release into still exists.
  TrimKeptDocuments(0);
  FDroppedDocuments.clear();
  // The old observer goes before the pointer changes, so the map no longer listens to a cache it
  // has left.
  FImageObserver.reset();
  FImageCache = Cache;
  if (Cache)
    FImageObserver = std::make_unique<TCustomImageStoreObserver>(
        *Cache, [this](TNamedPngSurfaceCache& Store, std::string_view Key, TImageStoreChange Change) {
          ImageStoreChanged(&Store, Key, Change);
        });
}

// The leaving editor's view state is saved to the document first, so GetViewState still answers
// correctly after the editor is detached with null.
void TMindMap::SetEditor(std::shared_ptr<IMindMapEditor> Editor) {
  if (Editor == FEditor) return;
  if (FEditor) FDoc.ViewState = FEditor->GetViewState();
  FEditor = std::move(Editor);
}

// Keeps both ends of the link in step: the previous editor loses its map pointer before the new
// one receives it.
void TMindMap::SetModelessEditor(TCustomModelessEditor* Editor) {
  if (Editor == FModelessEditor) return;
  if (FModelessEditor) FModelessEditor->FMap = nullptr;
  FModelessEditor = Editor;
  if (Editor) Editor->FMap = this;
}

// Null and listeners already present are ignored, so one removal is always enough. The list holds
// raw pointers, so a listener must be removed before it is destroyed.
void TMindMap::AddHierarchyListener(TCustomHierarchyListener* Listener) {
  if (Listener &&
      std::find(FHierarchyListeners.begin(), FHierarchyListeners.end(), Listener) == FHierarchyListeners.end())
    FHierarchyListeners.push_back(Listener);
}

void TMindMap::RemoveHierarchyListener(TCustomHierarchyListener* Listener) {
  FHierarchyListeners.erase(std::remove(FHierarchyListeners.begin(), FHierarchyListeners.end(), Listener),
                            FHierarchyListeners.end());
}

THierarchySubscription::THierarchySubscription(TMindMap& Map, TCustomHierarchyListener& Listener)
    : FMap(&Map), FListener(&Listener) {
  Map.AddHierarchyListener(&Listener);
}

// Moving empties the source, so only one object is left to unregister the listener.
THierarchySubscription::THierarchySubscription(THierarchySubscription&& Other) noexcept
    : FMap(std::exchange(Other.FMap, nullptr)), FListener(std::exchange(Other.FListener, nullptr)) {}

THierarchySubscription& THierarchySubscription::operator=(THierarchySubscription&& Other) noexcept {
  if (this != &Other) {
    Reset();
    FMap = std::exchange(Other.FMap, nullptr);
    FListener = std::exchange(Other.FListener, nullptr);
  }
  return *this;
}

// Can be called repeatedly: the first call takes the map pointer out, and later calls find null
// and do nothing.
void THierarchySubscription::Reset() noexcept {
  if (TMindMap* Map = std::exchange(FMap, nullptr)) Map->RemoveHierarchyListener(std::exchange(FListener, nullptr));
}

// Walks a copy, so a callback may add or remove listeners. Each one is looked up in the live list
// before its call, so a listener removed during the round is skipped, and one added during it
// waits for the next.
void TMindMap::ForEachHierarchyListener(const std::function<void(TCustomHierarchyListener&)>& F) {
  const std::vector<TCustomHierarchyListener*> Snapshot = FHierarchyListeners;
  for (TCustomHierarchyListener* L : Snapshot)
    if (std::find(FHierarchyListeners.begin(), FHierarchyListeners.end(), L) != FHierarchyListeners.end()) F(*L);
}

void TMindMap::NotifyNoteChanged(TMindMapNode* Node) {
  if (FModelessEditor) FModelessEditor->NoteChanged(Node);
}

// ---- Text exchange

namespace {

// Turns a missing factory into an exception, so reading and writing can use the result without a
// null check.
TIWFilerFactory& RequireFilerFactory() {
  TIWFilerFactory* Factory = FilerFactory();
  if (!Factory) throw Exception("No reader or writer of map documents is installed");
  return *Factory;
}

}  // namespace

std::string TMindMap::SaveToText(TMindMapFormatKind Kind, TMapScope Scope) const {
  return RequireFilerFactory().CreateWriter(*this, Kind)->WriteMap(Scope);
}

void TMindMap::ReadFromText(std::string_view Text, TMindMapFormatKind Kind) {
  // The reader is made before the map is emptied: a text it refuses outright costs nothing.
  std::unique_ptr<TIWMindMapReaderBase> Reader = RequireFilerFactory().CreateReader(*this, Text, Kind);
  Clear();
  Reader->Read();
  // The reader is destroyed before unused surfaces are released, so nothing it still holds can
  // keep a surface in use.
  Reader.reset();
  ReleaseUnusedSurfaces();
}

void TMindMap::LoadFromText(std::string_view Text, std::string_view Guid, TFailureMode Failure,
                            TMindMapFormatKind Kind) {
  Load([&] { ReadFromText(Text, Kind); }, Guid, Failure);
}

void TMindMap::LoadParsed(TXMLDocument& Parsed, std::string_view Guid, TFailureMode Failure) {
  Load(
      [&] {
        std::unique_ptr<TIWMindMapReaderBase> Reader = RequireFilerFactory().CreateReader(*this, Parsed);
        Clear();
        Reader->Read();
        Reader.reset();
        ReleaseUnusedSurfaces();
      },
      Guid, Failure);
}

// The common frame for both ways of loading. Read runs inside an open update with a fresh history.
// Whatever it throws ends in Close, even a refusal that came before the map was emptied. The
// caller's failure mode then decides whether the error is thrown on or handled here.
void TMindMap::Load(const std::function<void()>& Read, std::string_view Guid, TFailureMode Failure) {
  try {
    try {
      TMapUpdate Update(*this);
      ResetHistory(Guid);
      // The document read now tells whether it had to be cut.
      FDoc.Info.ContentCut = false;
      Read();
      // Without an id from the caller, the document goes on being written under the id it was read
      // with.
      if (Guid.empty()) FDoc.Info.GuidToWrite = FDoc.Info.GuidRead;
      FLoaded = true;
      FModified = false;
    } catch (const std::bad_alloc&) {
      // The reader and what it parsed are freed by now, which leaves room for the message.
      throw EDocumentTooLarge(OutOfMemoryReadingMessage());
    }
  } catch (...) {
    // A failed open never leaves a half-read document behind.
    Close();
    if (Failure == TFailureMode::fmRaise) throw;
    HandleException(std::current_exception());
  }
}

// ---- Structure

TMindMapNode* TMindMap::NewNode(TMindMapNode* Parent, const TFloatPoint& Position) {
  auto Owned = std::make_unique<TMindMapNode>(this, TNodeCreation::ncNew, Position, Parent);
  TMindMapNode* Node = Owned.get();
  FDoc.Nodes.push_back(std::move(Owned));
  FDoc.NodeSet.insert(Node);
  if (Parent && Parent->HasCheckbox()) Node->SetCheckboxMode(cbmCheckbox);
  RevealNode(Node);
  return Node;
}

TMindMapNode* TMindMap::CreateCentralTheme(std::string_view Text) {
  // Center() is evaluated before the topic joins the list, so the new theme does not influence its
  // own position.
  auto Owned = std::make_unique<TMindMapNode>(this, TNodeCreation::ncNew, Center(), nullptr);
  TMindMapNode* Node = Owned.get();
  FDoc.Nodes.push_back(std::move(Owned));
  FDoc.NodeSet.insert(Node);
  FDoc.CentralThemes.push_back(Node);
  NoteChildList(nullptr);
  SettleMainCentralTheme();
  Node->SetText(Text, tfPlain);
  // Set after SetText, so the mark for default text is still in place once the text has been
  // assigned.
  Node->EditState = TEditState::esDefaultText;
  CentralThemesChanged();
  ElementChanged(Node);
  return Node;
}

void TMindMap::ReserveTopics(size_t Count) {
  FDoc.Nodes.reserve(FDoc.Nodes.size() + Count);
  FDoc.NodeSet.reserve(FDoc.NodeSet.size() + Count);
}

// Makes a bare topic for a reader: no parent, no entry in CentralThemes and no change notices.
// RebuildCentralThemes later collects the topics left without a parent.
TMindMapNode* TMindMap::CreateLoadingNode(TMindNodeStyleData* StyleData) {
  auto Owned = std::make_unique<TMindMapNode>(this, TNodeCreation::ncLoading, TFloatPoint{}, nullptr, StyleData);
  TMindMapNode* Node = Owned.get();
  FDoc.Nodes.push_back(std::move(Owned));
  FDoc.NodeSet.insert(Node);
  return Node;
}

namespace {

// The branch below Node in the order of deletion: every topic after its descendants, children in
// their order. Iterative, so a branch read from a file cannot exhaust the stack.
std::vector<TMindMapNode*> PostOrder(TMindMapNode* Node) {
  std::vector<TMindMapNode*> Result;
  std::vector<std::pair<TMindMapNode*, size_t>> Stack{{Node, 0}};
  while (!Stack.empty()) {
    auto& [N, Next] = Stack.back();
    if (Next < N->Children().size()) {
      // Next must be advanced before the push below: emplace_back may move the stack's storage,
      // after which N and Next refer to freed memory.
      TMindMapNode* Child = N->Children()[Next++];
      Stack.emplace_back(Child, 0);
    } else {
      Result.push_back(N);
      Stack.pop_back();
    }
  }
  return Result;
}

}  // namespace

// Deletes the topic with its whole branch in three stages: collect the branch, detach every topic
// from whatever refers to it, then free them all in one pass. Nothing is freed before the last
// detach, so pointers between doomed topics stay valid until then.
void TMindMap::DeleteNode(TMindMapNode* Node) {
  if (!HoldsNode(Node)) return;
  TMapUpdate Update(*this);
  bool SelectionMoved = false;
  TMindMapElement* Primary = Selection().GetSelectedElement();
  if (Primary == Node || Primary == &Node->GetParentRelation()) {
    // The selection moves to the parent, or to nothing for a central theme, before any link is
    // cut, because GetParent() must still answer.
    Selection().SelectElement(Node->GetParent());
    SelectionMoved = true;
  }
  const std::vector<TMindMapNode*> Doomed = PostOrder(Node);
  const std::unordered_set<TMindMapNode*> DoomedSet(Doomed.begin(), Doomed.end());
  // Noted while the branch is still linked together; the loop below takes the parents and children
  // apart.
  NoteDeletedTopics(Doomed);
  HierarchyEdited();
  for (TMindMapNode* N : Doomed) {
    // Below the deleted topic the links are cut silently: those parents go as well.
    if (N != Node) {
      N->FParent = nullptr;
      N->FChildren.clear();
    }
    DetachNode(N);
  }
  HierarchyEdited();
  // StaleTopics holds raw pointers, so the doomed ones must leave it before the topics are freed
  // below.
  std::erase_if(FDoc.StaleTopics, [&](TMindMapNode* N) { return DoomedSet.count(N) > 0; });
  // One sweep with a set lookup frees the branch, instead of a search through Nodes for each
  // topic. The same sweep keeps NodeSet and the roll-up count in step with the list.
  std::erase_if(FDoc.Nodes, [&](const std::unique_ptr<TMindMapNode>& N) {
    if (!DoomedSet.count(N.get())) return false;
    FDoc.NodeSet.erase(N.get());
    if (N->GetCheckboxMode() == cbmRollUpProgress) --FDoc.RollUpTopics;
    N->FMap = nullptr;
    N->FChildren.clear();
    return true;
  });
  FChangeFlags |= mcContent | mcHierarchy;
  FDoc.LevelsDirty = true;
  if (SelectionMoved) FChangeFlags |= mcLayout | mcShowSelection;
  ReleaseUnusedSurfaces();
}

// Removes every reference the document holds to the topic: selection, search results, parent,
// cross links, groups, central themes, markers and the main theme. The topic itself is not freed
// and stays in Nodes; DeleteNode does that afterwards.
void TMindMap::DetachNode(TMindMapNode* Node) {
  if (!Node) return;
  // Every reference into the topic and what it owns leaves the selection.
  auto Release = [this](TMindMapElement* E) {
    if (!E->Selected) return;
    if (E == Selection().GetSelectedElement())
      Selection().SelectElement(nullptr);
    else
      FSelection->Forget(E);
  };
  auto ReleaseContained = [&](TCompositeElement& C) {
    for (int I = 0; I < C.GetElementCount(); ++I) Release(C.GetElement(I));
  };
  Release(Node);
  ReleaseContained(*Node);
  Release(&Node->GetParentRelation());
  ReleaseContained(Node->GetParentRelation());
  // Free texts found by the search go with their topic and its relation.
  ForgetContainedElements(*Node);
  ForgetContainedElements(Node->GetParentRelation());
  if (Node->GetParent()) Node->SetParent(nullptr);
  // Runs backwards because DeleteCrossLink erases from the list, which shifts only the entries
  // already visited. The group loop below does the same.
  for (int I = GetCrossLinkCount() - 1; I >= 0; --I) {
    TCrossLink* L = GetCrossLink(I);
    if (L->Source == Node || L->Target == Node) DeleteCrossLink(L);
  }
  for (int I = GetNodeGroupCount() - 1; I >= 0; --I) {
    TNodeGroup* G = GetNodeGroup(I);
    if (!G->ContainsNode(Node)) continue;
    G->RemoveNode(Node);
    // A group that loses its last topic is removed with it, so no empty group stays behind.
    if (G->GetNodeCount() == 0) {
      Release(G);
      ForgetElement(G);
      FDoc.NodeGroups.erase(FDoc.NodeGroups.begin() + I);
    }
  }
  auto CT = std::find(FDoc.CentralThemes.begin(), FDoc.CentralThemes.end(), Node);
  if (CT != FDoc.CentralThemes.end()) {
    FDoc.CentralThemes.erase(CT);
    NoteChildList(nullptr);
    CentralThemesChanged();
  }
  if (FDoc.HotNode == Node) FDoc.HotNode = nullptr;
  if (FDoc.RearrangeMarker.Parent == Node) FDoc.RearrangeMarker.Clear();
  if (FDoc.LabelInsertionMarker.Parent == Node) FDoc.LabelInsertionMarker.Clear();
  if (FDoc.MainCentralTheme == Node) {
    FDoc.MainCentralTheme = nullptr;
    SettleMainCentralTheme();
    TitleChanged();
  }
  // Comes last because deleting a selected link above can select its source, which may be this
  // very topic while it is still in NodeSet. This call takes it out of the selection again.
  ForgetElement(Node);
}

void TMindMap::ForgetElement(TMindMapElement* Element) {
  if (!Element) return;
  if (Element->Selected) {
    FSelection->Forget(Element);
    SelectionChanged();
  }
  if (FSearch->Forget(Element)) FChangeFlags |= mcSearch;
}

void TMindMap::ForgetContainedElements(TCompositeElement& Composite) {
  for (int I = 0; I < Composite.GetElementCount(); ++I) ForgetElement(Composite.GetElement(I));
}

// A primary selection passes to the container, so the user stays at the same place. The element
// leaves selection and search before RemoveElement, so neither keeps a pointer to it.
void TMindMap::DeleteContainedElement(TContainedElement* Element) {
  if (!Element) return;
  TCompositeElement* Container = Element->GetContainer();
  if (Element->Selected) {
    if (Element == Selection().GetSelectedElement())
      Selection().SelectElement(Container);
    else
      FSelection->Forget(Element);
  }
  ForgetElement(Element);
  if (Container) Container->RemoveElement(Element);
  ReleaseUnusedSurfaces();
}

// Gathers all parentless topics in the order of Nodes, so an order set through MoveCentralTheme is
// not kept. The main theme survives if it is still parentless; otherwise the first in the list
// takes over.
void TMindMap::RebuildCentralThemes() {
  NoteWholeHierarchy();
  FDoc.CentralThemes.clear();
  for (auto& N : FDoc.Nodes)
    if (!N->GetParent()) FDoc.CentralThemes.push_back(N.get());
  if (FDoc.MainCentralTheme && std::find(FDoc.CentralThemes.begin(), FDoc.CentralThemes.end(), FDoc.MainCentralTheme) ==
                                   FDoc.CentralThemes.end())
    FDoc.MainCentralTheme = nullptr;
  SettleMainCentralTheme();
  CentralThemesChanged();
  TitleChanged();
}

TNodeGroup* TMindMap::NewNodeGroup(const std::vector<TMindMapNode*>& Nodes) {
  if (Nodes.empty()) return nullptr;
  auto Group = std::make_unique<TNodeGroup>(this);
  for (TMindMapNode* N : Nodes) Group->AddNode(N);
  TNodeGroup* Result = Group.get();
  FDoc.NodeGroups.push_back(std::move(Group));
  return Result;
}

// The ends are taken as given, even null or the same topic twice; RemoveDanglingCrossLinks weeds
// out such links.
TCrossLink* TMindMap::NewCrossLink(TMindMapNode* Source, TMindMapNode* Target) {
  auto Link = std::make_unique<TCrossLink>(this);
  Link->Source = Source;
  Link->Target = Target;
  TCrossLink* Result = Link.get();
  FDoc.CrossLinks.push_back(std::move(Link));
  FDoc.LayoutDirty = true;
  ElementChanged(Result);
  return Result;
}

// The pointer is first searched for by address, so null or a link no longer in the list is ignored
// without being dereferenced.
void TMindMap::DeleteCrossLink(TCrossLink* Link) {
  if (!Link) return;
  auto It =
      std::find_if(FDoc.CrossLinks.begin(), FDoc.CrossLinks.end(), [Link](const auto& L) { return L.get() == Link; });
  if (It == FDoc.CrossLinks.end()) return;
  TMapUpdate Update(*this);
  for (int I = 0; I < Link->GetElementCount(); ++I)
    if (Link->GetElement(I)->Selected) {
      if (Link->GetElement(I) == Selection().GetSelectedElement())
        Selection().SelectElement(nullptr);
      else
        FSelection->Forget(Link->GetElement(I));
    }
  if (Link->Selected) {
    if (Link == Selection().GetSelectedElement())
      Selection().SelectElement(ContainsNode(Link->Source) ? Link->Source : nullptr);
    else
      FSelection->Forget(Link);
  }
  ForgetElement(Link);
  ForgetContainedElements(*Link);
  // Searched for again instead of reusing It, because the selection calls in between could have
  // changed the list.
  FDoc.CrossLinks.erase(
      std::find_if(FDoc.CrossLinks.begin(), FDoc.CrossLinks.end(), [Link](const auto& L) { return L.get() == Link; }));
  FChangeFlags |= mcContent | mcShowSelection;
}

void TMindMap::RemoveDanglingCrossLinks() {
  for (int I = GetCrossLinkCount() - 1; I >= 0; --I) {
    TCrossLink* L = GetCrossLink(I);
    if (!L->Source || !L->Target || L->Source == L->Target) DeleteCrossLink(L);
  }
}

// ---- Structure primitives the commands share

namespace {
// A placement step may be missing; the topic then keeps the position it already has.
void Place(void (*Step)(TMindMapNode&), TMindMapNode& Node) {
  if (Step) Step(Node);
}
}  // namespace

// Takes the topic off the list without touching its parent or freeing it. If the main theme
// leaves, the next one takes over, and Notice decides whether the title change is announced now or
// only flagged for later.
void TMindMap::LeaveCentralThemes(TMindMapNode* Node, TTitleNotice Notice) {
  auto It = std::find(FDoc.CentralThemes.begin(), FDoc.CentralThemes.end(), Node);
  if (It == FDoc.CentralThemes.end()) return;
  FDoc.CentralThemes.erase(It);
  NoteChildList(nullptr);
  if (FDoc.MainCentralTheme == Node) {
    FDoc.MainCentralTheme = nullptr;
    SettleMainCentralTheme();
    if (Notice == TTitleNotice::tnNotify)
      TitleChanged();
    else
      FChangeFlags |= mcTitle;
  }
  CentralThemesChanged();
}

TMindMapNode* TMindMap::CreateChildNode(TMindMapNode* Parent) {
  // A collapsed parent gets no child this way; the caller must expect null.
  if (!Parent || Parent->IsCollapsed()) return nullptr;
  TMindMapNode* Node = NewNode(Parent, Parent->Position());
  if (Node->IsAutoLayout()) return Node;
  // The count already includes the new topic, so more than one means it has siblings. Children of
  // a central theme take the other branch and are left to the placement step.
  if (Parent->GetParent() && Parent->GetChildCount() > 1) {
    TMindMapNode* Lowest = nullptr;
    double Bottom = 0;
    for (TMindMapNode* C : Parent->Children()) {
      if (C == Node) continue;
      const double B = C->Bounds().Bottom();
      if (!Lowest || B > Bottom) {
        Lowest = C;
        Bottom = B;
      }
    }
    // Positions are centres, hence the half height. With the lowest sibling ending at 240 and a
    // new topic 20 high, Y = 240 + 12 + 10 = 262, which leaves a gap of 12.
    Node->SetPosition({Lowest->Position().X, Bottom + 12 + Node->GetSize().Y / 2});
    Place(NodePlacement().MoveTopicOutOfOverlap, *Node);
  } else {
    Place(NodePlacement().PlaceNewTopic, *Node);
  }
  return Node;
}

TMindMapNode* TMindMap::CreateSiblingNode(TMindMapNode* Node) {
  if (!Node || !Node->GetParent() || Node->GetParent()->IsCollapsed()) return nullptr;
  TMindMapNode* Parent = Node->GetParent();
  TMindMapNode* Sibling = NewNode(Parent, Parent->Position());
  // The new topic moves to the place right after Node, so the order of the children matches its
  // position on the map.
  Parent->MoveChild(Sibling->GetIndex(), Node->GetIndex() + 1);
  if (Sibling->IsAutoLayout()) return Sibling;
  if (Node->GetLevel() < 2) {
    Place(NodePlacement().PlaceNewSiblingTopic, *Sibling);
  } else {
    // With Node at Y = 100, heights 30 and 20, the sibling's centre is 100 + 25 + 12 = 137: Node
    // ends at 115 and the sibling starts at 127.
    Sibling->SetPosition(
        {Node->Position().X, Node->Position().Y + (Node->GetSize().Y + Sibling->GetSize().Y) / 2 + 12});
    Place(NodePlacement().MoveTopicOutOfOverlap, *Sibling);
  }
  return Sibling;
}

TMindMapNode* TMindMap::CreateSiblingNodeBefore(TMindMapNode* Node) {
  if (!Node || !Node->GetParent() || Node->GetParent()->IsCollapsed()) return nullptr;
  TMindMapNode* Parent = Node->GetParent();
  TMindMapNode* Sibling = NewNode(Parent, Parent->Position());
  // The sibling takes over Node's index, which pushes Node and those after it back by one.
  Parent->MoveChild(Sibling->GetIndex(), Node->GetIndex());
  if (!Sibling->IsAutoLayout()) Place(NodePlacement().PlaceNewSiblingTopic, *Sibling);
  return Sibling;
}

// Deletes everything below Node but keeps Node itself. The loop ends because each DeleteNode
// detaches the first child from its parent, so the child count falls every time.
void TMindMap::DeleteNodeTree(TMindMapNode* Node) {
  if (!HoldsNode(Node)) return;
  TMapUpdate Update(*this);
  while (Node->GetChildCount() > 0) DeleteNode(Node->GetChild(0));
  FChangeFlags |= mcContent | mcLayout | mcHierarchy;
  FDoc.LevelsDirty = true;
  RevealNode(Node);
}

void TMindMap::DeleteCrossLinksBetween(TMindMapNode* A, TMindMapNode* B) {
  TMapUpdate Update(*this);
  for (int I = GetCrossLinkCount() - 1; I >= 0; --I)
    if (GetCrossLink(I)->Connects(A, B)) DeleteCrossLink(GetCrossLink(I));
}

// Only the group goes; its topics stay in the map. A group that is not in the list is ignored.
void TMindMap::DeleteNodeGroup(TNodeGroup* Group) {
  auto It =
      std::find_if(FDoc.NodeGroups.begin(), FDoc.NodeGroups.end(), [Group](const auto& G) { return G.get() == Group; });
  if (!Group || It == FDoc.NodeGroups.end()) return;
  TMapUpdate Update(*this);
  if (Group == Selection().GetSelectedElement()) Selection().SelectElement(nullptr);
  ForgetElement(Group);
  FDoc.NodeGroups.erase(It);
  FChangeFlags |= mcContent;
}

// Cutting the line turns the child, with its branch, into a central theme. The relation object
// stays with the child and is only emptied: style, contained elements and custom path.
void TMindMap::DeleteParentRelation(TParentRelation* Relation) {
  if (!Relation) return;
  TMindMapNode* Child = Relation->GetChild();
  if (!Child || !Child->GetParent() || !HoldsNode(Child)) return;
  TMapUpdate Update(*this);
  if (Relation == Selection().GetSelectedElement()) Selection().SelectElement(Child);
  ForgetElement(Relation);
  // The contained elements leave selection and search before RemoveAllElements below takes them
  // away.
  ForgetContainedElements(*Relation);
  Child->ChangeParent(nullptr);
  Relation->ClearStyle();
  Relation->RemoveAllElements();
  // A dragged bend goes too: the document keeps none for a central theme's line.
  Relation->SetCustomPath(false);
  // Must follow ChangeParent, since it finds the new central theme by its missing parent.
  RebuildCentralThemes();
  ReleaseUnusedSurfaces();
}

// Moves the group one place towards the end of the list, so A in [A, B, C] gives [B, A, C]. The
// last group stays where it is, and I + 1 in the loop condition keeps an empty list from wrapping
// below zero.
void TMindMap::MoveNodeGroupFront(TNodeGroup* Group) {
  for (size_t I = 0; I + 1 < FDoc.NodeGroups.size(); ++I)
    if (FDoc.NodeGroups[I].get() == Group) {
      std::swap(FDoc.NodeGroups[I], FDoc.NodeGroups[I + 1]);
      ElementChanged(Group);
      return;
    }
}

void TMindMap::MoveNodeGroupBack(TNodeGroup* Group) {
  for (size_t I = 1; I < FDoc.NodeGroups.size(); ++I)
    if (FDoc.NodeGroups[I].get() == Group) {
      std::swap(FDoc.NodeGroups[I], FDoc.NodeGroups[I - 1]);
      ElementChanged(Group);
      return;
    }
}

// Only appends: it does not check for duplicates, choose a main theme or send a change notice, so
// those are up to the caller.
void TMindMap::AppendCentralTheme(TMindMapNode* Node) {
  FDoc.CentralThemes.push_back(Node);
  NoteChildList(nullptr);
}

// NewIndex counts in the list after the topic has been taken out: moving 0 to 2 in [A, B, C] gives
// [B, C, A]. Both indices must be valid, as neither is checked here.
void TMindMap::MoveCentralTheme(int Index, int NewIndex) {
  TMindMapNode* Node = FDoc.CentralThemes[static_cast<size_t>(Index)];
  FDoc.CentralThemes.erase(FDoc.CentralThemes.begin() + Index);
  FDoc.CentralThemes.insert(FDoc.CentralThemes.begin() + NewIndex, Node);
  NoteChildList(nullptr);
}

}  // namespace iw
