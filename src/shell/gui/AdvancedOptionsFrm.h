// The Advanced Options page: extra topic tools, default word wrap, input
// composition, centring of connected central themes, automatic text alignment,
// the font check of PDF output and the spell checker to use.
#pragma once

#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/frame.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>

#include "foundation/gui/OptionsFrm.h"
#include "foundation/gui/SmallControlWidgets.h"
#include "shell/gui/OptionRadioGroups.h"

namespace iw {

class TAdvancedOptionsForm : public TOptionsForm {
 public:
  static constexpr const char* OptionsClassName = "TAdvancedOptionsForm";
  explicit TAdvancedOptionsForm(TComponent* AOwner = nullptr);

  static std::string GetTitle();
  static std::string GetPageId() { return "Advanced"; }
  static int GetPageImageIndex() { return 9; }
  void LoadOptions() override;
  void ApplyOptions() override;

  Gtk::Frame GeneralGroup;
  Gtk::Label ToolsConfigLbl;
  Gtk::ComboBoxText ToolsConfigCombo;
  THVHintImage HideToolHintImage;
  Gtk::CheckButton DefaultWrapCheck;
  THVHintImage WordWrapHintImage;
  Gtk::CheckButton ShowUnsupportedGlyphsWarningBox;
  THVHintImage UnsupportedPdfCharsHintImage;
  Gtk::CheckButton InputCompositionCheckbox, CenterConnectedCTsCheck, AutoAlignmentCheck;
  TOptionRadioGroup SpellingGroup;

 private:
  void TranslateTexts();
  void ToolsConfigComboChange();
  Gtk::Grid FGeneralGrid;
};

}  // namespace iw
