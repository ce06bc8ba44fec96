// Printing a map: the print options, the page-layout arithmetic (one page or tiles, and the
// orientation that needs fewer pages) and the pages themselves, painted onto any cairo context whose
// units are printer pixels. The print job around them is the toolkit's (render/gui).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Float2D.h"
#include "platform/EnumSets.h"
#include "render/MapPaintSelections.h"

namespace iw {

class TCairoContext;
class TMindMap;

enum class TPrintMode : uint8_t { pmMindMapFitToPage, pmMindMapShrinkToPage, pmMindMapTiledFit, pmMindMapTiledScaled };

// What TMapPrintOptions::PageBorder draws; the sets named like the values combine
// (pbPageFrame | pbCornerMarks).
enum class TPageBorderItem : uint8_t { pbPageFrame, pbCornerMarks };
using TPageBorder = TEnumSet<TPageBorderItem>;
inline constexpr TPageBorder pbPageFrame{TPageBorderItem::pbPageFrame};
inline constexpr TPageBorder pbCornerMarks{TPageBorderItem::pbCornerMarks};

struct TMapPrintOptions {
  bool SelectedOnly = false;
  TPrintMode Mode = TPrintMode::pmMindMapFitToPage;
  // 1.0 is 100 %.
  double TileScale = 1.0;
  TPageBorder PageBorder;
  bool ViewAsPdf = false;
  // Copies asked for by the caller; the print settings' own count wins when they name one.
  int32_t Copies = 1;

  void SetDefaults() { *this = TMapPrintOptions(); }
};

struct TPageLayout {
  int Rows = 0;
  int Columns = 0;
  int PageCount = 0;
  bool Landscape = false;
  friend bool operator==(const TPageLayout&, const TPageLayout&) = default;
};

// What a printer tells of its page, in printer pixels.
struct TPrinterCaps {
  int PhysicalWidth = 0;
  int PhysicalHeight = 0;
  // Where the printable area begins on the paper.
  int PhysicalOffsetX = 0;
  int PhysicalOffsetY = 0;
  // The printable area's size.
  int HorzRes = 0;
  int VertRes = 0;
  int LogPixelsX = 0;
  int LogPixelsY = 0;
};

// In printer pixels, relative to the printable area's origin.
struct TPrintRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  friend bool operator==(const TPrintRect&, const TPrintRect&) = default;
};

// Columns and rows of a tile layout stop here, so that topics far apart cannot make the page
// arithmetic overflow; a layout that reaches the cap has more pages than any print may take.
inline constexpr int MaxTilesPerSide = 32767;
// The most pages one print may take; TMapPrinter::PlanPages refuses a larger one.
inline constexpr int MaxPrintPageCount = 10000;
static_assert(int64_t(MaxTilesPerSide) * MaxTilesPerSide <= INT32_MAX && MaxTilesPerSide > MaxPrintPageCount);

// Sizes are (width, height) in map units.
TPageLayout GetSinglePageLayout(const TFloatPoint& Size);
TPageLayout GetTileLayoutForPage(const TFloatPoint& MapSize, const TFloatPoint& PageSize, double Scale);
// The page as given or turned, whichever needs fewer pages; on a tie the one matching the map's shape.
TPageLayout GetBestTileLayout(const TFloatPoint& MapSize, const TFloatPoint& PageSize, double Scale);
TPrintRect GetPrintableRect(const TPrinterCaps& Caps, double MarginMM);
TPageLayout GetTiledPageLayout(const TFloatPoint& MapSize, double Scale, const TPrinterCaps& Caps);

// What the print dialog's preview draws for a layout in a box of Width x Height pixels: the grid of
// Columns x Rows pages (210 x 290 units each, turned when landscape) as large as fits, centred in
// the box. Up to MaxPreviewPages pages each page is a rectangle of its own, inset by a pixel in its
// cell; beyond that the grid is one rectangle crossed along page edges by at most MaxPreviewLines
// lines each way, 8 pixels apart or more, so that the preview takes the same time whatever the
// page count.
inline constexpr int MaxPreviewPages = 2048;
inline constexpr int MaxPreviewLines = 64;
struct TPrintPreviewPlan {
  // Filled white and outlined grey.
  std::vector<TFloatRect> Pages;
  // Grey lines across Pages' only rectangle: x of the vertical ones, y of the horizontal ones.
  std::vector<double> ColumnLines, RowLines;
};
TPrintPreviewPlan PlanPrintPreview(const TPageLayout& Layout, double Width, double Height);

// The frame or the corner marks around the printable rectangle, in printer pixels.
void PaintPageMarks(TCairoContext& Context, const TPrintRect& PrintableRect, const TMapPrintOptions& Options, int Dpi);

// One print of a map: its selection, bounds and page layout, and the painting of each page. Pages
// are numbered column by column: page I is column I / Rows, row I % Rows.
class TMapPrinter {
 public:
  // Raises EAbort (silently) when there is nothing to print or the mode is unknown. The map's layout
  // must be up to date; the map is only read.
  TMapPrinter(const TMindMap& Map, const TMapPrintOptions& Options);

  // Decides the pages for the printer as it stands before the job (its orientation as set up).
  // Raises ZADIzuzaVevudurov when the print would take more than MaxPrintPageCount pages.
  TPageLayout PlanPages(const TPrinterCaps& Caps);
  const TPageLayout& Layout() const noexcept { return FLayout; }
  const TFloatRect& Bounds() const noexcept { return FBounds; }
  // "%s - %s": the program's description and the map's title.
  std::string JobTitle() const;

  // Paints page Index onto Context, whose units are printer pixels with the origin at the printable
  // area's top left, for the printer in the orientation the plan chose. Returns the unknown-glyphs
  // result.
  bool PaintPage(TCairoContext& Context, int Index, const TPrinterCaps& Caps) const;
  // The map scale (printer pixels per unit) and the part of the map on page Index, for Caps.
  double PageScale(const TPrinterCaps& Caps) const;
  TFloatRect PageArea(int Index, const TPrinterCaps& Caps) const;

 private:
  struct TGeometry {
    TPrintRect R;
    double PW = 0, PH = 0, S = 1, DX = 0, DY = 0;
  };
  TGeometry Geometry(const TPrinterCaps& Caps) const;

  const TMindMap& FMap;
  TMapPrintOptions FOptions;
  TMindMapPaintSelection FSelection;
  TFloatRect FBounds;
  TPageLayout FLayout;
};

}  // namespace iw
