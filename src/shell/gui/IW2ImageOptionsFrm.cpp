/*
 * Builds an options page in code and moves its values between the controls and one
 * TImageOptionsPageValues record. LoadOptions reads the record and sets the controls from it;
 * ApplyOptions fills a new record from the controls and hands it over in one call, so what the
 * user changes stays in the widgets until then. The constructor lays out the groups, then builds
 * the clipping control, which has to exist before either of those methods runs. Lists and segments
 * are matched to their values by index, so their order is part of the contract.
 */
#include "shell/gui/IW2ImageOptionsFrm.h"

#include <gtkmm/filechooserdialog.h>
#include <unistd.h>

#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "foundation/gui/ControlSizing.h"
#include "foundation/gui/SegmentedControlWidgets.h"
#include "platform/Screen.h"
#include "shell/ImageOptionPages.h"

namespace iw {

TIW2ImageOptionsForm::TIW2ImageOptionsForm(TComponent* AOwner) : TOptionsForm(OptionsClassName, AOwner) {
  set_spacing(ScaleToScreen(8));
  set_border_width(static_cast<guint>(ScaleToScreen(8)));

  FTopRow.set_spacing(ScaleToScreen(12));
  FTopRow.pack_start(ThumbnailSizeGroup, Gtk::PACK_SHRINK);
  FTopRow.pack_start(DensityGroup, Gtk::PACK_SHRINK);
  pack_start(FTopRow, Gtk::PACK_SHRINK);

  // Sharing one group makes the three buttons exclude each other. ApplyOptions relies on it: when
  // neither of the first two is active, it takes the third as chosen.
  Gtk::RadioButton::Group Viewers = BuildInPreviewRadio.get_group();
  SystemPreviewRadio.set_group(Viewers);
  ExternalPreviewRadio.set_group(Viewers);
  // The path cannot be typed. It comes from LoadOptions or from a program picked with the Browse
  // button.
  ExternalViewerEdit.set_can_focus(false);
  ExternalViewerEdit.set_editable(false);
  ExternalViewerEdit.set_hexpand(true);
  BrowseBtn.signal_clicked().connect([this] { BrowseBtnClick(); });
  FViewerGrid.set_row_spacing(static_cast<guint>(ScaleToScreen(2)));
  FViewerGrid.set_column_spacing(static_cast<guint>(ScaleToScreen(8)));
  FViewerGrid.set_border_width(static_cast<guint>(ScaleToScreen(6)));
  FViewerGrid.attach(BuildInPreviewRadio, 0, 0, 3, 1);
  FViewerGrid.attach(SystemPreviewRadio, 0, 1, 3, 1);
  FViewerGrid.attach(ExternalPreviewRadio, 0, 2, 1, 1);
  FViewerGrid.attach(ExternalViewerEdit, 1, 2, 1, 1);
  FViewerGrid.attach(BrowseBtn, 2, 2, 1, 1);
  ViewerGroup.add(FViewerGrid);
  pack_start(ViewerGroup, Gtk::PACK_SHRINK);

  FClippingRow.set_spacing(ScaleToScreen(8));
  ClippingLabel.set_xalign(0);
  FClippingRow.pack_start(ClippingLabel, Gtk::PACK_SHRINK);
  FClippingRow.pack_start(ClippingGroup, Gtk::PACK_SHRINK);
  pack_start(FClippingRow, Gtk::PACK_SHRINK);

  FExportBox.set_border_width(static_cast<guint>(ScaleToScreen(6)));
  FExportBox.pack_start(HighResImagesInExportCheck, Gtk::PACK_SHRINK);
  ImageExportResolutionGroup.add(FExportBox);
  ImageExportResolutionGroup.set_halign(Gtk::ALIGN_START);
  pack_start(ImageExportResolutionGroup, Gtk::PACK_SHRINK);

  // This sets ClippingControl, which LoadOptions and ApplyOptions use without a null test. It also
  // runs before show_all_children, so that the new control is shown with the rest.
  BuildClippingControl();
  TranslateTexts();
  SetEditReadOnly(ExternalViewerEdit, true);
  show_all_children();
}

std::string TIW2ImageOptionsForm::GetTitle() {
  return Translate("image_settings_dialog_title", "Image Options");
}

namespace {

// The caption of a clipping segment.
std::string ClippingCaption(TImageClipShape Shape) {
  switch (Shape) {
    case TImageClipShape::icsNone:
      return Translate("node_border_style_none", "None");
    case TImageClipShape::icsCircle:
      return Translate("node_border_style_circle", "Circle");
    case TImageClipShape::icsEllipse:
      return Translate("node_border_style_ellipse", "Ellipse");
    case TImageClipShape::icsSquare:
      return Translate("node_border_style_square", "Square");
    case TImageClipShape::icsRectangle:
      return Translate("node_border_style_rounded", "Rounded");
    case TImageClipShape::icsHalfround:
      return Translate("node_border_style_half_round", "Half round");
  }
  // A value outside the enumeration gets an empty caption.
  return {};
}

}  // namespace

void TIW2ImageOptionsForm::BuildClippingControl() {
  const TImageList* Images = IWImagesDM() ? &IWImagesDM()->GetScreenToolImages() : nullptr;
  ClippingControl =
      &TSegmentedControl::CreateOnPanel(ClippingGroup, static_cast<int>(std::size(ClippingEntries)), Images);
  ClippingControl->SetSelectionMode(TSegmentSelectionMode::smSingle);
  ClippingControl->SetShowHint(true);
  for (int I = 0; I < static_cast<int>(std::size(ClippingEntries)); ++I) {
    const TClippingEntry& E = ClippingEntries[I];
    ClippingControl->SetSegmentImageIndex(I, E.ToolImage);
    ClippingControl->SetSegmentHint(I, MakeTitledHint(ClippingCaption(E.Shape), ""));
  }
}

void TIW2ImageOptionsForm::TranslateTexts() {
  ThumbnailSizeGroup.set_label(Translate("default_image_size", "Default image size"));
  std::vector<std::string> Sizes;
  // The position of an item in this list is the SizeIndex that LoadOptions selects and
  // ApplyOptions reads back; the density list below works the same way with DensityIndex.
  for (const TImageSizeItem& Item : FillThumbnailSizes()) Sizes.push_back(Item.Caption);
  ThumbnailSizeGroup.SetItems(Sizes);
  DensityGroup.set_label(Translate("image_density_caption", "Default density for new images"));
  std::vector<std::string> Densities;
  for (int I = 0; I < DensityEntryCount; ++I) Densities.push_back(DensityCaption(I));
  DensityGroup.SetItems(Densities);
  BrowseBtn.set_label(AppendEllipsis(Translate("browse_button_title", "Browse")));
  ViewerGroup.set_label(Translate("image_preview_options_title", "Preview images"));
  BuildInPreviewRadio.set_label(Translate("image_preview_use_build_in_preview", "Build-in preview"));
  SystemPreviewRadio.set_label(Translate("image_preview_use_system_default_application", "System default application"));
  ExternalPreviewRadio.set_label(Translate("image_preview_use_external_preview", "External application"));
  ClippingLabel.set_text(Translate("option_default_image_cropping", "Default Image Cropping"));
  ImageExportResolutionGroup.set_label(Translate("option_image_resolution_in_export", "Image resolution in export"));
  HighResImagesInExportCheck.set_label(
      Translate("option_high_resolution_images_when_available", "High resolution when available"));
}

void TIW2ImageOptionsForm::LoadOptions() {
  const TImageOptionsPageValues V = LoadImageOptionsPage();
  ThumbnailSizeGroup.SetItemIndex(V.SizeIndex);
  DensityGroup.SetItemIndex(V.DensityIndex);
  // The path is shown whichever viewer is active, so a program chosen earlier stays visible while
  // another kind of viewer is in use.
  ExternalViewerEdit.set_text(V.ViewerPath);
  switch (V.Viewer) {
    case TImageViewerKind::ivkInternal:
      BuildInPreviewRadio.set_active(true);
      break;
    case TImageViewerKind::ivkSystem:
      SystemPreviewRadio.set_active(true);
      break;
    case TImageViewerKind::ivkProgram:
      ExternalPreviewRadio.set_active(true);
      break;
  }
  HighResImagesInExportCheck.set_active(V.HighResImagesInExport);
  // The shape's numeric value serves as the segment index here, while ApplyOptions looks the shape
  // up in ClippingEntries. The two agree as long as the table follows the order of the
  // enumeration.
  ClippingControl->SelectSegment(static_cast<int>(V.Clipping));
}

void TIW2ImageOptionsForm::ApplyOptions() {
  TImageOptionsPageValues V;
  V.SizeIndex = ThumbnailSizeGroup.ItemIndex();
  V.DensityIndex = DensityGroup.ItemIndex();
  // The buttons are tested in turn and the external program is what remains, so the choice has a
  // value even if no button is active.
  V.Viewer = BuildInPreviewRadio.get_active()  ? TImageViewerKind::ivkInternal
             : SystemPreviewRadio.get_active() ? TImageViewerKind::ivkSystem
                                               : TImageViewerKind::ivkProgram;
  // The path goes into the record with each kind of viewer, not just with ivkProgram.
  V.ViewerPath = ExternalViewerEdit.get_text();
  V.HighResImagesInExport = HighResImagesInExportCheck.get_active();
  const int Clip = ClippingControl->GetSelectedIndex();
  // A negative index means that no segment is selected; the shape then falls back to icsRectangle
  // instead of indexing before the table.
  V.Clipping = Clip >= 0 ? ClippingEntries[Clip].Shape : TImageClipShape::icsRectangle;
  ApplyImageOptionsPage(V);
}

// A chosen program also switches the page to the external viewer, so one click on Browse is
// enough. An empty answer leaves both the path and the selected button as they were.
void TIW2ImageOptionsForm::BrowseBtnClick() {
  const std::string Path = OnChooseViewer ? OnChooseViewer() : RunViewerDialog();
  if (Path.empty()) return;
  ExternalViewerEdit.set_text(Path);
  ExternalPreviewRadio.set_active(true);
}

std::string TIW2ImageOptionsForm::RunViewerDialog() {
  Gtk::FileChooserDialog Dialog(Translate("image_viewer_dialog_title", "Select Image Viewer"),
                                Gtk::FILE_CHOOSER_ACTION_OPEN);
  // On a page that is not inside a window, get_toplevel returns some other widget, the cast gives
  // null and the dialog opens without a parent.
  if (auto* Top = dynamic_cast<Gtk::Window*>(get_toplevel())) Dialog.set_transient_for(*Top);
  Dialog.add_button(Translate("cancel_button_title", "Cancel"), Gtk::RESPONSE_CANCEL);
  Dialog.add_button(Translate("ok_button_title", "OK"), Gtk::RESPONSE_ACCEPT);
  auto Programs = Gtk::FileFilter::create();
  Programs->set_name(Translate("image_viewer_dialog_applications", "Applications"));
  // Programs are the files the user may run.
  Programs->add_custom(Gtk::FILE_FILTER_FILENAME, [](const Gtk::FileFilter::Info& Info) {
    // For an ordinary user a file with mode 0755 is listed and one with mode 0644 is not; the
    // second filter still lets the user reach the latter.
    return !Info.filename.empty() && access(Info.filename.c_str(), X_OK) == 0;
  });
  Dialog.add_filter(Programs);
  auto All = Gtk::FileFilter::create();
  All->set_name(Translate("all_files_filter", "All files"));
  All->add_pattern("*");
  Dialog.add_filter(All);
  // Closing the dialog by Escape or its close button gives another response than Cancel, so the
  // test is for acceptance and the rest counts as cancelled.
  if (Dialog.run() != Gtk::RESPONSE_ACCEPT) return {};
  return Dialog.get_filename();
}

}  // namespace iw
