// Style contexts and colours for hand-drawn widgets.
#include "foundation/gui/ThemeContexts.h"

namespace iw {

// Builds style contexts for parts drawn by hand, each with a widget path one element longer than
// its parent's, and sets colours as cairo sources.
GtkStyleContext* NewChildStyleContext(GtkStyleContext* Parent, GType Type, const char* Name,
                                      std::initializer_list<const char*> Classes) {
  // A copy, because appending the part to Parent's own path would change Parent.
  GtkWidgetPath* Path = gtk_widget_path_copy(gtk_style_context_get_path(Parent));
  gtk_widget_path_append_type(Path, Type);
  gtk_widget_path_iter_set_object_name(Path, -1, Name);
  for (const char* Class : Classes)
    if (Class) gtk_widget_path_iter_add_class(Path, -1, Class);
  GtkStyleContext* C = gtk_style_context_new();
  gtk_style_context_set_path(C, Path);
  // Lets inherited CSS properties come down from Parent.
  gtk_style_context_set_parent(C, Parent);
  gtk_widget_path_unref(Path);
  return C;
}

void SetSourceColor(const Cairo::RefPtr<Cairo::Context>& Cr, const Gdk::RGBA& C, double Alpha) {
  Cr->set_source_rgba(C.get_red(), C.get_green(), C.get_blue(), C.get_alpha() * Alpha);
}

}  // namespace iw
