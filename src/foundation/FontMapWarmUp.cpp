// Loading fonts on a work queue's thread, for a font map another thread then takes.
#include "foundation/FontMapWarmUp.h"

#include <pango/pangocairo.h>

#include <utility>

namespace iw {

TFontMapWarmUp::TFontMapWarmUp(std::function<void()> Load) {
  FQueue.Post([this, Load = std::move(Load)](std::stop_token) {
    // The thread's own default, so that whatever Load asks of the default font map lands in it;
    // no other thread sees this font map before the task lets go of it.
    PangoFontMap* FontMap = pango_cairo_font_map_new();
    pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(FontMap));
    try {
      Load();
    } catch (...) {
    }
    // The queue's thread may outlive the task: it must not keep the font map as its default.
    pango_cairo_font_map_set_default(nullptr);
    FFontMap = FontMap;
  });
}

TFontMapWarmUp::~TFontMapWarmUp() {
  FQueue.Wait();
  if (FFontMap) g_object_unref(FFontMap);
}

void TFontMapWarmUp::Adopt() {
  if (FAdopted) return;
  FAdopted = true;
  FQueue.Wait();
  if (!FFontMap) return;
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
