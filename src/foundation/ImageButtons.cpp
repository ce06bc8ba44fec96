// The image buttons' rules.
#include "foundation/ImageButtons.h"

namespace iw {

// Keeps a speed button's latch, press and hover flags beside its drawn state, and derives the
// frame and theme item from them. Mouse events and setters change the flags, then mostly pass
// through SetState, which repaints only on a real change. A click on a grouped button runs from
// MouseUp to SetDown and on to UpdateGroup, which asks Siblings for the other buttons and releases
// those of the same nonzero group.
void TImageSpeedButtonState::Repaint() {
  if (OnRepaint) OnRepaint();
}

void TImageSpeedButtonState::SetState(TButtonState Value) {
  if (FState == Value) return;
  FState = Value;
  Repaint();
}

void TImageSpeedButtonState::SetGroupIndex(int Value) {
  if (FGroupIndex == Value) return;
  FGroupIndex = Value;
  // Only a grouped button may stay latched.
  if (Value == 0 && FDown) {
    FDown = false;
    if (FEnabled) SetState(TButtonState::bsUp);
  }
  // Joining a group counts as a group change: a latched button releases the one latched there, and
  // its AllowAllUp setting spreads to the members.
  UpdateGroup();
}

void TImageSpeedButtonState::SetAllowAllUp(bool Value) {
  if (FAllowAllUp == Value) return;
  FAllowAllUp = Value;
  UpdateGroup();
}

void TImageSpeedButtonState::SetFlat(bool Value) {
  if (FFlat == Value) return;
  FFlat = Value;
  Repaint();
}

void TImageSpeedButtonState::SetDown(bool Value) {
  if (FGroupIndex == 0) Value = false;
  if (Value == FDown) return;
  // With AllowAllUp false, SetDown(false) on a latched button changes nothing. UpdateGroup and
  // SetGroupIndex write FDown directly to get past this check.
  if (FDown && !FAllowAllUp) return;
  FDown = Value;
  // A disabled button still changes its latch but keeps the disabled look; SetEnabled shows the
  // new latch later.
  if (FEnabled) {
    if (Value)
      SetState(TButtonState::bsExclusive);
    else
      SetState(TButtonState::bsUp);
  }
  if (Value) UpdateGroup();
}

void TImageSpeedButtonState::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  if (!Value) {
    // Ending the press here makes the later MouseUp return false, so a button disabled in
    // mid-press fires no click.
    FPressing = false;
    FHot = false;
    SetState(TButtonState::bsDisabled);
  } else {
    SetState(FDown && FGroupIndex != 0 ? TButtonState::bsExclusive : TButtonState::bsUp);
  }
}

void TImageSpeedButtonState::UpdateGroup() {
  if (FGroupIndex == 0 || !Siblings) return;
  for (TImageSpeedButtonState* Other : Siblings()) {
    if (!Other || Other == this || Other->FGroupIndex != FGroupIndex) continue;
    // Written to the field because SetAllowAllUp would make the sibling walk the whole group
    // again.
    Other->FAllowAllUp = FAllowAllUp;
    if (FDown && Other->FDown) {
      Other->FDown = false;
      Other->FPressing = false;
      if (Other->FEnabled) Other->SetState(TButtonState::bsUp);
      if (Other->OnGroupReleased) Other->OnGroupReleased();
    }
  }
}

bool TImageSpeedButtonState::MouseDown() {
  if (!FEnabled) return false;
  if (!FDown) SetState(TButtonState::bsPressed);
  FPressing = true;
  return true;
}

void TImageSpeedButtonState::MouseMove(bool Inside) {
  if (!FPressing) return;
  if (FDown)
    SetState(TButtonState::bsExclusive);
  else
    SetState(Inside ? TButtonState::bsPressed : TButtonState::bsUp);
}

bool TImageSpeedButtonState::MouseUp(bool Inside) {
  if (!FPressing) return false;
  FPressing = false;
  if (FGroupIndex == 0) {
    FHot = false;
    // Bypasses SetState, which would skip the repaint if dragging outside had already set bsUp;
    // the cleared FHot still has to be drawn.
    FState = TButtonState::bsUp;
    Repaint();
  } else if (Inside) {
    SetDown(!FDown);
    // A down button the group keeps down returns from its pressed look.
    SetState(FDown ? TButtonState::bsExclusive : TButtonState::bsUp);
  } else {
    // Released outside: back to what the button was before the press.
    SetState(FDown ? TButtonState::bsExclusive : TButtonState::bsUp);
  }
  return Inside;
}

void TImageSpeedButtonState::MouseEnter(bool Captured) {
  if (!FFlat || !FEnabled || FHot || Captured) return;
  FHot = true;
  Repaint();
}

void TImageSpeedButtonState::MouseLeave() {
  // A press keeps the hover look while the pointer is outside the button.
  if (!FFlat || !FEnabled || !FHot || FPressing) return;
  FHot = false;
  Repaint();
}

TThemedButtonItem TImageSpeedButtonState::ThemedItem() const noexcept {
  return {.Enabled = FEnabled,
          .Pushed = (FDown || FState == TButtonState::bsPressed) && FHot,
          .Selected = FState == TButtonState::bsExclusive,
          .Hot = FHot};
}

TClassicFrame TImageSpeedButtonState::ClassicFrame() const noexcept {
  const bool In = FState == TButtonState::bsPressed || FState == TButtonState::bsExclusive;
  if (!FFlat) return In ? TClassicFrame::cfPushButtonPushed : TClassicFrame::cfPushButton;
  if (In) return TClassicFrame::cfSunkenOuter;
  if (FHot && FState != TButtonState::bsDisabled) return TClassicFrame::cfRaisedInner;
  return TClassicFrame::cfNone;
}

bool TImageSpeedButtonState::ClassicChecker() const noexcept {
  return FState == TButtonState::bsExclusive && !(FFlat && FHot);
}

// A picture larger than the client gets a negative offset: Left 0, Right 20 and width 25 give -5 /
// 2 = -2, and isDown makes that -1.
TPoint CenteredImageOrigin(const TRect& Client, int ImageWidth, int ImageHeight, TImageShift Shift) {
  // Integer division truncates toward zero, as the placement asks.
  TPoint P{(Client.Left + Client.Right - ImageWidth) / 2, (Client.Top + Client.Bottom - ImageHeight) / 2};
  if (Shift == TImageShift::isDown) {
    ++P.X;
    ++P.Y;
  }
  return P;
}

TPoint ImageListImageOrigin(int Width, int Height, int ImageWidth, int ImageHeight, TImagePlacement Placement) {
  if (Placement == TImagePlacement::ipTopLeft) return {};
  return {(Width - ImageWidth) / 2, (Height - ImageHeight) / 2};
}

bool TakesActionImageIndex(TActionDefaults Defaults, int ControlImageIndex) noexcept {
  return Defaults == TActionDefaults::adApply || ControlImageIndex == -1;
}

}  // namespace iw
