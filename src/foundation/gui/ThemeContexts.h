// Painting hand-drawn widgets with the theme: style contexts of the parts they draw, and the
// theme's colours as cairo sources.
#pragma once

#include <cairomm/context.h>
#include <gdkmm/rgba.h>
#include <gtk/gtk.h>

#include <initializer_list>

namespace iw {

// A new style context below Parent for a part of type Type, CSS name Name and the given classes, so
// that the theme paints the part as it paints such a widget in that place. The caller unrefs it.
GtkStyleContext* NewChildStyleContext(GtkStyleContext* Parent, GType Type, const char* Name,
                                      std::initializer_list<const char*> Classes);

// C, with its alpha scaled by Alpha, as Cr's source.
void SetSourceColor(const Cairo::RefPtr<Cairo::Context>& Cr, const Gdk::RGBA& C, double Alpha = 1.0);

}  // namespace iw
