// The map document: the element base classes, the map object with its update bracket and the
// interfaces through which it reaches its view. Its vocabulary and small services are in
// IWMindMapsTypes.h; its parts (selection, commands, hit tests, search, clipboard) have headers of
// their own.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/Editable.h"
#include "foundation/Float2D.h"
#include "foundation/ScrollMotions.h"
#include "model/basics/FontStyles.h"
#include "model/basics/HlsColors.h"
#include "model/basics/ModelServices.h"
#include "model/document/IWFilerBases.h"
#include "model/document/IWMindMapsTypes.h"
#include "model/styles/MindMapStyling.h"
#include "platform/EnumSets.h"
#include "platform/Pictures.h"

namespace iw {

class TCairoContext;
class TCompositeElement;
class TContainedElement;
class TCrossLink;
class TMindMap;
class TMindMapElement;
class TMindMapImage;
class TMindMapNode;
class TMindMapRelation;
class TMindMapText;
class TNamedPngSurfaceCache;
enum class TImageStoreChange : uint8_t;
class TNodeGroup;
class TParentRelation;
class TRegistryHive;
class TStyleManagerObserver;
class TStyleSheet;
class TCustomImageStoreObserver;
class TIWUndoManager;
class TIWUndoDocument;
class TIWUndoSnapshot;
class TIWUndoState;
// The undo identities of a document's topics in the order its snapshot's text lists them (see
// TMindMap::TopicUndoIdentities), shared by the snapshots of the same text.
using TTopicIdentities = std::shared_ptr<const std::vector<uint32_t>>;
class TMapClipboard;
class TMapContentCommands;
class TMapStructureCommands;
class TMapStyleCommands;
class TMapHitTests;
class TMapSearch;
class TMapSelection;
class TMapSlides;
class TMindNodeStyleData;
class TLayoutOptions;
class TNodeGroupStyle;
class TImageSource;
class TXMLDocument;
enum TCheckboxMode : uint8_t;

// ---- The view and the observers of a map

// The one view of a map. The map holds a shared reference; the view sets and clears it. The map
// asks it only what a map needs of a view: to repaint, reveal, follow the selection and the view
// state, and to end its interaction; the view's own commands, opening its text editor among them,
// are the editor's.
class IMindMapEditor {
 public:
  virtual ~IMindMapEditor() = default;
  virtual bool PaintDragSelection(TCairoContext& Context) = 0;
  virtual void CancelInteraction() = 0;
  virtual TViewState GetViewState() const = 0;
  virtual bool GetReadOnly() = 0;
  virtual TMindMap* GetMindMap() = 0;
  virtual void Invalidate() = 0;
  virtual void MapTitleChanged() = 0;
  virtual void ScrollToElement(TMindMapElement* Element, TScrollMotion Motion) = 0;
  virtual void MakeNodeVisible(TMindMapElement* Element, TScrollMotion Motion) = 0;
  virtual void ScrollToMapCenter() = 0;
  virtual void ShowSelection() = 0;
  virtual void SelectionChanged() = 0;
  virtual void SetViewState(const TViewState& State) = 0;
  virtual void StyleSheetChanged(TStyleSheet* Sheet) = 0;
  virtual void LayoutChanged(TMindMapElement* Element) = 0;
  // A document an undo step read ahead while the program was idle, laid out in a map of its own:
  // the view makes now what its next paint would make of it, so that the undo that swaps it in is
  // painted at once.
  virtual void PrepareKeptDocument(const TMindMap& /*Kept*/) {}
};

// A topic or free text that a command made for the user to type its text in, selected, with the
// command's undo step still pending. The command gives it to its caller: an editor with a text
// editor takes the step over (TakeState) and commits it when the edit ends with a change, or
// cancels it, which takes the new element away again. A handle given up with the step still in it
// commits the step, so a caller without a text editor (scripts, tests) has the step at once. An
// empty handle: the command made nothing.
class TNewTextEdit {
 public:
  TNewTextEdit() noexcept = default;
  TNewTextEdit(TMindMap& Map, TMindMapElement& Element, std::shared_ptr<TIWUndoState> State, bool SelectAll) noexcept;
  TNewTextEdit(TNewTextEdit&& Other) noexcept;
  TNewTextEdit(const TNewTextEdit&) = delete;
  TNewTextEdit& operator=(const TNewTextEdit&) = delete;
  TNewTextEdit& operator=(TNewTextEdit&&) = delete;
  // Commits a step still held. An error of the commit passes on, unless the handle goes because
  // of an exception already: that one is the one reported.
  ~TNewTextEdit() noexcept(false);

  // The new topic or free text; nil for an empty handle.
  TMindMapElement* Element() const noexcept { return FElement; }
  // The edit opens with the whole text selected, to be typed over.
  bool SelectAll() const noexcept { return FSelectAll; }
  // The pending step, which its taker commits or cancels (TMindMap::CommitUndoableOperation,
  // CancelUndoableOperation); nil once taken.
  std::shared_ptr<TIWUndoState> TakeState() noexcept { return std::move(FState); }
  // Commits the step now, as a text edit ended with a change would.
  void Commit();

 private:
  TMindMap* FMap = nullptr;
  TMindMapElement* FElement = nullptr;
  std::shared_ptr<TIWUndoState> FState;
  bool FSelectAll = false;
  int FExceptions = 0;
};

// The note panel's editor. Each hears only what it overrides.
class TCustomModelessEditor {
 public:
  virtual ~TCustomModelessEditor() = default;
  TMindMap* GetMap() const noexcept { return FMap; }
  virtual void SelectionChanged(TMindMapElement* /*Element*/) {}
  virtual void NoteChanged(TMindMapNode* /*Node*/) {}
  virtual void CommitEdits(TMindMapElement* /*Element*/) {}
  // Whether it holds text typed for the map that is not in the map yet and that only its own
  // confirmation would store there (the note dialog while it is open).
  virtual bool HoldsUnstoredEdits() const { return false; }
  // Stores that text into the map as its own confirmation would (one undo step): the program, not
  // the user, is about to end it, because its document is left or the program quits.
  virtual void StoreUnstoredEdits() {}
  virtual void Clear() {}

 private:
  friend class TMindMap;
  TMindMap* FMap = nullptr;
};

// The changes of the map's tree since its hierarchy listeners were last told: the topics whose
// child lists changed (nil standing for the central themes), the topics deleted meanwhile (their
// addresses only, never to be read; a new topic may since live at one of them), or, when the map
// could not follow them one by one (a document read or swapped in, a very large change),
// everything. Entries may repeat.
struct THierarchyChanges {
  bool All = false;
  std::vector<const TMindMapNode*> Parents;
  std::vector<const TMindMapNode*> Deleted;
  bool Empty() const noexcept { return !All && Parents.empty() && Deleted.empty(); }
};

// An outline panel.
class TCustomHierarchyListener : public TCustomModelessEditor {
 public:
  // The map tells what changed through TMindMap::DispatchedHierarchyChanges meanwhile.
  virtual void HierarchyChanged() {}
};

// Keeps a hierarchy listener listening to its map until the subscription goes or is reset. The map
// must outlive it.
class [[nodiscard]] THierarchySubscription {
 public:
  THierarchySubscription() = default;
  THierarchySubscription(TMindMap& Map, TCustomHierarchyListener& Listener);
  THierarchySubscription(THierarchySubscription&& Other) noexcept;
  THierarchySubscription& operator=(THierarchySubscription&& Other) noexcept;
  ~THierarchySubscription() { Reset(); }

  void Reset() noexcept;
  bool IsActive() const noexcept { return FMap != nullptr; }

 private:
  TMindMap* FMap = nullptr;
  TCustomHierarchyListener* FListener = nullptr;
};

// Held by a map while it is exported so that pictures are drawn from their full-size files.
class IFullSizeImageResolver {
 public:
  virtual ~IFullSizeImageResolver() = default;
  virtual bool ResolveImage(std::string_view Key, std::string& FileName) = 0;
  virtual bool HasImage(std::string_view Key) = 0;
};

// ---- Element base classes

class TMindMapElement : public TEditable {
 public:
  explicit TMindMapElement(TMindMap* Map) : FMap(Map) {}

  TFloatPoint DragOffset;
  bool Focused = false;
  bool SearchHit = false;
  bool Selected = false;

 private:
  // Which element this is across its map's undo steps, 0 until the map first asks: a topic read
  // back from a step's snapshot takes the identity of the topic the snapshot was written from.
  // Beside the flags above it takes no room of its own.
  uint32_t FUndoIdentity = 0;

 public:
  TMindMap* GetMap() const noexcept { return FMap; }

  virtual TFloatRect Bounds() const;
  virtual TMindMapElementType GetElementType() const = 0;
  virtual bool IsEditing() const { return false; }
  virtual bool IsVisible() const { return true; }
  virtual TFloatPoint Position() const;
  virtual void SetPosition(const TFloatPoint& Point);
  virtual void ApplyStyle(const TElementStyle& Style);
  virtual void ClearStyleValues(const TElementStyleAttrs& Attrs);
  virtual void ClearStyle();
  virtual void CollectImageKeys(std::vector<std::string>& Keys) const;
  virtual bool HitTest(const TFloatPoint& Point) const;
  virtual void SetColor(TColor Color);

  // The element's GUID; empty while it has none.
  const std::string& GetGuid() const noexcept { return FGuid; }
  // The element's GUID, made when it has none yet (which marks the map modified).
  const std::string& EnsureGuid();
  void SetGuid(std::string Guid) { FGuid = std::move(Guid); }
  bool HasGuid() const noexcept { return !FGuid.empty(); }
  bool IsGuid(std::string_view Text) const noexcept { return FGuid == Text; }
  bool IsRelation() const;

 protected:
  // Cleared while an element is destroyed by its map so that it reports nothing any more.
  TMindMap* FMap;

 private:
  // The map moves elements between documents when it restores a snapshot.
  friend class TMindMap;
  std::string FGuid;
};

TMindMapNode* AsMindMapNode(TMindMapElement* Element) noexcept;

// An element that owns contained free texts and images (topics and relations).
class TCompositeElement : public TMindMapElement {
 public:
  explicit TCompositeElement(TMindMap* Map);
  ~TCompositeElement() override;

  virtual void PlaceElement(TContainedElement& Element);
  virtual void ElementChanged(TContainedElement* Element);
  virtual void ImageStoreChanged(std::string_view Key, TImageStoreChange Change);
  // The image-store keys of the contained images.
  void CollectImageKeys(std::vector<std::string>& Keys) const override;

  TMindMapImage* AddImage(std::string_view Name, std::string_view Thumbnail);
  TMindMapText* AddText();
  int GetElementCount() const noexcept { return static_cast<int>(FElements.size()); }
  TContainedElement* GetElement(int Index) const;
  bool HasElements() const noexcept { return !FElements.empty(); }
  bool HasImages() const;
  int IndexOfElement(const TContainedElement* Element) const noexcept;
  TContainedElement* FindElementAt(const TFloatPoint& Point, const TContainedElement* Exclude) const;
  void MoveElementTo(TContainedElement* Element, TCompositeElement* NewContainer);
  void MoveElementToIndex(TContainedElement* Element, int Index);
  int RemoveElement(TContainedElement* Element);
  void RemoveAllElements();
  void TextStyleChanged();
  void AddElementsBounds(TFloatRect& Rect) const;
  TFloatRect FullBounds() const;
  void UpdateElementSizes();

 private:
  std::vector<std::unique_ptr<TContainedElement>> FElements;
};

// A free text or image inside a topic or relation, placed relative to its container's anchor.
class TContainedElement : public TMindMapElement {
 public:
  explicit TContainedElement(TCompositeElement* Container);

  TCompositeElement* GetContainer() const noexcept { return FContainer; }
  const TFloatPoint& GetRelativePosition() const noexcept { return FOffset; }
  void SetRelativePosition(const TFloatPoint& Offset);
  TFloatPoint AbsolutePosition() const;
  void SetAbsolutePosition(const TFloatPoint& Point);
  int GetIndex() const noexcept;

  bool IsVisible() const override;
  TFloatPoint Position() const override { return AbsolutePosition(); }
  void SetPosition(const TFloatPoint& Point) override { SetAbsolutePosition(Point); }
  bool HitTest(const TFloatPoint& Point) const override;
  virtual void UpdateSize() {}
  void UpdateAndPlace();
  // Neighbours of the same kind (nested labels among nested labels, free elements among free
  // ones) in the container's list, -1 when none; moving reorders among that kind only.
  int FindNextPeerIndex() const;
  int FindPrevPeerIndex() const;
  void MoveForward();
  void MoveBack();
  // Takes the element out of its container, which frees it: it must not be used afterwards.
  void Detach();
  void MoveToContainer(TCompositeElement* NewContainer);

 private:
  friend class TCompositeElement;
  TCompositeElement* FContainer;
  TFloatPoint FOffset;
};

bool IsNestedLabel(const TMindMapElement* Element) noexcept;
// The first contained element of a topic or relation whose stored GUID is Guid; none for an empty
// Guid (an element without GUID never matches).
TContainedElement* FindContainedElementByGuid(const TCompositeElement& Composite, std::string_view Guid);

// ---- Small classes of the document

// What a map knows about the file it came from.
class TDocumentInfo {
 public:
  int FormatVersion = -1;
  std::string GuidRead;
  std::string GuidToWrite;
  // The document was written by a newer version of the format: it is shown, but saving it over
  // its file would drop what this version does not know. Kept across undo snapshots; a new or
  // closed document clears it.
  bool FromNewerVersion = false;
  // A text of the document was longer than a topic holds and was cut as it was read: the map is
  // shown read-only, and saving it over its file would lose the rest of that text. Kept across
  // undo snapshots; a new or closed document and the next document read clear it.
  bool ContentCut = false;
  void Clear() {
    FormatVersion = -1;
    GuidRead.clear();
  }
};

// What a rearrange marker (TRearrangeMarker::Kind) stands for.
enum class TRearrangeMarkerKind : uint8_t {
  rmkInsert,             // insert at Index
  rmkBefore,             // before child Index
  rmkAfter,              // after child Index
  rmkAfterLast,          // after the last child
  rmkBeforeFirst,        // before the first child
  rmkSecondGroup,        // to the second group of a two-sided central theme
  rmkFirstGroup,         // to its first group
  rmkFirstChildOfLeaf,   // first child of the leaf cell Parent
  rmkChildGrowingRight,  // child of the cell Parent, branch growing right
  rmkChildGrowingLeft,   // the same growing left
};

// A drop position that the drop tests fill and the painter draws.
class TRearrangeMarker {
 public:
  TFloatRect Rect{};
  bool StackedVertically = false;
  int Index = 0;
  TRearrangeMarkerKind Kind{};
  TMindMapNode* Parent = nullptr;
  bool Valid = false;
  void Clear() noexcept {
    Parent = nullptr;
    Valid = false;
  }
};

// What a view derives from a document's topics and keeps beside the document, such as the
// painter's boxes of the branches. It goes wherever the document goes: a document an undo step
// read ahead while the program was idle, and that a view prepared meanwhile, is painted at once
// when the undo swaps it in.
class TDocumentViewData {
 public:
  virtual ~TDocumentViewData() = default;
};

// ---- The map

class TMindMap {
 public:
  explicit TMindMap(TNamedPngSurfaceCache* ImageCache = nullptr);
  TMindMap(const TMindMap&) = delete;
  TMindMap& operator=(const TMindMap&) = delete;
  ~TMindMap();

  // Lifecycle
  void Clear();
  void Close();
  // A new document; with nmCentralTheme it holds one selected central theme with
  // CentralThemeText, or the default text when that is empty.
  void InitNew(std::string_view CentralThemeText, std::string_view Guid, TNewMapContent Content);
  void MarkLoaded();
  bool IsLoaded() const noexcept { return FLoaded; }
  bool IsModified() const noexcept { return FModified; }
  void SetModified(bool Value) noexcept { FModified = Value; }
  TLoadState GetLoadState() const noexcept { return FLoadState; }
  void SetLoadState(TLoadState Value) noexcept { FLoadState = Value; }
  bool IsLoading() const noexcept { return FLoadState != TLoadState::lsNormal; }

  // Elements
  int GetNodeCount() const noexcept { return static_cast<int>(FDoc.Nodes.size()); }
  TMindMapNode* GetNode(int Index) const;
  int IndexOfNode(const TMindMapNode* Node) const noexcept;
  bool ContainsNode(const TMindMapElement* Element) const noexcept;
  // A topic of the map began (Delta 1) or ceased (Delta -1) to roll its children's progress up.
  void CountRollUpTopics(int Delta) noexcept { FDoc.RollUpTopics += static_cast<size_t>(Delta); }
  // Whether Node is a topic of the map; Node may be a pointer to a topic freed meanwhile.
  bool HoldsNode(const TMindMapNode* Node) const noexcept;
  int GetCentralThemeCount() const noexcept { return static_cast<int>(FDoc.CentralThemes.size()); }
  TMindMapNode* GetCentralTheme(int Index) const;
  const std::vector<TMindMapNode*>& CentralThemes() const noexcept { return FDoc.CentralThemes; }
  int GetCrossLinkCount() const noexcept { return static_cast<int>(FDoc.CrossLinks.size()); }
  TCrossLink* GetCrossLink(int Index) const;
  int GetNodeGroupCount() const noexcept { return static_cast<int>(FDoc.NodeGroups.size()); }
  TNodeGroup* GetNodeGroup(int Index) const;

  // Lookups
  TMindMapNode* FindNodeById(int Id) const noexcept;
  TMindMapNode* FindNodeByGuid(std::string_view Guid) const noexcept;
  TMindMapElement* FindElementByGuid(std::string_view Guid) const noexcept;
  std::vector<std::string> GetUsedIcons() const;
  // Every image-store key the document uses: the topics' pictures and icons and the images on
  // topics, parent relations and cross links.
  std::vector<std::string> GetUsedImageKeys() const;
  bool HasImages() const;
  bool HasCrossLinkBetween(const TMindMapNode* A, const TMindMapNode* B) const noexcept;

  // Title and identity
  std::string GetTitle() const;
  std::string GetSingleLineTitle() const;
  bool HasCustomTitle() const noexcept { return !FDoc.Title.empty(); }
  // The title the user set (empty when none), whether or not a document is loaded.
  const std::string& GetCustomTitle() const noexcept { return FDoc.Title; }
  void SetTitle(std::string_view Title);
  std::string GetMainCentralThemeText() const;
  std::string GetSuggestedFileName() const;
  void SetDocumentGuid(std::string_view Guid);
  void EnsureDocumentGuid();
  const TDocumentInfo& GetDocumentInfo() const noexcept { return FDoc.Info; }
  TDocumentInfo& GetDocumentInfo() noexcept { return FDoc.Info; }

  // Nil only while the map has no central theme: when the main one leaves, the first central theme
  // takes its place at once.
  TMindMapNode* GetMainCentralTheme() const noexcept { return FDoc.MainCentralTheme; }
  void SetMainCentralTheme(TMindMapNode* Node);
  TAutoNumberingStyle GetAutoNumberingStyle() const noexcept { return FDoc.AutoNumberingStyle; }
  void SetAutoNumberingStyle(TAutoNumberingStyle Style);

  // View state
  // The attached view's state, else the state last set or left by a view.
  TViewState GetViewState() const;
  void SetViewState(const TViewState& State);

  // Position and bounds
  TFloatPoint Center() const;
  TFloatRect Bounds(THiddenElements Hidden) const;
  static TFloatRect AddMargin30(const TFloatRect& Rect) noexcept;
  static TFloatRect AddMargin18(const TFloatRect& Rect) noexcept;

  // Attachments
  TNamedPngSurfaceCache* GetImageCache() const noexcept { return FImageCache; }
  void SetImageCache(TNamedPngSurfaceCache* Cache);
  // A view that is replaced leaves its view state with the map.
  void SetEditor(std::shared_ptr<IMindMapEditor> Editor);
  IMindMapEditor* GetEditor() const noexcept { return FEditor.get(); }
  void SetModelessEditor(TCustomModelessEditor* Editor);
  TCustomModelessEditor* GetModelessEditor() const noexcept { return FModelessEditor; }
  void AddHierarchyListener(TCustomHierarchyListener* Listener);
  void RemoveHierarchyListener(TCustomHierarchyListener* Listener);
  // Adds Listener for as long as the answer lives.
  THierarchySubscription ListenToHierarchy(TCustomHierarchyListener& Listener) { return {*this, Listener}; }
  void ClearHierarchyListeners() { FHierarchyListeners.clear(); }
  void NotifyNoteChanged(TMindMapNode* Node);
  void SetFullSizeImageResolver(std::shared_ptr<IFullSizeImageResolver> Resolver) {
    FImageResolver = std::move(Resolver);
  }
  IFullSizeImageResolver* GetFullSizeImageResolver() const noexcept { return FImageResolver.get(); }

  // Update bracket and notifications
  void BeginUpdate();
  void EndUpdate();
  bool IsUpdating() const noexcept { return FUpdateCount > 0; }
  TMindMapChanges GetChangeFlags() const noexcept { return FChangeFlags; }
  // Adds requests to the bracket (readers announce a fresh document with every flag).
  void RequestChanges(TMindMapChanges Flags) noexcept { FChangeFlags |= Flags; }
  void ElementChanged(TMindMapElement* Element);
  void ElementLayoutChanged(TMindMapElement* Element);
  void ElementSizeChanged(TMindMapElement* Element);
  // The topic's measures, size or connection may no longer hold: the next layout brings them up
  // to date. A layout visits only the topics noted since the last one, unless every topic may have
  // changed (a new document, a new layout epoch).
  void NoteStaleTopic(TMindMapNode* Topic) noexcept;
  // Takes a topic about to be freed off the stale list.
  void ForgetStaleTopic(const TMindMapNode* Topic) noexcept { std::erase(FDoc.StaleTopics, Topic); }
  void InvalidateLayout() noexcept {
    FDoc.LayoutDirty = true;
    LayoutGenerationChanged();
  }
  // Something every branch box may depend on changed (a layout kind, the map's style): the next
  // layout measures every branch again.
  void InvalidateWholeLayout() noexcept {
    RenewLayoutEpoch();
    InvalidateLayout();
  }
  // Branch boxes kept from another epoch are measured again. Epochs are unique across maps; a
  // document swapped in by an undo brings the epoch of the map it was laid out in.
  uint64_t GetLayoutEpoch() const noexcept { return FLayoutEpoch; }
  // The view's data kept with the document; the view makes it when it finds none.
  std::unique_ptr<TDocumentViewData>& ViewData() const noexcept { return FDoc.ViewData; }
  void RenewLayoutEpoch() noexcept;
  // The layout epoch at which the layout kinds of every topic were last normalised: while it
  // holds, a kind can only have changed where the hierarchy did (a kind set on a topic renews the
  // epoch), and a hierarchy change normalises only the branches it touched.
  uint64_t GetKindsEpoch() const noexcept { return FKindsEpoch; }
  // Every topic's kind was normalised.
  void KindsNormalised() noexcept {
    FKindsEpoch = FLayoutEpoch;
    FKindsHierarchyEpoch = FHierarchyEpoch;
  }
  // The kinds of the branches a notice told of were normalised, which leaves out the changes noted
  // since the notice was taken.
  void ToldKindsNormalised() noexcept {
    FKindsEpoch = FLayoutEpoch;
    FKindsHierarchyEpoch = FHierarchyChanges.Empty() ? FHierarchyEpoch : 0;
  }
  // Nothing has changed the tree or a kind since the kinds were last normalised: a document
  // swapped in by an undo brings this from the map it was laid out in.
  bool KindsHold() const noexcept { return FKindsEpoch == FLayoutEpoch && FKindsHierarchyEpoch == FHierarchyEpoch; }
  // Changes whenever anything that can move, resize, show, hide or restyle an element may have
  // changed; what is derived from the laid-out map (branch boxes, branch borders) holds while it
  // stays. Values are unique across maps, so a new map never shows an old map's generation.
  uint64_t GetLayoutGeneration() const noexcept {
    FLayoutGenerationSeen = true;
    return FLayoutGeneration;
  }
  // Something an undo snapshot holds, beyond the title, view and selection, has changed: the
  // snapshot written while the program was idle no longer serves the next step.
  void ContentChanged() noexcept;
  // Grows with every ContentChanged: whoever keeps a copy of the content tells by it whether the
  // copy is still current.
  uint64_t ContentRevision() const noexcept { return FContentRevision; }
  void LayoutGenerationChanged() noexcept;
  bool IsLayoutDirty() const noexcept { return FDoc.LayoutDirty; }
  // The document just read stored no topic positions (readers say so); the next layout places the
  // topics of its free-form branches.
  void MarkTopicsUnplaced() noexcept { FDoc.TopicsUnplaced = true; }
  bool AreLevelsDirty() const noexcept { return FDoc.LevelsDirty; }
  void SelectionChanged();
  void TitleChanged();
  void HierarchyChanged();
  // The child list of Parent (nil: the central themes) changed; tells the listeners as
  // HierarchyChanged does.
  void ChildListChanged(const TMindMapNode* Parent);
  // What the listeners are being told about by the hierarchy notice under way.
  const THierarchyChanges& DispatchedHierarchyChanges() const noexcept { return FDispatchedHierarchy; }
  void CentralThemesChanged();
  void SearchContentChanged();
  void MakeSelectionVisible();

  // Styles
  TStyleSheet* GetStyleSheet() const noexcept { return FDoc.StyleSheet; }
  void SetStyleSheet(TStyleSheet* Sheet);
  void ApplyStyleSheet(TStyleSheet* Sheet);
  TMindMapStyle& GetMapStyle() const noexcept { return *FDoc.MapStyle; }
  TLeveledMindMapStyle& GetLeveledStyle() const noexcept { return *FDoc.LeveledStyle; }
  void StyleChanged();
  void InvalidateAll();
  void NodeStyleDataChanged();
  void TextStyleDataChanged() { StyleChanged(); }
  void StyleSheetChanged(TStyleSheet* Sheet);
  void StyleSheetDeleted(TStyleSheet* Sheet);
  void ImageStoreChanged(TNamedPngSurfaceCache* Store, std::string_view Key, TImageStoreChange Change);

  // Derived state
  void UpdateLayout();
  void Relayout();
  void UpdateLevels();
  void UpdateRelationGeometry();
  void UpdateCrossLinkPaths();
  void UpdateNodeGroupBounds();
  void RefreshTopicLinks();
  void BeginElementMove() noexcept { ++FElementMoveCount; }
  void EndElementMove() noexcept { --FElementMoveCount; }
  bool IsElementMoving() const noexcept { return FElementMoveCount > 0; }
  void BeginTextMove() noexcept { ++FTextMoveCount; }
  void EndTextMove() noexcept { --FTextMoveCount; }
  bool IsTextMoving() const noexcept { return FTextMoveCount > 0; }
  bool IsRelayoutRunning() const noexcept { return FRelayoutRunning; }
  // Changes whenever a topic gets another parent or a child list its order; topics keep their
  // level and their place in the trees while it stays. Values are unique across maps, so a
  // document swapped in by an undo keeps the levels its topics remember.
  uint64_t GetHierarchyEpoch() const noexcept { return FHierarchyEpoch; }
  void HierarchyEdited() noexcept {
    FHierarchyEpoch = NewHierarchyEpoch();
    LayoutGenerationChanged();
  }

  // The parts of the map: the selection, hit testing, the clipboard commands and the search.
  TMapSelection& Selection() noexcept { return *FSelection; }
  const TMapSelection& Selection() const noexcept { return *FSelection; }
  const TMapHitTests& HitTests() const noexcept { return *FHitTests; }
  TMapClipboard& Clipboard() noexcept { return *FClipboard; }
  TMapSearch& Search() noexcept { return *FSearch; }
  const TMapSearch& Search() const noexcept { return *FSearch; }
  // The command families: each command is one undoable step under its caption.
  TMapStructureCommands& StructureCommands() noexcept { return *FStructureCommands; }
  TMapContentCommands& ContentCommands() noexcept { return *FContentCommands; }
  TMapStyleCommands& StyleCommands() noexcept { return *FStyleCommands; }

  // The view's interaction, revealing topics and the markers of drags.
  void NotifyBeforeSelectionChange(TMindMapElement* Element);
  void CommitPendingEdits();
  // Whether an editor of the map's content holds typed text that is not in the map yet (see
  // TCustomModelessEditor::HoldsUnstoredEdits).
  bool HoldsUnstoredEdits();
  // Has those editors store that text into the map now, before the document is saved and left.
  void StoreUnstoredEdits();
  // Ends every running interaction of the view, then gives the primary selected topic of a loaded
  // map, or nil. Ending the interaction can change the selection (a new topic left empty is
  // deleted), so callers read the selection only after this.
  TMindMapNode* EndEditorInteraction();
  // Un-hides the topic and expands and un-hides every ancestor.
  void RevealNode(TMindMapNode* Node);
  // Reveals a topic, the container topic of a free text or image, or both ends of its relation.
  void RevealElement(TMindMapElement* Element);
  TMindMapNode* GetHotNode() const noexcept { return FDoc.HotNode; }
  void SetHotNode(TMindMapNode* Node);
  TRearrangeMarker& GetRearrangeMarker() noexcept { return FDoc.RearrangeMarker; }
  const TRearrangeMarker& GetRearrangeMarker() const noexcept { return FDoc.RearrangeMarker; }
  TRearrangeMarker& GetLabelInsertionMarker() noexcept { return FDoc.LabelInsertionMarker; }
  const TRearrangeMarker& GetLabelInsertionMarker() const noexcept { return FDoc.LabelInsertionMarker; }

  static bool CanCreateCrossLink(const TMindMapNode* Source, const TMindMapNode* Target) noexcept {
    return Source && Target && Source != Target;
  }
  // Text exchange through the program-wide filer factory. The native kind always writes the whole
  // document.
  std::string SaveToText(TMindMapFormatKind Kind, TMapScope Scope = TMapScope::msWholeMap) const;
  // Clears the map and reads Text with the factory's reader for Kind (no bracket of its own).
  void ReadFromText(std::string_view Text, TMindMapFormatKind Kind);
  // Opens a document: a fresh history, the text read, loaded and not modified. On failure the map
  // is closed, and the exception passes on (fmRaise) or goes to the central handler (fmReport).
  void LoadFromText(std::string_view Text, std::string_view Guid, TFailureMode Failure, TMindMapFormatKind Kind);
  // LoadFromText for a native document parsed already (one parsed ahead while the program
  // started), whose tree the read takes.
  void LoadParsed(TXMLDocument& Parsed, std::string_view Guid, TFailureMode Failure);

  // Undo. Every step is a snapshot of the whole document taken before the change.
  bool IsReadOnly() const;
  // Records a step now (nothing while read-only) and marks the map modified.
  void RecordUndo(std::string_view Caption);
  // The usual first step of a command: ends the view's interaction, then records. The selection
  // may have changed on the way: read it afterwards.
  void PushUndo(std::string_view Caption);
  // Ends the interaction and records when a topic (image; free text or image) is then primary;
  // gives it, or nil when nothing was recorded and the command must stop.
  TMindMapNode* PushUndoForSelectedNode(std::string_view Caption);
  TMindMapImage* PushUndoForSelectedImage(std::string_view Caption);
  TContainedElement* PushUndoForSelectedContained(std::string_view Caption);
  // Two-phase operations (drags, resizing, a new topic waiting for its text): the snapshot taken at
  // the beginning is kept pending and later committed as one step, or cancelled by reloading it.
  // Any later snapshot discards it, after which commit and cancel of it do nothing. The state is
  // shared: whoever holds it keeps it alive, so a discarded state is never mistaken for a newer
  // one. Its caption may be changed before the commit.
  std::shared_ptr<TIWUndoState> BeginUndoableOperation(std::string_view Caption);
  std::shared_ptr<TIWUndoState> BeginMoveOperation();
  std::shared_ptr<TIWUndoState> BeginScaleImageOperation();
  void CommitUndoableOperation(const std::shared_ptr<TIWUndoState>& State);
  // Reloads the pending snapshot; a snapshot that cannot be read leaves the map as it is and the
  // error passes on. The state is no longer pending afterwards in either case.
  void CancelUndoableOperation(const std::shared_ptr<TIWUndoState>& State);
  // Runs Work as one step: committed when Work returns; when it raises, the map is reloaded as it
  // was and Work's error passes on.
  void RunAsUndoableStep(std::string_view Caption, const std::function<void()>& Work);
  void DiscardPendingUndo() noexcept;
  TIWUndoState* GetPendingUndo() const noexcept { return FPendingUndo.get(); }
  // Selects the element a command made inside the pending step State and gives both for its text to
  // be typed (see TNewTextEdit); a new topic's text opens selected, a free text's when SelectAll.
  // Without an element State is committed at once and the handle is empty.
  TNewTextEdit SelectNewTopic(TMindMapNode* Node, std::shared_ptr<TIWUndoState> State);
  TNewTextEdit SelectNewText(TMindMapText* Text, std::shared_ptr<TIWUndoState> State, bool SelectAll);
  void ResetHistory(std::string_view Guid);
  bool CanUndo() const noexcept;
  bool CanRedo() const noexcept;
  std::string GetUndoCaption() const;
  std::string GetRedoCaption() const;
  int GetUndoCount() const noexcept;
  // Undo and redo end the view's interaction, then restore a whole snapshot. A snapshot that
  // cannot be read leaves the map, both stacks and the modified flag as they were, and the
  // error passes on. On an empty stack they do nothing. The document they replace is kept whole
  // for the step that brings it back, and so is the document of the newest step once it has been
  // read while the program waits (ReadAheadUndo), so that a step back and forth swaps documents
  // instead of writing and reading them; only the states next to the tops of the stacks keep
  // documents, the others keep their texts.
  void Undo();
  void Redo();
  // Reads the newest undo step's text into a document of its own, for Undo to swap in; nothing when
  // it has one or holds no text to read. A text that cannot be read is left for Undo to report.
  void ReadAheadUndo();
  // Whether the next step can take the snapshot written while the program was idle: the map has a
  // view, the snapshot format can write a frame, and the content has not changed since.
  bool HasIdleSnapshot() const noexcept { return FIdleSnapshot && FIdleSnapshot->Revision == FContentRevision; }
  TIWUndoManager& GetUndoManager() const noexcept { return *FUndo; }
  // The format of the undo snapshots: by default the filer factory's native writer and reader;
  // a pair set here is used instead (both unset restores the default).
  static void SetSnapshotFormat(TIWMindMapWriterClass Writer, TIWMindMapReaderClass Reader);
  // The map's slides are stored beside it, yet they are part of the document: each undo step takes
  // them and brings them back with the map. The slide list attaches itself while it lives.
  TMapSlides* GetSlides() const noexcept { return FSlides; }
  void AttachSlides(TMapSlides* Slides) noexcept { FSlides = Slides; }
  void DetachSlides(const TMapSlides* Slides) noexcept {
    if (FSlides == Slides) FSlides = nullptr;
  }

  // Structure
  TMindMapNode* NewNode(TMindMapNode* Parent, const TFloatPoint& Position);
  TMindMapNode* CreateCentralTheme(std::string_view Text);
  // A topic made by a reader: appended, in loading state, without notification. StyleData: see
  // TMindMapNode.
  TMindMapNode* CreateLoadingNode(TMindNodeStyleData* StyleData = nullptr);
  // Room for Count more topics, for a reader that knows how many it will make: a large map's list and
  // set of topics then grow once, not by doubling (which walks every topic made so far each time).
  void ReserveTopics(size_t Count);
  void DeleteNode(TMindMapNode* Node);
  void DeleteContainedElement(TContainedElement* Element);
  void DetachNode(TMindMapNode* Node);
  void RebuildCentralThemes();
  // A cross link appended as it is, without a step of its own (readers and the commands below).
  TCrossLink* NewCrossLink(TMindMapNode* Source, TMindMapNode* Target);
  // A new group border holding Nodes in list order, appended; nil for an empty list.
  TNodeGroup* NewNodeGroup(const std::vector<TMindMapNode*>& Nodes);
  void DeleteCrossLink(TCrossLink* Link);
  void DeleteCrossLinksBetween(TMindMapNode* A, TMindMapNode* B);
  void DeleteNodeGroup(TNodeGroup* Group);
  void DeleteParentRelation(TParentRelation* Relation);
  void DeleteNodeTree(TMindMapNode* Node);
  void RemoveDanglingCrossLinks();
  // New topics placed as free-form branches want them; nil under collapsed parents and for
  // central themes where a sibling is asked for. No step of their own.
  TMindMapNode* CreateChildNode(TMindMapNode* Parent);
  TMindMapNode* CreateSiblingNode(TMindMapNode* Node);
  TMindMapNode* CreateSiblingNodeBefore(TMindMapNode* Node);
  void MoveNodeGroupFront(TNodeGroup* Group);
  void MoveNodeGroupBack(TNodeGroup* Group);
  // A topic that got another parent leaves the central themes; with tnNotify a main theme's
  // successor is announced at once, with tnRequest at the end of the bracket.
  void LeaveCentralThemes(TMindMapNode* Node, TTitleNotice Notice);
  // A parentless topic appended to the central themes, and a central theme moved to NewIndex;
  // the callers announce the change.
  void AppendCentralTheme(TMindMapNode* Node);
  void MoveCentralTheme(int Index, int NewIndex);

 private:
  friend class TMindMapNode;
  // An element given a GUID tells its map (NoteGivenGuid).
  friend class TMindMapElement;
  // The selection and the search results point into the document and travel with it.
  friend class TMapSelection;
  friend class TMapSearch;
  // A document kept whole by an undo step is a map of its own.
  friend class TKeptDocument;
  void CreateStyles();
  void BindStyles();
  void MapStyleChanged();
  void StyleDefaultsChanged();
  void DispatchChanges(TMindMapChanges Flags);
  // The open around Read, which fills the emptied map (LoadFromText, LoadParsed).
  void Load(const std::function<void()>& Read, std::string_view Guid, TFailureMode Failure);
  // Tells the hierarchy listeners and settles the layout kinds the hierarchy implies.
  void NotifyHierarchyChanged();
  // Calls F for each listener of a snapshot of the list, skipping those removed meanwhile.
  void ForEachHierarchyListener(const std::function<void(TCustomHierarchyListener&)>& F);
  void FreeAllContent();
  // Makes the first central theme the main one when there is none.
  void SettleMainCentralTheme() noexcept;
  void ReleaseUnusedSurfaces();
  // Asks the text measure cache for room for this map's texts, and withdraws the request with 0.
  void RequestMeasureRoom(size_t Texts, size_t TextBytes) noexcept;
  // The snapshot for a step about to be taken: the one written while the program was idle when
  // the content is still what it showed, with the title, view and selection as they are now. With
  // Topics, gives the undo identities of the topics the text lists (TopicUndoIdentities), taken
  // with it.
  TIWUndoSnapshot TakeSnapshot(TTopicIdentities* Topics = nullptr);
  void NamePrimaryForSnapshot();
  std::string WriteSnapshotText();
  // The idle snapshot made current, or empty when there is none that still holds.
  TIWUndoSnapshot TakeIdleSnapshot(TTopicIdentities* Topics);
  void ScheduleIdleSnapshot() noexcept;
  void WriteIdleSnapshot();
  void ReadSnapshot(std::string_view Snapshot);
  void RestoreSnapshot(const TIWUndoSnapshot& Snapshot);
  void SwapDocument(TMindMap& Other);
  // SwapDocument's exchange of the documents alone: each element is bound to its new map.
  void ExchangeDocuments(TMindMap& Other);
  void RestoreUndoState(TIWUndoState& State);
  // Puts the state's document in place of this one and gives the one it replaced, kept whole.
  TIWUndoSnapshot SwapUndoState(TIWUndoState& State);
  // Lets only the states next to the tops of the stacks keep whole documents, beyond Keep each.
  void TrimKeptDocuments(size_t Keep);
  // After a step: the trimming and reading ahead that wait until the program is idle.
  void ScheduleUndoUpkeep();
  // Saves a new step; the documents the redo states kept are freed when the program is idle.
  void SaveUndoState(std::string Caption, TIWUndoSnapshot Snapshot);
  // Removes an element about to be freed from the selection and the search results.
  void ForgetElement(TMindMapElement* Element);
  void ForgetContainedElements(TCompositeElement& Composite);

  // The document: everything an undo snapshot holds, with the state that points into its elements.
  // Restoring a snapshot swaps this whole with the document read from it, so a field of the
  // document belongs here and never beside it. What stays with the map across undo (views,
  // observers, caches, the history, the update bracket) is declared after it.
  struct TDocumentState {
    // The elements' styles inherit from the map's styles: the styles travel with the elements, and
    // are declared first so that they outlive them.
    std::unique_ptr<TLeveledMindMapStyle> LeveledStyle;
    std::unique_ptr<TMindMapStyle> MapStyle;
    TStyleSheet* StyleSheet = nullptr;
    std::vector<std::unique_ptr<TMindMapNode>> Nodes;
    // The same topics, for telling in one step whether a topic (maybe one freed long ago) is one.
    std::unordered_set<const TMindMapNode*> NodeSet;
    // How many of them roll their children's progress up: without any, settling the levels after a
    // change of the tree has nothing to visit.
    size_t RollUpTopics = 0;
    std::vector<TMindMapNode*> CentralThemes;
    TMindMapNode* MainCentralTheme = nullptr;
    std::vector<std::unique_ptr<TCrossLink>> CrossLinks;
    std::vector<std::unique_ptr<TNodeGroup>> NodeGroups;
    std::string Title;
    TAutoNumberingStyle AutoNumberingStyle = TAutoNumberingStyle::ansDisabled;
    // The GUID to write and the newer-version mark describe the file rather than its content:
    // SwapDocument keeps them with the map.
    TDocumentInfo Info;
    TViewState ViewState;
    // What points into the elements.
    std::vector<TMindMapElement*> Selection;
    std::vector<TMindMapElement*> SearchResults;
    TMindMapNode* HotNode = nullptr;
    TRearrangeMarker RearrangeMarker;
    TRearrangeMarker LabelInsertionMarker{.StackedVertically = true};
    bool LayoutDirty = true;
    bool LevelsDirty = true;
    // The topics noted stale since the last layout (NoteStaleTopic). With AllTopicsStale every
    // topic is measured again; with AllTopicsResized every topic's size and connection are worked
    // out again by the next layout that places topics.
    std::vector<TMindMapNode*> StaleTopics;
    bool AllTopicsStale = true;
    bool AllTopicsResized = true;
    // Read from a document that stored no topic positions: the next layout places the topics.
    bool TopicsUnplaced = false;
    // Last, so that it goes first: it may point into the elements.
    mutable std::unique_ptr<TDocumentViewData> ViewData;
  };
  TDocumentState FDoc;

  std::unique_ptr<TIWUndoManager> FUndo;
  std::shared_ptr<TIWUndoState> FPendingUndo;
  TMapSlides* FSlides = nullptr;
  // The snapshot of a new step: the document's text with its slides.
  TIWUndoSnapshot TakeUndoSnapshot();
  // Brings back the slides a snapshot holds; a snapshot taken without slides leaves them alone.
  void RestoreSlides(const TIWUndoSnapshot& Snapshot);
  // A GUID once given to a topic names it for good: links to it may be anywhere by then. A
  // snapshot taken before the topic had one holds none, so the map keeps the GUIDs it gave, by the
  // topics' undo identities, and puts them back on every document it restores.
  std::unordered_map<uint32_t, std::string> FGivenGuids;
  void NoteGivenGuid(TMindMapNode& Node);
  static uint32_t UndoIdentityOf(TMindMapElement& Element) noexcept;
  // The topics' undo identities in the order the snapshot writers list the topics: each central
  // theme's branch, depth first.
  TTopicIdentities TopicUndoIdentities();
  // On a document read from Snapshot, which is not yet swapped in: its topics take the identities
  // the snapshot's topics had.
  void TakeUndoIdentities(const TIWUndoSnapshot& Snapshot);
  // On a document about to be swapped in: the GUIDs Live gave its topics go back on those without.
  void PutBackGivenGuids(const TMindMap& Live);
  // Lives as long as the map, so that idle upkeep posted for it is dropped once it is gone; made on
  // first use.
  std::shared_ptr<bool> FUndoUpkeep;
  bool FUndoUpkeepPosted = false;
  // Kept documents of dropped states, freed by the upkeep.
  std::vector<std::unique_ptr<TIWUndoDocument>> FDroppedDocuments;
  // The whole snapshot as written while the program was idle, with the writer's frame of it (see
  // TIWMindMapWriterBase::WriteMapFrame) and the content revision both show; FrameHead is the
  // length of the lines the two share. The writer stays, so that the step writes the frame again
  // from what the writer learnt of the unchanged content instead of visiting every topic.
  struct TIdleSnapshot {
    // Shared with the step it becomes when only its head changed.
    std::shared_ptr<std::string> Text;
    std::string Frame;
    size_t FrameHead = 0;
    uint64_t Revision = 0;
    std::unique_ptr<TIWMindMapWriterBase> Writer;
    // Taken with the text, so that the step does not visit every topic for them.
    TTopicIdentities Topics;
  };
  std::unique_ptr<TIdleSnapshot> FIdleSnapshot;
  uint64_t FContentRevision = 1;
  bool FIdleSnapshotPosted = false;
  bool FLoaded = false;
  bool FModified = false;
  TLoadState FLoadState = TLoadState::lsNormal;
  int FUpdateCount = 0;
  TMindMapChanges FChangeFlags;
  // The tree's changes the hierarchy listeners have not been told yet, and those being told.
  THierarchyChanges FHierarchyChanges;
  THierarchyChanges FDispatchedHierarchy;
  void NoteChildList(const TMindMapNode* Parent);
  void NoteDeletedTopics(const std::vector<TMindMapNode*>& Topics);
  void NoteWholeHierarchy() noexcept;
  // Every topic is stale: the stale list is emptied and stands for the whole map.
  void MarkAllTopicsStale() noexcept;
  // Brings the noted topics' measures up to date (every topic's with AllTopicsStale).
  void MeasureStaleTopics();
  // Takes the topics whose size and connection the next placing works out again off the list.
  void ForgetStaleTopics() noexcept;
  static uint64_t NewHierarchyEpoch() noexcept;
  uint64_t FHierarchyEpoch = NewHierarchyEpoch();
  uint64_t FLayoutGeneration = 0;
  uint64_t FLayoutEpoch = 0;
  uint64_t FKindsEpoch = 0;
  // The hierarchy epoch the kinds were normalised at; none while a hierarchy change is to be told.
  uint64_t FKindsHierarchyEpoch = 0;
  // The generation was read since it was last made: the next change makes a new one. Until then
  // changes keep it, for no one can have seen the map between them (a load makes millions).
  mutable bool FLayoutGenerationSeen = true;
  // The map's bounds with and without hidden elements, as they were at a layout generation; taken
  // again once it changed. Not kept while a layout moves topics without changing it.
  struct TKeptBounds {
    uint64_t Generation = 0;
    TFloatRect Rect;
  };
  mutable TKeptBounds FKeptBounds[2];
  // *NothingHidden, when given, tells whether every topic, cross link and group border is visible:
  // then the bounds are the same whether hidden elements count or not.
  TFloatRect TakeBounds(THiddenElements Hidden, bool* NothingHidden = nullptr) const;
  // The generation the last layout ended with.
  uint64_t FLaidOutGeneration = 0;
  bool FRelayoutRunning = false;
  // The topic being brought up to date: what it reports about itself meanwhile is no news.
  const TMindMapNode* FMeasuringTopic = nullptr;
  bool FInteractionRunning = false;
  bool FCommitRunning = false;
  int FElementMoveCount = 0;
  int FTextMoveCount = 0;
  // What this map asks the text measure cache to hold for it.
  size_t FMeasureRoomTexts = 0;
  size_t FMeasureRoomBytes = 0;
  std::shared_ptr<IMindMapEditor> FEditor;
  TCustomModelessEditor* FModelessEditor = nullptr;
  std::vector<TCustomHierarchyListener*> FHierarchyListeners;
  std::shared_ptr<IFullSizeImageResolver> FImageResolver;
  TNamedPngSurfaceCache* FImageCache = nullptr;
  std::unique_ptr<TCustomImageStoreObserver> FImageObserver;
  std::unique_ptr<TStyleManagerObserver> FStyleObserver;
  // The parts refer to the map and so are made last and go first.
  std::unique_ptr<TMapSelection> FSelection;
  std::unique_ptr<TMapHitTests> FHitTests;
  std::unique_ptr<TMapClipboard> FClipboard;
  std::unique_ptr<TMapSearch> FSearch;
  std::unique_ptr<TMapStructureCommands> FStructureCommands;
  std::unique_ptr<TMapContentCommands> FContentCommands;
  std::unique_ptr<TMapStyleCommands> FStyleCommands;
};

// Pairs BeginUpdate with EndUpdate on every path. When the bracket closes because an exception
// leaves it, the dispatch still runs, and an exception of the view's during that dispatch is
// dropped in favour of the one already on its way.
class TMapUpdate {
 public:
  explicit TMapUpdate(TMindMap& Map) : FMap(Map), FExceptions(std::uncaught_exceptions()) { FMap.BeginUpdate(); }
  ~TMapUpdate() noexcept(false) {
    if (std::uncaught_exceptions() == FExceptions) {
      FMap.EndUpdate();
      return;
    }
    try {
      FMap.EndUpdate();
    } catch (...) {
      // The exception already leaving is reported by whoever catches it.
    }
  }
  TMapUpdate(const TMapUpdate&) = delete;
  TMapUpdate& operator=(const TMapUpdate&) = delete;

 private:
  TMindMap& FMap;
  int FExceptions;
};

// Puts the map in a load state for the guard's lifetime; the state returns to normal on every path.
class TLoadStateGuard {
 public:
  TLoadStateGuard(TMindMap& Map, TLoadState State) noexcept : FMap(Map) { FMap.SetLoadState(State); }
  ~TLoadStateGuard() { FMap.SetLoadState(TLoadState::lsNormal); }
  TLoadStateGuard(const TLoadStateGuard&) = delete;
  TLoadStateGuard& operator=(const TLoadStateGuard&) = delete;

 private:
  TMindMap& FMap;
};

}  // namespace iw
