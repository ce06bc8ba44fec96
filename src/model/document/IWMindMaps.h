// The map document: the element base classes, the map object with its update bracket and the
// interfaces through which it reaches its view, plus the module's small services (view state,
// darkened colours, picture size limit, image links, the note-whitespace setting).
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Editable.h"
#include "foundation/Float2D.h"
#include "model/basics/FontStyles.h"
#include "model/basics/HlsColors.h"
#include "model/basics/ModelServices.h"
#include "model/document/IWFilerBases.h"
#include "model/styles/MindMapStyling.h"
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
class TNodeGroup;
class TParentRelation;
class TRegistryHive;
class TStyleManagerObserver;
class TStyleSheet;
class TCustomImageStoreObserver;
class TIWUndoManager;
class TIWUndoState;
class TMindMapSearchData;
class TLayoutOptions;
class TNodeGroupStyle;
class TImageSource;
enum TCheckboxMode : uint8_t;

// ---- Module services

// Element types; the same numbers name elements in documents. 0 means no element.
enum TMindMapElementType : uint8_t {
  etNone = 0,
  etNode = 1,
  etImage = 2,
  etText = 3,
  etCrossLink = 4,
  etParentRelation = 5,
  etNodeGroup = 6
};
// Sets of element types: bit n stands for type n.
using TMindMapElementTypes = uint8_t;
inline constexpr TMindMapElementTypes ElementTypeBit(TMindMapElementType T) noexcept {
  return static_cast<TMindMapElementTypes>(1u << T);
}
inline constexpr TMindMapElementTypes etsNodes = 0x02;
inline constexpr TMindMapElementTypes etsImages = 0x04;
inline constexpr TMindMapElementTypes etsTexts = 0x08;
inline constexpr TMindMapElementTypes etsCrossLinks = 0x10;
inline constexpr TMindMapElementTypes etsParentRelations = 0x20;
inline constexpr TMindMapElementTypes etsNodeGroups = 0x40;

// Whether a bounds computation counts hidden elements.
enum class THiddenElements : uint8_t { heSkip, heInclude };
// Whether the bounds of topics take in their parent relations' labels and custom paths.
enum class TRelationParts : uint8_t { rpSkip, rpInclude };

// The style that sets the font of an element, with the font style bits and the size in points
// the element draws with; no style for elements without a font of their own.
struct TElementFont {
  TElementStyle* Style = nullptr;
  TFontStyles Styles = 0;
  int Size = 0;
};

// What a new document holds.
enum class TNewMapContent : uint8_t { nmEmpty, nmCentralTheme };
// How an element added to the selection stands in it.
enum class TSelectionRole : uint8_t { srAdded, srPrimary };
// What happens to a single selected element that is not visible.
enum class TSingleSelection : uint8_t { ssKeep, ssDeselect };
// Whether hit testing looks at the free texts and images of topics.
enum class TContainedElements : uint8_t { ceSkip, ceInclude };

// The notification requests collected inside an update bracket.
using TMindMapChanges = uint16_t;
inline constexpr TMindMapChanges mcContent = 0x01;
inline constexpr TMindMapChanges mcSelection = 0x02;
inline constexpr TMindMapChanges mcStyleSheet = 0x04;
inline constexpr TMindMapChanges mcViewState = 0x08;
inline constexpr TMindMapChanges mcLayout = 0x10;
inline constexpr TMindMapChanges mcTitle = 0x20;
inline constexpr TMindMapChanges mcShowSelection = 0x40;
inline constexpr TMindMapChanges mcSearch = 0x80;
inline constexpr TMindMapChanges mcHierarchy = 0x100;
inline constexpr TMindMapChanges mcAll = 0x1FF;

// What a map is reading. While it reads, title, main-central-theme and style-sheet changes record
// no undo step and the title change is not announced.
enum class TLoadState : uint8_t { lsNormal, lsReadingDocument, lsReadingSelection };

// Where topics show their outline numbers; the stored keywords are "disabled", "inside", "below".
enum class TAutoNumberingStyle : uint8_t { ansDisabled, ansInside, ansBelow };

// The in-place editing state of a topic or free text.
enum class TEditState : uint8_t {
  esNotEdited,
  // Still shows its untouched default text: the first edit replaces it like a new topic's.
  esDefaultText,
  // The in-place editor is open.
  esEditing,
  // The in-place editor is open and replaces the whole text.
  esEditingReplaceAll
};

// What an operation does with a failure: pass the exception on to the caller, or hand it to the
// program's central handler (which shows its message) and return normally.
enum class TFailureMode : uint8_t { fmRaise, fmReport };

// Zoom in percent and the scroll origin of the view, stored with the document.
struct TViewState {
  int Zoom = 100;
  int X = 0;
  int Y = 0;
  bool HasPosition = false;
  friend bool operator==(const TViewState&, const TViewState&) = default;
};
void InitScrollState(TViewState& State) noexcept;

// IsBitmapSizeAllowed (the largest raster picture the program makes) comes with the platform's
// picture module, included above.

// "map_images://" + key: true with the key when Link has that exact prefix.
inline constexpr std::string_view MapImagesScheme = "map_images://";
bool MapImagesLinkToKey(std::string_view Link, std::string& Key);

// Whether notes keep their leading and trailing white space (off by default).
bool NotePreserveWhitespace() noexcept;
void SetNotePreserveWhitespace(bool Value) noexcept;
// Reads the setting from the key RegistryRoot + "\MindMapOptions" (made when missing), or writes
// the current value there when the value is missing; a value of another type is left alone.
void LoadNotePreserveWhitespace(std::string_view RegistryRoot, TRegistryHive& Hive);
void LoadNotePreserveWhitespace(std::string_view RegistryRoot);

// Every CR LF pair, CR, LF and U+2028 becomes one CR; any other character below blank a blank.
std::string NormalizeLineBreaks(std::string_view Text);
// Topic and free texts hold at most this many bytes, wherever they come from (a document, the
// clipboard, the in-place editor, an import): pango takes some 80 bytes per character to measure a
// text, and a text far beyond what anyone reads in a topic would take the memory of the program.
inline constexpr size_t MaxTopicTextBytes = size_t{1} << 20;
// Text up to MaxTopicTextBytes bytes, cut before the character that would pass the limit.
std::string_view CutToTopicTextLimit(std::string_view Text) noexcept;
// Tells the user, through the feedback centre, that a text was cut to the limit.
void ShowTopicTextCutNotice();
// A file name made from a map title: line breaks as blanks, characters not allowed in file
// names removed, trimmed, at most 79 characters; "Mind Map" when nothing is left.
std::string MakeFileNameFromTitle(std::string_view Title);

// Command shapes: whether a command ends the view's interaction before it reads the selection,
// and whether it needs a primary topic afterwards.
enum class TCommandStart : uint8_t { csEndInteraction, csKeepInteraction, csNeedTopic };
// A free label beside its container, or a nested one inside it.
enum class TLabelKind : uint8_t { lkFree, lkNested };
enum class TDirection : uint8_t { dBackward, dForward };
enum class TFlipAxis : uint8_t { faVertical, faHorizontal };
// Whether a topic dragged onto a new parent keeps the shape of its branch.
enum class TBranchPlacement : uint8_t { bpReplace, bpKeepRelative };
// LinkToDocument links the topic itself or a new child of it.
enum class TLinkTarget : uint8_t { ltNode, ltNewChild };
enum class TTitleNotice : uint8_t { tnNotify, tnRequest };
// The keys held when a drag ends.
enum class TDropKeys : uint8_t { dkNone, dkCtrl };

// The placement of new topics in free-form branches: the layout code's free placement unless
// another is installed (a member left empty keeps topics where they were made).
struct TNodePlacement {
  void (*PlaceNewTopic)(TMindMapNode& Node) = nullptr;
  void (*PlaceNewSiblingTopic)(TMindMapNode& Node) = nullptr;
  void (*PlaceNearMainTheme)(TMindMapNode& Node) = nullptr;
  void (*MoveTopicOutOfOverlap)(TMindMapNode& Node) = nullptr;
  void (*PlaceSubtreeTopics)(TMindMapNode& Root) = nullptr;
  void (*PlaceTopicWithSubtree)(TMindMapNode& Root) = nullptr;
  // A free place for a new central theme; false when none is found.
  bool (*FindCentralThemeLocation)(const TMindMap& Map, TFloatPoint& Point) = nullptr;
};
void SetNodePlacement(const TNodePlacement& Placement) noexcept;
const TNodePlacement& NodePlacement() noexcept;

// Asked before a deletion that would leave the map empty, with the question's text; true goes on.
// Without one installed the deletion goes on.
using TConfirmHook = std::function<bool(const std::string& Text)>;
void SetDeleteConfirmation(TConfirmHook Hook);
// The message shown when a copied style does not fit the selected elements.
std::string GetPasteStyleErrorText();

// ---- The view and the observers of a map

// The one view of a map. The map holds a shared reference; the view sets and clears it.
class IMindMapEditor {
 public:
  virtual ~IMindMapEditor() = default;
  virtual bool PaintDragSelection(TCairoContext& Context) = 0;
  virtual void InsertImage() = 0;
  virtual void CancelInteraction() = 0;
  virtual void ShowNoteEditor() = 0;
  virtual void BeginGroupBorderMode() = 0;
  virtual TViewState GetViewState() const = 0;
  virtual void ShowActionBar() = 0;
  virtual bool GetReadOnly() = 0;
  virtual TMindMap* GetMindMap() = 0;
  virtual void Invalidate() = 0;
  virtual void MapTitleChanged() = 0;
  virtual void ViewLinkedImage() = 0;
  virtual void ScrollToElement(TMindMapElement* Element, uint32_t Flags) = 0;
  virtual void MakeNodeVisible(TMindMapElement* Element, uint32_t Flags) = 0;
  virtual void ScrollToMapCenter() = 0;
  virtual void ShowSelection() = 0;
  virtual void SelectionChanged() = 0;
  virtual void SetViewState(const TViewState& State) = 0;
  virtual void EditNodeText(TMindMapNode* Node) = 0;
  // The view takes over the map's pending undo state: it commits it when the text edit ends with
  // a change and cancels it otherwise (TMindMap::CommitUndoableOperation, CancelUndoableOperation).
  virtual void EditNodeTextUndoable(TMindMapNode* Node, std::shared_ptr<TIWUndoState> PendingState) = 0;
  virtual void OpenInplaceEditor(TMindMapText* Text, std::shared_ptr<TIWUndoState> PendingState, bool SelectAll) = 0;
  virtual void StyleSheetChanged(TStyleSheet* Sheet) = 0;
  virtual void LayoutChanged(TMindMapElement* Element) = 0;
  virtual void UpdateToolsVisibility() = 0;
};

// The note panel's editor.
class TCustomModelessEditor {
 public:
  virtual ~TCustomModelessEditor() = default;
  TMindMap* GetMap() const noexcept { return FMap; }
  virtual void SelectionChanged(TMindMapElement* Element) = 0;
  virtual void NoteChanged(TMindMapNode* Node, int Flag) = 0;
  virtual void CommitEdits(TMindMapElement* Element) = 0;
  virtual void Clear() = 0;

 private:
  friend class TMindMap;
  TMindMap* FMap = nullptr;
};

// An outline panel.
class TCustomHierarchyListener : public TCustomModelessEditor {
 public:
  virtual void HierarchyChanged() = 0;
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

  TMindMap* GetMap() const noexcept { return FMap; }

  virtual TFloatRect Bounds() const;
  virtual TMindMapElementType GetElementType() const = 0;
  virtual bool IsEditing() const { return false; }
  virtual bool IsVisible() const { return true; }
  virtual TFloatPoint Position() const;
  virtual void SetPosition(const TFloatPoint& Point);
  virtual void ApplyStyle(const TElementStyle& Style);
  virtual void ClearStyleValues(uint32_t Mask);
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
  virtual void ImageStoreChanged(std::string_view Key, int Change);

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
  void Clear() {
    FormatVersion = -1;
    GuidRead.clear();
  }
};

// A drop position that the drop tests fill and the painter draws.
class TRearrangeMarker {
 public:
  TFloatRect Rect;
  bool StackedVertically = false;
  int Index = 0;
  uint8_t Kind = 0;
  TMindMapNode* Parent = nullptr;
  bool Valid = false;
  void Clear() noexcept {
    Parent = nullptr;
    Valid = false;
  }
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
  void ClearHierarchyListeners() { FHierarchyListeners.clear(); }
  void NotifyNoteChanged(TMindMapNode* Node, int Flag);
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
  void InvalidateLayout() noexcept {
    FDoc.LayoutDirty = true;
    LayoutGenerationChanged();
  }
  // Changes whenever anything that can move, resize, show, hide or restyle an element may have
  // changed; what is derived from the laid-out map (branch boxes, branch borders) holds while it
  // stays. Values are unique across maps, so a new map never shows an old map's generation.
  uint64_t GetLayoutGeneration() const noexcept { return FLayoutGeneration; }
  void LayoutGenerationChanged() noexcept;
  bool IsLayoutDirty() const noexcept { return FDoc.LayoutDirty; }
  bool AreLevelsDirty() const noexcept { return FDoc.LevelsDirty; }
  void SelectionChanged();
  void TitleChanged();
  void HierarchyChanged();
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
  void ImageStoreChanged(TNamedPngSurfaceCache* Store, std::string_view Key, int Change);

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
  // Changes whenever a topic gets another parent; topics keep their level while it stays.
  uint64_t GetHierarchyEpoch() const noexcept { return FHierarchyEpoch; }
  void HierarchyEdited() noexcept {
    ++FHierarchyEpoch;
    LayoutGenerationChanged();
  }

  // Selection. The selection holds elements of one type, except that cross links and parent
  // relations go together; its first entry is the primary element.
  TMindMapElement* GetSelectedElement() const noexcept;
  TMindMapElementType GetSelectedElementType() const;
  TMindMapNode* GetSelectedNode() const;
  TMindMapImage* GetSelectedImage() const;
  TMindMapText* GetSelectedText() const;
  TNodeGroup* GetSelectedNodeGroup() const;
  // A primary cross link or parent relation.
  TMindMapRelation* GetSelectedRelation() const;
  // A primary free text or image.
  TContainedElement* GetSelectedContainedElement() const;
  bool HasMultiSelection() const noexcept { return FDoc.Selection.size() > 1; }
  // The selection list itself when every selected element's type is in Types (an empty selection
  // too), else an empty list. The list changes with the selection: callers that change the map
  // while they walk it take a copy.
  const std::vector<TMindMapElement*>& GetSelection(TMindMapElementTypes Types) const;
  bool SelectionHasType(TMindMapElementTypes Types) const;
  // Appends the selected topics none of whose ancestors is selected: grouped by parent (central
  // themes form one group) in the order each group first appears in the selection, each group in
  // sibling order. Nothing for a selection that holds anything but topics.
  std::vector<TMindMapNode*> GetSelectedRootNodes() const;
  // The GUIDs of the selected root topics in that order, made where missing (which marks the map
  // modified).
  std::vector<std::string> EnsureSelectedRootGuids();
  // The selected root topics are exactly the central themes; false without selected topics.
  bool SelectionHoldsAllCentralThemes() const;
  // The primary element's GUID when it has one; none is made.
  std::string GetSelectedElementGuid() const;
  // The style that sets the font of the element (a topic's or free text's own style; nil for any
  // other element) with the font style bits and size in points it draws with.
  TElementFont GetFontStyleOf(TMindMapElement* Element) const;
  TElementFont GetSelectedFontStyle() const;

  void SelectElement(TMindMapElement* Element);
  void Select(TMindMapElement* Element) { SelectElement(Element); }
  // Deselects a selected element, or adds an unselected one (first for srPrimary); an element of
  // another type than the primary one replaces the selection.
  void ToggleSelected(TMindMapElement* Element, TSelectionRole Role);
  // Makes a selected element primary, or an unselected one the only selection.
  void FocusElement(TMindMapElement* Element);
  // Leaves only the primary element selected and tells the view (nothing else is told).
  void KeepPrimarySelection();
  void ResetSelection();
  // Deselects the elements that are not visible; a single selected element only for ssDeselect.
  void DeselectInvisible(TSingleSelection Single);
  // Removes the free texts and images of Composite from the selection.
  void DeselectContainedElements(TCompositeElement* Composite);
  // Selects the element alone, reveals it and asks for it to be shown; false when none has Guid.
  bool SelectElementByGuid(std::string_view Guid);
  // Selects the topics named (the first alone, the others added), revealed and to be shown.
  void SelectNodesByGuids(const std::vector<std::string>& Guids);
  void NotifyBeforeSelectionChange(TMindMapElement* Element);
  void CommitPendingEdits();
  // Ends every running interaction of the view, then gives the primary selected topic of a loaded
  // map, or nil. Ending the interaction can change the selection (a new topic left empty is
  // deleted), so callers read the selection only after this.
  TMindMapNode* EndEditorInteraction();
  // The rename command: the view opens its in-place editor on the primary topic or free text.
  void EditSelected();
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

  // Hit testing, in map coordinates. HitTest searches the branches of the central themes (the
  // later theme, the later sibling and a descendant win), skipping Exclude itself but not its
  // descendants; with ceInclude the free texts and images of a topic come before its shape.
  TMindMapElement* HitTest(const TFloatPoint& Point, const TMindMapNode* Exclude, TContainedElements Contained) const;
  TMindMapNode* FindTopicAt(const TFloatPoint& Point, const TMindMapNode* Exclude) const;
  // The topic whose collapsed-branch indicator or hidden-topic marker is at Point.
  TMindMapNode* FindNodeAt(const TFloatPoint& Point) const;
  // A free text or image of a visible relation, or the relation whose path is hit; cross links
  // (the last first) before parent relations.
  TMindMapElement* FindRelationAt(const TFloatPoint& Point) const;
  // The topmost group border at Point.
  TNodeGroup* FindNodeGroupAt(const TFloatPoint& Point) const;
  static bool CanCreateCrossLink(const TMindMapNode* Source, const TMindMapNode* Target) noexcept {
    return Source && Target && Source != Target;
  }
  // The topic under Point that the dragged topics (Node among Nodes) may move under, or nil: not
  // a matrix, not the current parent of a dragged topic, not one of them or their descendants.
  TMindMapNode* FindDropParent(TMindMapNode* Node, const std::vector<TMindMapNode*>& Nodes,
                               const TFloatPoint& Point) const;
  // The topic under Point that a dragged free text or image of a topic may move into, or nil;
  // with CtrlDown the element's own topic is refused except for a nested label.
  TMindMapNode* FindContainerDropTarget(TContainedElement* Element, const TFloatPoint& Point, bool CtrlDown) const;

  // Text exchange through the program-wide filer factory. The native kind always writes the whole
  // document.
  std::string SaveToText(TMindMapFormatKind Kind, TMapScope Scope = TMapScope::msWholeMap) const;
  // Clears the map and reads Text with the factory's reader for Kind (no bracket of its own).
  void ReadFromText(std::string_view Text, TMindMapFormatKind Kind);
  // Opens a document: a fresh history, the text read, loaded and not modified. On failure the map
  // is closed, and the exception passes on (fmRaise) or goes to the central handler (fmReport).
  void LoadFromText(std::string_view Text, std::string_view Guid, TFailureMode Failure, TMindMapFormatKind Kind);

  // Clipboard. Copy puts the selected topics (with their branches), images or free texts on the
  // clipboard; it records no undo step, does nothing without a primary element and raises
  // ZADIzuzaVevudurov for any other kind of element.
  void CopyToClipboard();
  // Copies, then deletes the selection as its own "Delete" step; a copy that fails deletes nothing.
  void CutToClipboard();
  // Pastes a selection parcel or OPML text (through the filer factory's clipboard reader) under the
  // selected topic as one "Paste" step; a read that fails leaves the map as it was. Otherwise a
  // picture goes to the view, and plain text becomes a child of the selected topic, or the central
  // theme of an empty map. ZADIzuzaVevudurov when the map has topics but none is selected.
  void Paste();
  // The same, the pasted topics (or a topic of the text) becoming central themes.
  void PasteAsCentralTheme();
  // Makes this map a new document from the clipboard's parcel (taking the copied map's style sheet
  // when it is installed), its picture (stored in the map's image store), or its text as OPML or as
  // a plain-text outline; true when it got at least one topic.
  bool InitFromClipboard();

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
  // Selects the new element and hands it with State to the view's in-place editor; without a view
  // State is committed at once.
  void SelectAndEditNewTopic(TMindMapNode* Node, const std::shared_ptr<TIWUndoState>& State);
  void SelectAndEditNewText(TMindMapText* Text, const std::shared_ptr<TIWUndoState>& State, bool SelectAll);
  void ResetHistory(std::string_view Guid);
  bool CanUndo() const noexcept;
  bool CanRedo() const noexcept;
  std::string GetUndoCaption() const;
  std::string GetRedoCaption() const;
  int GetUndoCount() const noexcept;
  // Undo and redo end the view's interaction, then restore a whole snapshot. A snapshot that
  // cannot be read leaves the map, both stacks and the modified flag as they were, and the
  // error passes on. On an empty stack they do nothing.
  void Undo();
  void Redo();
  TIWUndoManager& GetUndoManager() const noexcept { return *FUndo; }
  // The format of the undo snapshots: by default the filer factory's native writer and reader;
  // a pair set here is used instead (both unset restores the default).
  static void SetSnapshotFormat(TIWMindMapWriterClass Writer, TIWMindMapReaderClass Reader);

  // Structure
  TMindMapNode* NewNode(TMindMapNode* Parent, const TFloatPoint& Position);
  TMindMapNode* CreateCentralTheme(std::string_view Text);
  // A topic made by a reader: appended, in loading state, without notification.
  TMindMapNode* CreateLoadingNode();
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

  // ---- Structure commands: each is one undoable step under its caption.
  void AddChild();
  void AddChildAt(const TFloatPoint& Position);
  void AddSibling();
  void AddSiblingAt(const TFloatPoint& Position);
  void InsertSibling();
  void InsertNode();
  void AddCentralThemeAt(const TFloatPoint& Position);
  TMindMapNode* AddCentralThemeWithText(std::string_view Text);
  TMindMapNode* AddTopicAt(std::string_view Text, const TFloatPoint& Position);
  void AddText(TLabelKind Kind);
  void AddLabel() { AddText(TLabelKind::lkFree); }
  void AddNestedLabel() { AddText(TLabelKind::lkNested); }
  // Always one step of its own, whatever is selected; nil when refused.
  TCrossLink* AddCrossLink(TMindMapNode* Source, TMindMapNode* Target);
  // A group border with a copy of Style around the selected topics; nil unless only topics are
  // selected. The editor asks the user for the style first.
  TNodeGroup* AddNodeGroup(const TNodeGroupStyle& Style);
  // The outline panel records its own steps.
  TMindMapNode* AddChildNode(TMindMapNode* Parent);
  TMindMapNode* AddSiblingNode(TMindMapNode* Node);
  TMindMapNode* InsertSiblingNode(TMindMapNode* Node);
  void ToggleNodeGroupMember(TNodeGroup* Group, TMindMapNode* Node);
  // Asks first when the selection holds every central theme (see SetDeleteConfirmation).
  void DeleteSelection();
  void DeleteKeepChildren();
  // NewIndex counts Node as still present among the new siblings; it is kept within the list.
  void MoveNode(TMindMapNode* Node, TMindMapNode* NewParent, int NewIndex);
  void OrderUp();
  void OrderDown();
  void Reorder(TDirection Direction);
  void ReorderNode(TDirection Direction);
  void ReorderText(TDirection Direction);
  void ReorderNodeGroup(TDirection Direction);
  void SortChildren();
  void Flip(TFlipAxis Axis);
  void Rotate(double Angle);
  void SetCrossLinkEnds(TCrossLink* Link, TMindMapNode* Source, TMindMapNode* Target);
  // The end of a drag of topics onto NewParent (nil: dropped on no topic); commits State.
  void ReparentNodes(TMindMapNode* NewParent, const std::vector<TMindMapNode*>& Nodes,
                     const std::shared_ptr<TIWUndoState>& State, TBranchPlacement Placement);
  // The end of a drag onto the rearrange marker found during it; commits State.
  void DropNodesAtMarker(const std::vector<TMindMapNode*>& Nodes, const std::shared_ptr<TIWUndoState>& State,
                         const TFloatPoint& Point);
  // The end of a drag of free texts and pictures onto Target (nil: onto no element); commits State.
  void ReattachElements(TCompositeElement* Target, const std::vector<TContainedElement*>& Elements,
                        const std::shared_ptr<TIWUndoState>& State, TDropKeys Keys);
  void ShowRestrictedMoveMessage(const std::vector<TMindMapNode*>& Nodes);
  void Collapse();
  void CollapseChildren();
  void Expand();
  void ExpandChildren();
  void FullCollapse();
  void FullExpand();
  void ToggleCollapsed();
  void Hide();
  void HideChildren();
  void FullHide();
  void HideNode(TMindMapNode* Node);
  void Show();
  void ShowChildren();
  void FullShow();
  void ShowNode(TMindMapNode* Node);

  // ---- Content and style commands
  void SetNodeText(TMindMapNode* Node, std::string_view Text, TTextFormat Format);
  void SetAutoNumbering(TAutoNumberingStyle Style);
  void SetStyleSheetKey(std::string_view Key);
  void SetLayout(const TLayoutOptions& Options);
  void SetDefaultWordWrap();
  void SetIcon(std::string_view IconName);
  void RemoveLink();
  TMindMapNode* LinkToDocument(TMindMapNode* Node, std::string_view FileName, TLinkTarget Target);
  void SetCheckboxMode(TCheckboxMode Mode, int Value);
  void ToggleChecked();
  void ResetCheckboxState();
  void SetDate(double Date);
  void ClearDate();
  // Pictures pasted or dropped: a new topic showing the picture, under the primary topic or as a
  // central theme; nil when something else than a topic is selected.
  TMindMapNode* AddImageTopic(std::string_view ImageKey, const TImageSource* Source);
  // A picture above each selected topic; a Scale of 0 or less takes the density scale. Gives the
  // first one, nil when no topic is selected or Name is empty.
  TMindMapImage* AddImage(std::string_view Name, std::string_view Thumbnail, const TImageSource* Source, double Scale,
                          std::string_view Link);
  void ChangeImage(TMindMapImage* Image, std::string_view Name, const TImageSource* Source, std::string_view Link,
                   std::string_view Thumbnail);
  // An empty key removes the selected topics' pictures.
  void SetEmbeddedImage(std::string_view ImageKey, const TImageSource* Source, std::string_view Link);
  void DetachEmbeddedImage();
  void EmbedImage();
  void SetImageClip(uint8_t Clip);
  void TogglePositionLock();
  void SetAlign(TStyleTextAlign Align);
  void SetBorderStyle(TNodeBorderStyle Style);
  void SetBorderWidth(double Width);
  void SetCallout(TTextCalloutStyle Callout);
  void SetFillColor(TColor Color);
  void SetStrokeColor(TColor Color);
  void SetTextColor(TColor Color);
  void SetStrokeStyle(TBorderStrokeStyle Style);
  void SetFontSize(double Size);
  void SetFontStyle(int StyleBit, bool Include);
  void SetFontStyles(TFontStyles Styles);
  void ToggleFontStyle(int StyleBit);
  void SetMinWidth(double Width);
  void SetMinHeight(double Height);
  void SetRelationLineStyle(TRelationLineStyle Style);
  void SetRelationLineWidth(float Width);
  void SetRelationPathStyle(TRelationPathStyle Style);
  void SetSourceArrow(TRelationArrowStyle Arrow);
  void SetTargetArrow(TRelationArrowStyle Arrow);
  void SetGroupBorderStyle(TNodeGroupBorderStyle Style);
  void SetGroupPadding(int Padding);
  void SetConnectionStyle(TMapConnectionStyle Style);
  void SetBackgroundColor(TColor Color);
  void SetCheckboxColor(TColor Color);
  void SetNoteIndicatorColor(TColor Color);
  // Options: bit n stands for map style option n.
  void ClearMapStyleOptions(uint8_t Options);
  void ApplyPaletteColor(int Index);
  void ApplyStylePreset(const TElementStyle& Style);
  void CopyStyle();
  // Raises, before anything changes, when the copied style does not fit every selected element.
  void PasteStyle();
  void ClearStyleValues(uint32_t Mask);
  void ClearCustomization();
  void ClearCustomPath();
  void ToggleCrossLinkAsHierarchy();
  void ToggleBranchBorder();

  // ---- Map search
  const TMindMapSearchData& GetSearchData() const noexcept { return *FSearchData; }
  void SetSearchData(const TMindMapSearchData& Data);
  bool IsSearchActive() const noexcept { return FSearchActive; }
  bool GetSearchNotes() const noexcept { return FSearchNotes; }
  void SetSearchNotes(bool Value);
  void RunSearch();
  int GetSearchResultCount() const noexcept { return static_cast<int>(FDoc.SearchResults.size()); }
  TMindMapElement* GetSearchResult(int Index) const;
  const std::vector<TMindMapElement*>& SearchResults() const noexcept { return FDoc.SearchResults; }
  // Fired at the end of every search run.
  std::function<void(TMindMap& Sender)> OnSearchChanged;

 private:
  friend class TMindMapNode;
  void CreateStyles();
  void BindStyles();
  void MapStyleChanged();
  void StyleDefaultsChanged();
  void DispatchChanges(TMindMapChanges Flags);
  // Calls F for each listener of a snapshot of the list, skipping those removed meanwhile.
  void ForEachHierarchyListener(const std::function<void(TCustomHierarchyListener&)>& F);
  void FreeAllContent();
  // Makes the first central theme the main one when there is none.
  void SettleMainCentralTheme() noexcept;
  void ReleaseUnusedSurfaces();
  std::string TakeSnapshot();
  void ReadSnapshot(std::string_view Snapshot);
  void RestoreSnapshot(std::string_view Snapshot);
  void SwapDocument(TMindMap& Other);
  void RestoreUndoState(TIWUndoState& State);
  // Removes an element about to be freed from the selection and the search results.
  void ForgetElement(TMindMapElement* Element);
  void ForgetContainedElements(TCompositeElement& Composite);
  // Runs a command on the typed selection: nothing when it is empty or of another kind.
  void RunOnSelection(TMindMapElementTypes Types, std::string_view Caption, TCommandStart Start,
                      const std::function<void(TMindMapElement&)>& Apply);
  // The node-recorded shape: records when a topic is primary, then runs on the selected topics.
  void RunOnSelectedNodes(std::string_view Caption, const std::function<void(TMindMapNode&)>& Apply);
  // The topic-gated shape.
  void RunOnSelectedNodesGated(std::string_view Caption, const std::function<void(TMindMapNode&)>& Apply);
  void SetMapStyleOption(int Option, const std::function<void(TMindMapStyle&)>& Set);
  void LeaveCentralThemes(TMindMapNode* Node, TTitleNotice Notice);
  void TwoPhaseAdd(std::string_view Caption, const std::function<TMindMapNode*()>& Create);
  void SearchContainedElements(TCompositeElement& Composite);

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
  };
  TDocumentState FDoc;

  std::unique_ptr<TIWUndoManager> FUndo;
  std::shared_ptr<TIWUndoState> FPendingUndo;
  bool FLoaded = false;
  bool FModified = false;
  TLoadState FLoadState = TLoadState::lsNormal;
  int FUpdateCount = 0;
  TMindMapChanges FChangeFlags = 0;
  uint64_t FHierarchyEpoch = 1;
  uint64_t FLayoutGeneration = 0;
  bool FRelayoutRunning = false;
  bool FInteractionRunning = false;
  bool FCommitRunning = false;
  int FElementMoveCount = 0;
  int FTextMoveCount = 0;
  std::shared_ptr<IMindMapEditor> FEditor;
  TCustomModelessEditor* FModelessEditor = nullptr;
  std::vector<TCustomHierarchyListener*> FHierarchyListeners;
  std::shared_ptr<IFullSizeImageResolver> FImageResolver;
  TNamedPngSurfaceCache* FImageCache = nullptr;
  std::unique_ptr<TCustomImageStoreObserver> FImageObserver;
  std::unique_ptr<TStyleManagerObserver> FStyleObserver;
  std::vector<TMindMapElement*> FEmptyList;
  std::unique_ptr<TMindMapSearchData> FSearchData;
  bool FSearchActive = false;
  bool FSearchNotes = false;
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

// Drag support of the map editor. The drop-position test of the layout code fills the rearrange
// marker for topics dragged to Point; when it finds none (or none is installed) the marker is
// cleared and hidden.
using TRearrangeMarkerTest = bool (*)(TMindMap& Map, TMindMapNode* Node, const std::vector<TMindMapNode*>& Nodes,
                                      const TFloatPoint& Point);
void SetRearrangeMarkerTest(TRearrangeMarkerTest Test) noexcept;
void UpdateRearrangeMarker(TMindMap& Map, TMindMapNode* Node, const std::vector<TMindMapNode*>& Nodes,
                           const TFloatPoint& Point);
// Shows the label insertion marker over the nested label of Text's container under Point, when
// Text is a nested label; hides it otherwise.
void FindContainerTextDropMarker(TMindMap& Map, TMindMapText* Text, const TFloatPoint& Point);

}  // namespace iw
