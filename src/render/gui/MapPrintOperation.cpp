/*
 * Runs a map print through GTK: TMapPrinter plans the pages on an upright page set-up before the
 * operation exists, and the operation then calls back for each page, where the context's measures
 * become a TPrinterCaps and the page is painted. PrintMap works on copies of the job's settings
 * and set-up. The program-wide settings and set-up are separate state that RunPrinterSetup edits;
 * PrintMap does not read them, so a caller hands them over in the job.
 */
#include "render/gui/MapPrintOperation.h"

#include <gtkmm/papersize.h>

#include <cmath>

#include "foundation/CairoContext.h"
#include "platform/MainLoop.h"
#include "platform/SysUtils.h"

namespace iw {

TPrinterCaps PrinterCapsOf(const Glib::RefPtr<Gtk::PrintContext>& Context) {
  double Top = 0, Bottom = 0, Left = 0, Right = 0;
  // Without hard margins from the context the printable area is the whole paper, with its origin
  // at the paper's corner.
  if (!Context->get_hard_margins(Top, Bottom, Left, Right)) Top = Bottom = Left = Right = 0;
  TPrinterCaps Caps;
  // Width and height are the whole paper because PrintMap asks for the full page; otherwise the
  // margins subtracted below would be taken off twice. A width of 595 with margins of 18 on both
  // sides gives a HorzRes of 559.
  Caps.PhysicalWidth = static_cast<int>(std::lround(Context->get_width()));
  Caps.PhysicalHeight = static_cast<int>(std::lround(Context->get_height()));
  Caps.PhysicalOffsetX = static_cast<int>(std::lround(Left));
  Caps.PhysicalOffsetY = static_cast<int>(std::lround(Top));
  Caps.HorzRes = static_cast<int>(std::lround(Context->get_width() - Left - Right));
  Caps.VertRes = static_cast<int>(std::lround(Context->get_height() - Top - Bottom));
  Caps.LogPixelsX = static_cast<int>(std::lround(Context->get_dpi_x()));
  Caps.LogPixelsY = static_cast<int>(std::lround(Context->get_dpi_y()));
  return Caps;
}

TPrinterCaps PrinterCapsOf(const Glib::RefPtr<Gtk::PageSetup>& PageSetup) {
  TPrinterCaps Caps;
  // Points are 1/72 inch, which is why the resolution below is 72: upright A4, 210 x 297 mm,
  // becomes 595 x 842.
  Caps.PhysicalWidth = Caps.HorzRes = static_cast<int>(std::lround(PageSetup->get_paper_width(Gtk::UNIT_POINTS)));
  Caps.PhysicalHeight = Caps.VertRes = static_cast<int>(std::lround(PageSetup->get_paper_height(Gtk::UNIT_POINTS)));
  Caps.LogPixelsX = Caps.LogPixelsY = 72;
  return Caps;
}

// Hands out the shared pointer itself by reference, so assigning to the result replaces the
// settings for every later call.
Glib::RefPtr<Gtk::PrintSettings>& CurrentPrintSettings() {
  AssertMainThread();
  static Glib::RefPtr<Gtk::PrintSettings> Settings = Gtk::PrintSettings::create();
  return Settings;
}

Glib::RefPtr<Gtk::PageSetup>& CurrentPageSetup() {
  AssertMainThread();
  static Glib::RefPtr<Gtk::PageSetup> Setup = [] {
    Glib::RefPtr<Gtk::PageSetup> S = Gtk::PageSetup::create();
    S->set_paper_size(Gtk::PaperSize(Gtk::PAPER_NAME_A4));
    return S;
  }();
  return Setup;
}

void RunPrinterSetup(Gtk::Window* Parent) {
  Gtk::Window* Owner = Parent;
  // The gtkmm call needs a window to refer to, so without a parent the C function is used;
  // Glib::wrap takes over the reference it returns.
  Glib::RefPtr<Gtk::PageSetup> Chosen =
      Owner ? Gtk::run_page_setup_dialog(*Owner, CurrentPageSetup(), CurrentPrintSettings())
            : Glib::wrap(
                  gtk_print_run_page_setup_dialog(nullptr, CurrentPageSetup()->gobj(), CurrentPrintSettings()->gobj()));
  if (Chosen) CurrentPageSetup() = Chosen;
}

Gtk::PrintOperationResult PrintMap(const TMindMap& Map, const TMapPrintOptions& Options, const TPrintJob& Job) {
  TMapPrinter Printer(Map, Options);

  Glib::RefPtr<Gtk::PageSetup> Setup = Job.PageSetup ? Job.PageSetup->copy() : Gtk::PageSetup::create();
  if (!Job.PageSetup) Setup->set_paper_size(Gtk::PaperSize(Gtk::PAPER_NAME_A4));
  // The layout is decided on the upright page; the job then prints in the orientation it chose.
  Setup->set_orientation(Gtk::PAGE_ORIENTATION_PORTRAIT);
  // Throws for too many pages while no operation or dialog exists yet.
  const TPageLayout Layout = Printer.PlanPages(PrinterCapsOf(Setup));
  const Gtk::PageOrientation Orientation =
      Layout.Landscape ? Gtk::PAGE_ORIENTATION_LANDSCAPE : Gtk::PAGE_ORIENTATION_PORTRAIT;
  Setup->set_orientation(Orientation);

  Glib::RefPtr<Gtk::PrintSettings> Settings = Job.Settings ? Job.Settings->copy() : Gtk::PrintSettings::create();
  // The copy count of the print settings wins; the options give it when they name none.
  if (!Settings->has_key(Gtk::PrintSettings::Keys::NUM_COPIES)) Settings->set_n_copies(std::max(1, Options.Copies));
  Settings->set_orientation(Orientation);

  Glib::RefPtr<Gtk::PrintOperation> Op = Gtk::PrintOperation::create();
  Op->set_job_name(Printer.JobTitle());
  Op->set_default_page_setup(Setup);
  Op->set_print_settings(Settings);
  // The count is fixed before the dialog opens. A different paper chosen there changes the caps
  // each page is painted with, not the number of pages.
  Op->set_n_pages(Layout.PageCount);
  Op->set_use_full_page(true);
  Op->set_unit(Gtk::UNIT_NONE);
  // Asked for each page, so that a set-up coming from the dialog cannot turn pages away from the
  // orientation the layout was planned for.
  Op->signal_request_page_setup().connect(
      [Orientation](const Glib::RefPtr<Gtk::PrintContext>&, int, const Glib::RefPtr<Gtk::PageSetup>& PageSetup) {
        PageSetup->set_orientation(Orientation);
      });
  std::string PaintError;
  // Capturing locals by reference works because run, without asynchronous mode allowed, returns
  // only after the pages are drawn.
  Op->signal_draw_page().connect([&](const Glib::RefPtr<Gtk::PrintContext>& Context, int Page) {
    try {
      const TPrinterCaps Caps = PrinterCapsOf(Context);
      TCairoContext Cr(Context->get_cairo_context()->cobj(), TAddRef{});
      TCairoSaveGuard Guard(Cr);
      // The page's units start at the printable area, as the page arithmetic counts them.
      Cr.Translate(Caps.PhysicalOffsetX, Caps.PhysicalOffsetY);
      Printer.PaintPage(Cr, Page, Caps);
    } catch (const std::exception& E) {
      // The exception must not leave through the toolkit's C code, so the first message is kept
      // and thrown once run has returned.
      if (PaintError.empty()) PaintError = E.what();
      Op->cancel();
    }
  });

  Gtk::PrintOperationResult Result;
  if (!Job.ExportFileName.empty()) {
    Op->set_export_filename(Job.ExportFileName);
    Result = Job.Parent ? Op->run(Gtk::PRINT_OPERATION_ACTION_EXPORT, *Job.Parent)
                        : Op->run(Gtk::PRINT_OPERATION_ACTION_EXPORT);
  } else {
    Result = Job.Parent ? Op->run(Gtk::PRINT_OPERATION_ACTION_PRINT_DIALOG, *Job.Parent)
                        : Op->run(Gtk::PRINT_OPERATION_ACTION_PRINT_DIALOG);
  }
  if (!PaintError.empty()) throw Exception(PaintError);
  // Reached only when painting succeeded; an export or a cancelled dialog leaves the caller's
  // settings as they were.
  if (Result == Gtk::PRINT_OPERATION_RESULT_APPLY && Job.ExportFileName.empty() && Job.OnSettingsChosen)
    Job.OnSettingsChosen(Op->get_print_settings());
  return Result;
}

}  // namespace iw
