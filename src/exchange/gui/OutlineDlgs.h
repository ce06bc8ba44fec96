// The dialogs of outline reports: the frame of option check boxes with its presets, the outline
// print dialog, the outline options of the PDF export, the save dialog of the export with its
// "Outline Options" button, and the print job that prints a report.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/buttonbox.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/filechooserdialog.h>
#include <gtkmm/frame.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/printoperation.h>
#include <gtkmm/radiobutton.h>

#include <array>
#include <string>

#include "exchange/MindMapReporters.h"
#include "foundation/gui/FormEx.h"

namespace iw {

// The printed outline's options, kept with the print options.
inline constexpr const char* PrintOutlineOptionsValue = "OutlineOptions";

class TMindMap;

class TOutlineOptionsFrame : public Gtk::Frame {
 public:
  TOutlineOptionsFrame();

  TOutlineOptions GetOptions() const;
  // Also applies the rule of "Unchecked Checkbox only".
  void SetOptions(TOutlineOptions Options);
  Gtk::CheckButton& Check(TOutlineOption Option) { return Checks[static_cast<size_t>(Option)]; }

  Gtk::Label PresetLabel, OptionsLabel, FilterLabel;
  Gtk::ComboBoxText OutlinePresetCombo;
  std::array<Gtk::CheckButton, OutlineOptionCount> Checks;

 private:
  void ApplyFilterRule();
  Gtk::Grid FGrid;
  bool FUpdating = false;
};

// "Mind Map" or "Selected branches"; the second only with a selection.
class TOutlineRangeGroup : public Gtk::Frame {
 public:
  TOutlineRangeGroup();
  void SetHasSelection(bool HasSelection);
  bool SelectedOnly() const;
  Gtk::RadioButton RangeMindMapRadio, RangeSelectionRadio;

 private:
  Gtk::Box FBox{Gtk::ORIENTATION_VERTICAL};
};

class TOutlinePrintOptionsForm : public TFormEx {
 public:
  TOutlinePrintOptionsForm();
  // Options reset, the form shown; on OK SelectedOnly, the options, the printer's paper and the
  // printer as output. True on OK.
  static bool Execute(bool HasSelection, TPdfOutlineOptions& Options);

  TOutlineOptionsFrame Frame;
  TOutlineRangeGroup Range;
  Gtk::Button SetupBtn, OKBtn, CancelBtn;

 private:
  Gtk::Box FButtonRow{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::ButtonBox FButtons{Gtk::ORIENTATION_HORIZONTAL};
};

class TOutlineExportOptionsForm : public TFormEx {
 public:
  TOutlineExportOptionsForm();
  // Shows the form filled from Options; on OK takes SelectedOnly, the page format and the options.
  bool Execute(bool HasSelection, TPdfOutlineOptions& Options);

  TOutlineOptionsFrame Frame;
  TOutlineRangeGroup Range;
  Gtk::Frame PaperGroup;
  Gtk::ComboBoxText PageFormatCombo;
  Gtk::Button OKBtn, CancelBtn;

 private:
  Gtk::Box FRow{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::ButtonBox FButtons{Gtk::ORIENTATION_HORIZONTAL};
};

// The save dialog of a PDF outline, with the extra button that opens the outline options.
class TOutlineExportOptionsDialog : public Gtk::FileChooserDialog {
 public:
  static constexpr int OptionsResponse = 1000;
  TOutlineExportOptionsDialog();

  bool HasSelection = false;
  TPdfOutlineOptions Options;

  // The options come from the stored state; on a chosen file they are stored again.
  bool Execute();
  // The chosen file, ".pdf" appended when it has no extension.
  std::string GetFileNameWithExt() const;

  Gtk::Button* OptionsButton = nullptr;
};

// Prints the report through the toolkit's print dialog on the program's printer; returns the
// operation's result. Raises "Cannot print selection only" when the selection asked for does not
// exist.
Gtk::PrintOperationResult PrintOutline(const TMindMap& Map, const TPdfOutlineOptions& Options, Gtk::Window* Parent);

}  // namespace iw
