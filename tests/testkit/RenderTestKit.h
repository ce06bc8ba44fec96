// Helpers of the painter tests: a small map built in code with the test style sheet, painted into
// an image at a chosen scale, and its pixels read back in map coordinates.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>

#include "ModelTestKit.h"
#include "foundation/CairoSurfaces.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/styles/IWStyles.h"
#include "render/IwMindMapPainter.h"
#include "render/MapPaintSelections.h"

namespace iwtest {

// The program's built-in style sheets, registered once for the whole test program.
inline void EnsureBuiltInStyles() {
  static const bool Registered = (iw::RegisterBuiltInStyles(), true);
  (void)Registered;
}

// A picture of part of a map: Area (map units) at Scale, on a background colour.
class TMapPicture {
 public:
  TMapPicture(const iw::TFloatRect& Area, double Scale, iw::TColor Background = iw::clWhite)
      : FArea(Area),
        FScale(Scale),
        FSurface(CAIRO_FORMAT_RGB24, static_cast<int>(std::ceil(Area.Width * Scale)),
                 static_cast<int>(std::ceil(Area.Height * Scale))) {
    iw::TCairoContext Cr(FSurface);
    Cr.SetSourceRGB((Background & 0xFF) / 255.0, ((Background >> 8) & 0xFF) / 255.0,
                    ((Background >> 16) & 0xFF) / 255.0);
    Cr.Paint();
    iw::CairoMatrixInitScale(FMatrix, Scale, Scale);
    iw::CairoMatrixTranslate(FMatrix, -Area.Left, -Area.Top);
  }

  // Paints the whole map (or what the clip rectangle lets through) with Flags; returns the
  // unknown-glyphs result.
  bool Paint(const iw::TMindMap& Map, iw::TPaintFlags Flags, const iw::TFloatRect& Clip = iw::EmptyFloatRect) {
    iw::TMindMapPaintSelection Selection(Map);
    Selection.SelectAll();
    return iw::TMindMapPainter::PaintMap(FSurface, FMatrix, Selection, Flags | iw::pfNoLayoutUpdate, Clip);
  }

  // The colour ($00BBGGRR) of the device pixel that holds the map point (X, Y).
  iw::TColor At(double X, double Y) const {
    const int PX = static_cast<int>(std::floor((X - FArea.Left) * FScale));
    const int PY = static_cast<int>(std::floor((Y - FArea.Top) * FScale));
    return Pixel(PX, PY);
  }
  iw::TColor Pixel(int PX, int PY) const {
    if (PX < 0 || PY < 0 || PX >= FSurface.GetWidth() || PY >= FSurface.GetHeight()) return iw::clNone;
    const unsigned char* Row = FSurface.GetData() + PY * FSurface.GetStride();
    const uint32_t V = reinterpret_cast<const uint32_t*>(Row)[PX];
    return ((V >> 16) & 0xFF) | (V & 0xFF00) | ((V & 0xFF) << 16);
  }
  iw::TImageSurface& Surface() noexcept { return FSurface; }
  const iw::TCairoMatrix& Matrix() const noexcept { return FMatrix; }

 private:
  iw::TFloatRect FArea;
  double FScale;
  iw::TImageSurface FSurface;
  iw::TCairoMatrix FMatrix;
};

// Each channel within Tolerance (anti-aliasing at edges).
inline bool NearColor(iw::TColor A, iw::TColor B, int Tolerance = 2) {
  for (int Shift = 0; Shift <= 16; Shift += 8)
    if (std::abs(static_cast<int>((A >> Shift) & 0xFF) - static_cast<int>((B >> Shift) & 0xFF)) > Tolerance)
      return false;
  return true;
}

// Own style values of a topic, each with its assigned bit.
inline void SetTopicLook(iw::TMindMapNode& Node, iw::TNodeBorderStyle Shape, double BorderWidth, iw::TColor Fill,
                         iw::TColor Stroke) {
  iw::TNodeStyle& S = Node.GetStyle();
  iw::TStyleUpdate Update(S);
  S.SetBorderStyle(Shape);
  S.SetBorderWidth(BorderWidth);
  S.SetFillColor(Fill);
  S.SetStrokeColor(Stroke);
  // No minimum size from the sheet: tests give topics exact sizes.
  S.SetMinWidth(0);
  S.SetMinHeight(0);
  S.SetAssigned(iw::TNodeStyleAttr::nsaShape | iw::TNodeStyleAttr::nsaBorderWidth | iw::TNodeStyleAttr::nsaFillColor |
                    iw::TNodeStyleAttr::nsaStrokeColor | iw::TNodeStyleAttr::nsaMinWidth |
                    iw::TNodeStyleAttr::nsaMinHeight,
                true);
}

}  // namespace iwtest
