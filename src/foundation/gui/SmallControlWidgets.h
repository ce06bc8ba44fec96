// Six small controls over GTK widgets: a label that looks like a link (THyperLabel), a push button
// of a stock kind (TKindButton), a panel with a toolbar or gradient background (TThemedPanel), an
// information picture beside a label (THVHintImage), a lowered information panel (THintPanel) and
// a status bar with per-panel clicks (TStatusBarEx). The rules live in foundation/SmallControls.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/fixed.h>
#include <gtkmm/label.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/SmallControls.h"

namespace iw {

// Underlined, in the appearance's highlight colour, with the hand cursor; the owner's OnClick opens
// the link.
class THyperLabel : public Gtk::EventBox {
 public:
  explicit THyperLabel(const std::string& Text = {});
  void SetText(const std::string& Text);
  Gtk::Label& Label() noexcept { return FLabel; }
  std::function<void()> OnClick;

 protected:
  void on_realize() override;
  bool on_button_release_event(GdkEventButton* Event) override;
  void on_style_updated() override;

 private:
  void ApplyLook();
  Gtk::Label FLabel;
};

class TKindButton : public Gtk::Button {
 public:
  TKindButton();
  TBitBtnKind Kind() const noexcept { return FState.Kind(); }
  void SetKind(TBitBtnKind Value, TComponentLoading Load = TComponentLoading::clReady);
  TModalResult ModalResult() const noexcept { return FState.Props.ModalResult; }
  void SetModalResult(TModalResult Value) { FState.Props.ModalResult = Value; }
  bool IsDefault() const noexcept { return FState.Props.Default; }
  bool IsCancel() const noexcept { return FState.Props.Cancel; }

 private:
  TKindButtonState FState;
};

class TThemedPanel : public Gtk::Box {
 public:
  explicit TThemedPanel(Gtk::Orientation Orientation = Gtk::ORIENTATION_HORIZONTAL);
  TColor GradientColor() const noexcept { return FGradientColor; }
  void SetGradientColor(TColor Value);
  bool IsVertical() const noexcept { return FDirection == TGradientDirection::gdVertical; }
  void SetIsVertical(bool Value);
  TPanelTheme PanelTheme() const noexcept { return FTheme; }
  void SetPanelTheme(TPanelTheme Value);
  // The panel's own colour, the gradient's far end.
  TColor Color() const noexcept { return FColor; }
  void SetColor(TColor Value);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) override;

 private:
  TColor FGradientColor = clNone;
  TColor FColor = clBtnFace;
  TGradientDirection FDirection = TGradientDirection::gdHorizontal;
  TPanelTheme FTheme = TPanelTheme::ptGradient;
};

// An information picture whose tooltip is its hint; it sits beside its reference label and
// follows the label's width.
class THVHintImage : public Gtk::DrawingArea {
 public:
  THVHintImage();
  ~THVHintImage() override;
  Gtk::Widget* RefControl() const noexcept { return FRefControl; }
  // Not owned; the widget lets go when the control is destroyed.
  void SetRefControl(Gtk::Widget* Value);
  // The picture side for the screen's density.
  int PictureSize() const;
  // A titled hint ("@Title|Text") shown as its bold title over its text, with the text's escaped
  // line breaks as line breaks; a plain text as it stands.
  const std::string& Hint() const noexcept { return FHint; }
  void SetHint(std::string_view Value);

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) override;

 private:
  void FollowRefControl();
  std::string FHint;
  Gtk::Widget* FRefControl = nullptr;
  sigc::connection FResize;
};

class THintPanel : public Gtk::EventBox {
 public:
  THintPanel();

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) override;
};

struct TStatusPanel {
  std::string Text;
  int Width = 50;
  // A control the panel holds (a check box, a progress bar, a button), laid out over the panel's
  // rectangle; not owned.
  Gtk::Widget* Control = nullptr;
};

// A status bar of panels side by side, each of a fixed width, showing a text or holding a control.
class TStatusBarEx : public Gtk::Fixed {
 public:
  TStatusBarEx();
  ~TStatusBarEx() override;
  const std::vector<TStatusPanel>& Panels() const noexcept { return FPanels; }
  // The controls of the panels become the bar's children (those of earlier panels leave it).
  void SetPanels(std::vector<TStatusPanel> Value);
  void SetPanelText(int Index, const std::string& Text);
  // Changes a panel's width without asking for a new size: for OnResize.
  void SetPanelWidth(int Index, int Width);
  // Told at every new width, before the controls are placed: the owner may set the panels' widths.
  std::function<void(TStatusBarEx& Sender, int ClientWidth)> OnResize;
  // A panel's rectangle; Index == panel count: the area right of the last panel.
  TRect GetPanelRect(int Index) const;

  std::function<void(TStatusBarEx& Sender, int Panel)> OnPanelClick;
  std::function<void(TStatusBarEx& Sender, int Panel)> OnPanelDblClick;
  // Decides the hint shown at a point: HintStr and CanShow (true at the start) may be changed.
  std::function<void(TStatusBarEx& Sender, TPoint Point, std::string& HintStr, bool& CanShow)> OnShowHint;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) override;
  bool on_button_press_event(GdkEventButton* Event) override;
  bool on_button_release_event(GdkEventButton* Event) override;
  void on_size_allocate(Gtk::Allocation& Allocation) override;
  void on_remove(Gtk::Widget* Widget) override;
  // As wide as its panels, and never wider because of what a control asks for.
  void get_preferred_width_vfunc(int& Minimum, int& Natural) const override;

 private:
  TStatusPanelLayout Layout() const;
  void ReleaseControls();
  bool OwnEvent(const GdkEventButton& Event) const;
  bool QueryTooltip(int X, int Y, const Glib::RefPtr<Gtk::Tooltip>& Tooltip);
  std::vector<TStatusPanel> FPanels;
  TPoint FDownPoint;
};

}  // namespace iw
