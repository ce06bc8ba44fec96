/*
 * Plans how a map is spread over printed pages, draws the preview's page grid and paints the pages
 * one by one. TMapPrinter fixes the selection and its bounds when it is made, and PlanPages then
 * stores the rows and columns. Page scale, page area and painting are worked out anew from that
 * layout and the printer's capabilities on each call, so PlanPages has to come first and the same
 * capabilities should be passed throughout. Pages are numbered down each column, then on to the
 * next column, in the preview as in print.
 */
#include "render/MapPrinting.h"

#include <algorithm>
#include <cmath>

#include "foundation/CairoContext.h"
#include "foundation/ClassEx.h"
#include "foundation/VersRes.h"
#include "model/document/IWMindMaps.h"
#include "platform/Appearance.h"
#include "platform/SysUtils.h"
#include "render/IwMindMapPainter.h"

namespace iw {

namespace {

// The truncated quotient, plus one when something remains, kept within 0 to MaxTilesPerSide (a
// quotient that is no number counts as the most).
int CeilDiv(double Dividend, double Divisor) {
  const double Q = std::trunc(Dividend / Divisor);
  // Comparisons with NaN are false, so the negated test catches 0 / 0 together with the infinity
  // of a positive size over a zero page.
  if (!(Q < MaxTilesPerSide)) return MaxTilesPerSide;
  if (!(Q > -1)) return 0;
  // 250 / 100 gives 2 with 50 left, so 3 tiles; 200 / 100 gives exactly 2. Q is below the limit
  // here, so the extra tile can at most reach it.
  return static_cast<int>(Q) + (Dividend - Divisor * Q > 0 ? 1 : 0);
}

// Printer pixels per map unit at 100 %.
double UnitPixels(int Dpi) {
  // At 600 dpi this gives 4.5 pixels per map unit.
  return 1.2 * Dpi / 160;
}

// The least distance of the preview's grid lines, in pixels.
constexpr double MinPreviewLineGap = 8;

// Culling around each page, in map units: strokes and shadows reach beyond an element's rectangle.
constexpr double PageCullMargin = 10;

}  // namespace

TPageLayout GetSinglePageLayout(const TFloatPoint& Size) {
  return {1, 1, 1, Size.X > Size.Y};
}

// Scale enlarges the map, not the page: a 1000 by 500 map at 0.5 on a 300 by 400 page takes 2
// columns and 1 row.
TPageLayout GetTileLayoutForPage(const TFloatPoint& MapSize, const TFloatPoint& PageSize, double Scale) {
  TPageLayout L;
  L.Columns = CeilDiv(MapSize.X * Scale, PageSize.X);
  L.Rows = CeilDiv(MapSize.Y * Scale, PageSize.Y);
  L.PageCount = static_cast<int>(int64_t(L.Rows) * L.Columns);
  L.Landscape = PageSize.X > PageSize.Y;
  return L;
}

TPageLayout GetBestTileLayout(const TFloatPoint& MapSize, const TFloatPoint& PageSize, double Scale) {
  const TPageLayout Given = GetTileLayoutForPage(MapSize, PageSize, Scale);
  const TPageLayout Turned = GetTileLayoutForPage(MapSize, {PageSize.Y, PageSize.X}, Scale);
  if (Given.PageCount != Turned.PageCount) return Given.PageCount < Turned.PageCount ? Given : Turned;
  // On a tie the page is turned the way the map lies, and a square map counts as landscape. A 1000
  // by 500 map at 0.5 takes two pages of 300 by 400 either way, so the landscape layout wins.
  return Given.Landscape == (MapSize.Y <= MapSize.X) ? Given : Turned;
}

TPrintRect GetPrintableRect(const TPrinterCaps& Caps, double MarginMM) {
  TPrintRect R{0, 0, Caps.PhysicalWidth, Caps.PhysicalHeight};
  // The margin counts from the paper's edge, the result from the printable area's. At 600 dpi 20
  // mm are 472 pixels; with an offset of 100 on paper 4960 wide, Left is 372 and Right 4388. Where
  // the printer's own border is at least as wide as the margin, the full printable width is used.
  const int MX = Round(Caps.LogPixelsX * MarginMM / 25.4);
  if (MX > Caps.PhysicalOffsetX) {
    R.Left = MX - Caps.PhysicalOffsetX;
    R.Right = Caps.PhysicalWidth - Caps.PhysicalOffsetX - MX;
  } else {
    R.Right = Caps.HorzRes;
  }
  const int MY = Round(Caps.LogPixelsY * MarginMM / 25.4);
  if (MY > Caps.PhysicalOffsetY) {
    R.Top = MY - Caps.PhysicalOffsetY;
    R.Bottom = Caps.PhysicalHeight - Caps.PhysicalOffsetY - MY;
  } else {
    R.Bottom = Caps.VertRes;
  }
  return R;
}

TPageLayout GetTiledPageLayout(const TFloatPoint& MapSize, double Scale, const TPrinterCaps& Caps) {
  TFloatPoint Page;
  if (const int Dpi = Caps.LogPixelsY; Dpi > 0) {
    const TPrintRect R = GetPrintableRect(Caps, 20);
    // The inverse of UnitPixels: the page size in map units at 100 %, so 4016 pixels at 600 dpi
    // become about 892 units.
    Page = {(R.Right - R.Left) * 160 / (Dpi * 1.2), (R.Bottom - R.Top) * 160 / (Dpi * 1.2)};
  }
  // Without a resolution or a usable printable area the map itself serves as the page, which gives
  // a single page at scale 1.
  if (IsEmptyFloatSize(Page)) Page = MapSize;
  return GetBestTileLayout(MapSize, Page, Scale);
}

TPrintPreviewPlan PlanPrintPreview(const TPageLayout& Layout, double Width, double Height) {
  TPrintPreviewPlan Plan;
  // A layout may have no rows or columns; at least one of each keeps the divisions below from
  // dividing by zero.
  const int Rows = std::max(1, Layout.Rows), Cols = std::max(1, Layout.Columns);
  const double PW = Layout.Landscape ? 290 : 210, PH = Layout.Landscape ? 210 : 290;
  // The largest scale at which the whole grid fits. Two portrait columns in 840 by 290 pixels give
  // min(1, 2) = 1, so cells of 210 by 290 with 210 pixels free on either side.
  const double U = std::min(Height / (Rows * PH), Width / (Cols * PW));
  const double CW = PW * U, CH = PH * U;
  const double X0 = (Width - Cols * CW) / 2, Y0 = (Height - Rows * CH) / 2;
  // A page in its cell: the outline on whole pixels, a pixel of gap on every side.
  auto Cell = [](double X, double Y, double W, double H) {
    // The half pixels let a one-pixel stroke cover whole pixels: a cell 100 wide at 0 runs from
    // 1.5 to 98.5. Very small cells keep a size of 1.
    return TFloatRect{std::round(X) + 1.5, std::round(Y) + 1.5, std::max(1.0, std::round(W) - 3),
                      std::max(1.0, std::round(H) - 3)};
  };
  if (int64_t(Rows) * Cols <= MaxPreviewPages) {
    Plan.Pages.reserve(static_cast<size_t>(Rows * Cols));
    // Columns outside, rows inside: the order in which PageArea numbers the pages.
    for (int C = 0; C < Cols; ++C)
      for (int R = 0; R < Rows; ++R) Plan.Pages.push_back(Cell(X0 + C * CW, Y0 + R * CH, CW, CH));
    return Plan;
  }
  // Too many pages to draw singly: one outline stands for the whole grid, and lines mark some of
  // the page edges.
  const TFloatRect Area = Cell(X0, Y0, Cols * CW, Rows * CH);
  Plan.Pages.push_back(Area);
  // Every Step-th page edge: at most MaxPreviewLines lines, and at least MinPreviewLineGap pixels
  // apart so that the grid stays readable.
  auto Lines = [](int Count, double Origin, double Size, std::vector<double>& Out) {
    if (!(Size > 0)) return;
    const double Step = std::max(std::ceil(double(Count) / MaxPreviewLines), std::ceil(MinPreviewLineGap / Size));
    // Also stops an infinite Step, from a tiny Size, before it is converted to an integer.
    if (!(Step < Count)) return;
    const auto S = static_cast<int64_t>(Step);
    // Starts at S and ends before Count, as the outline already draws the outer edges.
    for (int64_t I = S; I < Count; I += S) Out.push_back(std::round(Origin + double(I) * Size) + 0.5);
  };
  Lines(Cols, X0, CW, Plan.ColumnLines);
  Lines(Rows, Y0, CH, Plan.RowLines);
  return Plan;
}

void PaintPageMarks(TCairoContext& Context, const TPrintRect& PrintableRect, const TMapPrintOptions& Options, int Dpi) {
  if (!(Options.PageBorder & (pbPageFrame | pbCornerMarks))) return;
  TCairoSaveGuard Guard(Context);
  Context.SetSourceRGB(0xC0 / 255.0, 0xC0 / 255.0, 0xC0 / 255.0);
  // One device pixel whatever the context's scale, centred on the pixels it covers.
  double W = 1, Unused = 0;
  Context.DeviceToUserDistance(W, Unused);
  W = std::fabs(W);
  Context.SetLineWidth(W);
  // The line lies just outside the printable rectangle: with W = 1 the left one is centred on Left
  // - 0.5. The clip in PaintPage leaves room for it.
  const double L = PrintableRect.Left - 1 + W / 2, T = PrintableRect.Top - 1 + W / 2;
  const double R = PrintableRect.Right + 1 - W / 2, B = PrintableRect.Bottom + 1 - W / 2;
  Context.NewPath();
  if (Options.PageBorder & pbPageFrame) {
    Context.Rectangle(L, T, R - L, B - T);
  } else {
    const double N = Round(Dpi * 18 / 72.0);
    // Each mark runs from the end of its upright leg through the corner to the end of its level
    // leg. The legs are a quarter of an inch, 150 pixels at 600 dpi.
    const double Marks[4][6] = {
        {L, T + N, L, T, L + N, T}, {R, T + N, R, T, R - N, T}, {L, B - N, L, B, L + N, B}, {R, B - N, R, B, R - N, B}};
    for (const auto& M : Marks) {
      Context.MoveTo(M[0], M[1]);
      Context.LineTo(M[2], M[3]);
      Context.LineTo(M[4], M[5]);
    }
  }
  Context.Stroke();
}

// ---- TMapPrinter

TMapPrinter::TMapPrinter(const TMindMap& Map, const TMapPrintOptions& Options)
    : FMap(Map), FOptions(Options), FSelection(Map) {
  FSelection.Select(Options.SelectedOnly ? TMindMapPaintSelection::TScope::psSelectedBranches
                                         : TMindMapPaintSelection::TScope::psAll);
  FBounds = TMindMap::AddMargin18(FSelection.Bounds);
  // Nothing to print ends the job silently; Geometry later divides by the width and height of
  // these bounds.
  if (FSelection.GetTopNodeCount() == 0 || IsEmptyFloatSize(FBounds.Size())) throw EAbort();
  switch (Options.Mode) {
    case TPrintMode::pmMindMapFitToPage:
    case TPrintMode::pmMindMapShrinkToPage:
    case TPrintMode::pmMindMapTiledFit:
    case TPrintMode::pmMindMapTiledScaled:
      return;
  }
  throw EAbort();
}

TPageLayout TMapPrinter::PlanPages(const TPrinterCaps& Caps) {
  const TFloatPoint Size{FBounds.Width, FBounds.Height};
  const TPageLayout Layout =
      FOptions.Mode == TPrintMode::pmMindMapFitToPage || FOptions.Mode == TPrintMode::pmMindMapShrinkToPage
          ? GetSinglePageLayout(Size)
          : GetTiledPageLayout(Size, FOptions.TileScale, Caps);
  // The pages are refused before anything is sent; the layout then stays as it was.
  if (Layout.PageCount > MaxPrintPageCount)
    throw ZADIzuzaVevudurov(
        Format("The print would take more than %d pages. Choose \"Fit to Page\" or a smaller "
               "scale, or print the selected branches only.",
               MaxPrintPageCount));
  FLayout = Layout;
  return FLayout;
}

std::string TMapPrinter::JobTitle() const {
  return Format("%s - %s", VersionRes().GetFileDescription(), FMap.GetSingleLineTitle());
}

TMapPrinter::TGeometry TMapPrinter::Geometry(const TPrinterCaps& Caps) const {
  TGeometry G;
  G.R = GetPrintableRect(Caps, 20);
  G.PW = G.R.Right - G.R.Left;
  G.PH = G.R.Bottom - G.R.Top;
  // All pages together form one canvas, TW by TH printer pixels.
  const double TW = FLayout.Columns * G.PW, TH = FLayout.Rows * G.PH;
  // Fits the whole map: bounds of 1000 by 500 on two columns of 400 by 600 give min(0.8, 1.2) =
  // 0.8. Shrinking only caps this at 100 %, while the scaled tiles replace it.
  G.S = std::min(TW / FBounds.Width, TH / FBounds.Height);
  const int Dpi = Caps.LogPixelsY > 0 ? Caps.LogPixelsY : 160;
  if (FOptions.Mode == TPrintMode::pmMindMapShrinkToPage) G.S = std::min(G.S, UnitPixels(Dpi));
  if (FOptions.Mode == TPrintMode::pmMindMapTiledScaled) G.S = UnitPixels(Dpi) * FOptions.TileScale;
  // Centres the map on the canvas, so S must be final here. In the example above DY is (500 - 750)
  // / 2 = -125: the pages start 125 units above the map.
  G.DX = (FBounds.Width - TW / G.S) / 2;
  G.DY = (FBounds.Height - TH / G.S) / 2;
  return G;
}

double TMapPrinter::PageScale(const TPrinterCaps& Caps) const {
  return Geometry(Caps).S;
}

TFloatRect TMapPrinter::PageArea(int Index, const TPrinterCaps& Caps) const {
  const TGeometry G = Geometry(Caps);
  const int Rows = std::max(1, FLayout.Rows);
  // With 2 rows, page 3 lies in column 1, row 1. Neighbouring areas meet without overlap.
  const int C = Index / Rows, R = Index % Rows;
  return {FBounds.Left + G.DX + C * G.PW / G.S, FBounds.Top + G.DY + R * G.PH / G.S, G.PW / G.S, G.PH / G.S};
}

bool TMapPrinter::PaintPage(TCairoContext& Context, int Index, const TPrinterCaps& Caps) const {
  if (Index < 0 || Index >= FLayout.PageCount) throw EOutOfRange(Format("No page %d to print", Index));
  const TGeometry G = Geometry(Caps);
  const TFloatRect Area = PageArea(Index, Caps);
  const int Dpi = Caps.LogPixelsY > 0 ? Caps.LogPixelsY : 160;
  TCairoSaveGuard Guard(Context);
  // The page is clipped to the printable rectangle grown by 3 pixels.
  Context.NewPath();
  Context.Rectangle(G.R.Left - 3, G.R.Top - 3, G.R.Right - G.R.Left + 6, G.R.Bottom - G.R.Top + 6);
  Context.Clip();
  // White is left to the paper. TColor keeps red in its lowest byte and blue in its third.
  if (const TColor Back = ColorToRGB(FMap.GetMapStyle().GetBackgroundColor()); Back != 0xFFFFFF) {
    Context.SetSourceRGB((Back & 0xFF) / 255.0, ((Back >> 8) & 0xFF) / 255.0, ((Back >> 16) & 0xFF) / 255.0);
    Context.Paint();
  }
  bool Unknown = false;
  {
    // Ends the map's transformation before the marks, which are placed in printer pixels.
    TCairoSaveGuard MapGuard(Context);
    // The page's top left map point lands on the printable rectangle's top left corner.
    Context.Translate(G.R.Left, G.R.Top);
    Context.Scale(G.S, G.S);
    Context.Translate(-Area.Left, -Area.Top);
    // The 3 pixels by which the clip exceeds the page, turned into map units, are added so that
    // culling drops nothing visible there.
    const double M = PageCullMargin + 3 / G.S;
    const TFloatRect Clip{Area.Left - M, Area.Top - M, Area.Width + 2 * M, Area.Height + 2 * M};
    Unknown = TMindMapPainter::PaintOnContext(Context, FSelection, pfExport | pfDeferredText | pfClipCulling, Clip);
  }
  // The marks lie above the background and the map.
  PaintPageMarks(Context, G.R, FOptions, Dpi);
  return Unknown;
}

}  // namespace iw
