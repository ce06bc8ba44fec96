// Loading fonts on a thread of their own, for a font map another thread then takes.
#include "foundation/FontMapWarmUp.h"

#include <pango/pangocairo.h>

#include <utility>

namespace iw {

TFontMapWarmUp::TFontMapWarmUp(std::function<void()> Load) {
  FThread = std::thread([this, Load = std::move(Load)] {
    // The thread's own default, so that whatever Load asks of the default font map lands in it;
    // no other thread sees this font map before the thread ends.
    PangoFontMap* FontMap = pango_cairo_font_map_new();
    pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(FontMap));
    try {
      Load();
    } catch (...) {
    }
    FFontMap = FontMap;
  });
}

TFontMapWarmUp::~TFontMapWarmUp() {
  if (FThread.joinable()) FThread.join();
  if (FFontMap) g_object_unref(FFontMap);
}

void TFontMapWarmUp::Adopt() {
  if (!FThread.joinable()) return;
  FThread.join();
  pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(FFontMap));
  g_object_unref(std::exchange(FFontMap, nullptr));
}

void LoadScreenFont(const std::string& Description) {
  PangoContext* Context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  pango_cairo_context_set_resolution(Context, 96);
  PangoFontDescription* Desc = pango_font_description_from_string(Description.c_str());
  PangoLayout* Layout = pango_layout_new(Context);
  pango_layout_set_font_description(Layout, Desc);
  pango_layout_set_text(Layout, "Ag", -1);
  int Width = 0, Height = 0;
  pango_layout_get_pixel_size(Layout, &Width, &Height);
  g_object_unref(Layout);
  pango_font_description_free(Desc);
  g_object_unref(Context);
}

}  // namespace iw
