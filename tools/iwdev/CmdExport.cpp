// iwdev export, thumb and print: the map painter's picture files, document thumbnails and printed
// pages. export and thumb need no display; print runs the toolkit's print operation into a PDF file.
#include <gtkmm/main.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "IwDev.h"
#include "MapDocuments.h"
#include "foundation/CairoSurfaces.h"
#include "model/document/IWMindMaps.h"
#include "platform/SysUtils.h"
#include "render/IwMindMapPainter.h"
#include "render/MapPrinting.h"
#include "render/gui/MapPrintOperation.h"
#include "storage/ThumbnailManagers.h"

namespace {

using namespace iw;

// Splits the arguments into files and "--name value" options; returns false on an unknown option.
bool SplitArgs(const iwdev::TArgs& Args, const std::vector<std::string>& WithValue,
               const std::vector<std::string>& Switches, std::vector<std::string>& Files,
               std::vector<std::pair<std::string, std::string>>& Options, std::string& Error) {
  // Files and options may come in any order: "a.iwdx --scale 2 b.png" gives the files a.iwdx and
  // b.png and the option pair --scale, 2. Repeated options are all kept, in order, and the caller
  // decides which one counts.
  for (size_t I = 0; I < Args.size(); ++I) {
    const std::string& A = Args[I];
    if (!A.starts_with("--")) {
      Files.push_back(A);
      continue;
    }
    if (std::find(Switches.begin(), Switches.end(), A) != Switches.end()) {
      Options.emplace_back(A, "");
      continue;
    }
    if (std::find(WithValue.begin(), WithValue.end(), A) == WithValue.end()) {
      Error = "unknown option: " + A;
      return false;
    }
    if (I + 1 >= Args.size()) {
      Error = A + " needs a value";
      return false;
    }
    Options.emplace_back(A, Args[++I]);
  }
  return true;
}

// "WxH" with both sides above 0.
bool ParseSize(const std::string& Text, int& W, int& H) {
  // Splits at the first x, so "3x2" gives 3 and 2, while "3x2x1" fails on "2x1". W and H may
  // already be changed when the result is false; the callers give up in that case.
  const size_t X = Text.find_first_of("xX");
  if (X == std::string::npos) return false;
  return TryStrToInt(Text.substr(0, X), W) && TryStrToInt(Text.substr(X + 1), H) && W > 0 && H > 0;
}

// Exit code 2 for bad arguments, 1 for a failure.
int Fail(const char* Command, const std::string& Error, int Code = 2) {
  std::fprintf(stderr, "iwdev %s: %s\n", Command, Error.c_str());
  return Code;
}

int Export(const iwdev::TArgs& Args) {
  std::vector<std::string> Files;
  std::vector<std::pair<std::string, std::string>> Options;
  std::string Error;
  if (!SplitArgs(Args, {"--scale"}, {}, Files, Options, Error)) return Fail("export", Error);
  if (Files.size() != 2) return iwdev::UsageError("export");
  double Scale = 1;
  // SplitArgs lets only --scale through here, so the name is not looked at; another option would
  // need a test of its own. Each value is checked and the last one counts.
  for (const auto& [Name, Value] : Options)
    if (!TryStrToFloat(Value, Scale) || !std::isfinite(Scale) || Scale <= 0)
      return Fail("export", "the scale must be a number above 0: " + Value);
  devtool::TModelSetup Model(devtool::TTextMeasuring::tmPango);
  devtool::TOpenDocument Doc(Files[0]);
  // The topics need their places before the painter and the bounds below can use them.
  Doc.Map.UpdateLayout();
  const TMindMap& Map = Doc.Map;
  const bool Unknown = TMindMapPainter::ExportToFile(Map, TMindMapPaintSelection::TScope::psAll, Scale, Files[1]);
  TMindMapPaintSelection Selection(Map);
  Selection.SelectAll();
  const TFloatRect B = TMindMap::AddMargin30(Selection.Bounds);
  const TExportFormat Kind = ExportFormatOf(Files[1]);
  // Used for the reported size only. With bounds 400 wide and a scale of 2, a PNG is reported as
  // 800, an SVG as 400 and a PDF as 216.
  const double S = Kind == TExportFormat::efPdf ? 0.54 : Kind == TExportFormat::efSvg ? 1 : Scale;
  std::printf("{\"format\":\"%s\",\"width\":%d,\"height\":%d,\"unknownGlyphs\":%s}\n",
              Kind == TExportFormat::efPdf   ? "pdf"
              : Kind == TExportFormat::efSvg ? "svg"
                                             : "png",
              std::max(1, Round(B.Width * S)), std::max(1, Round(B.Height * S)), Unknown ? "true" : "false");
  return 0;
}

int Thumb(const iwdev::TArgs& Args) {
  if (Args.size() < 2 || Args.size() > 3) return iwdev::UsageError("thumb");
  // The defaults stand unless a third argument replaces both.
  int W = DocumentThumbnailSize.Width, H = DocumentThumbnailSize.Height;
  if (Args.size() == 3 && !ParseSize(Args[2], W, H)) return Fail("thumb", "the size is WIDTHxHEIGHT: " + Args[2]);
  devtool::TModelSetup Model(devtool::TTextMeasuring::tmPango);
  devtool::TOpenDocument Doc(Args[0]);
  Doc.Map.UpdateLayout();
  const TImageSurface Picture = TMindMapPainter::CreateDocumentThumbnail(Doc.Map, W, H);
  Picture.WriteToPNG(Args[1]);
  // Reports the size of the picture made, which is asked of the surface and not assumed to be W by
  // H.
  std::printf("{\"width\":%d,\"height\":%d}\n", Picture.GetWidth(), Picture.GetHeight());
  return 0;
}

int Print(const iwdev::TArgs& Args) {
  std::vector<std::string> Files;
  std::vector<std::pair<std::string, std::string>> Options;
  std::string Error;
  if (!SplitArgs(Args, {"--tile"}, {"--fit"}, Files, Options, Error)) return Fail("print", Error);
  if (Files.size() != 2 || !EndsText(".pdf", Files[1])) return iwdev::UsageError("print");
  TMapPrintOptions PrintOptions;
  // Zero columns means that no tiling was asked for.
  int Cols = 0, Rows = 0;
  for (const auto& [Name, Value] : Options) {
    // The last option wins: "--tile 3x2 --fit" fits to the page because the grid is reset, while
    // "--fit --tile 3x2" tiles because the mode is set again below.
    if (Name == "--fit") {
      PrintOptions.Mode = TPrintMode::pmMindMapFitToPage;
      Cols = Rows = 0;
    } else if (!ParseSize(Value, Cols, Rows)) {
      return Fail("print", "the tiles are COLSxROWS: " + Value);
    }
  }
  // The toolkit gets a made-up command line with just the program name, so it never sees the
  // options of iwdev.
  int Argc = 1;
  char Name[] = "iwdev";
  char* Argv[] = {Name, nullptr};
  char** ArgvPtr = Argv;
  // Has to come before the initialisation, which would otherwise set the user's locale and with it
  // the decimal sign of the C number functions.
  gtk_disable_setlocale();
  // Unlike gtk_init, this returns false without a display instead of ending the program.
  if (!gtk_init_check(&Argc, &ArgvPtr)) return Fail("print", "printing needs a display", 1);
  // GTK was started through its C interface, so the C++ wrappers used from here on must be
  // registered separately.
  Gtk::Main::init_gtkmm_internals();
  devtool::TModelSetup Model(devtool::TTextMeasuring::tmPango);
  devtool::TOpenDocument Doc(Files[0]);
  Doc.Map.UpdateLayout();
  Glib::RefPtr<Gtk::PageSetup> Setup = Gtk::PageSetup::create();
  Setup->set_paper_size(Gtk::PaperSize(Gtk::PAPER_NAME_A4));
  const TPrinterCaps Caps = PrinterCapsOf(Setup);
  if (Cols > 0) {
    // The tile scale that gives the grid asked for: the middle of the scales that need exactly
    // that many columns and rows, on the page upright or turned.
    PrintOptions.Mode = TPrintMode::pmMindMapTiledFit;
    const TFloatRect B = TMapPrinter(Doc.Map, PrintOptions).Bounds();
    const TPrintRect R = GetPrintableRect(Caps, 20);
    const double PW = (R.Right - R.Left) * 160 / (Caps.LogPixelsY * 1.2);
    const double PH = (R.Bottom - R.Top) * 160 / (Caps.LogPixelsY * 1.2);
    bool Found = false;
    for (const auto& [W, H] : {std::pair{PW, PH}, std::pair{PH, PW}}) {
      // A scale S needs exactly Cols columns when B.Width * S lies between Cols - 1 and Cols page
      // widths, and likewise for rows; Low and High bound the scales that satisfy both. For a 400
      // x 300 map on 100 x 150 pages, 2 x 1 tiles give 0.25 and 0.5, so S is 0.375: 150 wide takes
      // two columns and 112.5 high one row.
      const double Low = std::max((Cols - 1) * W / B.Width, (Rows - 1) * H / B.Height);
      const double High = std::min(Cols * W / B.Width, Rows * H / B.Height);
      // Negated so that a NaN bound is skipped along with an empty range.
      if (!(Low < High)) continue;
      const double S = (Low + High) / 2;
      // The page layout chooses for itself, so a scale counts only if it really yields the grid.
      const TPageLayout L = GetTiledPageLayout({B.Width, B.Height}, S, Caps);
      if (L.Columns == Cols && L.Rows == Rows) {
        PrintOptions.TileScale = S;
        Found = true;
        break;
      }
    }
    // Some grids do not suit the map's shape: in the example above, 1 x 5 would need a scale below
    // 0.25 for the column and above 2 for the rows.
    if (!Found) return Fail("print", Format("no tile scale gives %d x %d pages of A4 for this map", Cols, Rows), 1);
  }
  // Made only now that mode and tile scale are final. It supplies the figures reported below;
  // PrintMap does the printing from the same options.
  TMapPrinter Plan(Doc.Map, PrintOptions);
  const TPageLayout L = Plan.PlanPages(Caps);
  TPrintJob Job;
  Job.ExportFileName = Files[1];
  const Gtk::PrintOperationResult Result = PrintMap(Doc.Map, PrintOptions, Job);
  if (Result != Gtk::PRINT_OPERATION_RESULT_APPLY) return Fail("print", "the print job did not complete", 1);
  std::printf("{\"pages\":%d,\"columns\":%d,\"rows\":%d,\"landscape\":%s}\n", L.PageCount, L.Columns, L.Rows,
              L.Landscape ? "true" : "false");
  return 0;
}

iwdev::TRegister ExportReg("export", "FILE OUT.{png,pdf,svg} [--scale S]", Export);
iwdev::TRegister ThumbReg("thumb", "FILE OUT.png [WIDTHxHEIGHT]", Thumb);
iwdev::TRegister PrintReg("print", "FILE OUT.pdf [--fit|--tile COLSxROWS]", Print);

}  // namespace
