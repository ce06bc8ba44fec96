// The map view's input dispatch: what a press, a move, a release, a key, the wheel and the touch
// gestures do, the timers they start (deselecting after a click on empty area, auto-scrolling at
// the edges), and the cursor and hint under the mouse. Points are client pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "editor/InfiniteScrollWindow.h"
#include "editor/ViewHints.h"
#include "foundation/Float2D.h"
#include "foundation/Timers.h"
#include "platform/ShortCuts.h"

namespace iw {

class TDiagramLink;
class TDragSelector;
class TKeyboardNavigator;
class TMindMap;
class TMindMapElement;
class TMindMapElementMover;
class TMindMapNode;
class TMindMapStorage;
class TNewTextEdit;
class TNodeCreatorTools;
class TViewBuffer;
class TViewScrolling;
class TViewSelectionCommands;
class TViewTransform;
struct TViewModes;
enum class TContainedElements : uint8_t;

enum class TWheelDirection : uint8_t { wdUp, wdDown };
// Which part of a topic's date a click hit.
enum class TDateClick : uint8_t { dcDate, dcDateIcon };
// The popup menus the view asks the window around it to show: the context menu of the map, and
// the long-press menus of the collapse, hide and rotate handles.
enum class TViewPopup : uint8_t { vpContext, vpCollapseExpand, vpHideShow, vpRotateFlip };
// Why a link could not be followed: its target is gone (removing the link is worth offering), or
// the target is there and nothing could show it (the link is good).
enum class TLinkFault : uint8_t { lfTargetGone, lfCannotShow };
// The slide a key in slide mode asks for.
enum class TSlideStep : uint8_t { ssFirst, ssNext, ssPrevious };

// What input asks of the view beyond its pieces: the editing layer's part of an interaction, the
// zoom with its notifications, and the requests to the window around the view.
class IViewInputHost {
 public:
  // ---- The editing layer
  // Ends every interaction, the editing layer's included.
  virtual void CancelInteraction() = 0;
  virtual void CloseInplaceEditor() = 0;
  virtual void EndCrossLinkMode() = 0;
  virtual void BeginGroupBorderMode() = 0;
  virtual void EndGroupBorderMode() = 0;
  virtual void ViewLinkedImage() = 0;
  // The text editing: of the selected topic or free text, and of what a command just made.
  virtual void EditSelected() = 0;
  virtual void EditNewText(TNewTextEdit Edit) = 0;
  // A click on a topic's check box; true when the editing layer handled it.
  virtual bool ClickCheckbox(TMindMapNode& Topic, int X, int Y) = 0;
  virtual void UpdateToolsVisibility() = 0;
  // The tool handles; nil in a plain viewer.
  virtual TNodeCreatorTools* GetNodeCreatorTools() = 0;
  // The open document, nil in a plain viewer.
  virtual TMindMapStorage* DocumentStorage() const = 0;
  // The map point under client point C stays under it.
  virtual void ZoomAt(const TFloatPoint& C, double Z) = 0;

  // ---- Requests to the window around the view
  virtual void RequestIconPage() = 0;
  virtual void RequestDate(TDateClick Click) = 0;
  virtual void RequestVoiceMemo(TMindMapNode& Topic) = 0;
  // Why Url could not be opened; "" when it was, or when nobody opens addresses.
  virtual std::string RequestUrl(const std::string& Url) = 0;
  virtual void RequestMapLink(const TDiagramLink& Link) = 0;
  virtual void ReportLinkError(TMindMapNode& Topic, std::string Message, TLinkFault Fault) = 0;
  virtual void RequestExitMode() = 0;
  virtual void RequestSlide(TSlideStep Step) = 0;
  virtual void RequestPopup(TViewPopup Popup, TPoint ClientPoint) = 0;

 protected:
  ~IViewInputHost() = default;
};

// The view's pieces input works on.
struct TViewInputParts {
  TMindMap& Map;
  const TViewModes& Modes;
  const TViewTransform& Transform;
  TViewScrolling& Scrolling;
  // The mover of the running drag; the view replaces it when its drop commands change.
  const std::unique_ptr<TMindMapElementMover>& Mover;
  TDragSelector& DragSelector;
  TViewSelectionCommands& Selection;
  // A drag step goes through the buffer, which repaints only what it changed.
  TViewBuffer& Buffer;
  IViewInputHost& Host;
};

class TViewInput {
 public:
  explicit TViewInput(const TViewInputParts& Parts);
  ~TViewInput();
  TViewInput(const TViewInput&) = delete;
  TViewInput& operator=(const TViewInput&) = delete;

  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  void MouseMove(TShiftState Shift, int X, int Y);
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  bool KeyDown(uint8_t Key, TShiftState Shift);
  void MouseWheel(TWheelDirection Direction, TShiftState Shift, int X, int Y);
  // A zoom gesture: Begin at its start, then its current distance at Location.
  void GestureZoomBegin(int Distance);
  void GestureZoom(const TFloatPoint& Location, int Distance);
  // A tap with two fingers takes hold of the branch under it; a tap while another finger presses
  // selects what is under the pressing finger and asks for the context menu there. Client points.
  void GestureTwoFingerTap(const TFloatPoint& Location);
  void GesturePressAndTap(const TFloatPoint& Location);
  // Ends every interaction, then finds the element at a client point (topic, relation, group).
  TMindMapElement* ElementAtClientPoint(const TFloatPoint& Location);
  // The view's own part of ending every interaction.
  void Cancel();
  // The view lost the mouse while a button may be down (a grab of another window, a modal window,
  // the keyboard focus gone): the release will not come here, so a drag that runs is cancelled as
  // Escape cancels it, which puts back what it changed, and the capture is let go.
  void CaptureLost();
  bool IsIdle();
  void SetDoubleClickTime(int Ms);
  void UpdateHover(const TFloatPoint& P, TShiftState Shift);
  // The cursor and hint for map point P as the document is now, changing nothing; the hint is
  // empty where the editor shows none.
  THoverInfo HoverAt(const TFloatPoint& P, TShiftState Shift);
  // The hint at a client point, taken from the document as it is now (the host asks for it when it
  // shows the hint, so that a hint never outlives a change of what it describes).
  std::string HintAtClientPoint(int X, int Y, TShiftState Shift) { return HoverAt(ClientToMap(X, Y), Shift).Hint; }
  void AutoScrollTick();
  void DeselectTimerFired();
  // Whether a press, a drag, a pan, an edit or a pick mode runs.
  bool IsInteracting();

  const TOneShotTimer& DeselectTimer() const noexcept { return FDeselectTimer; }
  const TIntervalTimer& AutoScrollTimer() const noexcept { return FAutoScrollTimer; }
  bool PressedOnEmpty() const noexcept { return FPressedOnEmpty; }
  // Follows the link of T as a click on its link icon does; false when it has none.
  bool FollowTopicLink(TMindMapNode& T);

 private:
  TMindMap& Map() const noexcept { return FParts.Map; }
  TMindMapElementMover& Mover() const noexcept { return *FParts.Mover; }
  TInfiniteScrollWindow& Window() const noexcept;
  IScrollWindowHost* WindowHost() const noexcept;
  TFloatPoint ClientToMap(int X, int Y) const noexcept;
  bool ToolActive();
  TMindMapElement* ElementAt(const TFloatPoint& P, TContainedElements Contained) const;
  // A plain left press on a part of a topic that reacts to clicks; true when handled.
  bool ClickTopicPart(TMindMapNode& T, const TFloatPoint& P, int X, int Y);

  TViewInputParts FParts;
  std::unique_ptr<TKeyboardNavigator> FNavigator;
  TOneShotTimer FDeselectTimer;
  TIntervalTimer FAutoScrollTimer;
  TPoint FAutoScrollDelta{0, 0};
  TPoint FLastMousePos{0, 0};
  double FGestureStartZoom = 1;
  int FGestureStartDistance = 1;
  bool FPressedOnEmpty = false;
  bool FCancelling = false;
  TViewCursor FCursor = TViewCursor::vcBlackArrow;
};

}  // namespace iw
