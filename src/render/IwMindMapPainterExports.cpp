// The painter's entry points that make pictures of a map: bitmaps, thumbnails, slide pictures and
// the PDF, SVG and PNG files of the export.
#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/CairoContext.h"
#include "foundation/CairoSurfaces.h"
#include "foundation/ClassEx.h"
#include "model/document/IWMindMaps.h"
#include "model/document/MapSlides.h"
#include "platform/Appearance.h"
#include "platform/Pictures.h"
#include "platform/SysUtils.h"
#include "render/IwMindMapPainter.h"
#include "render/MapPaintSelections.h"

namespace iw {

namespace {

// One map unit measures 0.54 points on a PDF page.
constexpr double PdfPointsPerUnit = 0.54;
// The longer side of a slide picture.
constexpr double MaxSlideSide = 5000;

// The lowest byte of a colour is red and the third is blue: 0x0000FF becomes (1, 0, 0).
void SetSourceColor(TCairoContext& Cr, TColor Color) {
  const TColor C = ColorToRGB(Color);
  Cr.SetSourceRGB((C & 0xFF) / 255.0, ((C >> 8) & 0xFF) / 255.0, ((C >> 16) & 0xFF) / 255.0);
}

void CheckPictureSize(int Width, int Height) {
  if (Width > MaxPictureSide || Height > MaxPictureSide || !IsBitmapSizeAllowed(Width, Height))
    throw EPictureError(Format("A picture of %d x %d pixels is too large: pictures have at most %d pixels on a side",
                               Width, Height, MaxPictureSide));
}

// An opaque picture filled with the map's background.
TImageSurface NewPicture(const TMindMap& Map, int Width, int Height) {
  // Sizes below 1 are raised to 1, so the picture may be larger than asked for. Callers that scale
  // to it read the size back from the surface.
  Width = std::max(1, Width);
  Height = std::max(1, Height);
  // Throws before the surface is created, so no pixels are allocated for a size that is refused.
  CheckPictureSize(Width, Height);
  TImageSurface Surface(CAIRO_FORMAT_RGB24, Width, Height);
  TCairoContext Cr(Surface);
  SetSourceColor(Cr, Map.GetMapStyle().GetBackgroundColor());
  Cr.Paint();
  return Surface;
}

// Fits the bounds into Width x Height pixels and centres them along the other axis.
TCairoMatrix FitAndCentre(const TFloatRect& Bounds, int Width, int Height) {
  // Bounds of 200 x 100 in 400 x 400 pixels give SX = 2 and SY = 4, so S = 2 and OffY = (400 / 2 -
  // 100) / 2 = 50 units. The content then fills the rows from 100 to 300.
  const double SX = Width / Bounds.Width;
  const double SY = Height / Bounds.Height;
  const double S = std::min(SX, SY);
  double OffX = 0, OffY = 0;
  if (SX <= SY)
    OffY = (Height / S - Bounds.Height) / 2;
  else
    OffX = (Width / S - Bounds.Width) / 2;
  TCairoMatrix M;
  // The scale added next acts on points before this translation, so the shift is in pixels and has
  // to carry the factor S itself.
  CairoMatrixInitTranslate(M, (OffX - Bounds.Left) * S, (OffY - Bounds.Top) * S);
  CairoMatrixScale(M, S, S);
  return M;
}

// Here the translation acts first and is given in map units, so the bounds' top left corner lands
// on pixel (0, 0) at any scale.
TCairoMatrix ScaleAndShift(const TFloatRect& Bounds, double Scale) {
  TCairoMatrix M;
  CairoMatrixInitScale(M, Scale, Scale);
  CairoMatrixTranslate(M, -Bounds.Left, -Bounds.Top);
  return M;
}

// Bounds with no size (a map without topics) still give a picture of the margins.
TFloatRect PictureBounds(const TMindMapPaintSelection& Selection) {
  return TMindMap::AddMargin30(Selection.Bounds);
}

TPaintFlags SlideFlags(TSlideFocus Focus) {
  return pfFocus | pfPresentation | (Focus == TSlideFocus::sfHideUnfocused ? pfHideUnfocused : 0);
}

}  // namespace

// Any other ending, or none at all, counts as PNG.
TExportFormat ExportFormatOf(std::string_view FileName) noexcept {
  if (EndsText(".pdf", FileName)) return TExportFormat::efPdf;
  if (EndsText(".svg", FileName)) return TExportFormat::efSvg;
  return TExportFormat::efPng;
}

TImageSurface TMindMapPainter::CreateBitmap(const TMindMap& Map, TMindMapPaintSelection::TScope Scope) {
  TMindMapPaintSelection Selection(Map);
  Selection.Select(Scope);
  // Without this check an empty selection would still give a picture, one of the margins alone.
  if (Scope == TMindMapPaintSelection::TScope::psSelectedBranches && Selection.GetTopNodeCount() == 0)
    throw ZADIzuzaVevudurov("No topics selected");
  const TFloatRect B = PictureBounds(Selection);
  TImageSurface Surface = NewPicture(Map, Round(B.Width), Round(B.Height));
  // At scale 1 a map unit is a pixel, which is why the rounded bounds serve as the picture's size.
  PaintUnclipped(Surface, ScaleAndShift(B, 1), 0, Selection);
  return Surface;
}

TImageSurface TMindMapPainter::CreateThumbnailBitmap(const TMindMap& Map, int Width, int Height,
                                                     TThumbnailFrame Frame) {
  TMindMapPaintSelection Selection(Map);
  Selection.SelectAll();
  // The requested size is fixed and the map is fitted into it, unlike CreateBitmap, where the
  // bounds decide the size.
  TImageSurface Surface = NewPicture(Map, Width, Height);
  const TFloatRect B = PictureBounds(Selection);
  const TPaintFlags Flags = pfThumbnail | (Frame == TThumbnailFrame::tfFrame ? pfThumbnailFrame : 0);
  PaintMap(Surface, FitAndCentre(B, Surface.GetWidth(), Surface.GetHeight()), Selection, Flags,
           {0, 0, double(Surface.GetWidth()), double(Surface.GetHeight())});
  return Surface;
}

TImageSurface TMindMapPainter::CreateDocumentThumbnail(const TMindMap& Map, int Width, int Height) {
  return CreateThumbnailBitmap(Map, Width, Height, TThumbnailFrame::tfFrame);
}

std::optional<TImageSurface> TMindMapPainter::CreateSlideBitmap(TMindMap& Map, const std::vector<TMindMapNode*>& Topics,
                                                                TSlideFocus Focus, double Scale) {
  // No topics means no picture here, while CreateSlideThumbnail draws a cross for the same case.
  if (Topics.empty()) return std::nullopt;
  TMindMapPaintSelection Selection(Map);
  Selection.SelectNodes(Topics);
  TFloatRect B = PictureBounds(Selection);
  B.Width = Round(B.Width);
  B.Height = Round(B.Height);
  const double Longer = std::max(B.Width, B.Height);
  // The scale is lowered, never raised: bounds of 4000 x 1000 at scale 2 would be 8000 wide, so
  // the scale becomes 1.25 and the picture 5000 x 1250.
  if (Scale * Longer > MaxSlideSide) Scale = MaxSlideSide / Longer;
  TImageSurface Surface = NewPicture(Map, Round(B.Width * Scale), Round(B.Height * Scale));
  // Has to come before the paint, which runs with the focus flag from SlideFlags.
  TMapSlideAutoFocusser::Apply(Map, Topics);
  // The matrix is fitted to the surface's real size, so rounding of the pixel sizes leaves no part
  // of the bounds outside.
  PaintMap(Surface, FitAndCentre(B, Surface.GetWidth(), Surface.GetHeight()), Selection, SlideFlags(Focus),
           {0, 0, double(Surface.GetWidth()), double(Surface.GetHeight())});
  return Surface;
}

TImageSurface TMindMapPainter::CreateSlideThumbnail(TMindMap& Map, const std::vector<TMindMapNode*>& Topics,
                                                    TSlideFocus Focus, int Width, int Height) {
  TImageSurface Surface = NewPicture(Map, Width, Height);
  // A slide without topics gets a red cross around the centre: at 200 x 100 pixels O is 25 and the
  // cross runs from (75, 25) to (125, 75).
  if (Topics.empty()) {
    const int HW = Surface.GetWidth() / 2, HH = Surface.GetHeight() / 2;
    const int O = std::min(HW, HH) / 2;
    TCairoContext Cr(Surface);
    Cr.SetSourceRGB(1, 0, 0);
    Cr.SetLineWidth(3);
    Cr.MoveTo(HW - O, HH - O);
    Cr.LineTo(HW + O, HH + O);
    Cr.MoveTo(HW - O, HH + O);
    Cr.LineTo(HW + O, HH - O);
    Cr.Stroke();
    // Cairo may still hold drawing back; the flush writes it to the pixels before the picture is
    // handed on.
    Surface.Flush();
    return Surface;
  }
  TMindMapPaintSelection Selection(Map);
  Selection.SelectNodes(Topics);
  const TFloatRect B = PictureBounds(Selection);
  TMapSlideAutoFocusser::Apply(Map, Topics);
  PaintMap(Surface, FitAndCentre(B, Surface.GetWidth(), Surface.GetHeight()), Selection,
           SlideFlags(Focus) | pfThumbnail | pfThumbnailFrame,
           {0, 0, double(Surface.GetWidth()), double(Surface.GetHeight())});
  return Surface;
}

// Returns what the paint reports, for each of the three formats. Scale takes part only in PNG
// files; PDF and SVG have fixed scales.
bool TMindMapPainter::ExportToFile(const TMindMap& Map, TMindMapPaintSelection::TScope Scope, double Scale,
                                   const std::string& FileName) {
  TMindMapPaintSelection Selection(Map);
  Selection.Select(Scope);
  const TFloatRect B = PictureBounds(Selection);
  const TExportFormat Kind = ExportFormatOf(FileName);
  if (Kind == TExportFormat::efPng) {
    // The negated comparison also catches NaN, for which Scale > 0 is false; infinity needs the
    // second test.
    if (!(Scale > 0) || !std::isfinite(Scale)) throw EInvalidOperation(Format("The scale %g is not above 0", Scale));
    // The picture is checked before anything is drawn: a size cairo cannot hold never reaches it.
    TImageSurface Surface = NewPicture(Map, Round(B.Width * Scale), Round(B.Height * Scale));
    // A PNG gets the export flag only when it is enlarged, while the vector formats below are
    // painted with it at their fixed scale.
    const bool Unknown =
        PaintMap(Surface, ScaleAndShift(B, Scale), Selection, Scale > 1 ? pfExport : 0, EmptyFloatRect);
    Surface.WriteToPNG(FileName);
    return Unknown;
  }
  const bool Pdf = Kind == TExportFormat::efPdf;
  // A map 1000 units wide becomes a PDF page of 540 points, but an SVG 1000 pixels wide.
  const double S = Pdf ? PdfPointsPerUnit : 1;
  const double W = Round(B.Width * S), H = Round(B.Height * S);
  // The unit is set on the SVG type before it is turned into the general surface that both formats
  // share from here on.
  auto MakeSvg = [&] {
    TSVGSurface Svg(FileName, W, H);
    // One map unit is one pixel of the drawing, as on screen at 100 %.
    Svg.SetDocumentUnit(CAIRO_SVG_UNIT_PX);
    return TCairoSurface(Svg);
  };
  TCairoSurface Surface = Pdf ? TCairoSurface(TPDFSurface(FileName, W, H)) : MakeSvg();
  {
    // The background is painted first, over the whole page. The inner block ends this context
    // before PaintMap takes over the surface.
    TCairoContext Cr(Surface);
    SetSourceColor(Cr, Map.GetMapStyle().GetBackgroundColor());
    Cr.Rectangle(0, 0, W, H);
    Cr.Fill();
  }
  // The paint finishes the surface, which completes the file.
  const bool Unknown = PaintMap(Surface, ScaleAndShift(B, S), Selection, pfExport, EmptyFloatRect);
  // Only a PDF raises the notice here; for the other formats the caller has just the return value.
  if (Unknown && Pdf) NotifyUnsupportedGlyphs(FileName);
  return Unknown;
}

}  // namespace iw
