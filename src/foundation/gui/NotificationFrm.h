// The notification window: a small borderless, translucent window over the lower left corner of a
// control that shows a notice's title and message in the colours of its kind. It never takes the
// focus, and hides by itself after the notice's display time or when its close button is clicked.
// A new notice replaces the one on show. The decisions live in TNotificationState.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <memory>

#include "foundation/Notifications.h"
#include "foundation/gui/ImageSpeedButtons.h"

namespace iw {

class TFeedbackItem;
class TImageSizeObserver;

class TNotificationForm : public Gtk::Window {
 public:
  // PopupParent: the window the notices belong to; the notification stays in front of it.
  explicit TNotificationForm(Gtk::Window* PopupParent);
  ~TNotificationForm() override;

  // Shows Item over Anchor's lower left corner without taking the focus; the item is not kept.
  void ShowItem(const TFeedbackItem& Item, Gtk::Widget& Anchor);
  // Moves the window so that its lower left corner lies on Anchor's; the size stays.
  void PlaceAt(Gtk::Widget& Anchor);
  void HideNotification() { FState.Hide(); }

  const TNotificationState& State() const noexcept { return FState; }
  Gtk::Label& TitleLbl() noexcept { return FTitleLbl; }
  Gtk::Label& MessageLbl() noexcept { return FMessageLbl; }
  TImageSpeedButton& CloseBtn() noexcept { return FCloseBtn; }

 private:
  // Shows what the state holds.
  void StateChanged();
  // The close button's picture from the tool images of the screen's level, or of the effective
  // level once the image size or the appearance changed.
  void SetCloseImage(const TImageList* Images);

  TNotificationState FState;
  Gtk::Box FLayout{Gtk::ORIENTATION_VERTICAL};
  Gtk::EventBox FCaptionPanel;
  Gtk::Box FCaptionBox{Gtk::ORIENTATION_HORIZONTAL};
  TImageSpeedButton FCloseBtn;
  Gtk::Label FTitleLbl, FMessageLbl;
  Glib::RefPtr<Gtk::CssProvider> FCss = Gtk::CssProvider::create();
  std::unique_ptr<TImageSizeObserver> FImageObserver;
};

// Anchor's bounds in screen coordinates; empty while it is not on screen.
TRect ScreenBoundsOf(Gtk::Widget& Anchor);

}  // namespace iw
