// What the notification window decides without a display: its colours by the notice's kind and
// the appearance, where it sits over its anchor, and when it goes away. The window itself
// (foundation/gui/NotificationFrm.h) only shows this state.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/FeedbackCenters.h"
#include "foundation/Timers.h"
#include "foundation/ToolImages.h"
#include "platform/Appearance.h"
#include "platform/Colors.h"
#include "platform/Screen.h"

namespace iw {

class TFeedbackItem;

// The window's client size and its caption strip, for 96 dpi.
inline constexpr int NotificationClientWidth = 278;
inline constexpr int NotificationClientHeight = 93;
inline constexpr int NotificationCaptionHeight = 25;
// The window is drawn with this opacity out of 255.
inline constexpr int NotificationAlpha = 220;
// The close button's picture in the tool images.
inline constexpr int NotificationCloseImage = ToolImageIndex(TToolImage::Close);

struct TNotificationColors {
  TColor Window = clNone;        // the window's background
  TColor Strip = clNone;         // the caption strip's background
  TColor TitleText = clBlack;    // the title follows the appearance
  TColor MessageText = clBlack;  // the message keeps its own colour in either appearance
  friend bool operator==(const TNotificationColors&, const TNotificationColors&) = default;
};

// The colours of a notice of Kind.
TNotificationColors NotificationColors(TFeedbackKind Kind, TUIAppearance Appearance);

// The top-left corner of a window Height high whose lower left corner lies on Anchor's lower left
// corner.
TPoint NotificationOrigin(const TRect& Anchor, int Height);

// The notice on show: its texts and colours, its place, and the one-shot timer that hides it after
// the notice's display time. A new notice replaces the shown one and counts its own time.
class TNotificationState {
 public:
  TNotificationState();
  TNotificationState(const TNotificationState&) = delete;
  TNotificationState& operator=(const TNotificationState&) = delete;

  // The window's size in screen pixels; a new height moves the window so that its lower edge stays
  // on the anchor's.
  void SetSize(int Width, int Height);
  int Width() const noexcept { return FWidth; }
  int Height() const noexcept { return FHeight; }

  // Takes Item's texts (the item is not kept), the colours for Appearance and the place over
  // Anchor (screen coordinates), and hides again after Item's display time.
  void ShowItem(const TFeedbackItem& Item, const TRect& Anchor, TUIAppearance Appearance);
  // Moves the window over Anchor; the size stays.
  void PlaceAt(const TRect& Anchor);
  // Stops the timer first, whatever hides the window.
  void Hide();

  bool Visible() const noexcept { return FVisible; }
  const std::string& Title() const noexcept { return FTitle; }
  // The message with its line breaks as LF.
  const std::string& Message() const noexcept { return FMessage; }
  const TNotificationColors& Colors() const noexcept { return FColors; }
  TPoint Origin() const noexcept { return FOrigin; }
  const TOneShotTimer& Timer() const noexcept { return FTimer; }

  // Runs after every change of what the window shows.
  std::function<void(TNotificationState& Sender)> OnChange;

 private:
  void Changed();
  TOneShotTimer FTimer;
  std::string FTitle, FMessage;
  TNotificationColors FColors;
  TRect FAnchor;
  TPoint FOrigin;
  int FWidth = NotificationClientWidth;
  int FHeight = NotificationClientHeight;
  bool FVisible = false;
};

}  // namespace iw
