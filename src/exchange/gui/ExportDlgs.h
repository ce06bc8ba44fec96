// The converter's dialogs on GTK: the export save dialog with the range and PNG resolution choices
// beside the file chooser, the import open dialog, and the box shown after an export. The decisions
// are TMindMapExportChoices'; the widgets show them.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/filechooserdialog.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>
#include <gtkmm/radiobutton.h>

#include <memory>
#include <vector>

#include "exchange/ExportChoices.h"
#include "exchange/IWMindMapConverters.h"
#include "foundation/gui/FormEx.h"

namespace iw {

// GTK's file filters for ours, added to Chooser in order, the one of Index (1-based) selected; the
// chooser then matches file names ignoring case.
std::vector<Glib::RefPtr<Gtk::FileFilter>> AddFileFilters(Gtk::FileChooser& Chooser,
                                                          const std::vector<TFileFilter>& Filters, int Index);

// The save dialog of an export. The extra widget follows the file type chosen in the chooser.
class TMindMapExportDialog : public Gtk::FileChooserDialog {
 public:
  explicit TMindMapExportDialog(const TExportDialogData& Data);
  ~TMindMapExportDialog() override;

  // Runs the dialog; on OK Data takes the chosen file (with the filter's extension when the name
  // had none), filter, range and scale. A name that only the added extension makes one of an
  // existing file is confirmed first.
  bool Execute(TExportDialogData& Data);

  const TMindMapExportChoices& Choices() const noexcept { return FChoices; }
  // The chosen filter, 1-based; 0 when none.
  int FilterIndex() const;

  Gtk::Frame RangeFrame, ResolutionFrame;
  Gtk::RadioButton WholeMapRadio, SelectionRadio;
  Gtk::ComboBoxText ResolutionCombo;
  Gtk::Label SizeLabel;

 private:
  void UpdateFormat();
  void UpdateControls();

  TMindMapExportChoices FChoices;
  std::vector<TFileFilter> FFilters;
  std::vector<Glib::RefPtr<Gtk::FileFilter>> FGtkFilters;
  Gtk::Box FExtra{Gtk::ORIENTATION_HORIZONTAL}, FRangeBox{Gtk::ORIENTATION_VERTICAL},
      FResolutionBox{Gtk::ORIENTATION_VERTICAL};
  bool FUpdating = false;
};

// The box after an export: OK, Open, or Show in File Explorer.
class TExportCompletedForm : public TFormEx {
 public:
  TExportCompletedForm();
  static TExportCompletedAnswer Execute();

  Gtk::Label MessageLabel;
  Gtk::Button OKBtn, OpenBtn, ShowBtn;

 private:
  Gtk::Box FButtons{Gtk::ORIENTATION_VERTICAL};
};

// Installs the GTK dialogs as the converter's.
void InstallConverterDialogs();

}  // namespace iw
