// The rules of the image buttons: the speed button's state machine (up, pressed, exclusive,
// disabled) with its radio groups, the hot tracking of flat buttons, the theme's item state and the
// placement of the picture. The GTK widgets in foundation/gui only turn events into these calls and
// paint what they answer.
#pragma once

#include <functional>
#include <vector>

#include "platform/Screen.h"

namespace iw {

enum class TButtonState { bsUp, bsDisabled, bsPressed, bsExclusive };

// How the classic painting frames the button.
enum class TClassicFrame { cfNone, cfRaisedInner, cfSunkenOuter, cfPushButton, cfPushButtonPushed };

// What the toolbar theme is asked to paint for the button.
struct TThemedButtonItem {
  bool Enabled = true;
  bool Pushed = false;
  bool Selected = false;
  bool Hot = false;
  friend bool operator==(const TThemedButtonItem&, const TThemedButtonItem&) = default;
};

class TImageSpeedButtonState {
 public:
  TImageSpeedButtonState() = default;
  TImageSpeedButtonState(const TImageSpeedButtonState&) = delete;
  TImageSpeedButtonState& operator=(const TImageSpeedButtonState&) = delete;

  int GroupIndex() const noexcept { return FGroupIndex; }
  void SetGroupIndex(int Value);
  bool Down() const noexcept { return FDown; }
  // A plain button (group 0) never goes down; a down grouped button cannot be set up directly
  // unless AllowAllUp permits. A button that goes down puts the others of its group up.
  void SetDown(bool Value);
  bool AllowAllUp() const noexcept { return FAllowAllUp; }
  void SetAllowAllUp(bool Value);
  bool Flat() const noexcept { return FFlat; }
  void SetFlat(bool Value);
  bool Enabled() const noexcept { return FEnabled; }
  void SetEnabled(bool Value);
  bool Hot() const noexcept { return FHot; }
  bool Pressing() const noexcept { return FPressing; }
  TButtonState State() const noexcept { return FState; }

  // Left button down; false when the button ignores it (disabled).
  bool MouseDown();
  // The pointer moved while pressing; Inside tells whether it is over the button.
  void MouseMove(bool Inside);
  // Left button up; true when the click fires (released inside a pressed button).
  bool MouseUp(bool Inside);
  // Whether a double click reaches OnDblClick: only a down button's does.
  bool DoubleClickFires() const noexcept { return FDown; }
  // Pointer entered or left the button; Captured: some window holds the mouse capture.
  void MouseEnter(bool Captured = false);
  void MouseLeave();

  // The buttons of the same parent (this one included); installed by the widget.
  std::function<std::vector<TImageSpeedButtonState*>()> Siblings;
  // Runs when the drawn look changes.
  std::function<void()> OnRepaint;
  // Runs when another button of the group put this one up (its action gets unchecked).
  std::function<void()> OnGroupReleased;

  // The painting decisions.
  TThemedButtonItem ThemedItem() const noexcept;
  TClassicFrame ClassicFrame() const noexcept;
  // The 2 x 2 checker of a latched button.
  bool ClassicChecker() const noexcept;

 private:
  void UpdateGroup();
  void SetState(TButtonState Value);
  void Repaint();
  int FGroupIndex = 0;
  bool FDown = false;
  bool FPressing = false;
  bool FAllowAllUp = false;
  bool FFlat = true;
  bool FHot = false;
  bool FEnabled = true;
  TButtonState FState = TButtonState::bsUp;
};

// The top-left corner of an ImageWidth x ImageHeight picture centred in Client, offsets rounded
// toward zero; Down moves it one pixel right and down.
enum class TImageShift { isNone, isDown };
TPoint CenteredImageOrigin(const TRect& Client, int ImageWidth, int ImageHeight,
                           TImageShift Shift = TImageShift::isNone);

// Where TImageListImage draws its picture.
enum class TImagePlacement { ipTopLeft, ipCentered };
TPoint ImageListImageOrigin(int Width, int Height, int ImageWidth, int ImageHeight, TImagePlacement Placement);

// Whether a control takes an attached action's image index: always, unless the defaults are being
// checked and the control already has an image (index other than -1).
enum class TActionDefaults { adApply, adCheckDefaults };
bool TakesActionImageIndex(TActionDefaults Defaults, int ControlImageIndex) noexcept;

}  // namespace iw
