// Printing a map through the toolkit's print operation: the print dialog and the printer, or
// straight into a PDF file (the operation's export action) when a file name is given.
#pragma once

#include <gtkmm/pagesetup.h>
#include <gtkmm/printoperation.h>
#include <gtkmm/printsettings.h>
#include <gtkmm/window.h>

#include <functional>
#include <string>

#include "render/MapPrinting.h"

namespace iw {

class TMindMap;

struct TPrintJob {
  // Non-empty: the pages go into this PDF file without a dialog.
  std::string ExportFileName;
  // The user's print settings and page set-up; without them A4 and one copy.
  Glib::RefPtr<Gtk::PrintSettings> Settings;
  Glib::RefPtr<Gtk::PageSetup> PageSetup;
  Gtk::Window* Parent = nullptr;
  // Told the settings a print dialog ended with, so that the next print starts from them.
  std::function<void(const Glib::RefPtr<Gtk::PrintSettings>&)> OnSettingsChosen;
};

// The printer's capabilities as a print context reports them, in the context's units.
TPrinterCaps PrinterCapsOf(const Glib::RefPtr<Gtk::PrintContext>& Context);
// A page set-up's paper before the job, at 72 units per inch without hard margins.
TPrinterCaps PrinterCapsOf(const Glib::RefPtr<Gtk::PageSetup>& PageSetup);

// The program's printer: the print settings and page set-up the last print or printer set-up
// chose (A4 until then). Main thread only.
Glib::RefPtr<Gtk::PrintSettings>& CurrentPrintSettings();
Glib::RefPtr<Gtk::PageSetup>& CurrentPageSetup();
// The toolkit's page set-up dialog for the program's printer; its choice becomes current.
void RunPrinterSetup(Gtk::Window* Parent);

// Prints the map; the map is only read. Raises EAbort (silently) when there is nothing to print,
// ZADIzuzaVevudurov before any job starts when the print would take more than MaxPrintPageCount
// pages, and Exception with the toolkit's message when the job fails. Returns the operation's result.
Gtk::PrintOperationResult PrintMap(const TMindMap& Map, const TMapPrintOptions& Options, const TPrintJob& Job);

}  // namespace iw
