// Small clickable pictures: TImageSpeedButton, a flat speed button that shows one image of an
// image list (through the GTK theme's tool-button look, or painted the classic way), latching in
// radio groups of its parent; and TImageListImage, one image without button behaviour. Both follow
// an attached action. The decisions live in TImageSpeedButtonState.
#pragma once

#include <gtkmm/drawingarea.h>

#include <functional>
#include <memory>

#include "foundation/ImageButtons.h"

namespace iw {

class TAction;
class TActionLink;
class TImageList;

class TImageSpeedButton : public Gtk::DrawingArea {
 public:
  TImageSpeedButton();
  ~TImageSpeedButton() override;

  TImageSpeedButtonState& ButtonState() noexcept { return FState; }
  const TImageSpeedButtonState& ButtonState() const noexcept { return FState; }
  int GroupIndex() const noexcept { return FState.GroupIndex(); }
  void SetGroupIndex(int Value) { FState.SetGroupIndex(Value); }
  bool Down() const noexcept { return FState.Down(); }
  void SetDown(bool Value) { FState.SetDown(Value); }
  bool AllowAllUp() const noexcept { return FState.AllowAllUp(); }
  void SetAllowAllUp(bool Value) { FState.SetAllowAllUp(Value); }
  bool Flat() const noexcept { return FState.Flat(); }
  void SetFlat(bool Value) { FState.SetFlat(Value); }
  bool IsThemed() const noexcept { return FIsThemed; }
  void SetIsThemed(bool Value);

  // The list is not owned; it must outlive the button or be replaced first.
  const TImageList* Images() const noexcept { return FImages; }
  void SetImages(const TImageList* Value);
  int ImageIndex() const noexcept { return FImageIndex; }
  void SetImageIndex(int Value);

  // The button runs the action when clicked and shows its state and hint; the action's image
  // index is followed while the button shows that same image. nullptr detaches.
  void SetAction(TAction* Value);
  TAction* Action() const noexcept;

  // A click (released inside): OnClick when set, else the action. The handler may free the button.
  std::function<void()> OnClick;
  // A double click on a down button.
  std::function<void()> OnDblClick;
  // Runs the click as the mouse does.
  void Click();

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) override;
  bool on_button_press_event(GdkEventButton* Event) override;
  bool on_button_release_event(GdkEventButton* Event) override;
  bool on_motion_notify_event(GdkEventMotion* Event) override;
  bool on_enter_notify_event(GdkEventCrossing* Event) override;
  bool on_leave_notify_event(GdkEventCrossing* Event) override;

 private:
  bool Inside(double X, double Y) const;
  // Makes the button hot when the pointer is over it, not hot otherwise.
  void TrackMouse();
  void SensitivityChanged();
  void ActionChanged(TAction& A);
  void DrawThemed(const Cairo::RefPtr<Cairo::Context>& Cr);
  void DrawClassic(const Cairo::RefPtr<Cairo::Context>& Cr);
  void DrawImage(const Cairo::RefPtr<Cairo::Context>& Cr, TPoint Origin);

  TImageSpeedButtonState FState;
  bool FIsThemed = true;
  const TImageList* FImages = nullptr;
  int FImageIndex = 0;
  std::unique_ptr<TActionLink> FLink;
  int FActionImageIndex = -1;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

class TImageListImage : public Gtk::DrawingArea {
 public:
  TImageListImage();
  ~TImageListImage() override;

  const TImageList* Images() const noexcept { return FImages; }
  void SetImages(const TImageList* Value);
  int ImageIndex() const noexcept { return FImageIndex; }
  void SetImageIndex(int Value);
  bool Centered() const noexcept { return FPlacement == TImagePlacement::ipCentered; }
  void SetCentered(bool Value);
  // Off: the picture is transparent to the mouse and clicks reach what lies below it.
  bool ClickEvents() const noexcept { return FClickEvents; }
  void SetClickEvents(bool Value);
  void SetAction(TAction* Value);

  std::function<void()> OnClick;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) override;
  bool on_button_release_event(GdkEventButton* Event) override;
  void on_realize() override;

 private:
  void ApplyClickEvents();
  const TImageList* FImages = nullptr;
  int FImageIndex = 0;
  TImagePlacement FPlacement = TImagePlacement::ipTopLeft;
  bool FClickEvents = true;
  std::unique_ptr<TActionLink> FLink;
  int FActionImageIndex = -1;
};

}  // namespace iw
