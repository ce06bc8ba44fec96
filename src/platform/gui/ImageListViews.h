// Image list icons on GTK: painting an icon onto a cairo context at its list's device scale, and
// a small widget that shows one icon, greyed (or as the toolbar theme's silhouette) while the
// widget is insensitive.
#pragma once

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <gtkmm/drawingarea.h>

#include "platform/ImageLists.h"

namespace iw {

// A copy of the raster as a cairo image surface with the given device scale.
Cairo::RefPtr<Cairo::ImageSurface> RasterToSurface(const TRasterImage& Raster, int DeviceScale);
// Paints icon Index of List with its top-left corner at (X, Y) in logical units; nothing for an
// index outside the list.
void DrawImageListIcon(const Cairo::RefPtr<Cairo::Context>& Cr, const TImageList& List, int Index, double X, double Y,
                       TImageDrawStyle Style = TImageDrawStyle::idsNormal, TColor Tint = clBlack);
// The style the current toolbar theme gives the icon of an item in that state.
TImageDrawStyle ThemedImageStyle(bool Enabled, TColor& Tint);

class TImageListIcon : public Gtk::DrawingArea {
 public:
  TImageListIcon(const TImageList* List = nullptr, int Index = -1);
  // The list is not owned and must outlive the widget or be replaced first.
  void SetImage(const TImageList* List, int Index);
  const TImageList* List() const noexcept { return FList; }
  int Index() const noexcept { return FIndex; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) override;
  void on_style_updated() override;

 private:
  void UpdateSize();
  void RenderAhead();
  const TImageList* FList;
  int FIndex;
};

}  // namespace iw
