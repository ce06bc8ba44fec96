// The shutter control: a splitter bar with a button in its middle. Dragging the bar resizes the
// panel beside it; clicking the button hides the panel or shows it again. The owner stores the
// closed state itself and sets it back with SetClosed. The decisions live in TShutterCore
// (foundation/ShutterRules.h); this widget draws, sets the cursor and the tooltip, and hands the
// mouse over. TBMPManager makes the chevrons of the button.
#pragma once

#include <cairomm/surface.h>
#include <gtkmm/drawingarea.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/ShutterRules.h"

namespace iw {

// The four chevron pictures in one colour ($00BBGGRR), made on demand; another colour starts over.
class TBMPManager {
 public:
  Cairo::RefPtr<Cairo::ImageSurface> GetChevron(TChevronKind Kind, uint32_t Colour);
  // How many pictures were drawn so far (for tests of the cache).
  int DrawCount() const noexcept { return FDrawCount; }

 private:
  uint32_t FColour = 0xFFFFFFFF;
  std::array<Cairo::RefPtr<Cairo::ImageSurface>, 4> FBitmaps;
  int FDrawCount = 0;
};

// The program-wide manager, made on first use (main thread only).
TBMPManager& BMPManager();

class THVShutter : public Gtk::DrawingArea {
 public:
  explicit THVShutter(TShutterAlign Align);
  ~THVShutter() override;

  TShutterCore& Core() noexcept { return FCore; }
  const TShutterCore& Core() const noexcept { return FCore; }

  bool GetClosed() const { return FCore.GetClosed(); }
  void SetClosed(bool Value) { FCore.SetClosed(Value); }
  void SetTitle(const std::string& Text) { FCore.SetTitle(Text); }
  void SetDescription(const std::string& Value) { FCore.SetDescription(Value); }
  // The panel the shutter collapses and resizes (its width or height request); forgotten when the
  // panel is freed. Not owned.
  void SetRefControl(Gtk::Widget* Panel);
  Gtk::Widget* RefControl() const noexcept { return FPanel.Widget; }
  void SetMinSize(int Value) noexcept { FCore.MinSize = Value; }
  void SetMaxSize(int Value) noexcept { FCore.MaxSize = Value; }

  // The cursor shown over the shutter now (for tests: the pointer's picture is not readable).
  TShutterCursor CurrentCursor() const noexcept { return FCursor; }

  std::function<void(THVShutter& Sender)> OnCloseChange;
  std::function<void(THVShutter& Sender)> OnMoved;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) override;
  void on_size_allocate(Gtk::Allocation& Allocation) override;
  void on_realize() override;
  bool on_enter_notify_event(GdkEventCrossing* Event) override;
  bool on_leave_notify_event(GdkEventCrossing* Event) override;
  bool on_motion_notify_event(GdkEventMotion* Event) override;
  bool on_button_press_event(GdkEventButton* Event) override;
  bool on_button_release_event(GdkEventButton* Event) override;

 private:
  class TPanelLink : public IShutterPanel {
   public:
    bool PanelVisible() const override;
    void SetPanelVisible(bool Value) override;
    int PanelSize() const override;
    void SetPanelSize(int Value) override;
    Gtk::Widget* Widget = nullptr;
    bool Horizontal = false;
  };
  static void* PanelFreed(void* Data);
  void ForgetPanel();
  void UpdateLook();

  TShutterCore FCore;
  TPanelLink FPanel;
  // Hiding or showing the panel by other means closes or opens the shutter too.
  sigc::connection FPanelShown, FPanelHidden;
  TShutterCursor FCursor;
  std::string FHint;
};

}  // namespace iw
