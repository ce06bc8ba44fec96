// The map view's input dispatch: what a press, a move, a release, a key, the wheel and the touch
// gestures do, the timers they start (deselecting after a click on empty area, auto-scrolling at
// the edges), and the cursor and hint under the mouse. Points are client pixels.
#pragma once

#include <cstdint>
#include <memory>

#include "editor/InfiniteScrollWindow.h"
#include "editor/ViewHints.h"
#include "foundation/Float2D.h"
#include "foundation/Timers.h"
#include "platform/ShortCuts.h"

namespace iw {

class TKeyboardNavigator;
class TMindMap;
class TMindMapElement;
class TMindMapNode;
class TMindMapViewer;
enum class TContainedElements : uint8_t;

enum class TWheelDirection : uint8_t { wdUp, wdDown };

class TViewInput {
 public:
  explicit TViewInput(TMindMapViewer& Viewer);
  ~TViewInput();
  TViewInput(const TViewInput&) = delete;
  TViewInput& operator=(const TViewInput&) = delete;

  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  void MouseMove(TShiftState Shift, int X, int Y);
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  bool KeyDown(uint8_t Key, TShiftState Shift);
  void MouseWheel(TWheelDirection Direction, TShiftState Shift, int X, int Y);
  void GestureZoomBegin(int Distance);
  void GestureZoom(const TFloatPoint& Location, int Distance);
  void GestureTwoFingerTap(const TFloatPoint& Location);
  void GesturePressAndTap(const TFloatPoint& Location);
  TMindMapElement* ElementAtClientPoint(const TFloatPoint& Location);
  // The view's own part of ending every interaction.
  void Cancel();
  bool IsIdle();
  void SetDoubleClickTime(int Ms);
  void UpdateHover(const TFloatPoint& P, TShiftState Shift);
  // The cursor and hint for map point P as the document is now, changing nothing; the hint is
  // empty where the editor shows none.
  THoverInfo HoverAt(const TFloatPoint& P, TShiftState Shift);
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
  TMindMap& Map() const noexcept;
  bool ToolActive();
  TMindMapElement* ElementAt(const TFloatPoint& P, TContainedElements Contained) const;
  // A plain left press on a part of a topic that reacts to clicks; true when handled.
  bool ClickTopicPart(TMindMapNode& T, const TFloatPoint& P, int X, int Y);

  TMindMapViewer& FViewer;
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
