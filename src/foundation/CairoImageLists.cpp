// Surfaces and SVG documents into image lists.
#include "foundation/CairoImageLists.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/CairoContext.h"
#include "foundation/CairoSurfaces.h"
#include "platform/ImageLists.h"

namespace iw {

TRasterImage RasterFromSurface(const TImageSurface& Surface) {
  // Pending drawing must reach the pixels before GetData is read. Flush is not const, hence the
  // cast.
  const_cast<TImageSurface&>(Surface).Flush();
  const int W = Surface.GetWidth(), H = Surface.GetHeight();
  if (W <= 0 || H <= 0) return {};
  TRasterImage R(W, H);
  const unsigned char* Data = Surface.GetData();
  const int Stride = Surface.GetStride();
  const bool Opaque = Surface.GetFormat() == CAIRO_FORMAT_RGB24;
  if (Surface.GetFormat() != CAIRO_FORMAT_ARGB32 && !Opaque)
    throw ECairoException(CAIRO_STATUS_INVALID_FORMAT, "Only 32-bit image surfaces go into image lists");
  for (int Y = 0; Y < H; ++Y) {
    // Rows are copied singly because the stride may exceed the W * 4 bytes of pixels.
    std::memcpy(R.ScanLine(Y), Data + size_t(Y) * size_t(Stride), size_t(W) * 4);
    // RGB24 leaves the top byte undefined, so alpha is forced: 0x00123456 becomes 0xFF123456.
    if (Opaque)
      for (int X = 0; X < W; ++X) R.ScanLine(Y)[X] |= 0xFF000000u;
  }
  return R;
}

TImageSurface RenderSvgToSurface(std::string_view Svg, int Width, int Height) {
  TRsvgHandle Handle = TRsvgHandle::NewFromData(Svg);
  double DocW = 0, DocH = 0;
  if (!Handle.GetDocumentSize(DocW, DocH) || DocW <= 0 || DocH <= 0)
    throw ERsvgException("The SVG document gives no size");
  // Rounded up so that no part is lost: 10.2 gives 11 pixels.
  if (Width <= 0) Width = static_cast<int>(std::ceil(DocW));
  if (Height <= 0) Height = static_cast<int>(std::ceil(DocH));
  TImageSurface Surface(CAIRO_FORMAT_ARGB32, std::max(1, Width), std::max(1, Height));
  TCairoContext Cr(Surface);
  // Each axis has its own factor: a 50 x 100 document on 100 x 100 pixels scales by 2 and 1.
  Cr.Scale(std::max(1, Width) / DocW, std::max(1, Height) / DocH);
  if (!Cr.RenderSVG(Handle, "")) throw ERsvgException("Cannot render the SVG picture");
  return Surface;
}

// Sizes are raised to 1 first, so 0 means one pixel here, not the document's size.
TRasterImage RenderSvgToRaster(std::string_view Svg, int Width, int Height) {
  return RasterFromSurface(RenderSvgToSurface(Svg, std::max(1, Width), std::max(1, Height)));
}

void AddSurfaceToImageList(const TImageSurface& Surface, TImageList& ImageList) {
  TImageSurface Target(CAIRO_FORMAT_ARGB32, ImageList.RasterWidth(), ImageList.RasterHeight());
  {
    TCairoContext Cr(Target);
    // A 64 x 48 picture in a list 32 wide gets 0.5 and covers 32 x 24.
    const double S = double(ImageList.RasterWidth()) / std::max(1, Surface.GetWidth());
    Cr.Scale(S, S);
    Cr.SetSourceSurface(Surface, 0, 0);
    // The filter belongs to the source pattern, so it is set after SetSourceSurface and before
    // Paint.
    Cr.GetSource().SetFilter(CAIRO_FILTER_BEST);
    Cr.Paint();
  }
  ImageList.Add(RasterFromSurface(Target));
}

}  // namespace iw
