// The GTK dialogs of the web site and calendar exports: the save dialog of the site's zip, the box
// that lists the site's warnings, and the calendar's save dialog with its range, time and alert
// choices beside the file chooser (the rules of those choices are the exporter's).
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/filechooserdialog.h>
#include <gtkmm/frame.h>
#include <gtkmm/radiobutton.h>

#include <optional>
#include <string>
#include <vector>

#include "exchange/CalendarExporters.h"

namespace iw {

// The save dialog of the site: "Export as Website", zip files, the name proposed, in the folder of
// the last export; the chosen file with ".zip" when the name had no extension, or nullopt.
std::optional<std::string> ExecuteSiteExportDialog(const std::string& ProposedName);

// The warnings of an export in a warning box with a read-only list of their lines; nothing for
// an empty list.
void ShowExportWarnings(const std::vector<std::string>& Lines);

class TCalendarExportDialog : public Gtk::FileChooserDialog {
 public:
  // The controls show Choices; they change a copy until the dialog is confirmed. The dialog starts
  // in the folder of the last export.
  TCalendarExportDialog(const TCalendarExportChoices& Choices, const std::string& FileName);

  // Runs the dialog; true with the chosen file (".ics" added to a name without extension) and the
  // choices made.
  bool Execute(TCalendarExportChoices& Choices, std::string& FileName);

  const TCalendarExportChoices& Choices() const noexcept { return FChoices; }

  Gtk::RadioButton MindMapRadio, SelectedTopicsRadio;
  Gtk::ComboBoxText TimeCombo, AlertCombo;

 private:
  TCalendarExportChoices FChoices;
  std::vector<int> FTimeItems, FAlertItems;
  Gtk::Frame FRangeFrame, FTimeFrame, FAlertFrame;
  Gtk::Box FExtra{Gtk::ORIENTATION_HORIZONTAL}, FRangeBox{Gtk::ORIENTATION_VERTICAL};
};

// Installs the calendar's dialog for the exporter.
void InstallCalendarExportDialog();

}  // namespace iw
