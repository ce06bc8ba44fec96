// The two dialogs of the first start: the user-interface language with the light or dark
// appearance, and the application form (documents in their own windows, or in one window with the
// explorer). They come up before the chosen language's texts are loaded and so show the English
// defaults of their keys. The decisions around them are in shell/FirstRunQuestions.h.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/fixed.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>

#include <optional>

#include "foundation/gui/FormEx.h"
#include "foundation/gui/ImageSpeedButtons.h"
#include "platform/gui/ImageListViews.h"

namespace iw {

struct TStartupHooks;

// The client area of the first-run dialogs. Their widgets are placed by the dialog's own layout,
// and the area is as large as that layout made it: a wrapping label placed in it would otherwise
// make it as tall as the label is at its narrowest, one character a line in Japanese.
class TPlacedArea : public Gtk::Fixed {
 protected:
  void get_preferred_width_vfunc(int& Minimum, int& Natural) const override;
  void get_preferred_height_vfunc(int& Minimum, int& Natural) const override;
};

class TLanguageSelectionForm : public TFormEx {
 public:
  TLanguageSelectionForm();

  Gtk::Label LanLbl;
  Gtk::ComboBoxText LanguageCombo;
  Gtk::Frame AppearanceGroup;
  Gtk::RadioButton DefaultUIModeRadio, DarkUIModeRadio;
  TImageListImage AppearanceImage;
  Gtk::Button OKBtn;

  // Light or dark checked, and the picture to match.
  void SetDark(bool Dark);

 private:
  void Arrange();
  void UIModeChange();
  TPlacedArea FClient;
};

class TApplicationStyleForm : public TFormEx {
 public:
  TApplicationStyleForm();

  Gtk::Label HintLabel;
  Gtk::Frame AppStyleGroup;
  Gtk::RadioButton MultiWindowRadio, SingleWindowRadio;
  Gtk::Label MultiWindowLabel, SingleWindowLabel;
  TImageListImage MultiWindowImage, SingleWindowImage;
  Gtk::Button OKBtn, HelpBtn;

  void SetMultiWindow(bool MultiWindow);

 private:
  void Arrange();
  TPlacedArea FClient;
  TImageListIcon FHelpIcon;
};

// The language and appearance dialog with Dark preselected; on OK the translation manager has
// switched to the chosen language and the chosen appearance is answered (true: dark).
std::optional<bool> ShowLanguageSelection(bool Dark);
// The application-form question with MultiWindow preselected; the choice on OK.
std::optional<bool> ShowApplicationStyleQuestion(bool MultiWindow);

// The start-up's first-run questions on the program's settings, with these dialogs.
void InstallFirstRunQuestions(TStartupHooks& Hooks);

}  // namespace iw
