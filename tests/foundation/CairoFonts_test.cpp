// Tests of cairo's font options, font faces and scaled fonts through the binding.
#include "foundation/CairoFonts.h"

#include <gtest/gtest.h>

#include "foundation/CairoContext.h"

namespace {

using namespace iw;

TEST(TCairoFontOptions, CopiesAreIndependentValues) {
  TCairoFontOptions Options;
  Options.SetHintStyle(CAIRO_HINT_STYLE_SLIGHT);
  // Options are values, not shared objects: changing the copy must not reach the original, whereas
  // copies of a context or surface handle refer to one library object.
  TCairoFontOptions Copy = Options.Copy();
  EXPECT_TRUE(Options.Equal(Copy));
  // Equal options must have equal hashes, or they could not serve as keys of a hash table.
  EXPECT_EQ(Options.Hash(), Copy.Hash());
  Copy.SetAntialias(CAIRO_ANTIALIAS_NONE);
  EXPECT_FALSE(Options.Equal(Copy));
  EXPECT_EQ(Options.GetAntialias(), CAIRO_ANTIALIAS_DEFAULT);
  TCairoFontOptions Assigned = Options;  // copying the wrapper copies the options too
  Assigned.SetHintMetrics(CAIRO_HINT_METRICS_OFF);
  EXPECT_EQ(Options.GetHintMetrics(), CAIRO_HINT_METRICS_DEFAULT);
  // Merging takes over the settings that are not at their default in Copy. It comes last because
  // it changes Options, which the checks above expect untouched.
  Options.Merge(Copy);
  EXPECT_EQ(Options.GetAntialias(), CAIRO_ANTIALIAS_NONE);
  EXPECT_EQ(Options.Status(), CAIRO_STATUS_SUCCESS);
}

TEST(TCairoFontOptions, TravelThroughTheContext) {
  TImageSurface Image(CAIRO_FORMAT_ARGB32, 1, 1);
  TCairoContext Cr(Image);
  TCairoFontOptions Options;
  Options.SetSubpixelOrder(CAIRO_SUBPIXEL_ORDER_BGR);
  Cr.SetFontOptions(Options);
  EXPECT_EQ(Cr.GetFontOptions().GetSubpixelOrder(), CAIRO_SUBPIXEL_ORDER_BGR);
  TCairoFontOptions FromSurface;
  Image.GetFontOptions(FromSurface);
  EXPECT_EQ(FromSurface.Status(), CAIRO_STATUS_SUCCESS);
}

class CairoScaledFontTest : public ::testing::Test {
 protected:
  TImageSurface Image{CAIRO_FORMAT_ARGB32, 1, 1};
  TCairoContext Cr{Image};
  // Text calls need a font and a size first. The lower bounds for widths and advances in the tests
  // below depend on the size of 20.
  void SetUp() override {
    Cr.SelectFontFace("DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    Cr.SetFontSize(20);
  }
};

TEST_F(CairoScaledFontTest, FaceOfAScaledFontIsTheFaceItWasMadeFrom) {
  TCairoFontFace Face = Cr.GetFontFace();
  TCairoMatrix FontMatrix, Ctm;
  CairoMatrixInitScale(FontMatrix, 12, 12);
  CairoMatrixInitIdentity(Ctm);
  // The scale matrix is the font matrix combined with the transformation. With 12 and the
  // identity, both getters below give 12.
  TCairoScaledFont Font(Face, FontMatrix, Ctm, TCairoFontOptions());
  EXPECT_EQ(Font.Status(), CAIRO_STATUS_SUCCESS);
  EXPECT_TRUE(Font.GetFontFace() == Face);
  TCairoMatrix Back;
  Font.GetFontMatrix(Back);
  EXPECT_DOUBLE_EQ(Back.xx, 12);
  Font.GetScaleMatrix(Back);
  EXPECT_DOUBLE_EQ(Back.yy, 12);
  cairo_font_extents_t Extents;
  Font.Extents(Extents);
  EXPECT_GT(Extents.ascent, 5);
  // Replaces the size of 20 from SetUp, so the context's font matrix must now show 12.
  Cr.SetScaledFont(Font);
  Cr.GetFontMatrix(Back);
  EXPECT_DOUBLE_EQ(Back.xx, 12);
}

TEST_F(CairoScaledFontTest, TextToGlyphs) {
  TCairoScaledFont Font = Cr.GetScaledFont();
  std::vector<cairo_glyph_t> Glyphs;
  std::vector<cairo_text_cluster_t> Clusters;
  cairo_text_cluster_flags_t Flags;
  Font.TextToGlyphs(0, 0, "", Glyphs, Clusters, Flags);
  EXPECT_TRUE(Glyphs.empty());
  // Three bytes but two characters: the result is two glyphs and two clusters, the second covering
  // the two bytes of the accented letter. The first glyph sits at the given x of 10, the next one
  // further right.
  Font.TextToGlyphs(10, 20, "H\xC3\xA9", Glyphs, Clusters, Flags);
  ASSERT_EQ(Glyphs.size(), 2u);
  EXPECT_DOUBLE_EQ(Glyphs[0].x, 10);
  EXPECT_GT(Glyphs[1].x, 10);
  ASSERT_EQ(Clusters.size(), 2u);
  EXPECT_EQ(Clusters[1].num_bytes, 2);
  cairo_text_extents_t Extents;
  Font.TextExtents("H", Extents);
  EXPECT_GT(Extents.width, 5);
  Cr.TextExtents("HH", Extents);
  EXPECT_GT(Extents.x_advance, 20);
  // Invalid UTF-8 is cairo's error, raised as ECairoException.
  try {
    Font.TextToGlyphs(0, 0, "\xFF\xFE", Glyphs, Clusters, Flags);
    ADD_FAILURE() << "no exception";
  } catch (const ECairoException& E) {
    EXPECT_EQ(E.Status(), CAIRO_STATUS_INVALID_STRING);
  }
  // The vector still held two glyphs from the earlier call. A failure must empty it, so that no
  // stale glyphs are drawn.
  EXPECT_TRUE(Glyphs.empty());
}

TEST_F(CairoScaledFontTest, SingularMatrixGivesAFontInError) {
  TCairoMatrix Singular, Ctm;
  // The determinant is 1 * 1 - 1 * 1 = 0. Constructing the font does not raise; the error is kept
  // in its status and becomes an exception only when glyphs are requested.
  CairoMatrixInit(Singular, 1, 1, 1, 1, 0, 0);
  CairoMatrixInitIdentity(Ctm);
  TCairoScaledFont Font(Cr.GetFontFace(), Singular, Ctm, TCairoFontOptions());
  EXPECT_EQ(Font.Status(), CAIRO_STATUS_INVALID_MATRIX);
  std::vector<cairo_glyph_t> Glyphs;
  std::vector<cairo_text_cluster_t> Clusters;
  cairo_text_cluster_flags_t Flags;
  EXPECT_THROW(Font.TextToGlyphs(0, 0, "x", Glyphs, Clusters, Flags), ECairoException);
}

TEST_F(CairoScaledFontTest, UserDataAndReferences) {
  static const cairo_user_data_key_t Key{};
  int Value = 5;
  TCairoFontFace Face = Cr.GetFontFace();
  unsigned Before = Face.GetReferenceCount();
  {
    TCairoFontFace Copy = Face;
    EXPECT_EQ(Face.GetReferenceCount(), Before + 1);
    // The data belongs to the face, not to the handle, so it is still found through Face after
    // Copy is gone.
    Copy.SetUserData(&Key, &Value, nullptr);
  }
  EXPECT_EQ(Face.GetReferenceCount(), Before);
  EXPECT_EQ(Face.GetUserData(&Key), &Value);
  // The entry points to a local variable, while cairo may keep the face beyond this test, so it is
  // removed before the variable goes.
  Face.SetUserData(&Key, nullptr, nullptr);
  TCairoScaledFont Font = Cr.GetScaledFont();
  Font.SetUserData(&Key, &Value, nullptr);
  // Asking the context again returns the same scaled font, so data set through one handle shows up
  // in the other.
  EXPECT_EQ(Cr.GetScaledFont().GetUserData(&Key), &Value);
  Font.SetUserData(&Key, nullptr, nullptr);
}

}  // namespace
