// A cairo context that also makes pango contexts and layouts for itself and draws them: the object
// through which the program draws and measures text.
#pragma once

#include <string>

#include "foundation/CairoContext.h"
#include "foundation/PangoFonts.h"
#include "foundation/PangoLayouts.h"

namespace iw {

// Text is laid out for 96 pixels per inch whatever the font map says, so that a size in points
// gives the same pixels everywhere (measuring, screen, export).
constexpr double PangoCairoResolution = 96.0;

class TPangoCairoContext : public TCairoContext {
 public:
  explicit TPangoCairoContext(const TCairoSurface& Surface);
  static TPangoCairoContext Create(const TCairoSurface& Surface) { return TPangoCairoContext(Surface); }
  // The same cairo context, seen with the pango calls.
  explicit TPangoCairoContext(const TCairoContext& Context);
  TPangoCairoContext(cairo_t* Handle, TAddRef);
  TPangoCairoContext(cairo_t* Handle, TAdopt);

  void UpdateContext(const TPangoContext& Context);
  void UpdateLayout(const TPangoLayout& Layout);
  void ShowErrorUnderline(double X, double Y, double Width, double Height);
  // A pango context for this cairo context's transformation, target and font options, at
  // PangoCairoResolution.
  TPangoContext CreateContext() const;
  // A layout on a context made by CreateContext.
  TPangoLayout CreateLayout() const;
  void ShowGlyphString(const TPangoFont& Font, PangoGlyphString* Glyphs);
  void ShowGlyphItem(const char* Text, PangoGlyphItem* GlyphItem);
  void ShowLayoutLine(const TPangoLayoutLine& Line);
  // Draws with the layout's top left corner at the current point (the origin when there is none).
  void ShowLayout(const TPangoLayout& Layout);
  void GlyphStringPath(const TPangoFont& Font, PangoGlyphString* Glyphs);
  void LayoutLinePath(const TPangoLayoutLine& Line);
  void LayoutPath(const TPangoLayout& Layout);
  void ErrorUnderlinePath(double X, double Y, double Width, double Height);
};

}  // namespace iw
