// The map canvas without its window: one map document painted through a painter into a back
// buffer, the zoom steps and the mapping between map units and client pixels, scrolling with the
// origin kept near the map, and the input rules for mouse, keys and wheel. The GTK widget converts
// its events and hands them here; tests drive this class without a display. The viewer owns one
// collaborator per concern (coordinates and zoom, scrolling, the back buffer, input dispatch,
// selection commands) and hands them out; the buffer and the input get only the pieces they work
// on and ask the viewer through the narrow hosts they declare.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/ElementMover.h"
#include "editor/InfiniteScrollWindow.h"
#include "editor/MapPainters.h"
#include "editor/SnapEngines.h"
#include "editor/ViewBuffer.h"
#include "editor/ViewCompanions.h"
#include "editor/ViewHints.h"
#include "editor/ViewInput.h"
#include "editor/ViewModes.h"
#include "editor/ViewScrolling.h"
#include "editor/ViewSelectionCommands.h"
#include "editor/ViewTransform.h"
#include "foundation/Timers.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "platform/MainLoop.h"

namespace iw {

class TCairoContext;
class TMapPicture;
class TMapSlide;
class TMindMapStorage;
class TNodeCreatorTools;
enum class TToolId : uint8_t;

class TMindMapViewer : public IMindMapEditor, private IViewBufferHost, private IViewInputHost {
 public:
  TMindMapViewer();
  ~TMindMapViewer() override;

  TMindMap& MindMap() noexcept { return *FMap; }
  const TMindMap& MindMap() const noexcept { return *FMap; }

  // The commands that end a drag; nil restores the basic ones.
  void SetMoveDrops(IMoveDropCommands* Drops);

  // ---- The scroll window: the buffer pixel (0, 0) shows the content coordinate ScrollOrigin; the
  // window's host (the widget) repaints, takes the cursor and the hint.
  TInfiniteScrollWindow& ScrollWindow() noexcept { return FScrolling.Window(); }
  const TInfiniteScrollWindow& ScrollWindow() const noexcept { return FScrolling.Window(); }

  // ---- Coordinates: client = map × Scale − ScrollOrigin.
  const TViewTransform& Transform() const noexcept { return FTransform; }

  // ---- Zoom
  void SetZoom(double Z);
  // The map point under C stays under C.
  void ZoomAt(const TFloatPoint& C, double Z) override;
  void ZoomAtSelection(double Z);
  void ZoomIn();
  void ZoomOut();
  void ZoomToFit();
  // Integer map rectangle; MaxZoom > 0.1 limits the zoom.
  void ZoomToRect(const TRect& R, TScrollMotion Motion, double MaxZoomLimit);

  // The program-wide editor scale factor (0.25 .. 4); a change rescales every live viewer.
  static double EditorScaleFactor() noexcept;
  static void SetEditorScaleFactor(double F);
  void RescaleKeepCenter();

  // ---- Scrolling
  void ScrollBy(TPoint Delta, TScrollMotion Motion);
  void CenterOnMapPoint(const TFloatPoint& P, TScrollMotion Motion);
  void ScrollToSelectedElement();

  // ---- Painting: the back buffer fills the client area of a context of the client's size, or
  // only the part that is due when the rest still shows what it did.
  TViewBuffer& Buffer() noexcept { return FBuffer; }

  // ---- Selection commands of the view
  // Selects every element of a kind: all topics, the images in topics, the free texts, the cross
  // links, or all relations; then shows the selection.
  void SelectAllOfKind(TSelectAllKind Kind);
  // Selects the topics the map search marked.
  void SelectSearchMatches();

  // ---- Copies to the clipboard; each ends the interaction first (IWMindMapViewerCopy.cpp).
  // The whole map or the selected branches as a picture with 30 units of margin; raises "No topics
  // selected" for branches when no topic is selected.
  void CopyAsImage(TMapScope Scope);
  // The whole map, or the selected branches, as a plain-text outline; the map as OPML text. A
  // format without a registered writer raises the filer factory's error.
  void CopyAsOutline();
  void CopyBranchAsOutline();
  void CopyAsOpml(TMapScope Scope);

  // ---- Modes; the pick modes (CrossLinkSource, EditedGroupBorder) are the editing layer's.
  const TViewModes& Modes() const noexcept { return FModes; }
  bool ReadOnly() const noexcept { return FModes.ReadOnly; }
  void SetReadOnly(bool Value);
  bool SlideMode() const noexcept { return FModes.SlideMode; }
  void SetSlideMode(bool Value);
  bool InlineEditing() const noexcept { return FModes.InlineEditing; }
  void SetInlineEditing(bool Value);
  bool ToolsVisible() const noexcept { return FModes.ToolsVisible; }
  TMapSlide* FocusedSlide() const noexcept { return FModes.FocusedSlide; }
  void SetFocusedSlide(TMapSlide* Slide);
  bool SlideFocus() const noexcept { return FModes.SlideFocus; }
  void SetSlideFocus(bool Value);
  bool ShowStorageOverlay() const noexcept { return FModes.ShowStorageOverlay; }
  void SetShowStorageOverlay(bool Value);

  // ---- Input. Points are client pixels. Presses, moves, releases and keys come here first, for
  // the editing layer's tools; the wheel, the gestures and the hover go to the input dispatch.
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  // True when the key was used.
  virtual bool KeyDown(uint8_t Key, TShiftState Shift);
  TViewInput& Input() noexcept { return FInput; }
  // Ends everything that runs: animation, drags, pans, the rubber band, pick modes, timers.
  void CancelInteraction() override;
  // The system's double-click time in ms (the deselect and hold delays derive from it).
  void SetDoubleClickTime(int Ms);

  // ---- Companions (tests and the widget read them)
  TMindMapElementMover& Mover() noexcept { return *FMover; }
  TSnapEngine& SnapEngine() noexcept { return FSnapEngine; }
  TMindMapScroller& Scroller() noexcept { return FScrolling.Panner(); }
  TDragSelector& DragSelector() noexcept { return *FDragSelector; }
  TScrollAnimator& ScrollAnimator() noexcept { return FScrolling.Animator(); }
  TAutoFocuser& AutoFocuser() noexcept { return FAutoFocuser; }

  // ---- Events
  std::function<void(TMindMapViewer& Sender)> OnZoomChanged;
  std::function<void(TMindMapViewer& Sender)> OnExitModeRequest;
  std::function<void(TMindMapViewer& Sender)> OnInlineEditingChanged;
  std::function<void(TMindMapViewer& Sender)> OnFirstSlide;
  std::function<void(TMindMapViewer& Sender)> OnNextSlide;
  std::function<void(TMindMapViewer& Sender)> OnPreviousSlide;
  std::function<void(TMindMapViewer& Sender)> OnMapTitleChanged;
  std::function<void(TStyleSheet* Sheet)> OnStyleSheetChanged;
  std::function<void(TMindMapViewer& Sender)> OnAutoFocusChanged;
  // A popup menu to show at a client point, run later on the main loop.
  std::function<void(TMindMapViewer& Sender, TViewPopup Popup, TPoint ClientPoint)> OnPopupMenu;
  // The platform asks for the context menu (a right click): OnPopupMenu with it, later.
  void ContextMenuRequested(TPoint ClientPoint) { RequestPopup(TViewPopup::vpContext, ClientPoint); }
  // Requests to the window around the view, each run later on the main loop: show the note page,
  // show the icon page, set the date of the selected topic (DateIcon: from its date badge's icon),
  // follow the map or document link in LinkToFollow.
  std::function<void(TMindMapViewer& Sender)> OnShowNotePage;
  std::function<void(TMindMapViewer& Sender)> OnShowIconPage;
  std::function<void(TMindMapViewer& Sender, TDateClick Click)> OnSetDate;
  std::function<void(TMindMapViewer& Sender)> OnFollowMapLink;
  // A web address of a topic to open, answering why it could not be opened ("" when it was); a
  // link that cannot be followed, with the reason, run later on the main loop (the owner offers to
  // remove it when its target is gone); a voice memo to play.
  std::function<std::string(TMindMapViewer& Sender, const std::string& Url)> OnOpenUrl;
  std::function<void(TMindMapViewer& Sender, TMindMapNode& Topic, const std::string& Message, TLinkFault Fault)>
      OnLinkError;
  std::function<void(TMindMapViewer& Sender, TMindMapNode& Topic)> OnPlayVoiceMemo;
  // The link of Topic could not be followed: OnLinkError, later, while Topic still has a link.
  void ReportLinkError(TMindMapNode& Topic, std::string Message, TLinkFault Fault) override;
  // The answer "Remove Link" to OnLinkError: Topic becomes the selection and loses its link (one
  // undo step). A read-only map keeps it.
  void RemoveTopicLink(TMindMapNode& Topic);
  // The open document, nil in a plain viewer.
  TMindMapStorage* DocumentStorage() const override { return nullptr; }
  // The link handed over by the last click on a map or document link.
  const TDiagramLink& LinkToFollow() const noexcept { return *FLinkToFollow; }

  // ---- The map's view
  bool PaintDragSelection(TCairoContext& Context) override;
  TViewState GetViewState() const override;
  bool GetReadOnly() override { return FModes.ReadOnly; }
  TMindMap* GetMindMap() override { return FMap.get(); }
  void Invalidate() override;
  void MapTitleChanged() override;
  // Flags other than 0 animate.
  void ScrollToElement(TMindMapElement* Element, TScrollMotion Motion) override;
  void MakeNodeVisible(TMindMapElement* Element, TScrollMotion Motion) override;
  void ScrollToMapCenter() override;
  void ShowSelection() override;
  void SelectionChanged() override;
  void SetViewState(const TViewState& State) override;
  void StyleSheetChanged(TStyleSheet* Sheet) override;
  void LayoutChanged(TMindMapElement* Element) override;
  void PrepareKeptDocument(const TMindMap& Kept) override;

  // ---- The view's commands, filled in by the editing layer
  // Also what a picture pasted into the map becomes.
  virtual void InsertImage() {}
  virtual void ShowNoteEditor();
  void BeginGroupBorderMode() override {}
  virtual void ShowActionBar() {}
  void ViewLinkedImage() override {}
  void UpdateToolsVisibility() override;

  // ---- Text editing
  // The rename command: ends the interaction, keeps only the primary selection and opens the text
  // of the primary topic or free text for editing when it is visible.
  void EditSelected() override;
  // Opens the text of the topic or free text a command made for editing (AddChild, AddLabel, ...);
  // the edit takes the command's pending step over. Nothing made: nothing opens.
  void EditNewText(TNewTextEdit Edit) override;
  // The in-place editor of the editing layer. A plain viewer has none: an edit of a topic's text
  // does nothing, and a new element keeps its text, its pending step recorded at once.
  virtual void EditNodeText(TMindMapNode*) {}
  // The editor takes the pending step over: it commits it when the text edit ends with a change
  // and cancels it otherwise (TMindMap::CommitUndoableOperation, CancelUndoableOperation).
  virtual void EditNodeTextUndoable(TMindMapNode*, std::shared_ptr<TIWUndoState> State);
  // Without a pending step the edit records one of its own.
  virtual void OpenInplaceEditor(TMindMapText*, std::shared_ptr<TIWUndoState> State, bool SelectAll);

  // Filled in by the editing layer.
  void CloseInplaceEditor() override {}
  // Ends an in-place edit as Enter would, its text going into the map.
  virtual void CommitInplaceEdit() {}
  void EndCrossLinkMode() override { FModes.CrossLinkSource = nullptr; }
  void EndGroupBorderMode() override { FModes.EditedGroupBorder = nullptr; }
  virtual void EditorOptionsChanged();
  bool IsWriteLocked() override { return false; }
  // A click on a topic's check box; true when the editing layer handled it.
  bool ClickCheckbox(TMindMapNode&, int /*X*/, int /*Y*/) override { return false; }
  // The tool handles of the editing layer; nil in a plain viewer.
  TNodeCreatorTools* GetNodeCreatorTools() override { return nullptr; }
  // The long-press menu of a tool handle at map point P: word wrap applies the default wrap, the
  // collapse, hide and rotate handles ask for their popup menus.
  void ShowToolMenu(TToolId Id, const TFloatPoint& P);

 protected:
  // Drawn over the map after the painter, in map units: the rubber band, and the editing layer's
  // overlays.
  void PaintOverlays(TCairoContext& C) override;

  // The editing layer sets its pick modes here.
  TViewModes FModes;

 private:
  // Scrolls without animation so that map point M shows at client point C.
  void ScrollMapPointTo(const TFloatPoint& M, const TFloatPoint& C);
  void Post(std::function<void()> Call);
  // The input's requests to the window around the view.
  void RequestIconPage() override;
  void RequestDate(TDateClick Click) override;
  void RequestVoiceMemo(TMindMapNode& Topic) override;
  std::string RequestUrl(const std::string& Url) override;
  void RequestMapLink(const TDiagramLink& Link) override;
  void RequestExitMode() override;
  void RequestSlide(TSlideStep Step) override;
  void RequestPopup(TViewPopup Popup, TPoint ClientPoint) override;

  std::unique_ptr<TMindMap> FMap;
  std::unique_ptr<TDiagramLink> FLinkToFollow;
  TPostTarget FPostTarget;
  TSnapEngine FSnapEngine;
  TViewScrolling FScrolling;
  TViewTransform FTransform;
  TViewBuffer FBuffer{{*FMap, FModes, FScrolling, FTransform, FMover, FSnapEngine, FAutoFocuser, *this, *this}};
  std::unique_ptr<TMindMapElementMover> FMover;
  std::unique_ptr<TDragSelector> FDragSelector;
  TAutoFocuser FAutoFocuser;
  TViewSelectionCommands FSelection{*FMap};
  TViewInput FInput{{*FMap, FModes, FTransform, FScrolling, FMover, *FDragSelector, FSelection, FBuffer, *this}};
};

// The live viewers, told of option changes and rescaling.
const std::vector<TMindMapViewer*>& EditorInstances();

}  // namespace iw
