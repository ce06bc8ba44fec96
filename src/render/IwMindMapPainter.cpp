// The painter object: construction from the flag word, the colour operations, the paint run and
// the text routine every element shares.
#include "render/IwMindMapPainter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/CairoSurfaces.h"
#include "model/IWMindMaps.h"
#include "model/IWMindMapsNodes.h"
#include "model/IWStyleManager.h"
#include "model/PangoStyleData.h"
#include "platform/Appearance.h"
#include "render/MapPaintSelections.h"

namespace iw {

namespace {

struct TFlagName {
  std::string_view Name;
  TPaintFlags Flag;
};
constexpr std::array<TFlagName, 14> FlagNames{{{"pfEditing", pfEditing},
                                               {"pfFast", pfFast},
                                               {"pfThumbnail", pfThumbnail},
                                               {"pfThumbnailFrame", pfThumbnailFrame},
                                               {"pfNoGroupSelectionFrame", pfNoGroupSelectionFrame},
                                               {"pfPresentation", pfPresentation},
                                               {"pfDeferredText", pfDeferredText},
                                               {"pfClipCulling", pfClipCulling},
                                               {"pfLeaderLines", pfLeaderLines},
                                               {"pfZoomedOut", pfZoomedOut},
                                               {"pfFocus", pfFocus},
                                               {"pfHideUnfocused", pfHideUnfocused},
                                               {"pfNoLayoutUpdate", pfNoLayoutUpdate},
                                               {"pfExport", pfExport}}};

TPangoLayout MakeLayout(TPangoCairoContext& Context, const TCairoMatrix& Matrix) {
  Context.Transform(Matrix);
  TPangoLayout Layout = Context.CreateLayout();
  Layout.SetAlignment(PANGO_ALIGN_CENTER);
  Layout.SetEllipsize(PANGO_ELLIPSIZE_NONE);
  Layout.SetWrap(PANGO_WRAP_WORD);
  return Layout;
}

// The pango font of a text's style data; data that does not measure with pango gets a description
// made from its font name, size and styles.
TPangoFontDescription FontOf(const TMindNodeStyleData& Data) {
  if (const auto* P = dynamic_cast<const TPangoMindNodeStyleData*>(&Data)) return P->GetPangoFont();
  TPangoFontDescription Desc;
  Desc.SetFamily(Data.GetFontName());
  Desc.SetAbsoluteSize(Data.GetFontSize() * PangoCairoResolution / 72.0 * PANGO_SCALE);
  if (Data.IsBold()) Desc.SetWeight(600);
  if (Data.IsItalic()) Desc.SetStyle(PANGO_STYLE_ITALIC);
  return Desc;
}

constexpr std::array<PangoAlignment, 4> PangoAlignments{PANGO_ALIGN_CENTER, PANGO_ALIGN_CENTER, PANGO_ALIGN_LEFT,
                                                        PANGO_ALIGN_RIGHT};

}  // namespace

bool PaintFlagFromName(std::string_view Name, TPaintFlags& Flag) noexcept {
  for (const TFlagName& F : FlagNames)
    if (F.Name == Name) {
      Flag = F.Flag;
      return true;
    }
  return false;
}

// ---- Construction

TMindMapPainter::TMindMapPainter(const TCairoSurface& Surface, const TCairoMatrix& Matrix,
                                 const TMindMapPaintSelection& Selection, TPaintFlags Flags,
                                 const TFloatRect& ClipRect)
    : FSurface(Surface),
      FContext(Surface),
      FLayout(MakeLayout(FContext, Matrix)),
      FSelection(Selection),
      FMap(Selection.GetMap()),
      FMatrix(Matrix),
      FClipRect(ClipRect),
      FScale(Matrix.xx) {
  FEditing = Flags & pfEditing;
  FPresentation = Flags & pfPresentation;
  FNoLayoutUpdate = Flags & pfNoLayoutUpdate;
  FNoGroupSelectionFrame = Flags & pfNoGroupSelectionFrame;
  // The map search is not part of the document yet: nothing is dimmed for it.
  FSearchDimming = false;
  FBackgroundColor = FMap.GetMapStyle().GetBackgroundColor();
  FDarkBackground = ColorRGBToHLS(FBackgroundColor).Luminance / 240.0 < 0.35;
  FFast = Flags & pfFast;
  FZoomedOut = FEditing && (Flags & pfZoomedOut);
  FThumbnail = Flags & pfThumbnail;
  FFocusDimming = !FSearchDimming && (Flags & pfFocus);
  FHideUnfocused = FFocusDimming && FPresentation && (Flags & pfHideUnfocused);
  FGoodQuality = !(Flags & (pfThumbnail | pfFast));
  FExportImages = !FEditing && (Flags & pfExport);
  if (FThumbnail) {
    FThumbnailSize = {ClipRect.Width, ClipRect.Height};
    FClipRect = EmptyFloatRect;
    FThumbnailFrame = Flags & pfThumbnailFrame;
  }
  FLeaderLines = FEditing && (Flags & pfLeaderLines);
  FDeferredText = Flags & pfDeferredText;
  FClipCulling = (Flags & pfClipCulling) && !IsEmptyFloatSize(FClipRect.Size());
  FScratchStyleData = std::make_unique<TPangoPassiveStyleData>();
  FLineParams = std::make_unique<TLinePaintParams>(*this);
}

TMindMapPainter::~TMindMapPainter() = default;

bool TMindMapPainter::PaintMap(const TCairoSurface& Surface, const TCairoMatrix& Matrix,
                               const TMindMapPaintSelection& Selection, TPaintFlags Flags,
                               const TFloatRect& ClipRect) {
  bool Unknown = false;
  {
    TMindMapPainter Painter(Surface, Matrix, Selection, Flags, ClipRect);
    Painter.PaintAll();
    Unknown = Painter.GetUnknownGlyphs();
  }
  // An image surface stays readable for its caller; the others (PDF, SVG, recordings) are done.
  TCairoSurface Target = Surface;
  if (Target.GetType() == CAIRO_SURFACE_TYPE_IMAGE)
    Target.Flush();
  else
    Target.Finish();
  return Unknown;
}

void TMindMapPainter::PaintUnclipped(const TCairoSurface& Surface, const TCairoMatrix& Matrix, TPaintFlags Flags,
                                     const TMindMapPaintSelection& Selection) {
  PaintMap(Surface, Matrix, Selection, Flags, EmptyFloatRect);
}

void TMindMapPainter::PrepareMap(TMindMap& Map, TPaintFlags Flags) {
  if (!(Flags & pfNoLayoutUpdate)) Map.UpdateLayout();
}

// ---- Colours

void TMindMapPainter::SetColor(TColor Color, bool Dimmed) {
  if (Dimmed) Color = DimColor(Color);
  const TColor C = ColorToRGB(Color);
  FContext.SetSourceRGB((C & 0xFF) / 255.0, ((C >> 8) & 0xFF) / 255.0, ((C >> 16) & 0xFF) / 255.0);
}

void TMindMapPainter::SetColorAlpha(TColor Color, bool Dimmed, double Alpha) {
  if (Dimmed) Color = DimColor(Color);
  FContext.SetSourceRGBA((Color & 0xFF) / 255.0, ((Color >> 8) & 0xFF) / 255.0, ((Color >> 16) & 0xFF) / 255.0,
                         Alpha);
}

TColor TMindMapPainter::DimColor(TColor Color) const {
  THlsColor Hls = ColorRGBToHLS(Color);
  Hls.Saturation = Round(Hls.Saturation * 0.2);
  if (FDarkBackground) {
    Hls.Saturation = Round(Hls.Saturation * 0.4);
    Hls.Luminance = Round(Hls.Luminance * 0.3);
  } else {
    Hls.Saturation = Round(Hls.Saturation * 0.7);
    Hls.Luminance = Hls.Luminance + Round((240 - Hls.Luminance) * 0.85);
  }
  return ColorHLSToRGB(Hls.Hue, Hls.Luminance, Hls.Saturation);
}

void TMindMapPainter::SetStrokeDash(TBorderStrokeStyle Style, double Width) {
  if (Style == bssSolid) {
    FContext.SetDash(nullptr, 0, 0);
    FContext.SetLineCap(CAIRO_LINE_CAP_BUTT);
    return;
  }
  const double On = Width * (Style == bssDashS ? 1 : Style == bssDashM ? 2 : 4);
  const double Dashes[2] = {On, Width + On / 2};
  FContext.SetLineCap(CAIRO_LINE_CAP_ROUND);
  FContext.SetDash(Dashes, 2, 0);
}

bool TMindMapPainter::IsDimmed(const TMindMapElement& Element) const {
  return (FSearchDimming && !Element.SearchHit) || (FFocusDimming && !Element.Focused);
}

bool TMindMapPainter::MeetsClip(const TFloatRect& Rect) const {
  return !FClipCulling || FloatRectsIntersect(Rect, FClipRect);
}

bool TMindMapPainter::SelectedInEditor(const TMindMapElement& Element) const {
  return FEditing && Element.Selected;
}

// ---- The paint run

void TMindMapPainter::PaintAll() {
  PaintHulls();
  PaintNodeGroups();
  PaintRelations();
  PaintNodes();
  if (FThumbnail && FThumbnailFrame) PaintThumbnailFrame();
}

void TMindMapPainter::PaintThumbnailFrame() {
  // The frame lies on the edge of the target, whatever the map's matrix.
  TCairoSaveGuard Guard(FContext);
  FContext.IdentityMatrix();
  FContext.NewPath();
  AddRectanglePath(FContext, {0.5, 0.5, FThumbnailSize.X - 1, FThumbnailSize.Y - 1});
  FContext.SetLineWidth(1);
  SetColor(0xC0C0C0, false);
  FContext.Stroke();
}

// ---- Text

void TMindMapPainter::PaintText(std::string_view Text, const TFloatRect& Rect, bool Dimmed,
                                const TStyleFontInfo& FontInfo, TColor Color, const TMindNodeStyleData& StyleData) {
  const double Size = StyleData.GetFontSize() * FScale;
  bool Bar = FThumbnail && Size < 1.5;
  if (!Bar) Bar = Size < 0.7;
  if (Bar) {
    const double DX = std::min(0.15 * Rect.Width, Rect.Width / 2), DY = std::min(0.15 * Rect.Height, Rect.Height / 2);
    FContext.NewPath();
    FContext.Rectangle(Rect.Left + DX, Rect.Top + DY, Rect.Width - 2 * DX, Rect.Height - 2 * DY);
    SetColorAlpha(Color, Dimmed, 0.25);
    FContext.Fill();
    return;
  }
  const TPangoFontDescription Font = FontOf(StyleData);
  FLayout.SetFontDescription(&Font);
  FLayout.SetText(Text);
  if (!FUnknownGlyphs && FLayout.GetUnknownGlyphsCount() > 0) FUnknownGlyphs = true;
  FLayout.SetWidth(-1);
  PangoRectangle Logical{};
  FLayout.GetPixelExtents(nullptr, &Logical);
  FContext.NewPath();
  FContext.MoveTo(Rect.Left - Logical.x - (Logical.width - Rect.Width) / 2, Rect.Top);
  SetColor(Color, Dimmed);
  FLayout.SetAlignment(PangoAlignments[std::min<size_t>(FontInfo.Align, PangoAlignments.size() - 1)]);
  const bool Lines = FontInfo.FontDefined && (FontInfo.FontStyles & (fsUnderline | fsStrikeOut));
  if (Lines) {
    TPangoAttrList Attrs;
    if (FontInfo.FontStyles & fsStrikeOut) Attrs.Insert(TPangoAttribute::CreateStrikethrough(true));
    if (FontInfo.FontStyles & fsUnderline) Attrs.Insert(TPangoAttribute::CreateUnderline(PANGO_UNDERLINE_SINGLE));
    FLayout.SetAttributes(&Attrs);
  }
  FContext.ShowLayout(FLayout);
  if (Lines) FLayout.SetAttributes(nullptr);
  FContext.NewPath();
}

void TMindMapPainter::PaintBadgeText(std::string_view Text, const TFloatRect& Rect, TColor Color, bool Dimmed) {
  const TMindNodeStyleData& Data = StyleManager().GetNumberingData();
  if (Text.empty() || Data.GetLineSize().Y * FScale < 1) return;
  const TPangoFontDescription Font = FontOf(Data);
  FLayout.SetFontDescription(&Font);
  FLayout.SetText(Text);
  FLayout.SetWidth(-1);
  FLayout.SetAlignment(PANGO_ALIGN_CENTER);
  if (!FUnknownGlyphs && FLayout.GetUnknownGlyphsCount() > 0) FUnknownGlyphs = true;
  PangoRectangle Logical{};
  FLayout.GetPixelExtents(nullptr, &Logical);
  FContext.NewPath();
  FContext.MoveTo(Rect.Left - Logical.x + (Rect.Width - Logical.width) / 2,
                  Rect.Top + std::trunc((Rect.Height - Logical.height) / 2));
  SetColor(Color, Dimmed);
  FContext.ShowLayout(FLayout);
  FContext.NewPath();
}

}  // namespace iw
