// The preset pictures.
#include "styles/PresetPainters.h"

#include <algorithm>
#include <vector>

#include "foundation/CairoBase.h"
#include "foundation/CairoContext.h"
#include "foundation/CairoSurfaces.h"
#include "foundation/PangoCairo.h"
#include "foundation/PangoFonts.h"
#include "foundation/PangoLayouts.h"
#include "model/styles/MindMapStyling.h"
#include "platform/ImageLists.h"
#include "platform/SysUtils.h"
#include "render/MapPaintSelections.h"

namespace iw {

namespace {

constexpr TColor NoFillMarkColor = 0xC0C0C0;

// Tells real colours from the two special values. Callers that must treat "none" and "default"
// differently compare with clNone themselves.
bool IsColour(TColor C) noexcept {
  return C != clNone && C != clDefault;
}

// The colour as cairo's source; "none" and "default" are fully transparent.
void SetColour(TCairoContext& Cr, TColor C) {
  if (!IsColour(C)) {
    Cr.SetSourceRGBA(0, 0, 0, 0);
    return;
  }
  // Red sits in the lowest byte and blue in the third: 0x0000FF gives (1, 0, 0), pure red.
  Cr.SetSourceRGB((C & 0xFF) / 255.0, ((C >> 8) & 0xFF) / 255.0, ((C >> 16) & 0xFF) / 255.0);
}

// The whole surface as a rectangle in pixels, starting at 0, 0.
TFloatRect Bounds(const TImageSurface& Bitmap) {
  return {0, 0, double(Bitmap.GetWidth()), double(Bitmap.GetHeight())};
}

// The grey upper-left triangle that marks a fill of none.
void PaintNoFillMark(TCairoContext& Cr, const TFloatRect& R) {
  // The corners are rounded to whole pixels so that the two straight edges stay sharp; the slanted
  // edge runs from the upper right to the lower left.
  Cr.MoveTo(Round(R.Left), Round(R.Top));
  Cr.LineTo(Round(R.Right()), Round(R.Top));
  Cr.LineTo(Round(R.Left), Round(R.Bottom()));
  Cr.ClosePath();
  SetColour(Cr, NoFillMarkColor);
  Cr.Fill();
}

// The letter "T" centred in R, in the colour, styles and scale given; a scale of 0 counts as 1.
void PaintSampleLetter(TCairoContext& Cr, const TFloatRect& R, double Scale, TColor Colour, float FontScale,
                       TFontStyles Styles) {
  if (FontScale == 0) FontScale = 1.0f;
  // The base size is 10 points. A font scale of 1.2 gives 12 points, which the size below turns
  // into 12 x 96 / 72 = 16 pixels at screen scale 1 and 32 at scale 2.
  const int Points = Round(FontScale * 10.0);
  TPangoCairoContext Pc(Cr);
  TPangoLayout Layout = Pc.CreateLayout();
  TPangoFontDescription Font;
  Font.SetFamily("Tahoma");
  Font.SetWeight(Styles.Contains(TFontStyle::fsBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  Font.SetStyle(Styles.Contains(TFontStyle::fsItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // Points at the screen's density: 96 x s pixels per inch.
  Font.SetAbsoluteSize(Points * 96.0 * Scale / 72.0 * PANGO_SCALE);
  Layout.SetFontDescription(&Font);
  // Underline and strikeout aren't part of a Pango font description, so they go in as attributes.
  // Without a range of their own they cover the whole text.
  TPangoAttrList Attrs;
  if (Styles.Contains(TFontStyle::fsUnderline)) Attrs.Insert(TPangoAttribute::CreateUnderline(PANGO_UNDERLINE_SINGLE));
  if (Styles.Contains(TFontStyle::fsStrikeOut)) Attrs.Insert(TPangoAttribute::CreateStrikethrough(true));
  Layout.SetAttributes(&Attrs);
  Layout.SetText("T");
  int W = 0, H = 0;
  Layout.GetPixelSize(W, H);
  Cr.NewPath();
  // The current point is the upper left corner of the layout. In a 32 pixel wide R a 10 pixel wide
  // letter starts 11 pixels in; a letter larger than R starts outside it but stays centred.
  Cr.MoveTo(R.Left + (R.Width - W) / 2, R.Top + (R.Height - H) / 2);
  // A text colour left to the map is black.
  SetColour(Cr, IsColour(Colour) ? Colour : clBlack);
  Pc.ShowLayout(Layout);
}

// A context on the caller's surface, checked and flushed when the picture is done.
class TPreviewContext {
 public:
  // One of these lives for the length of each paint routine. Cairo keeps the first error of a
  // context, so a single Check at the end also reports a failure of any earlier drawing step.
  // Check is separate from the destructor because an exception leaving a destructor would end the
  // program.
  explicit TPreviewContext(const TImageSurface& Bitmap) : Cr(Bitmap), FBitmap(Bitmap) {}
  // Runs before the members are destroyed, and also when Check or a drawing step throws.
  ~TPreviewContext() { FBitmap.Flush(); }
  // Raises ECairoException when drawing failed.
  void Check() const { CheckCairoStatus(Cr.Status()); }
  TPreviewContext(const TPreviewContext&) = delete;
  TPreviewContext& operator=(const TPreviewContext&) = delete;
  TCairoContext Cr;

 private:
  TImageSurface FBitmap;
};

// Only adds the outline to the current path; the caller fills and strokes it. Radii grow with
// Scale, while arrows and the parallelogram take their measure from the height of S. The cloud
// also changes the line join, which the caller has to set back.
void AddNodeShapePath(TCairoContext& Cr, TNodeBorderStyle Shape, const TFloatRect& S, double Scale) {
  switch (Shape) {
    case sbsRoundRect:
      AddRoundRectPath(Cr, S, 5 * Scale);
      break;
    case sbsHalfRound:
      AddRoundRectPath(Cr, S, 12 * Scale);
      break;
    case sbsDropRoundRect:
      AddHalfRoundRectPath(Cr, S, 5 * Scale);
      break;
    case sbsEllipse:
      AddEllipsePath(Cr, S);
      break;
    case sbsCircle: {
      // The largest circle that fits, centred: an S of 40 x 24 gives a side of 24, moved 8 to the
      // right.
      const double Side = std::min(S.Width, S.Height);
      AddEllipsePath(Cr, {S.Left + (S.Width - Side) / 2, S.Top + (S.Height - Side) / 2, Side, Side});
      break;
    }
    // A topic without a shape still gets a rectangle, so that its fill has an area to cover; the
    // caller leaves out the border.
    case sbsRectangle:
    case sbsNone:
      AddRectanglePath(Cr, S);
      break;
    case sbsDiamond:
      AddDiamondPath(Cr, S);
      break;
    case sbsCloud:
      AddCloudPath(Cr, S);
      Cr.SetLineJoin(CAIRO_LINE_JOIN_ROUND);
      break;
    case sbsRightArrow:
      AddRightArrowPath(Cr, S, S.Height / 4);
      break;
    case sbsLeftArrow:
      AddLeftArrowPath(Cr, S, S.Height / 4);
      break;
    case sbsParallelogram:
      AddParallelogramPath(Cr, S, S.Height / 4);
      break;
  }
}

// The call-out kind's tool icon with its lower right corner at R's.
void PaintCalloutMark(TCairoContext& Cr, const TFloatRect& R, const TImageList* ToolImages, TTextCalloutStyle Callout) {
  // The icons are found by the enum's order, so the call-out kinds and the tool icons must keep
  // the same sequence. The test against Count covers a list that ends before the wanted icon.
  const int Index = CalloutIconBase + static_cast<int>(Callout);
  if (Callout == tcsNone || !ToolImages || Index >= ToolImages->Count()) return;
  const TRasterImage& Icon = ToolImages->Get(Index);
  if (Icon.Empty()) return;
  // A copy of the pixels, which cairo reads as a surface of its own.
  std::vector<uint32_t> Pixels(Icon.Data(), Icon.Data() + size_t(Icon.Width()) * size_t(Icon.Height()));
  // The surface reads Pixels in place. It is declared after the vector and therefore destroyed
  // before it.
  const TImageSurface Mark = TImageSurface::CreateForData(
      reinterpret_cast<unsigned char*>(Pixels.data()), CAIRO_FORMAT_ARGB32, Icon.Width(), Icon.Height(), Icon.Stride());
  // A 16 x 16 icon on a 32 x 32 picture goes to 16, 16. An icon larger than the picture loses its
  // upper left part.
  Cr.SetSourceSurface(Mark, R.Right() - Icon.Width(), R.Bottom() - Icon.Height());
  Cr.Paint();
  // The source lets go of the pixels before they go.
  Cr.SetSourceRGB(0, 0, 0);
}

}  // namespace

TFloatRect InsetPreviewRect(const TFloatRect& R, double Dx, double Dy) noexcept {
  // An R 6 wide with a Dx of 4 uses 3 and ends with width 0 at its middle; 32 wide with the same
  // Dx gives 24.
  Dx = std::min(Dx, R.Width / 2);
  Dy = std::min(Dy, R.Height / 2);
  return {R.Left + Dx, R.Top + Dy, R.Width - 2 * Dx, R.Height - 2 * Dy};
}

// Paints in layers from back to front: the mark for no fill, the shape's fill, its border, the
// letter. Each value is chosen by itself, the preset's raw value when it is assigned and the
// default style's otherwise, so a preset that sets only a stroke colour still shows a complete
// topic.
void TPresetPainter::PaintNodeStyle(const TPreviewTarget& Target, const TNodeStyle& Style,
                                    const TNodeStyle& DefaultStyle) {
  using enum TNodeStyleAttr;
  const double s = Target.Scale;
  const TFloatRect R = Bounds(Target.Bitmap);
  TPreviewContext P(Target.Bitmap);
  TCairoContext& Cr = P.Cr;
  auto Own = [&Style](TNodeStyleAttr A) { return Style.IsAssigned(A); };

  const TColor Fill = Own(nsaFillColor) ? Style.RawFillColor() : DefaultStyle.GetFillColor();
  // Only clNone gets the mark. A fill of clDefault gets neither mark nor colour, since SetColour
  // makes it transparent.
  if (Fill == clNone) PaintNoFillMark(Cr, R);

  const TFloatRect S = InsetPreviewRect(R, 4 * s, 4 * s);
  TNodeBorderStyle Shape = Own(nsaShape) ? Style.RawBorderStyle() : DefaultStyle.GetBorderStyle();
  // A border width alone gives a shapeless topic a border, as applying the preset does.
  if (Own(nsaBorderWidth) && Style.RawBorderWidth() > 0 && !Own(nsaShape) && Shape == sbsNone) Shape = sbsRoundRect;
  Cr.NewPath();
  AddNodeShapePath(Cr, Shape, S, s);

  SetColour(Cr, Fill);
  if (Shape == sbsNone) {
    Cr.Fill();
  } else {
    // Keeps the path, which the border stroke needs again.
    Cr.FillPreserve();
    const double Width = (Own(nsaBorderWidth) ? Style.RawBorderWidth() : DefaultStyle.GetBorderWidth()) * s;
    Cr.SetLineWidth(Width);
    SetColour(Cr, Own(nsaStrokeColor) ? Style.RawStrokeColor() : DefaultStyle.GetStrokeColor());
    if ((Own(nsaStrokeStyle) ? Style.RawStrokeStyle() : DefaultStyle.GetStrokeStyle()) != bssSolid) {
      // Every style but solid shows the same dashes, in proportion to the border: a width of 2
      // gives 4 on and 2 off.
      const double Dashes[] = {2 * Width, Width};
      Cr.SetDash(Dashes, 2, 0);
    }
    if (Width > 0) Cr.Stroke();
    // Drops the path FillPreserve kept in case no stroke used it up.
    Cr.NewPath();
    Cr.SetDash(nullptr, 0, 0);
  }
  // Undoes the round join the cloud outline sets.
  Cr.SetLineJoin(CAIRO_LINE_JOIN_MITER);

  // Font scale and font styles come from the same style, never one from each; the text colour is
  // chosen separately.
  const TNodeStyle& FontSource = Style.IsFontDefined() ? Style : DefaultStyle;
  PaintSampleLetter(Cr, R, s, Own(nsaTextColor) ? Style.RawTextColor() : DefaultStyle.GetTextColor(),
                    FontSource.GetFontScale(), FontSource.GetFontStyles());
  P.Check();
}

void TPresetPainter::PaintTextStyle(const TPreviewTarget& Target, const TTextStyle& Style,
                                    const TTextStyle& DefaultStyle) {
  using enum TTextStyleAttr;
  const double s = Target.Scale;
  const TFloatRect R = Bounds(Target.Bitmap);
  TPreviewContext P(Target.Bitmap);
  TCairoContext& Cr = P.Cr;
  auto Own = [&Style](TTextStyleAttr A) { return Style.IsAssigned(A); };

  const TColor Fill = Own(tsaFillColor) ? Style.RawFillColor() : DefaultStyle.GetFillColor();
  // Three cases: none draws the mark, a real colour a rectangle inset by 2 x s, and default leaves
  // the background transparent.
  if (Fill == clNone) {
    PaintNoFillMark(Cr, R);
  } else if (IsColour(Fill)) {
    const TFloatRect F = InsetPreviewRect(R, 2 * s, 2 * s);
    Cr.Rectangle(F.Left, F.Top, F.Width, F.Height);
    SetColour(Cr, Fill);
    Cr.Fill();
  }

  const TTextStyle& FontSource = Style.IsFontDefined() ? Style : DefaultStyle;
  PaintSampleLetter(Cr, R, s, Own(tsaTextColor) ? Style.RawTextColor() : DefaultStyle.GetTextColor(),
                    FontSource.GetFontScale(), FontSource.GetFontStyles());

  // Painted last so that the icon lies over the letter and the fill.
  PaintCalloutMark(Cr, R, Target.ToolImages, Own(tsaCallout) ? Style.RawCallout() : DefaultStyle.GetCallout());
  P.Check();
}

void TPresetPainter::PaintRelationStyle(const TPreviewTarget& Target, const TRelationStyle& Style,
                                        const TRelationStyle& DefaultStyle) {
  using enum TRelationStyleAttr;
  const double s = Target.Scale;
  // Serves both as the margin and as the length of the arrow arms in each direction.
  const double m = 3 * s;
  const double W = Target.Bitmap.GetWidth(), H = Target.Bitmap.GetHeight();
  const double HalfW = Target.Bitmap.GetWidth() / 2;
  TPreviewContext P(Target.Bitmap);
  TCairoContext& Cr = P.Cr;
  auto Own = [&Style](TRelationStyleAttr A) { return Style.IsAssigned(A); };

  // Set once: the line and both arrowheads are stroked with this source.
  SetColour(Cr, Own(rsaColor) ? Style.RawColor() : DefaultStyle.GetColor());
  // The ends of the line, set by each path style below and reused as the tips of the arrows.
  TFloatPoint P1, P2;
  Cr.NewPath();
  switch (Own(rsaPathStyle) ? Style.RawPathStyle() : DefaultStyle.GetPathStyle()) {
    case rpsBezier:
      P1 = {m, H - m};
      P2 = {W - m, m};
      Cr.MoveTo(P1.X, P1.Y);
      // The control points share the heights of the ends, so the curve leaves and arrives
      // horizontally, in line with the arrowheads.
      Cr.CurveTo(HalfW, P1.Y, HalfW, P2.Y, P2.X, P2.Y);
      break;
    case rpsOrtho:
    case rpsRounded:
      // The ends lie 2 x m from the top and bottom, so arrow arms reaching m further still keep a
      // margin. At 32 x 32 and scale 1 the line runs from 3, 26 to 29, 6. The rounded style is
      // drawn with square corners too.
      P1 = {m, H - 2 * m};
      P2 = {W - m, 2 * m};
      Cr.MoveTo(P1.X, P1.Y);
      Cr.LineTo(HalfW, P1.Y);
      Cr.LineTo(HalfW, P2.Y);
      Cr.LineTo(P2.X, P2.Y);
      break;
    case rpsStraight:
      P1 = {m, H / 2};
      P2 = {W - m, H / 2};
      Cr.MoveTo(P1.X, P1.Y);
      Cr.LineTo(P2.X, P2.Y);
      break;
  }
  Cr.SetLineWidth((Own(rsaLineWidth) ? Style.RawLineWidth() : DefaultStyle.GetLineWidth()) * s);
  const TRelationLineStyle Line = Own(rsaLineStyle) ? Style.RawLineStyle() : DefaultStyle.GetLineStyle();
  if (Line != penSolidThick && Line != penSolidThin) {
    const double Dashes[] = {2 * s, 2 * s};
    Cr.SetDash(Dashes, 2, 0);
  }
  Cr.Stroke();
  // The arrowheads are solid even on a dashed line.
  Cr.SetDash(nullptr, 0, 0);

  // Every arrow kind draws the same open chevron.
  if ((Own(rsaSourceArrow) ? Style.RawSourceArrow() : DefaultStyle.GetSourceArrow()) != rasNone) {
    Cr.MoveTo(P1.X + m, P1.Y - m);
    Cr.LineTo(P1.X, P1.Y);
    Cr.LineTo(P1.X + m, P1.Y + m);
  }
  if ((Own(rsaTargetArrow) ? Style.RawTargetArrow() : DefaultStyle.GetTargetArrow()) != rasNone) {
    Cr.MoveTo(P2.X - m, P2.Y - m);
    Cr.LineTo(P2.X, P2.Y);
    Cr.LineTo(P2.X - m, P2.Y + m);
  }
  // Strokes both arrowheads at the line's width; with no arrows the path is empty and nothing is
  // drawn.
  Cr.Stroke();
  P.Check();
}

void TPresetPainter::PaintNodeGroupStyle(const TPreviewTarget& Target, const TNodeGroupStyle& Style) {
  const double s = Target.Scale;
  const TFloatRect R = Bounds(Target.Bitmap);
  TPreviewContext P(Target.Bitmap);
  TCairoContext& Cr = P.Cr;

  if (!Style.HasFill()) PaintNoFillMark(Cr, R);
  const TFloatRect S = InsetPreviewRect(R, 3 * s, 3 * s);
  Cr.NewPath();
  switch (Style.GetBorderStyle()) {
    case ngbRoundRect:
      AddRoundRectPath(Cr, S, 5 * s);
      break;
    case ngbRectangle:
      // The corner radius is 1 pixel at every screen scale, unlike the scaled one above.
      AddRoundRectPath(Cr, S, 1.0);
      break;
    case ngbEllipse:
      // Flattened to tell it from the circle, which fills S: at 32 x 32 and scale 1, S is 26 x 26
      // and the ellipse 26 x 20.
      AddEllipsePath(Cr, InsetPreviewRect(S, 0, 3 * s));
      break;
    case ngbCircle:
      AddEllipsePath(Cr, S);
      break;
    case ngbDiamond:
      AddDiamondPath(Cr, S);
      break;
    case ngbCloud:
      AddCloudPath(Cr, InsetPreviewRect(S, 0, 4 * s));
      Cr.SetLineJoin(CAIRO_LINE_JOIN_ROUND);
      break;
    case ngbHull:
      AddHullPath(Cr, S);
      break;
    case ngbCloudHull:
      AddRoundedHullPath(Cr, S);
      break;
  }
  if (Style.HasFill()) {
    SetColour(Cr, Style.GetFillColor());
    if (Style.HasStroke())
      Cr.FillPreserve();
    else
      Cr.Fill();
  }
  if (Style.HasStroke()) {
    double w = Style.GetBorderWidth();
    // Wide borders are compressed to fit the small picture: 2 stays 2, 3 becomes 2.4, 5 becomes
    // 3.2, and from 7 on the width is 4. The formula also gives 2 at 2, so there is no jump.
    if (w > 2) w = std::min(1.2 + 0.4 * w, 4.0);
    Cr.SetLineWidth(w * s);
    // The dashes follow the border's own width, not the screen scale.
    if (Style.GetStrokeStyle() != bssSolid) {
      const double Dashes[] = {2 * w, w};
      Cr.SetDash(Dashes, 2, 0);
    }
    SetColour(Cr, Style.GetStrokeColor());
    Cr.Stroke();
  }
  // Clears the path that remains when the style has neither fill nor stroke.
  Cr.NewPath();
  P.Check();
}

void TPresetPainter::AddHullPath(TCairoContext& Context, const TFloatRect& S) {
  static constexpr TFloatPoint Corners[] = {{0, 6.5},  {4, 9},   {8.5, 9}, {10, 7.5},
                                            {10, 2.5}, {8.5, 1}, {4, 1},   {0, 3.5}};
  // The corners are given on a 10 x 10 grid stretched over S. With S at 3, 3 and 26 x 26, one unit
  // is 2.6 pixels and the corner 4, 9 lands at 13.4, 26.4.
  const double u = S.Width / 10, v = S.Height / 10;
  Context.MoveTo(S.Left + Corners[0].X * u, S.Top + Corners[0].Y * v);
  for (const TFloatPoint& C : Corners) Context.LineTo(S.Left + C.X * u, S.Top + C.Y * v);
  Context.ClosePath();
}

// Uses the same 10 x 10 grid. The last curve ends at the starting point, and all end and control
// points lie within the grid, so the outline never leaves S.
void TPresetPainter::AddRoundedHullPath(TCairoContext& Context, const TFloatRect& S) {
  const double u = S.Width / 10, v = S.Height / 10;
  auto X = [&](double x) { return S.Left + x * u; };
  auto Y = [&](double y) { return S.Top + y * v; };
  Context.MoveTo(X(0), Y(6.5));
  Context.QuadCurveTo(X(1), Y(2.5), X(4), Y(3));
  Context.QuadCurveTo(X(8.5), Y(0), X(9.5), Y(3.5));
  Context.QuadCurveTo(X(9), Y(10), X(4), Y(7.5));
  Context.QuadCurveTo(X(0.5), Y(10), X(0), Y(6.5));
  Context.ClosePath();
}

}  // namespace iw
