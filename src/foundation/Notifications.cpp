// The notification window's state.
#include "foundation/Notifications.h"

#include "foundation/FeedbackCenters.h"
#include "foundation/HVStrUtils.h"

namespace iw {

// Decides how a notice looks, where it sits and how long it stays. NotificationColors picks a row
// of fixed colours by kind, with Error for whatever is neither information nor warning, and
// NotificationOrigin sets the window on its anchor. TNotificationState keeps both results beside
// the texts; ShowItem restarts the one-shot timer, whose end calls Hide. ShowItem, PlaceAt and a
// Hide that really hides report through OnChange, while SetSize moves the origin without a report.
TNotificationColors NotificationColors(TFeedbackKind Kind, TUIAppearance Appearance) {
  struct TRow {
    TColor Window, LightStrip, DarkStrip;
  };
  static constexpr TRow Information{0xFF8941, 0xA09E5F, 0x7E231A};
  static constexpr TRow Warning{0x66CCFF, 0x00A5FF, 0x006FFF};
  static constexpr TRow Error{0x5A44FF, 0x3C14DC, 0x0000D5};
  const TRow& Row = Kind == TFeedbackKind::fkInformation ? Information
                    : Kind == TFeedbackKind::fkWarning   ? Warning
                                                         : Error;
  const bool Dark = Appearance == TUIAppearance::uaDark;
  return {.Window = Row.Window,
          .Strip = Dark ? Row.DarkStrip : Row.LightStrip,
          .TitleText = SystemColorToRGB(clWindowText, Appearance),
          .MessageText = clBlack};
}

// Screen y grows downwards: an anchor bottom of 800 and a height of 93 give a top of 707.
TPoint NotificationOrigin(const TRect& Anchor, int Height) {
  return {Anchor.Left, Anchor.Bottom - Height};
}

TNotificationState::TNotificationState() {
  FTimer.SetInterval(DefaultFeedbackDisplayTime);
  // The handler captures this, which holds because the class cannot be copied.
  FTimer.OnTimer = [this](TTimerPoolComponent&) { Hide(); };
}

void TNotificationState::SetSize(int Width, int Height) {
  FWidth = Width;
  FHeight = Height;
  FOrigin = NotificationOrigin(FAnchor, FHeight);
}

void TNotificationState::ShowItem(const TFeedbackItem& Item, const TRect& Anchor, TUIAppearance Appearance) {
  FTimer.SetEnabled(false);
  FTitle = Item.Title;
  // Notices break their lines with CR, as the message boxes do.
  FMessage = ReplaceLineBreaks(Item.Message, "\n");
  FColors = NotificationColors(Item.Kind, Appearance);
  FAnchor = Anchor;
  FOrigin = NotificationOrigin(Anchor, FHeight);
  FTimer.SetInterval(Item.DisplayTime);
  FTimer.SetEnabled(true);
  FVisible = true;
  Changed();
}

void TNotificationState::PlaceAt(const TRect& Anchor) {
  FAnchor = Anchor;
  FOrigin = NotificationOrigin(Anchor, FHeight);
  Changed();
}

void TNotificationState::Hide() {
  FTimer.SetEnabled(false);
  // Hiding twice stops the timer again but runs OnChange once.
  if (!FVisible) return;
  FVisible = false;
  Changed();
}

void TNotificationState::Changed() {
  if (OnChange) OnChange(*this);
}

}  // namespace iw
