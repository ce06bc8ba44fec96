// The save dialog of the slide export, with its "image resolution" choice, and the export command
// of the slides panel: every slide of the shown document as a picture into one zip archive.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "render/IwMindMapPainter.h"

namespace Gtk {
class Widget;
}

namespace iw {

class TStorageMindMapEditor;

class TSlidesExportDialog {
 public:
  TSlidesExportDialog();

  // The picture scale; it carries over from one export to the next while the dialog lives.
  double Resolution() const noexcept { return FResolution; }
  void SetResolution(double Value) noexcept { FResolution = Value; }
  std::string Title;
  // The name the dialog suggests.
  std::string FileName;
  // The folder the dialog opens in (the map's own); empty leaves the toolkit's choice.
  std::string Folder;

  // Shows the dialog near Owner; true when the user confirmed. The resolution follows the choice.
  bool Execute(Gtk::Widget* Owner);
  // The chosen file, ".zip" appended to a name without extension while the zip type is selected.
  const std::string& GetFileNameWithExtension() const noexcept { return FChosen; }

  // Stands in for the toolkit dialog (tests): gets the suggested name and the resolution, answers
  // the chosen name (nothing for a cancel) and may change the resolution.
  std::function<std::optional<std::string>(const std::string& Suggested, double& Resolution)> OnRun;

 private:
  double FResolution = 1.0;
  std::string FChosen;
};

// The events of the save dialog that the export answers: a chosen item of the resolution choice
// sets the dialog's resolution. Control and item ids are those the dialog gives its choice.
class TSlidesExportFileDialogEvents {
 public:
  static constexpr int ResolutionControlId = 1003;

  explicit TSlidesExportFileDialogEvents(TSlidesExportDialog& Dialog) noexcept : FDialog(Dialog) {}
  // True when the item was one of the resolution choice's (its resolution is then set); any other
  // control or item is not this sink's and changes nothing.
  bool OnItemSelected(int ControlId, int ItemId);

 private:
  TSlidesExportDialog& FDialog;
};

// The slides panel's export: without an open document nothing happens; otherwise the dialog
// suggests the document's title as the archive's name and, when the user confirms, every slide is
// written as a picture (Focus: what happens to the topics outside a slide). Errors are raised for
// the application's handler; the old archive and the map's state stay as they were then.
void ExportSlides(TStorageMindMapEditor& Editor, TSlidesExportDialog& Dialog, TSlideFocus Focus, Gtk::Widget* Owner);

}  // namespace iw
