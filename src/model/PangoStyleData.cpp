// Measuring map texts with pango through the graphics binding.
#include "model/PangoStyleData.h"

#include <algorithm>

#include "foundation/CairoSurfaces.h"
#include "foundation/PangoCairo.h"
#include "foundation/PangoFonts.h"
#include "foundation/PangoLayouts.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

// One surface, context and layout shared by every measurement (UI thread only): measuring makes no
// drawing objects of its own.
struct TMeasuringObjects {
  TImageSurface Surface{CAIRO_FORMAT_ARGB32, 8, 8};
  TPangoCairoContext Context{Surface};
  TPangoLayout Layout = Context.CreateLayout();
  TMeasuringObjects() {
    Layout.SetWidth(-1);
    Layout.SetEllipsize(PANGO_ELLIPSIZE_NONE);
  }
};

TMeasuringObjects& Measuring() {
  static TMeasuringObjects Objects;
  return Objects;
}

}  // namespace

TPangoMindNodeStyleData::TPangoMindNodeStyleData() : FPangoFont(std::make_unique<TPangoFontDescription>()) {
  FontChanged();
  UpdateLineHeight();
}

TPangoMindNodeStyleData::~TPangoMindNodeStyleData() = default;

void TPangoMindNodeStyleData::FontChanged() {
  FPangoFont->SetFamily(GetFontName());
  FPangoFont->SetSize(Round(GetFontSize() * PANGO_SCALE));
  FPangoFont->SetWeight(IsBold() ? 600 : PANGO_WEIGHT_NORMAL);
  FPangoFont->SetStyle(IsItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
}

TFloatPoint TPangoMindNodeStyleData::MeasureText(std::string_view Text) const {
  TPangoLayout& Layout = Measuring().Layout;
  Layout.SetFontDescription(FPangoFont.get());
  Layout.SetText(Text);
  PangoRectangle Ink{}, Logical{};
  Layout.GetPixelExtents(&Ink, &Logical);
  // The logical extents (advances and line heights) are the text's size by its font's metrics. Ink
  // that reaches beyond them (an italic overhang, a mark above a capital) may enlarge it a little;
  // ink far outside (stacked marks, a misbehaving font) or boxes for characters no font shows
  // would make the topic much larger than its lines, so the metric size holds then.
  const TFloatPoint Metric{static_cast<double>(Logical.width), static_cast<double>(Logical.height)};
  if (Layout.GetUnknownGlyphsCount() > 0) return Metric;
  const double W = std::max(Ink.width, Logical.width);
  const double H = std::max(Ink.height, Logical.height);
  if (H >= 1.15 * Metric.Y || W >= 1.15 * Metric.X) return Metric;
  return {W, H};
}

std::unique_ptr<TMindNodeStyleData> CreatePangoStyleData() {
  return std::make_unique<TPangoMindNodeStyleData>();
}

}  // namespace iw
