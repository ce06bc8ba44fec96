// The shutter's decisions.
#include "foundation/ShutterRules.h"

#include <algorithm>

#include "platform/SysUtils.h"

namespace iw {

// Works out a shutter's geometry, look and mouse handling from its side, its size and whether its
// panel is hidden. The free functions keep no state; the face, hit area and chevron place all
// start from ShutterButtonArea, so they move together. TShutterCore adds the state: LeftDown
// either toggles the panel or starts a drag, MouseMove resizes the panel while the drag runs, and
// LeftUp ends it. SetBarSize has to come before the mouse methods, because InButton measures
// against the stored size. The closed state is not stored but asked of the panel.
bool IsHorizontalShutter(TShutterAlign Align) noexcept {
  return Align == TShutterAlign::saTop || Align == TShutterAlign::saBottom;
}

int ShutterThickness(int PixelsPerInch) noexcept {
  return Round(8.0 * PixelsPerInch / 96);
}

TRect ShutterButtonArea(TShutterAlign Align, int Width, int Height) noexcept {
  if (IsHorizontalShutter(Align)) {
    // On a bar shorter than the button the start turns negative and the area overhangs both ends:
    // width 59 gives -10.
    const int Left = (Width - ShutterButtonLength) / 2;
    return TRect::FromBounds(Left, 0, ShutterButtonLength, Height);
  }
  const int Top = (Height - ShutterButtonLength) / 2;
  return TRect::FromBounds(0, Top, Width, ShutterButtonLength);
}

TRect ShutterButtonHitArea(TShutterAlign Align, int Width, int Height) noexcept {
  TRect R = ShutterButtonArea(Align, Width, Height);
  ++R.Right;
  ++R.Bottom;
  return R;
}

TRect ShutterButtonFace(TShutterAlign Align, int Width, int Height) noexcept {
  const TRect A = ShutterButtonArea(Align, Width, Height);
  if (IsHorizontalShutter(Align)) return {A.Left + ShutterFaceStart, A.Top + 1, A.Left + ShutterFaceEnd, A.Bottom - 1};
  return {A.Left + 1, A.Top + ShutterFaceStart, A.Right - 1, A.Top + ShutterFaceEnd};
}

TRect ShutterChevronRect(TShutterAlign Align, int Width, int Height) noexcept {
  const TRect A = ShutterButtonArea(Align, Width, Height);
  if (IsHorizontalShutter(Align))
    return TRect::FromBounds(A.Left + ShutterChevronStart, A.Top + (A.Height() - 4) / 2, 7, 4);
  return TRect::FromBounds(A.Left + (A.Width() - 4) / 2, A.Top + ShutterChevronStart, 4, 7);
}

TChevronKind ShutterChevron(TShutterAlign Align, bool Closed) noexcept {
  if (IsHorizontalShutter(Align))
    return Closed == (Align == TShutterAlign::saTop) ? TChevronKind::ckDown : TChevronKind::ckUp;
  // The chevron points the way a click would move the bar: on saLeft right when closed and left
  // when open, on saRight the reverse.
  return Closed == (Align == TShutterAlign::saLeft) ? TChevronKind::ckRight : TChevronKind::ckLeft;
}

std::vector<std::string> ChevronRows(TChevronKind Kind) {
  static const std::vector<std::string> Down{"XX...XX", ".XX.XX.", "..XXX..", "...X..."};
  switch (Kind) {
    case TChevronKind::ckDown:
      return Down;
    case TChevronKind::ckUp:
      return {Down.rbegin(), Down.rend()};
    case TChevronKind::ckRight:
    case TChevronKind::ckLeft: {
      // The same shape turned: the down chevron's columns are the right chevron's rows.
      const std::vector<std::string> Source = Kind == TChevronKind::ckRight ? Down : ChevronRows(TChevronKind::ckUp);
      std::vector<std::string> Rows(7, std::string(4, '.'));
      // Rows and columns swap: column 3 of the down shape, read from top to bottom, becomes row 3
      // of the right one, "..XX", its tip.
      for (size_t Row = 0; Row < Source.size(); ++Row)
        for (size_t Col = 0; Col < Source[Row].size(); ++Col) Rows[Col][Row] = Source[Row][Col];
      return Rows;
    }
  }
  return {};
}

TShutterCursor ShutterCursor(TShutterAlign Align, bool Closed, bool OverButton) noexcept {
  const bool Horizontal = IsHorizontalShutter(Align);
  if (OverButton) {
    if (Horizontal)
      return Closed == (Align == TShutterAlign::saTop) ? TShutterCursor::scArrowDown : TShutterCursor::scArrowUp;
    return Closed == (Align == TShutterAlign::saLeft) ? TShutterCursor::scArrowRight : TShutterCursor::scArrowLeft;
  }
  if (Closed) return TShutterCursor::scNoDrop;
  return Horizontal ? TShutterCursor::scVSplit : TShutterCursor::scHSplit;
}

std::string ShutterHint(bool Hot, bool Closed, std::string_view Title, std::string_view Description) {
  if (!Hot) return {};
  if (!Title.empty()) return std::string(Title);
  if (Description.empty()) return {};
  return Format(Closed ? ShutterShowHint : ShutterHideHint, std::string(Description));
}

void TShutterCore::SetBarSize(int Width, int Height) noexcept {
  FWidth = Width;
  FHeight = Height;
}

bool TShutterCore::GetClosed() const {
  return FPanel && !FPanel->PanelVisible();
}

void TShutterCore::SetClosed(bool Value) {
  if (!FPanel || Value == GetClosed()) return;
  // The parent's box keeps the panel on its side of the bar; only its visibility changes.
  FPanel->SetPanelVisible(!Value);
  // Cleared before the callbacks run, so they see no drag, and a panel reopened with the button
  // still held does not resume the old one.
  FDragging = false;
  if (OnCloseChange) OnCloseChange();
  Changed();
}

void TShutterCore::SetTitle(std::string_view Text) {
  if (Text == FTitle) return;
  FTitle = Text;
  Changed();
}

void TShutterCore::SetDescription(std::string_view Value) {
  if (Value == FDescription) return;
  FDescription = Value;
  Changed();
}

bool TShutterCore::InButton(TPoint At) const noexcept {
  return ShutterButtonHitArea(FAlign, FWidth, FHeight).Contains(At);
}

void TShutterCore::SetHot(bool Value) {
  if (Value == FHot) return;
  FHot = Value;
  Changed();
}

void TShutterCore::MouseEnter(TPoint At) {
  SetHot(InButton(At));
}

void TShutterCore::MouseLeave() {
  SetHot(false);
}

std::optional<int> TShutterCore::MouseMove(TPoint At, TPoint Screen, bool LeftHeld) {
  if (!LeftHeld) {
    // A move without the button ends the press, also when LeftUp was not called for it.
    FPressed = false;
    FDragging = false;
  }
  SetHot(!FPressed && InButton(At));
  // A closed shutter is never dragged, also when it closed during the drag.
  if (!FDragging || !FPanel || GetClosed()) return std::nullopt;
  // Measured from the start of the drag, not from the last move, so overshooting a limit adds no
  // drift: on saRight, start 200 and DX 30 give 170.
  const int DX = Screen.X - FDragOrigin.X, DY = Screen.Y - FDragOrigin.Y;
  int Size = FDragStartSize;
  switch (FAlign) {
    case TShutterAlign::saLeft:
      Size += DX;
      break;
    case TShutterAlign::saRight:
      Size -= DX;
      break;
    case TShutterAlign::saTop:
      Size += DY;
      break;
    case TShutterAlign::saBottom:
      Size -= DY;
      break;
  }
  if (MaxSize > 0) Size = std::min(Size, MaxSize);
  // Applied last, so MinSize wins should MaxSize be smaller.
  Size = std::max(Size, MinSize);
  // Once a limit is reached, further moves past it end here, without resizing the panel or calling
  // OnMoved.
  if (Size == FPanel->PanelSize()) return std::nullopt;
  FPanel->SetPanelSize(Size);
  if (OnMoved) OnMoved();
  return Size;
}

TShutterPress TShutterCore::LeftDown(TPoint At, TPoint Screen) {
  if (InButton(At)) {
    // The click toggles; no drag follows it.
    FPressed = false;
    FDragging = false;
    SetClosed(!GetClosed());
    return TShutterPress::spToggled;
  }
  // Until the release this keeps the button from turning hot when the pointer crosses it.
  FPressed = true;
  SetHot(false);
  if (!FPanel || GetClosed()) return TShutterPress::spNone;
  FDragging = true;
  FDragOrigin = Screen;
  FDragStartSize = FPanel->PanelSize();
  return TShutterPress::spDragStarted;
}

void TShutterCore::LeftUp() {
  // Hot stays as it was until the next mouse move, enter or leave sets it anew.
  FPressed = false;
  FDragging = false;
}

}  // namespace iw
