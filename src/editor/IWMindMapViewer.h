// The map canvas without its window: one map document painted through a painter into a back
// buffer, the zoom steps and the mapping between map units and client pixels, scrolling with the
// origin kept near the map, and the input rules for mouse, keys and wheel. The GTK widget converts
// its events and hands them here; tests drive this class without a display. The viewer owns one
// collaborator per concern (coordinates and zoom, scrolling, the back buffer, input dispatch,
// selection commands) and forwards to them.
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

// Which part of a topic's date a click hit.
enum class TDateClick : uint8_t { dcDate, dcDateIcon };

// The popup menus the view asks the window around it to show: the context menu of the map, and
// the long-press menus of the collapse, hide and rotate handles.
enum class TViewPopup : uint8_t { vpContext, vpCollapseExpand, vpHideShow, vpRotateFlip };
// Why a link could not be followed: its target is gone (removing the link is worth offering), or
// the target is there and nothing could show it (the link is good).
enum class TLinkFault : uint8_t { lfTargetGone, lfCannotShow };

class TMindMapViewer : public IMindMapEditor {
 public:
  TMindMapViewer();
  ~TMindMapViewer() override;

  TMindMap& MindMap() noexcept { return *FMap; }
  const TMindMap& MindMap() const noexcept { return *FMap; }

  // The painter; a plain one until another is set. Never nil.
  void SetPainter(std::shared_ptr<IMapPainter> Painter) { FBuffer.SetPainter(std::move(Painter)); }
  IMapPainter& Painter() const noexcept { return FBuffer.Painter(); }
  // The commands that end a drag; nil restores the basic ones.
  void SetMoveDrops(IMoveDropCommands* Drops);

  // ---- The scroll window: the buffer pixel (0, 0) shows the content coordinate ScrollOrigin.
  TInfiniteScrollWindow& ScrollWindow() noexcept { return FScrolling.Window(); }
  void SetHost(IScrollWindowHost* Host) noexcept { ScrollWindow().SetHost(Host); }
  IScrollWindowHost* GetHost() const noexcept { return FScrolling.Window().GetHost(); }
  TPoint ScrollOrigin() const noexcept { return FScrolling.Window().ScrollOrigin(); }
  void SetScrollOrigin(TPoint P) { ScrollWindow().SetScrollOrigin(P); }
  void OffsetOrigin(TPoint Delta) { ScrollWindow().OffsetOrigin(Delta); }
  int ClientWidth() const noexcept { return FScrolling.Window().ClientWidth(); }
  int ClientHeight() const noexcept { return FScrolling.Window().ClientHeight(); }
  // The window's client area changed: the buffer follows it, the origin stays.
  void Resize(int Width, int Height) { ScrollWindow().Resize(Width, Height); }
  bool BufferDirty() const noexcept { return FScrolling.Window().BufferDirty(); }
  void ClearBufferDirty() noexcept { ScrollWindow().ClearBufferDirty(); }

  // ---- Coordinates: client = map × Scale − ScrollOrigin.
  double Zoom() const noexcept { return FTransform.Zoom(); }
  double Scale() const noexcept { return FTransform.Scale(); }
  double BaseScale() const noexcept { return FTransform.BaseScale(); }
  double DpiFactor() const noexcept { return FTransform.DpiFactor(); }
  TFloatPoint MapToClient(const TFloatPoint& P) const noexcept { return FTransform.MapToClient(P); }
  TFloatPoint ClientToMap(const TFloatPoint& P) const noexcept { return FTransform.ClientToMap(P); }
  TFloatRect MapRectToClient(const TFloatRect& R) const noexcept { return FTransform.MapRectToClient(R); }
  TFloatRect VisibleMapRect() const noexcept { return FTransform.VisibleMapRect(); }

  // ---- Zoom
  void SetZoom(double Z);
  // The map point under C stays under C.
  void ZoomAt(const TFloatPoint& C, double Z);
  void ZoomAtSelection(double Z);
  void ZoomIn();
  void ZoomOut();
  void ZoomToFit();
  // Integer map rectangle; MaxZoom > 0.1 limits the zoom.
  void ZoomToRect(const TRect& R, TScrollMotion Motion, double MaxZoomLimit);
  double NextZoomUp() const { return iw::NextZoomUp(Zoom()); }
  double NextZoomDown() const { return iw::NextZoomDown(Zoom()); }

  // The program-wide editor scale factor (0.25 .. 4); a change rescales every live viewer.
  static double EditorScaleFactor() noexcept;
  static void SetEditorScaleFactor(double F);
  void RescaleKeepCenter();

  // ---- Scrolling
  void ScrollBy(TPoint Delta, TScrollMotion Motion);
  void CenterOnMapPoint(const TFloatPoint& P, TScrollMotion Motion);
  void ScrollToSelectedElement();

  // ---- Painting: fills the client area of Buffer (a context of the client's size), or only the
  // part that is due when the rest still shows what it did.
  void RefreshBuffer(TCairoContext& Buffer) { FBuffer.Refresh(Buffer); }
  TMapPaintFlags PaintFlags() { return FBuffer.PaintFlags(); }
  // The next refresh repaints only what the steps of a drag changed since the last one.
  bool RepaintsPart() const noexcept { return FBuffer.RepaintsPart(); }

  // ---- Selection commands of the view
  // Selects every element of a kind: all topics, the images in topics, the free texts, the cross
  // links, or all relations; then shows the selection.
  void SelectAllOfKind(TSelectAllKind Kind);
  // Selects the topics the map search marked.
  void SelectSearchMatches();
  void LockAutoFocusSelection() { FAutoFocuser.LockSelection(*FMap); }

  // ---- Copies to the clipboard; each ends the interaction first (IWMindMapViewerCopy.cpp).
  // The whole map or the selected branches as a picture with 30 units of margin; raises "No topics
  // selected" for branches when no topic is selected.
  void CopyAsImage(TMapScope Scope);
  // The whole map, or the selected branches, as a plain-text outline; the map as OPML text. A
  // format without a registered writer raises the filer factory's error.
  void CopyAsOutline();
  void CopyBranchAsOutline();
  void CopyAsOpml(TMapScope Scope);

  // ---- Modes
  bool ReadOnly() const noexcept { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool SlideMode() const noexcept { return FSlideMode; }
  void SetSlideMode(bool Value);
  bool InlineEditing() const noexcept { return FInlineEditing; }
  void SetInlineEditing(bool Value);
  bool ToolsVisible() const noexcept { return FToolsVisible; }
  // The slide shown in slide mode and whether the map outside it is left out of the picture.
  TMapSlide* FocusedSlide() const noexcept { return FFocusedSlide; }
  void SetFocusedSlide(TMapSlide* Slide);
  bool SlideFocus() const noexcept { return FSlideFocus; }
  void SetSlideFocus(bool Value);
  // The document's storage is not ready: a picture over the map says so.
  bool ShowStorageOverlay() const noexcept { return FShowStorageOverlay; }
  void SetShowStorageOverlay(bool Value);
  TMindMapElement* CrossLinkSource = nullptr;
  TNodeGroup* EditedGroupBorder = nullptr;

  // ---- Input. Points are client pixels.
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  // True when the key was used.
  virtual bool KeyDown(uint8_t Key, TShiftState Shift);
  void MouseWheel(TWheelDirection Direction, TShiftState Shift, int X, int Y) {
    FInput.MouseWheel(Direction, Shift, X, Y);
  }
  // A zoom gesture: Begin at its start, then its current distance at Location.
  void GestureZoomBegin(int Distance) { FInput.GestureZoomBegin(Distance); }
  void GestureZoom(const TFloatPoint& Location, int Distance) { FInput.GestureZoom(Location, Distance); }
  // A tap with two fingers takes hold of the branch under it; a tap while another finger presses
  // selects what is under the pressing finger and asks for the context menu there. Client points.
  void GestureTwoFingerTap(const TFloatPoint& Location) { FInput.GestureTwoFingerTap(Location); }
  void GesturePressAndTap(const TFloatPoint& Location) { FInput.GesturePressAndTap(Location); }
  // Ends every interaction, then finds the element at a client point (topic, relation, group).
  TMindMapElement* ElementAtClientPoint(const TFloatPoint& Location) { return FInput.ElementAtClientPoint(Location); }
  // Ends everything that runs: animation, drags, pans, the rubber band, pick modes, timers.
  void CancelInteraction() override;
  virtual bool IsIdle() { return FInput.IsIdle(); }
  // The system's double-click time in ms (the deselect and hold delays derive from it).
  void SetDoubleClickTime(int Ms);
  void UpdateHover(const TFloatPoint& P, TShiftState Shift) { FInput.UpdateHover(P, Shift); }
  // The hint at a client point, taken from the document as it is now (the host asks for it when it
  // shows the hint, so that a hint never outlives a change of what it describes).
  std::string HintAtClientPoint(int X, int Y, TShiftState Shift) {
    return FInput.HoverAt(ClientToMap({static_cast<double>(X), static_cast<double>(Y)}), Shift).Hint;
  }
  // The auto-scroll step for a drag at client point (X, Y); (0, 0) inside the window.
  TPoint AutoScrollDeltaAt(int X, int Y) const noexcept { return AutoScrollDelta(X, Y, ClientWidth(), ClientHeight()); }
  void AutoScrollTick() { FInput.AutoScrollTick(); }
  void DeselectTimerFired() { FInput.DeselectTimerFired(); }

  // ---- Companions (tests and the widget read them)
  TMindMapElementMover& Mover() noexcept { return *FMover; }
  TSnapEngine& SnapEngine() noexcept { return FSnapEngine; }
  TMindMapScroller& Scroller() noexcept { return FScrolling.Panner(); }
  TDragSelector& DragSelector() noexcept { return *FDragSelector; }
  TScrollAnimator& ScrollAnimator() noexcept { return FScrolling.Animator(); }
  TAutoFocuser& AutoFocuser() noexcept { return FAutoFocuser; }
  const TOneShotTimer& DeselectTimer() const noexcept { return FInput.DeselectTimer(); }
  const TIntervalTimer& AutoScrollTimer() const noexcept { return FInput.AutoScrollTimer(); }
  bool PressedOnEmpty() const noexcept { return FInput.PressedOnEmpty(); }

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
  void ReportLinkError(TMindMapNode& Topic, std::string Message, TLinkFault Fault);
  // The answer "Remove Link" to OnLinkError: Topic becomes the selection and loses its link (one
  // undo step). A read-only map keeps it.
  void RemoveTopicLink(TMindMapNode& Topic);
  // The open document, nil in a plain viewer.
  virtual TMindMapStorage* DocumentStorage() const { return nullptr; }
  // Follows the link of Topic as a click on its link icon does (the topic becomes the selection);
  // false when it has none.
  bool FollowTopicLink(TMindMapNode& Topic) { return FInput.FollowTopicLink(Topic); }
  // The link handed over by the last click on a map or document link.
  const TDiagramLink& LinkToFollow() const noexcept { return *FLinkToFollow; }

  // ---- The map's view
  bool PaintDragSelection(TCairoContext& Context) override;
  TViewState GetViewState() const override;
  bool GetReadOnly() override { return FReadOnly; }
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
  void EditNodeText(TMindMapNode*) override {}
  // Without an in-place editor a new element keeps its text: its pending step is recorded at once.
  // The editing layer opens its editor instead.
  void EditNodeTextUndoable(TMindMapNode*, std::shared_ptr<TIWUndoState> State) override;
  void OpenInplaceEditor(TMindMapText*, std::shared_ptr<TIWUndoState> State, bool) override;
  void StyleSheetChanged(TStyleSheet* Sheet) override;
  void LayoutChanged(TMindMapElement* Element) override;

  // ---- The view's commands, filled in by the editing layer
  // Also what a picture pasted into the map becomes.
  virtual void InsertImage() {}
  virtual void ShowNoteEditor();
  virtual void BeginGroupBorderMode() {}
  virtual void ShowActionBar() {}
  virtual void ViewLinkedImage() {}
  virtual void UpdateToolsVisibility();

  // Filled in by the editing layer.
  virtual void CloseInplaceEditor() {}
  virtual void EndCrossLinkMode() { CrossLinkSource = nullptr; }
  virtual void EndGroupBorderMode() { EditedGroupBorder = nullptr; }
  virtual void EditorOptionsChanged();
  virtual bool IsWriteLocked() { return false; }
  // A click on a topic's check box; true when the editing layer handled it.
  virtual bool ClickCheckbox(TMindMapNode&, int /*X*/, int /*Y*/) { return false; }
  // The tool handles of the editing layer; nil in a plain viewer.
  virtual TNodeCreatorTools* GetNodeCreatorTools() { return nullptr; }
  // The long-press menu of a tool handle at map point P: word wrap applies the default wrap, the
  // collapse, hide and rotate handles ask for their popup menus.
  void ShowToolMenu(TToolId Id, const TFloatPoint& P);

 protected:
  // Drawn over the map after the painter, in map units: the rubber band, and the editing layer's
  // overlays.
  virtual void PaintOverlays(TCairoContext& C);

 private:
  // The collaborators reach the view's state and its requests to the owner.
  friend class TViewBuffer;
  friend class TViewInput;

  // Scrolls without animation so that map point M shows at client point C.
  void ScrollMapPointTo(const TFloatPoint& M, const TFloatPoint& C);
  void RequestPopup(TViewPopup Popup, TPoint ClientPoint);
  void Post(std::function<void()> Call);

  std::unique_ptr<TMindMap> FMap;
  std::unique_ptr<TDiagramLink> FLinkToFollow;
  TPostTarget FPostTarget;
  TSnapEngine FSnapEngine;
  TViewScrolling FScrolling;
  TViewTransform FTransform;
  TViewBuffer FBuffer{*this};
  std::unique_ptr<TMindMapElementMover> FMover;
  std::unique_ptr<TDragSelector> FDragSelector;
  TAutoFocuser FAutoFocuser;
  TViewSelectionCommands FSelection{*FMap};
  TViewInput FInput{*this};
  TMapSlide* FFocusedSlide = nullptr;
  bool FReadOnly = false;
  bool FSlideMode = false;
  bool FInlineEditing = false;
  bool FToolsVisible = false;
  bool FSlideFocus = true;
  bool FShowStorageOverlay = false;
};

// The live viewers, told of option changes and rescaling.
const std::vector<TMindMapViewer*>& EditorInstances();

}  // namespace iw
