// A cairo context that also makes pango contexts and layouts for itself and draws them.
#include "foundation/PangoCairo.h"

#include <pango/pangocairo.h>

namespace iw {

// Adds pango's text calls to a cairo context, each passing on the handle held by the base class.
// Text usually goes through CreateLayout, which builds on CreateContext and so gets the fixed
// resolution, and then through ShowLayout. The Show methods paint at once, while the Path methods
// add outlines to the current path for a later fill or stroke.
TPangoCairoContext::TPangoCairoContext(const TCairoSurface& Surface) : TCairoContext(Surface) {}
TPangoCairoContext::TPangoCairoContext(const TCairoContext& Context) : TCairoContext(Context) {}
TPangoCairoContext::TPangoCairoContext(cairo_t* Handle, TAddRef) : TCairoContext(Handle, TAddRef{}) {}
TPangoCairoContext::TPangoCairoContext(cairo_t* Handle, TAdopt) : TCairoContext(Handle, TAdopt{}) {}

// Needed after the cairo transformation or target has changed, since a pango context keeps the
// values it was last given.
void TPangoCairoContext::UpdateContext(const TPangoContext& Context) {
  pango_cairo_update_context(Handle(), Context.Handle());
}

void TPangoCairoContext::UpdateLayout(const TPangoLayout& Layout) {
  pango_cairo_update_layout(Handle(), Layout.Handle());
}

void TPangoCairoContext::ShowErrorUnderline(double X, double Y, double Width, double Height) {
  pango_cairo_show_error_underline(Handle(), X, Y, Width, Height);
}

TPangoContext TPangoCairoContext::CreateContext() const {
  PangoContext* Context = pango_cairo_create_context(Handle());
  // Set on the context itself, this overrides the font map's resolution: at 96 per inch a 12 point
  // font is 16 pixels high.
  pango_cairo_context_set_resolution(Context, PangoCairoResolution);
  // pango returns a new reference, so it is adopted; adding another would leak the context.
  return TPangoContext(Context, TAdopt{});
}

TPangoLayout TPangoCairoContext::CreateLayout() const {
  // What pango_cairo_create_layout does, with the resolution fixed before the layout exists.
  TPangoContext Context = CreateContext();
  // The layout holds its own reference to the context, so the local wrapper may go at the return.
  return TPangoLayout(pango_layout_new(Context.Handle()), TAdopt{});
}

void TPangoCairoContext::ShowGlyphString(const TPangoFont& Font, PangoGlyphString* Glyphs) {
  pango_cairo_show_glyph_string(Handle(), Font.Handle(), Glyphs);
}

void TPangoCairoContext::ShowGlyphItem(const char* Text, PangoGlyphItem* GlyphItem) {
  pango_cairo_show_glyph_item(Handle(), Text, GlyphItem);
}

void TPangoCairoContext::ShowLayoutLine(const TPangoLayoutLine& Line) {
  // A line whose layout changed since no longer knows its runs' text.
  if (Line.IsValid()) pango_cairo_show_layout_line(Handle(), Line.GetHandle());
}

void TPangoCairoContext::ShowLayout(const TPangoLayout& Layout) {
  pango_cairo_show_layout(Handle(), Layout.Handle());
}

void TPangoCairoContext::GlyphStringPath(const TPangoFont& Font, PangoGlyphString* Glyphs) {
  pango_cairo_glyph_string_path(Handle(), Font.Handle(), Glyphs);
}

void TPangoCairoContext::LayoutLinePath(const TPangoLayoutLine& Line) {
  // An invalid line adds nothing to the path, just as ShowLayoutLine draws nothing for it.
  if (Line.IsValid()) pango_cairo_layout_line_path(Handle(), Line.GetHandle());
}

void TPangoCairoContext::LayoutPath(const TPangoLayout& Layout) {
  pango_cairo_layout_path(Handle(), Layout.Handle());
}

void TPangoCairoContext::ErrorUnderlinePath(double X, double Y, double Width, double Height) {
  pango_cairo_error_underline_path(Handle(), X, Y, Width, Height);
}

}  // namespace iw
