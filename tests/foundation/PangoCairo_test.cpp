// Tests of the pango-cairo context: one object for both sides, drawing text, resolution, updates.
#include "foundation/PangoCairo.h"

#include <pango/pangocairo.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace iw;

// The bounding box of the pixels that are not transparent.
PangoRectangle InkOf(TImageSurface& Image) {
  // Cairo may still hold back drawing; without the flush the pixel memory could be out of date.
  Image.Flush();
  // The box starts inside out, so the first inked pixel sets all four edges, and MaxX still at -1
  // means that nothing was drawn.
  int MinX = Image.GetWidth(), MinY = Image.GetHeight(), MaxX = -1, MaxY = -1;
  for (int Y = 0; Y < Image.GetHeight(); ++Y)
    for (int X = 0; X < Image.GetWidth(); ++X) {
      uint32_t Pixel;
      // Rows are GetStride() bytes apart, which can be more than width times 4. Copying avoids
      // reading the byte buffer through a pointer of another type.
      std::memcpy(&Pixel, Image.GetData() + Y * Image.GetStride() + X * 4, 4);
      // In ARGB32 the alpha is the top byte of the native 32-bit value, so faint antialiased edges
      // count as ink too.
      if (Pixel >> 24) {
        MinX = std::min(MinX, X);
        MinY = std::min(MinY, Y);
        MaxX = std::max(MaxX, X);
        MaxY = std::max(MaxY, Y);
      }
    }
  // Both edges are inclusive, hence the + 1: pixels 3 to 7 are 5 wide.
  return MaxX < 0 ? PangoRectangle{0, 0, 0, 0} : PangoRectangle{MinX, MinY, MaxX - MinX + 1, MaxY - MinY + 1};
}

TEST(TPangoCairoContext, OneObjectForBothSides) {
  TImageSurface Image = TImageSurface::Create(CAIRO_FORMAT_ARGB32, 10, 10);
  TCairoContext Plain = TCairoContext::Create(Image);
  TPangoCairoContext Text(Plain);
  EXPECT_TRUE(Text == Plain);
  EXPECT_TRUE(Text.GetTarget() == Image);
  EXPECT_TRUE(Plain.GetTarget() == Image);
  const TCairoContext& AsCairo = Text;
  EXPECT_TRUE(AsCairo.GetTarget() == Image);
  // The raw handle still belongs to Plain, so the new wrapper takes a reference of its own.
  TPangoCairoContext Borrowed(Plain.Handle(), TAddRef{});
  EXPECT_TRUE(Borrowed == Plain);
  // A second context on the same image is a different object: equality is about the context, not
  // its target.
  EXPECT_FALSE(TPangoCairoContext::Create(Image) == Plain);
}

// Layouts are made for 96 pixels per inch: 72 points are 96 pixels.
TEST(TPangoCairoContext, LayoutsAreAt96Dpi) {
  TImageSurface Image(CAIRO_FORMAT_ARGB32, 1, 1);
  TPangoCairoContext Cr(Image);
  TPangoLayout Layout = Cr.CreateLayout();
  EXPECT_DOUBLE_EQ(pango_cairo_context_get_resolution(Layout.GetContext().Handle()), 96.0);
  TPangoFontDescription Font = TPangoFontDescription::CreateFromString("DejaVu Sans 72");
  TPangoFontMetrics Metrics = Cr.CreateContext().GetMetrics(&Font, nullptr);
  // DejaVu Sans: ascent + descent is 1.164 em; an em of 72 pt is 96 px.
  EXPECT_NEAR(double(Metrics.GetAscent() + Metrics.GetDescent()) / PANGO_SCALE, 96 * 1.164, 2);
}

TEST(TPangoCairoContext, ShowLayoutDrawsAtTheCurrentPointOrTheOrigin) {
  TImageSurface Image(CAIRO_FORMAT_ARGB32, 120, 60);
  TPangoCairoContext Cr(Image);
  TPangoLayout Layout = Cr.CreateLayout();
  TPangoFontDescription Font = TPangoFontDescription::CreateFromString("DejaVu Sans 14");
  Layout.SetFontDescription(&Font);
  Layout.SetText("Hx");
  PangoRectangle Ink, Logical;
  Layout.GetPixelExtents(&Ink, &Logical);
  // Opaque black: InkOf finds pixels by their alpha, so a transparent colour would leave nothing
  // to measure.
  Cr.SetSourceColor(0xFF000000);

  Cr.ShowLayout(Layout);  // no current point: the origin
  PangoRectangle Drawn = InkOf(Image);
  EXPECT_NEAR(Drawn.x, Ink.x, 1);
  EXPECT_NEAR(Drawn.y, Ink.y, 1);
  EXPECT_NEAR(Drawn.width, Ink.width, 2);

  TImageSurface Moved(CAIRO_FORMAT_ARGB32, 120, 60);
  TPangoCairoContext Other(Moved);
  // The current point becomes the layout's top left corner, so the same ink must appear 30 to the
  // right and 20 down.
  Other.MoveTo(30, 20);
  Other.ShowLayout(Layout);
  Other.NewPath();
  PangoRectangle There = InkOf(Moved);
  EXPECT_NEAR(There.x, Ink.x + 30, 1);
  EXPECT_NEAR(There.y, Ink.y + 20, 1);

  // The text as a path fills the same pixels.
  TImageSurface Path(CAIRO_FORMAT_ARGB32, 120, 60);
  TPangoCairoContext ByPath(Path);
  ByPath.LayoutPath(Layout);
  ByPath.Fill();
  // Measured before the underlines are drawn, since they would widen the ink on the same image.
  EXPECT_NEAR(InkOf(Path).width, Ink.width, 2);
  ByPath.ErrorUnderlinePath(0, 40, 50, 4);
  ByPath.Fill();
  ByPath.ShowErrorUnderline(0, 50, 50, 4);
  // A cairo context keeps its first error, so one check at the end covers every call made on it
  // above.
  EXPECT_EQ(ByPath.Status(), CAIRO_STATUS_SUCCESS);
}

// A layout follows the context's transformation as it was when the layout was made, until
// UpdateLayout brings it up to date.
TEST(TPangoCairoContext, UpdateLayoutTakesTheNewTransformation) {
  TImageSurface Image(CAIRO_FORMAT_ARGB32, 1, 1);
  TPangoCairoContext Cr(Image);
  TPangoLayout Layout = Cr.CreateLayout();
  Cr.Scale(3, 3);
  const PangoMatrix* Before = Layout.GetContext().GetMatrix();
  // Pango gives null for a context without a matrix, which means identity; both forms are accepted
  // here and after the reset below.
  EXPECT_TRUE(Before == nullptr || Before->xx == 1);
  Cr.UpdateLayout(Layout);
  ASSERT_NE(Layout.GetContext().GetMatrix(), nullptr);
  EXPECT_DOUBLE_EQ(Layout.GetContext().GetMatrix()->xx, 3);

  // A context created after the scaling has the factor 3 from the start, with no update call.
  TPangoContext Context = Cr.CreateContext();
  EXPECT_DOUBLE_EQ(Context.GetMatrix()->xx, 3);
  Cr.IdentityMatrix();
  Cr.UpdateContext(Context);
  EXPECT_TRUE(Context.GetMatrix() == nullptr || Context.GetMatrix()->xx == 1);
}

TEST(TPangoCairoContext, GlyphStringsAndItems) {
  TImageSurface Image(CAIRO_FORMAT_ARGB32, 100, 40);
  TPangoCairoContext Cr(Image);
  TPangoLayout Layout = Cr.CreateLayout();
  Layout.SetText("Glyphs");
  // The runs belong to the layout, so its text must not change while Run is in use.
  GSList* Runs = Layout.GetLine(0)->GetHandle()->runs;
  PangoLayoutRun* Run = Runs ? static_cast<PangoLayoutRun*>(Runs->data) : nullptr;
  ASSERT_NE(Run, nullptr);
  // The font is owned by the run's item; the wrapper adds its own reference and so can release it
  // without harm.
  TPangoFont Font(Run->item->analysis.font, TAddRef{});
  Cr.MoveTo(5, 25);
  Cr.ShowGlyphString(Font, Run->glyphs);
  Cr.GlyphStringPath(Font, Run->glyphs);
  // Drops the glyph outlines, which were added to the path but are not to be painted.
  Cr.NewPath();
  // The item's offsets count bytes in the layout's text, so that whole text is passed, not just
  // the run's part.
  Cr.ShowGlyphItem(Layout.GetText().c_str(), Run);
  EXPECT_EQ(Cr.Status(), CAIRO_STATUS_SUCCESS);
  EXPECT_GT(InkOf(Image).width, 20);
}

}  // namespace
