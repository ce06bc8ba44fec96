// The map document: the element base classes, the map object with its update bracket and the
// interfaces through which it reaches its view, plus the module's small services (view state,
// darkened colours, picture size limit, image links, the note-whitespace setting).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Editable.h"
#include "foundation/Float2D.h"
#include "model/MindMapStyling.h"
#include "model/ModelServices.h"
#include "platform/Pictures.h"

namespace iw {

class ICairoContext;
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

// Zoom in percent and the scroll origin of the view, stored with the document.
struct TViewState {
  int Zoom = 100;
  int X = 0;
  int Y = 0;
  bool HasPosition = false;
  friend bool operator==(const TViewState&, const TViewState&) = default;
};
void InitScrollState(TViewState& State) noexcept;

// Hue, luminance and saturation on the 0..240 scale, with the integer rounding of the platform's
// colour functions so that derived colours match those of documents made elsewhere.
struct THlsColor {
  int Hue = 0;
  int Luminance = 0;
  int Saturation = 0;
};
THlsColor ColorRGBToHLS(TColor Color) noexcept;
TColor ColorHLSToRGB(int Hue, int Luminance, int Saturation) noexcept;
// The colour with its luminance halved; strokes are derived from fills with it.
TColor DarkenColor(TColor Color) noexcept;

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
// A file name made from a map title: line breaks as blanks, characters not allowed in file
// names removed, trimmed, at most 79 characters; "Mind Map" when nothing is left.
std::string MakeFileNameFromTitle(std::string_view Title);

// ---- The view and the observers of a map

// The one view of a map. The map holds a shared reference; the view sets and clears it.
class IMindMapEditor {
 public:
  virtual ~IMindMapEditor() = default;
  virtual bool PaintDragSelection(ICairoContext& Context) = 0;
  virtual void InsertImage() = 0;
  virtual void CancelInteraction() = 0;
  virtual void ShowNoteEditor() = 0;
  virtual void BeginGroupBorderMode() = 0;
  virtual void GetViewState(TViewState& State) = 0;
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
  virtual void EditNodeTextUndoable(TMindMapNode* Node, void* PendingState) = 0;
  virtual void OpenInplaceEditor(TMindMapText* Text, void* PendingState, bool SelectAll) = 0;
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

  virtual void GetBounds(TFloatRect& Rect) const;
  virtual TMindMapElementType GetElementType() const = 0;
  virtual bool IsEditing() const { return false; }
  virtual bool IsVisible() const { return true; }
  virtual void GetPosition(TFloatPoint& Point) const;
  virtual void SetPosition(const TFloatPoint& Point);
  virtual void ApplyStyle(const TElementStyle& Style);
  virtual void ClearStyleValues(uint32_t Mask);
  virtual void ClearStyle();
  virtual void CollectImageKeys(std::vector<std::string>& Keys) const;
  virtual bool HitTest(const TFloatPoint& Point) const;
  virtual void SetColor(TColor Color);

  // The same as values.
  TFloatRect Bounds() const {
    TFloatRect R;
    GetBounds(R);
    return R;
  }
  TFloatPoint Position() const {
    TFloatPoint P;
    GetPosition(P);
    return P;
  }

  // The element's GUID, made on the first request (which marks the map modified).
  const std::string& GetGuid();
  const std::string& GetStoredGuid() const noexcept { return FGuid; }
  void SetGuid(std::string Guid) { FGuid = std::move(Guid); }
  bool HasGuid() const noexcept { return !FGuid.empty(); }
  bool IsGuid(std::string_view Text) const noexcept { return FGuid == Text; }
  bool IsRelation() const;

 protected:
  // Cleared while an element is destroyed by its map so that it reports nothing any more.
  TMindMap* FMap;

 private:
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
  void GetFullBounds(TFloatRect& Rect) const;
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
  void GetAbsolutePosition(TFloatPoint& Point) const;
  void SetAbsolutePosition(const TFloatPoint& Point);
  int GetIndex() const noexcept;

  bool IsVisible() const override;
  void GetPosition(TFloatPoint& Point) const override { GetAbsolutePosition(Point); }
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

// ---- Small classes of the document

// What a map knows about the file it came from.
class TDocumentInfo {
 public:
  int FormatVersion = -1;
  std::string GuidRead;
  std::string GuidToWrite;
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
  void InitNew(std::string_view CentralThemeText, std::string_view Guid, bool CreateCentralTheme);
  void MarkLoaded();
  bool IsLoaded() const noexcept { return FLoaded; }
  bool IsModified() const noexcept { return FModified; }
  void SetModified(bool Value) noexcept { FModified = Value; }
  // 0 normal, 1 reading a document, 2 reading a pasted selection.
  uint8_t GetLoadState() const noexcept { return FLoadState; }
  void SetLoadState(uint8_t Value) noexcept { FLoadState = Value; }
  bool IsLoading() const noexcept { return FLoadState != 0; }

  // Elements
  int GetNodeCount() const noexcept { return static_cast<int>(FNodes.size()); }
  TMindMapNode* GetNode(int Index) const;
  int IndexOfNode(const TMindMapNode* Node) const noexcept;
  bool ContainsNode(const TMindMapElement* Element) const noexcept;
  int GetCentralThemeCount() const noexcept { return static_cast<int>(FCentralThemes.size()); }
  TMindMapNode* GetCentralTheme(int Index) const;
  const std::vector<TMindMapNode*>& CentralThemes() const noexcept { return FCentralThemes; }
  int GetCrossLinkCount() const noexcept { return static_cast<int>(FCrossLinks.size()); }
  TCrossLink* GetCrossLink(int Index) const;
  int GetNodeGroupCount() const noexcept { return static_cast<int>(FNodeGroups.size()); }
  TNodeGroup* GetNodeGroup(int Index) const;

  // Lookups
  TMindMapNode* FindNodeById(int Id) const noexcept;
  TMindMapNode* FindNodeByGuid(std::string_view Guid) const noexcept;
  TMindMapElement* FindElementByGuid(std::string_view Guid) const noexcept;
  void GetUsedIcons(std::vector<std::string>& Names) const;
  void GetUsedImageKeys(std::vector<std::string>& Keys) const;
  bool HasImages() const;
  bool HasCrossLinkBetween(const TMindMapNode* A, const TMindMapNode* B) const noexcept;

  // Title and identity
  std::string GetTitle();
  std::string GetSingleLineTitle();
  bool HasCustomTitle() const noexcept { return !FTitle.empty(); }
  void SetTitle(std::string_view Title);
  std::string GetMainCentralThemeText() const;
  std::string GetSuggestedFileName();
  void SetDocumentGuid(std::string_view Guid);
  void EnsureDocumentGuid();
  TDocumentInfo& GetDocumentInfo() noexcept { return FDocumentInfo; }

  TMindMapNode* GetMainCentralTheme();
  void SetMainCentralTheme(TMindMapNode* Node);
  uint8_t GetAutoNumberingStyle() const noexcept { return FAutoNumberingStyle; }
  void SetAutoNumberingStyle(uint8_t Style);

  // View state
  void GetViewState(TViewState& State);
  void SetViewState(const TViewState& State);

  // Position and bounds
  void GetCenter(TFloatPoint& Point) const;
  void GetBounds(bool All, TFloatRect& Rect) const;
  static void AddMargin30(const TFloatRect& Rect, TFloatRect& Result) noexcept;
  static void AddMargin18(const TFloatRect& Rect, TFloatRect& Result) noexcept;

  // Attachments
  TNamedPngSurfaceCache* GetImageCache() const noexcept { return FImageCache; }
  void SetImageCache(TNamedPngSurfaceCache* Cache);
  void SetEditor(std::shared_ptr<IMindMapEditor> Editor) { FEditor = std::move(Editor); }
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
  void InvalidateLayout() noexcept { FLayoutDirty = true; }
  bool IsLayoutDirty() const noexcept { return FLayoutDirty; }
  bool AreLevelsDirty() const noexcept { return FLevelsDirty; }
  void SelectionChanged();
  void TitleChanged();
  void HierarchyChanged();
  void CentralThemesChanged();
  void SearchContentChanged();
  void MakeSelectionVisible();

  // Styles
  TStyleSheet* GetStyleSheet() const noexcept { return FStyleSheet; }
  void SetStyleSheet(TStyleSheet* Sheet);
  void ApplyStyleSheet(TStyleSheet* Sheet);
  TMindMapStyle& GetMapStyle() const noexcept { return *FMapStyle; }
  TLeveledMindMapStyle& GetLeveledStyle() const noexcept { return *FLeveledStyle; }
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
  void HierarchyEdited() noexcept { ++FHierarchyEpoch; }

  // Selection
  TMindMapElement* GetSelectedElement() const noexcept;
  TMindMapElementType GetSelectedElementType() const;
  TMindMapNode* GetSelectedNode() const;
  const std::vector<TMindMapElement*>& GetSelection(TMindMapElementTypes Types) const;
  void SelectElement(TMindMapElement* Element);
  void ToggleSelected(TMindMapElement* Element, bool AsPrimary);
  void ResetSelection();
  void NotifyBeforeSelectionChange(TMindMapElement* Element);
  void CommitPendingEdits();
  TMindMapNode* EndEditorInteraction();
  void RevealNode(TMindMapNode* Node);
  TMindMapNode* GetHotNode() const noexcept { return FHotNode; }
  void SetHotNode(TMindMapNode* Node);
  TRearrangeMarker& GetRearrangeMarker() noexcept { return FRearrangeMarker; }
  TRearrangeMarker& GetLabelInsertionMarker() noexcept { return FLabelInsertionMarker; }

  // Undo
  bool IsReadOnly() const;
  void RecordUndo(std::string_view Caption);
  void PushUndo(std::string_view Caption);
  void ResetHistory(std::string_view Guid);
  bool CanUndo() const noexcept;
  bool CanRedo() const noexcept;
  std::string GetUndoCaption() const;
  int GetUndoCount() const noexcept;
  void Undo();
  void Redo();
  TIWUndoManager& GetUndoManager() const noexcept { return *FUndo; }
  // The native format installs how the whole document is written to a snapshot and read back from
  // one (after the map was cleared).
  using TSnapshotWriter = std::function<std::string(TMindMap& Map)>;
  using TSnapshotReader = std::function<void(TMindMap& Map, const std::string& Snapshot)>;
  static void SetSnapshotFormat(TSnapshotWriter Writer, TSnapshotReader Reader);

  // Structure
  TMindMapNode* NewNode(TMindMapNode* Parent, const TFloatPoint& Position);
  TMindMapNode* CreateCentralTheme(std::string_view Text);
  // A topic made by a reader: appended, in loading state, without notification.
  TMindMapNode* CreateLoadingNode();
  void DeleteNode(TMindMapNode* Node);
  void DeleteContainedElement(TContainedElement* Element);
  void DetachNode(TMindMapNode* Node);
  void RebuildCentralThemes();
  TCrossLink* AddCrossLink(TMindMapNode* Source, TMindMapNode* Target);
  void DeleteCrossLink(TCrossLink* Link);
  void RemoveDanglingCrossLinks();

 private:
  friend class TMindMapNode;
  void CreateStyles();
  void MapStyleChanged();
  void StyleDefaultsChanged();
  void DispatchChanges();
  // Calls F for each listener of a snapshot of the list, skipping those removed meanwhile.
  void ForEachHierarchyListener(const std::function<void(TCustomHierarchyListener&)>& F);
  void FreeAllContent();
  void ReleaseUnusedSurfaces();
  std::string TakeSnapshot();
  void RestoreUndoState(TIWUndoState& State);

  bool FRelayoutRunning = false;
  int FElementMoveCount = 0;
  uint8_t FAutoNumberingStyle = 0;
  bool FInteractionRunning = false;
  std::vector<TMindMapNode*> FCentralThemes;
  bool FCommitRunning = false;
  std::vector<std::unique_ptr<TCrossLink>> FCrossLinks;
  std::string FTitle;
  std::unique_ptr<TLeveledMindMapStyle> FLeveledStyle;
  TDocumentInfo FDocumentInfo;
  TMindMapNode* FHotNode = nullptr;
  TViewState FViewState;
  std::vector<TMindMapElement*> FEmptyList;
  bool FLoaded = false;
  std::shared_ptr<IFullSizeImageResolver> FImageResolver;
  uint64_t FHierarchyEpoch = 1;
  std::vector<TCustomHierarchyListener*> FHierarchyListeners;
  TNamedPngSurfaceCache* FImageCache = nullptr;
  std::unique_ptr<TCustomImageStoreObserver> FImageObserver;
  int FTextMoveCount = 0;
  TRearrangeMarker FLabelInsertionMarker;
  uint8_t FLoadState = 0;
  TMindMapChanges FChangeFlags = 0;
  TMindMapNode* FMainCentralTheme = nullptr;
  std::shared_ptr<IMindMapEditor> FEditor;
  TCustomModelessEditor* FModelessEditor = nullptr;
  bool FModified = false;
  bool FLayoutDirty = true;
  std::vector<std::unique_ptr<TNodeGroup>> FNodeGroups;
  std::vector<std::unique_ptr<TMindMapNode>> FNodes;
  bool FLevelsDirty = true;
  TRearrangeMarker FRearrangeMarker;
  std::vector<TMindMapElement*> FSearchResults;
  std::vector<TMindMapElement*> FSelection;
  std::unique_ptr<TMindMapStyle> FMapStyle;
  std::unique_ptr<TStyleManagerObserver> FStyleObserver;
  TStyleSheet* FStyleSheet = nullptr;
  std::unique_ptr<TIWUndoManager> FUndo;
  int FUpdateCount = 0;
};

// Pairs BeginUpdate with EndUpdate on every path.
class TMapUpdate {
 public:
  explicit TMapUpdate(TMindMap& Map) : FMap(Map) { FMap.BeginUpdate(); }
  ~TMapUpdate() { FMap.EndUpdate(); }
  TMapUpdate(const TMapUpdate&) = delete;
  TMapUpdate& operator=(const TMapUpdate&) = delete;

 private:
  TMindMap& FMap;
};

}  // namespace iw
