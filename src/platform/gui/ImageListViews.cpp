// Painting image list icons.
#include "platform/gui/ImageListViews.h"

#include <cstring>

#include "platform/Appearance.h"

namespace iw {

// Turns icons of an image list into cairo surfaces and paints them, alone or inside a widget. The
// widget keeps only a list pointer and an index; each draw asks ThemedImageStyle for the look that
// fits its sensitivity and passes it to DrawImageListIcon, which wraps the styled raster through
// RasterToSurface. Changing the image updates the requested size and starts the rendering before
// the redraw is queued.
Cairo::RefPtr<Cairo::ImageSurface> RasterToSurface(const TRasterImage& Raster, int DeviceScale) {
  // An empty raster still gives a 1x1 surface, which cairo creates transparent.
  auto S = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, std::max(1, Raster.Width()), std::max(1, Raster.Height()));
  S->flush();
  unsigned char* Data = S->get_data();
  const int Stride = S->get_stride();
  // Rows are copied one by one because cairo's stride may be wider than the raster's row.
  for (int Y = 0; Y < Raster.Height(); ++Y)
    std::memcpy(Data + size_t(Y) * size_t(Stride), Raster.ScanLine(Y), size_t(Raster.Width()) * 4);
  S->mark_dirty();
  cairo_surface_set_device_scale(S->cobj(), DeviceScale, DeviceScale);
  return S;
}

void DrawImageListIcon(const Cairo::RefPtr<Cairo::Context>& Cr, const TImageList& List, int Index, double X, double Y,
                       TImageDrawStyle Style, TColor Tint) {
  if (Index < 0 || Index >= List.Count()) return;
  auto S = RasterToSurface(List.GetStyled(Index, Style, Tint), List.DeviceScale());
  // Restoring brings back the caller's source but not its path: fill consumes the current path, so
  // none should be pending here.
  Cr->save();
  Cr->set_source(S, X, Y);
  Cr->rectangle(X, Y, List.Width(), List.Height());
  Cr->fill();
  Cr->restore();
}

TImageDrawStyle ThemedImageStyle(bool Enabled, TColor& Tint) {
  // Tint is set on every path, so callers may pass it uninitialised.
  Tint = clBlack;
  if (Enabled) return TImageDrawStyle::idsNormal;
  const TColor T = CurrentDisabledImageTint();
  if (T == clNone) return TImageDrawStyle::idsDisabled;
  Tint = T;
  return TImageDrawStyle::idsTinted;
}

TImageListIcon::TImageListIcon(const TImageList* List, int Index) : FList(List), FIndex(Index) {
  UpdateSize();
  RenderAhead();
  // Enabled and disabled icons differ.
  signal_state_flags_changed().connect([this](Gtk::StateFlags) { queue_draw(); });
}

void TImageListIcon::SetImage(const TImageList* List, int Index) {
  // Compares the pointer and index only; new contents in the same list cause no resize or redraw
  // here.
  if (List == FList && Index == FIndex) return;
  FList = List;
  FIndex = Index;
  UpdateSize();
  RenderAhead();
  queue_draw();
}

void TImageListIcon::RenderAhead() {
  // The icon is made while the rest of the window is built and laid out, rather than at its
  // first draw.
  if (FList) FList->RenderAhead(FIndex);
}

void TImageListIcon::UpdateSize() {
  if (FList)
    set_size_request(FList->Width(), FList->Height());
  else
    set_size_request(0, 0);
}

bool TImageListIcon::on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) {
  if (!FList) return true;
  TColor Tint;
  const TImageDrawStyle Style = ThemedImageStyle(is_sensitive(), Tint);
  const double X = (get_allocated_width() - FList->Width()) / 2, Y = (get_allocated_height() - FList->Height()) / 2;
  // Whole units keep the icon off fractional positions: 16 wide in 25 starts at 4.
  DrawImageListIcon(Cr, *FList, FIndex, int(X), int(Y), Style, Tint);
  return true;
}

void TImageListIcon::on_style_updated() {
  Gtk::DrawingArea::on_style_updated();
  queue_draw();
}

}  // namespace iw
