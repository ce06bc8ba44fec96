// The General, Snap Options and Fonts pages of the preferences dialog, and the installation of the
// program's pages into the dialog's registry in their tab order. The pages only show and collect
// values; what they mean is in shell/OptionPageValues.h.
#pragma once

#include <gtkmm/adjustment.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/scale.h>
#include <gtkmm/spinbutton.h>

#include <array>
#include <string>

#include "foundation/gui/ImageSpeedButtons.h"
#include "foundation/gui/OptionsFrm.h"
#include "foundation/gui/SmallControlWidgets.h"
#include "model/styles/MindMapStyling.h"
#include "shell/OptionPageValues.h"

namespace iw {

// Declares three TOptionsForm pages and the drawing area that the last page uses for its text
// samples. Title, id and image index are static, so they can be read without constructing a page.
// A page built for an owner takes part in the dialog through its LoadOptions and ApplyOptions
// overrides. A sample gets its look through setters and reports back through its OnClick callback.
class TEditorOptionsForm : public TOptionsForm {
 public:
  static constexpr const char* OptionsClassName = "TEditorOptionsForm";
  static std::string GetTitle();
  static std::string_view GetPageId() { return GeneralPageId; }
  static int GetPageImageIndex() { return 5; }
  explicit TEditorOptionsForm(TComponent* AOwner);

  void LoadOptions() override;
  void ApplyOptions() override;

  Gtk::Frame GeneralGroup, ScrollWheelGroup, AppStyleGroup, AppearanceGroup, LayoutGroup, LanguageGroup;
  Gtk::CheckButton ShowHintsCheck, EditorHintCheckBox, LineFeedHintCheckbox, AutomaticUpdatesBox, LargeImagesCheckbox,
      AutoSaveCheck;
  Gtk::Label ScrollDirectionLbl, CtrlWheelLabel;
  Gtk::ComboBoxText ScrollWheelCombo, CtrlScrollCombo;
  TImageListImage AppStyleImage, AppearanceImage;
  // A radio button made without a group stands alone, so the window pair and the light and dark
  // pair exclude each other only after each pair is joined into a group of its own. GTK emits
  // toggled for the button switched off as well as for the one switched on.
  Gtk::RadioButton MultiWindowRadio, SingleWindowRadio, LightModeRadio, DarkModeRadio;
  Gtk::Button AppStyleHelpBtn, LayoutBtn;
  Gtk::Label LayoutLabel, DirFlowLabel;
  Gtk::ComboBoxText LanguageCombo;

 private:
  void TranslateTexts();
  void UpdateLayoutButton();
  void ShowHintsCheckClick();
  void AppStyleChange();
  void UIModeChange();
  TGeneralPageValues FValues;
  // GTK emits the same change signals when code sets a control as when the user does, so a handler
  // cannot tell a load from a click by the signal alone.
  bool FLoading = false;
};

// Declares no values record and no loading flag, unlike the other two pages: the controls
// themselves are the only state this class adds.
class TSnapOptionsForm : public TOptionsForm {
 public:
  static constexpr const char* OptionsClassName = "TSnapOptionsForm";
  static std::string GetTitle();
  static std::string_view GetPageId() { return SnapOptionsPageId; }
  static int GetPageImageIndex() { return 1; }
  explicit TSnapOptionsForm(TComponent* AOwner);

  void LoadOptions() override;
  void ApplyOptions() override;

  Gtk::CheckButton SnapEnabledCheck;
  THVHintImage SnapHintImage;
  Gtk::Label SnapToGuidesLabel;
  Gtk::Frame HGuideGroup, VGuideGroup;
  Gtk::CheckButton GuideLeftCheck, GuideCenterXCheck, GuideRightCheck, GuideTopCheck, GuideCenterYCheck,
      GuideBottomCheck;
  Gtk::CheckButton GridCheck;
  Gtk::Label GridSizeLabel;
  // A spin button made without an adjustment has the range 0 to 0, and GTK clamps values to the
  // range: 10 set before the range would become 0.
  Gtk::SpinButton GridEdit;

 private:
  void TranslateTexts();
  void GridCheckClick();
  std::array<Gtk::CheckButton*, 6> GuideChecks();
};

// A sample of a text style: the shape of a topic in its outline width with a text in its font.
class TMindMapPreviewShape : public Gtk::DrawingArea {
 public:
  TMindMapPreviewShape();

  TColor BackgroundColor() const noexcept { return FBackgroundColor; }
  void SetBackgroundColor(TColor Value);
  TNodeBorderStyle ShapeKind() const noexcept { return FShapeKind; }
  void SetShapeKind(TNodeBorderStyle Value);
  double PenWidth() const noexcept { return FPenWidth; }
  void SetPenWidth(double Value);
  const std::string& Text() const noexcept { return FText; }
  void SetText(const std::string& Value);
  // The fill; clNone fills nothing.
  TColor BrushColor() const noexcept { return FBrushColor; }
  void SetBrushColor(TColor Value);
  // The outline and the text.
  TColor PenColor() const noexcept { return FPenColor; }
  void SetPenColor(TColor Value);
  const TFont& Font() const noexcept { return FFont; }
  void SetFont(const TFont& Value);

  // Empty until someone assigns it; calling an empty std::function throws, so it has to be tested
  // before the call.
  std::function<void()> OnClick;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) override;
  // GTK delivers button events to a drawing area only if its event mask asks for them. Returning
  // true stops the event from reaching the parent widgets.
  bool on_button_release_event(GdkEventButton* Event) override;

 private:
  TColor FBackgroundColor = clWindow;
  TNodeBorderStyle FShapeKind = sbsDropRoundRect;
  double FPenWidth = 3;
  std::string FText;
  TColor FBrushColor = clWindow;
  TColor FPenColor = clWindowText;
  TFont FFont;
};

class TPrjVisualStyleForm : public TOptionsForm {
 public:
  static constexpr const char* OptionsClassName = "TPrjVisualStyleForm";
  static std::string GetTitle();
  static std::string_view GetPageId() { return VisualStylePageId; }
  static int GetPageImageIndex() { return 2; }
  explicit TPrjVisualStyleForm(TComponent* AOwner);

  void LoadOptions() override;
  void ApplyOptions() override;

  Gtk::Label FontsLabel;
  THVHintImage FontsHintImage;
  Gtk::Label OutlineHintLabel;
  Gtk::Button RestoreDefaultsButton;
  Gtk::Label EditorScaleHintLabel, EditorScaleLabel, ScaleLabel;
  Gtk::Scale ScaleTrackbar;
  // The samples: central themes, main branches, sub branches, labels, outline.
  std::array<TMindMapPreviewShape, FontSampleCount> Samples;

  // Refers to the page's own record, not a copy: it follows later edits and is valid only while
  // the page lives.
  const TVisualStylePageValues& Values() const noexcept { return FValues; }

 private:
  void TranslateTexts();
  void ShowSamples();
  void ScaleTrackbarChange();
  void ShapeClick(int Index);
  void RestoreDefaultsButtonClick();
  TVisualStylePageValues FValues;
  bool FLoading = false;
};

}  // namespace iw
