// The Image Options page: default size and density of new pictures, the viewer
// that opens a picture, high-resolution pictures in exports and the default
// clipping of pictures in topics.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/fixed.h>
#include <gtkmm/frame.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>

#include <functional>
#include <string>

#include "foundation/gui/OptionsFrm.h"
#include "shell/gui/OptionRadioGroups.h"

namespace iw {

class TSegmentedControl;

class TIW2ImageOptionsForm : public TOptionsForm {
 public:
  static constexpr const char* OptionsClassName = "TIW2ImageOptionsForm";
  explicit TIW2ImageOptionsForm(TComponent* AOwner = nullptr);

  static std::string GetTitle();
  static std::string GetPageId() { return "ImageOptions"; }
  static int GetPageImageIndex() { return 3; }
  void LoadOptions() override;
  void ApplyOptions() override;

  TOptionRadioGroup ThumbnailSizeGroup;
  TOptionRadioGroup DensityGroup;
  Gtk::Frame ViewerGroup;
  Gtk::RadioButton BuildInPreviewRadio, SystemPreviewRadio, ExternalPreviewRadio;
  Gtk::Entry ExternalViewerEdit;
  Gtk::Button BrowseBtn;
  Gtk::Label ClippingLabel;
  Gtk::Fixed ClippingGroup;
  TSegmentedControl* ClippingControl = nullptr;
  Gtk::Frame ImageExportResolutionGroup;
  Gtk::CheckButton HighResImagesInExportCheck;

  // Runs the viewer dialog and answers the chosen program, "" when cancelled;
  // tests replace it.
  std::function<std::string()> OnChooseViewer;
  void BrowseBtnClick();

 private:
  void BuildClippingControl();
  void TranslateTexts();
  std::string RunViewerDialog();
  Gtk::Grid FViewerGrid;
  Gtk::Box FTopRow{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Box FClippingRow{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Box FExportBox{Gtk::ORIENTATION_VERTICAL};
};

}  // namespace iw
