// The question asked for a large picture: what becomes of its full-size version (nothing, a link
// to its file, a PNG copy beside the document, or a copy in the document) and how large a copy
// may be; and the shared "Select Image" file dialog. The decisions are TImageLinkChoice's.
#pragma once

#include <gtkmm/buttonbox.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/CustomImageHandlers.h"
#include "foundation/gui/FormEx.h"

namespace iw {

class TIW2ImageLinkForm : public TFormEx {
 public:
  explicit TIW2ImageLinkForm(const TImageLinkData& Data);

  // Shows the dialog for Data; on OK Data takes the choice and true results. The choice is
  // remembered for the next picture.
  static bool Execute(TImageLinkData& Data);

  const TImageLinkChoice& Choice() const noexcept { return *FChoice; }

  Gtk::Frame LinkModeRadios;
  Gtk::Label UploadSizeLbl;
  Gtk::ComboBoxText UploadSizeCombo;
  Gtk::Button OKBtn, CancelBtn;
  // In TImageLinkMode order.
  const std::vector<std::unique_ptr<Gtk::RadioButton>>& ModeButtons() const noexcept { return FModeButtons; }

 private:
  void LinkModeRadiosClick();
  std::unique_ptr<TImageLinkChoice> FChoice;
  std::vector<std::unique_ptr<Gtk::RadioButton>> FModeButtons;
  Gtk::Box FModeBox{Gtk::ORIENTATION_VERTICAL};
  Gtk::ButtonBox FButtons;
};

// The "Select Image" dialog over the window of Near: one picture file of a format the program
// reads; nothing when the user cancelled.
std::optional<std::string> SelectImageFile(Gtk::Widget* Near);
// The same dialog choosing any number of files; none when the user cancelled.
std::vector<std::string> SelectImageFiles(Gtk::Widget* Near);

}  // namespace iw
