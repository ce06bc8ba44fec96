// The scroll origin, the dirty buffer and scrolling by keys.
#include "editor/InfiniteScrollWindow.h"

#include "platform/ShortCuts.h"

namespace iw {

// Keeps the scroll origin and the client size, and marks the buffer dirty when either is set anew.
// Scroll keys become steps in ScrollKeyDown, and ScrollStep turns a step into a coordinate. Steps
// and offsets alike end in SetScrollOrigin, which passes the new origin through ValidateOrigin
// before storing it.
TInfiniteScrollWindow::TInfiniteScrollWindow() = default;

void TInfiniteScrollWindow::SetScrollOrigin(TPoint P) {
  if (P == FScrollOrigin) return;
  FScrollOrigin = ValidateOrigin(P);
  Invalidate();
}

void TInfiniteScrollWindow::OffsetOrigin(TPoint Delta) {
  SetScrollOrigin({FScrollOrigin.X + Delta.X, FScrollOrigin.Y + Delta.Y});
}

void TInfiniteScrollWindow::Resize(int Width, int Height) {
  FClientWidth = Width < 0 ? 0 : Width;
  FClientHeight = Height < 0 ? 0 : Height;
  Invalidate();
}

void TInfiniteScrollWindow::Invalidate() {
  // Set before the host is told, so a host that repaints at once already finds the buffer dirty.
  FBufferDirty = true;
  if (FHost) FHost->InvalidateWindow();
}

bool TInfiniteScrollWindow::ScrollKeyDown(uint8_t Key, TShiftState Shift) {
  // False leaves the key to the caller, as for a key that does not scroll.
  if (!KeyboardScrolling) return false;
  const bool Ctrl = Shift.Contains(TShiftStateItem::ssCtrl);
  using enum TScrollAxis;
  using enum TScrollCode;
  switch (Key) {
    case vkLeft:
      ScrollStep(saHorizontal, Ctrl ? scPageUp : scLineUp);
      return true;
    case vkRight:
      ScrollStep(saHorizontal, Ctrl ? scPageDown : scLineDown);
      return true;
    case vkUp:
      ScrollStep(saVertical, Ctrl ? scPageUp : scLineUp);
      return true;
    case vkDown:
      ScrollStep(saVertical, Ctrl ? scPageDown : scLineDown);
      return true;
    case vkHome:
      // Home and End move one page sideways; they do not jump to an edge.
      ScrollStep(saHorizontal, scPageUp);
      return true;
    case vkEnd:
      ScrollStep(saHorizontal, scPageDown);
      return true;
    case vkPrior:
      if (Ctrl)
        SetScrollOrigin({FScrollOrigin.X, 0});
      else
        ScrollStep(saVertical, scPageUp);
      return true;
    case vkNext:
      ScrollStep(saVertical, scPageDown);
      return true;
    default:
      return false;
  }
}

void TInfiniteScrollWindow::ScrollStep(TScrollAxis Axis, TScrollCode Code, int16_t Position) {
  const bool Vertical = Axis == TScrollAxis::saVertical;
  int V = Vertical ? FScrollOrigin.Y : FScrollOrigin.X;
  switch (Code) {
    case TScrollCode::scLineUp:
      V -= FSmallChange;
      break;
    case TScrollCode::scLineDown:
      V += FSmallChange;
      break;
    case TScrollCode::scPageUp:
      V -= FLargeChange;
      break;
    case TScrollCode::scPageDown:
      V += FLargeChange;
      break;
    case TScrollCode::scPosition:
    case TScrollCode::scTrack:
      V = Position;
      break;
    case TScrollCode::scOther:
      // Leaves before the origin is set, so nothing is repainted.
      return;
  }
  // The other axis keeps its value: from (10, 20) a vertical line down with a small change of 16
  // asks for (10, 36).
  SetScrollOrigin(Vertical ? TPoint{FScrollOrigin.X, V} : TPoint{V, FScrollOrigin.Y});
}

}  // namespace iw
