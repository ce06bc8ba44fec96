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
  return {static_cast<double>(std::max(Ink.width, Logical.width)),
          static_cast<double>(std::max(Ink.height, Logical.height))};
}

std::unique_ptr<TMindNodeStyleData> CreatePangoStyleData() {
  return std::make_unique<TPangoMindNodeStyleData>();
}

}  // namespace iw
