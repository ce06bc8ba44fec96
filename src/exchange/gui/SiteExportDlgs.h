// The GTK dialogs of the web site and calendar exports: the save dialog of the site's zip, the box
// that lists the site's warnings, and the calendar's save dialog with its range, time and alert
// choices beside the file chooser (the rules of those choices are the exporter's).
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/dialog.h>
#include <gtkmm/filechooserdialog.h>
#include <gtkmm/frame.h>
#include <gtkmm/radiobutton.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exchange/CalendarExporters.h"
#include "exchange/HtmlExporters.h"

namespace iw {

// The save dialog of the site: "Export as Website", zip files, the name proposed, in the folder of
// the last export; the chosen file with ".zip" when the name had no extension, or nullopt.
std::optional<std::string> ExecuteSiteExportDialog(const std::string& ProposedName);

// The warnings of an export in a warning box with a read-only list of their lines; nothing for
// an empty list.
void ShowExportWarnings(const std::vector<std::string>& Lines);

// The local files the links of a site name, each with a tick that says whether the site carries a
// copy of it; the files in a map's folder come ticked. Shown before the site is written.
class TSiteFilesDialog : public Gtk::Dialog {
 public:
  explicit TSiteFilesDialog(const std::vector<TSiteLinkedFile>& Files);

  // Runs the dialog; true with the ticks taken into Files when the site is to be written.
  bool Execute(std::vector<TSiteLinkedFile>& Files);

  // One per file, in the order of the files.
  std::vector<std::unique_ptr<Gtk::CheckButton>> FileBoxes;

 private:
  Gtk::Box FList{Gtk::ORIENTATION_VERTICAL};
};

// The dialog above for the exporter's OnConfirmLinkedFiles.
bool ConfirmSiteFiles(std::vector<TSiteLinkedFile>& Files);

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
