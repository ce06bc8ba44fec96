// Tests of pango font descriptions, font maps, fonts, families, faces, metrics and coverage.
#include "foundation/PangoFonts.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "foundation/FontMapWarmUp.h"
#include "foundation/PangoCairo.h"
#include "foundation/PangoLayouts.h"

namespace {

using namespace iw;

// Parsing and printing settle on one canonical form. The first three strings already have it and
// come back unchanged, while "  Monospace   9 " loses its outer and doubled blanks and prints as
// "Monospace 9".
TEST(TPangoFontDescription, StringFormRoundTrips) {
  struct TCase {
    const char* In;
    const char* Canonical;
  } Cases[] = {
      {"DejaVu Sans 10", "DejaVu Sans 10"},
      {"DejaVu Serif Bold Italic 12.5", "DejaVu Serif Bold Italic 12.5"},
      {"Sans,Serif Condensed 8", "Sans,Serif Condensed 8"},
      {"  Monospace   9 ", "Monospace 9"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.In);
    TPangoFontDescription Desc = TPangoFontDescription::CreateFromString(C.In);
    EXPECT_EQ(Desc.ToString(), C.Canonical);
  }
}

// Family names travel as UTF-8: names in CJK or other scripts are not squeezed through a code page.
TEST(TPangoFontDescription, FamilyNamesStayUtf8) {
  // The third name is split into two literals because a hex escape swallows every hex digit after
  // it: an "e" right behind \x9F would be read as part of the escape.
  const std::string Names[] = {"\xE5\xBE\xAE\xE8\xBD\xAF\xE9\x9B\x85\xE9\xBB\x91",              // 微软雅黑
                               "\xE6\xB8\xB8\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF",  // 游ゴシック
                               "Stra\xC3\x9F"
                               "e Sans"};
  for (const std::string& Name : Names) {
    SCOPED_TRACE(Name);
    // The appended size makes the parser separate the family from the trailing number, so the name
    // must survive that split too.
    TPangoFontDescription Desc = TPangoFontDescription::CreateFromString(Name + " 12");
    EXPECT_EQ(Desc.GetFamily(), Name);
    EXPECT_EQ(Desc.ToString(), Name + " 12");
    TPangoFontDescription Set;
    // Pango's static setter keeps the caller's pointer instead of a copy, so the string has to
    // outlive the description. Names does: it is declared outside the loop.
    Set.SetFamilyStatic(Name);
    EXPECT_EQ(Set.GetFamily(), Name);
    EXPECT_EQ(TPangoAttribute::CreateFamily(Name).GetType(), PANGO_ATTR_FAMILY);
  }
}

TEST(TPangoFontDescription, FieldsMergeAndValueSemantics) {
  TPangoFontDescription Desc;
  EXPECT_EQ(Desc.GetFamily(), "");
  // A fresh description has no bit set in its field mask. Merging depends on this mask to tell a
  // field that was set from one that merely reads as a default.
  EXPECT_EQ(Desc.GetSetFields(), PangoFontMask(0));
  Desc.SetFamily("DejaVu Sans");
  // Relative sizes are points times PANGO_SCALE (1024), so 11 points are stored as 11264.
  Desc.SetSize(11 * PANGO_SCALE);
  Desc.SetWeight(600);
  Desc.SetStyle(PANGO_STYLE_ITALIC);
  EXPECT_EQ(Desc.GetSize(), 11 * PANGO_SCALE);
  EXPECT_FALSE(Desc.GetSizeIsAbsolute());
  EXPECT_EQ(Desc.GetWeight(), 600);

  TPangoFontDescription Copy = Desc;
  EXPECT_TRUE(Copy == Desc);
  EXPECT_EQ(Copy.Hash(), Desc.Hash());
  Copy.SetWeight(400);
  EXPECT_EQ(Desc.GetWeight(), 600);  // copies are independent
  EXPECT_FALSE(Copy.Equal(Desc));

  TPangoFontDescription Partial = TPangoFontDescription::CreateFromString("Bold");
  // Pango's static copy may share the family string with its source, so Copy has to live as long
  // as Merged. Both last to the end of the test.
  TPangoFontDescription Merged = Copy.CopyStatic();
  // True lets the source replace fields that are already set: the weight goes from 400 to bold.
  // "Bold" sets no family, so "DejaVu Sans" stays.
  Merged.Merge(&Partial, true);
  EXPECT_EQ(Merged.GetWeight(), PANGO_WEIGHT_BOLD);
  EXPECT_EQ(Merged.GetFamily(), "DejaVu Sans");
  Merged.Merge(nullptr, true);
  // The italic style came along from Desc through Copy. Once its mask bit is cleared, the getter
  // falls back to the normal style.
  Merged.UnsetFields(PANGO_FONT_MASK_STYLE);
  EXPECT_EQ(Merged.GetStyle(), PANGO_STYLE_NORMAL);

  // An absolute size is in device units rather than points, and the text form shows it: 14 *
  // PANGO_SCALE prints as "14px". Weight 600 prints as "Semi-Bold".
  Desc.SetAbsoluteSize(14 * PANGO_SCALE);
  EXPECT_TRUE(Desc.GetSizeIsAbsolute());
  EXPECT_EQ(Desc.ToString(), "DejaVu Sans Semi-Bold Italic 14px");
  EXPECT_FALSE(Desc.ToFilename().empty());
  // With no earlier match to beat, Copy wins even though its weight is 400 and the wanted one is
  // 600.
  EXPECT_TRUE(Desc.BetterMatch(nullptr, Copy));
}

// One pixel is enough, since the surface only serves to obtain a cairo context and from it a pango
// context. Members are initialized in the order of declaration, so Image must stay before Cr and
// Cr before Context.
class PangoFontTest : public ::testing::Test {
 protected:
  TImageSurface Image{CAIRO_FORMAT_ARGB32, 1, 1};
  TPangoCairoContext Cr{Image};
  TPangoContext Context = Cr.CreateContext();
  TPangoFontDescription Desc = TPangoFontDescription::CreateFromString("DejaVu Sans 10");
};

TEST_F(PangoFontTest, FontMapFamiliesAndFaces) {
  std::optional<TPangoFontMap> Map = Context.GetFontMap();
  ASSERT_TRUE(Map);
  std::optional<TPangoFontMap> Again = Context.GetFontMap();
  EXPECT_TRUE(*Map == *Again);  // two handles, one font map
  EXPECT_TRUE(*Map == TPangoFontMap::GetCairoDefault());
  EXPECT_EQ(Map->GetShapeEngineType(), nullptr);

  std::vector<TPangoFontFamily> Families = Map->ListFamilies();
  auto It = std::find_if(Families.begin(), Families.end(),
                         [](const TPangoFontFamily& F) { return F.GetName() == "DejaVu Sans Mono"; });
  // The test needs DejaVu Sans Mono installed. It stops here otherwise, because the iterator is
  // dereferenced next.
  ASSERT_NE(It, Families.end());
  EXPECT_TRUE(It->IsMonospace());
  std::vector<TPangoFontFace> Faces = It->ListFaces();
  ASSERT_FALSE(Faces.empty());
  for (const TPangoFontFace& Face : Faces) {
    SCOPED_TRACE(Face.GetFaceName());
    EXPECT_EQ(Face.Describe().GetFamily(), "DejaVu Sans Mono");
    // scalable faces list no sizes; an index at the count gives 0
    EXPECT_EQ(Face.GetSizes(Face.GetSizeCount()), 0);
    EXPECT_EQ(Face.GetSizes(-1), 0);
  }
  EXPECT_EQ(Context.ListFamilies().size(), Families.size());
}

TEST_F(PangoFontTest, LoadedFontsDescribeThemselves) {
  std::optional<TPangoFont> Font = Context.LoadFont(Desc);
  ASSERT_TRUE(Font);
  EXPECT_EQ(Font->Describe().GetFamily(), "DejaVu Sans");
  EXPECT_TRUE(Font->DescribeWithAbsoluteSize().GetSizeIsAbsolute());
  EXPECT_TRUE(Font->GetFontMap());
  EXPECT_FALSE(Font->FindShaper(nullptr, 'A'));

  TPangoFontMetrics Metrics = Font->GetMetrics(nullptr);
  // Metrics are in Pango units, so the bound stands for 8 pixels. Ten points at pango cairo's
  // default 96 dpi are about 13 pixels.
  EXPECT_GT(Metrics.GetAscent(), 8 * PANGO_SCALE);
  EXPECT_GT(Metrics.GetDescent(), 0);
  EXPECT_GT(Metrics.GetApproximateCharWidth(), 0);
  EXPECT_GT(Metrics.GetUnderlineThickness(), 0);
  TPangoFontMetrics Copy = Metrics;
  EXPECT_EQ(Copy.GetAscent(), Metrics.GetAscent());
  EXPECT_EQ(Context.GetMetrics(&Desc, nullptr).GetAscent(), Metrics.GetAscent());

  PangoRectangle Ink, Logical;
  // Nothing is expected of the rectangles; the call for glyph 0 only has to return.
  Font->GetGlyphExtents(0, &Ink, &Logical);

  std::optional<TPangoFontset> Set = Context.LoadFontset(Desc, pango_language_from_string("en"));
  ASSERT_TRUE(Set);
  EXPECT_EQ(Set->GetFont('A').Describe().GetFamily(), "DejaVu Sans");
  EXPECT_GT(Set->GetMetrics().GetAscent(), 0);
  int Count = 0;
  // The callback is a plain C function pointer, so the lambda cannot capture and the counter
  // travels through the data pointer.
  Set->Foreach(
      [](PangoFontset*, PangoFont*, gpointer Data) -> gboolean {
        ++*static_cast<int*>(Data);
        return TRUE;  // stop after the first
      },
      &Count);
  EXPECT_EQ(Count, 1);
}

// Coverage maps work; the byte form and merging, which pango dropped, are quiet no-ops.
TEST_F(PangoFontTest, Coverage) {
  // The loaded font is a temporary that ends with this statement, so the coverage must remain
  // usable without it.
  TPangoCoverage Coverage = Context.LoadFont(Desc)->GetCoverage(nullptr);
  EXPECT_EQ(Coverage.Get('A'), PANGO_COVERAGE_EXACT);
  EXPECT_EQ(Coverage.Get(-1), PANGO_COVERAGE_NONE);

  TPangoCoverage Own;
  EXPECT_EQ(Own.Get(65), PANGO_COVERAGE_NONE);
  Own.Set(65, PANGO_COVERAGE_EXACT);
  Own.Set(-3, PANGO_COVERAGE_EXACT);
  TPangoCoverage Copy = Own.Copy();
  Own.Set(65, PANGO_COVERAGE_NONE);
  EXPECT_EQ(Copy.Get(65), PANGO_COVERAGE_EXACT);

  // Own now holds none for 65 and Copy holds exact. A real merge would raise Own to exact, so the
  // unchanged value shows that nothing happened.
  Own.Max(Copy);
  EXPECT_EQ(Own.Get(65), PANGO_COVERAGE_NONE);
  EXPECT_EQ(Copy.ToBytes(), "");
  EXPECT_EQ(TPangoCoverage::CreateFromBytes("\x01\x02\x03").Get(0), PANGO_COVERAGE_NONE);
}

// The fonts are loaded on a thread of the warm-up's own, into a font map no other thread sees until
// the adopting thread takes it as its default; a load that fails still hands its font map over, and
// a warm-up never adopted leaves the default alone.
TEST(TFontMapWarmUp, TheAdoptingThreadTakesTheFontMapTheLoadFilled) {
  // The extra reference keeps the old default alive while others replace it, so that it can be put
  // back at the end for later tests.
  PangoFontMap* const Before = PANGO_FONT_MAP(g_object_ref(pango_cairo_font_map_get_default()));
  PangoFontMap* Loaded = nullptr;
  std::thread::id LoadThread;
  {
    iw::TFontMapWarmUp WarmUp([&] {
      // Pango cairo keeps one default font map per thread, so on the loading thread this names
      // that thread's own map.
      Loaded = pango_cairo_font_map_get_default();
      LoadThread = std::this_thread::get_id();
      iw::LoadScreenFont("Sans 10");
    });
    // Loaded and LoadThread are read below without a lock, which relies on Adopt returning only
    // after the load has ended.
    WarmUp.Adopt();
    EXPECT_NE(LoadThread, std::this_thread::get_id());
    EXPECT_NE(Loaded, Before);
    EXPECT_EQ(pango_cairo_font_map_get_default(), Loaded);
    // A second adoption must change nothing; the check after the block still finds the same map.
    WarmUp.Adopt();
  }
  EXPECT_EQ(pango_cairo_font_map_get_default(), Loaded) << "the default outlives the warm-up";
  // The adopted font map measures as any other.
  {
    const iw::TImageSurface Surface(CAIRO_FORMAT_ARGB32, 8, 8);
    const iw::TPangoCairoContext Cr(Surface);
    iw::TPangoLayout Layout = Cr.CreateLayout();
    EXPECT_EQ(pango_context_get_font_map(pango_layout_get_context(Layout.Handle())), Loaded);
    Layout.SetText("Ag");
    int Width = 0, Height = 0;
    Layout.GetPixelSize(Width, Height);
    EXPECT_GT(Width, 0);
  }

  {
    iw::TFontMapWarmUp WarmUp([&] {
      Loaded = pango_cairo_font_map_get_default();
      // The exception comes after Loaded is recorded. It must be held inside the warm-up, because
      // one that escaped a thread's function would end the process.
      throw std::runtime_error("no fonts");
    });
    WarmUp.Adopt();
  }
  EXPECT_EQ(pango_cairo_font_map_get_default(), Loaded);
  {
    // This warm-up is destroyed without Adopt, so its destructor has to cope with a load that may
    // still be running.
    iw::TFontMapWarmUp Unused([] {});
  }
  EXPECT_EQ(pango_cairo_font_map_get_default(), Loaded);

  // The default takes its own reference here, so the one from the start of the test may be
  // released only afterwards.
  pango_cairo_font_map_set_default(PANGO_CAIRO_FONT_MAP(Before));
  g_object_unref(Before);
}

// A context built directly has no font map until one is set, whereas one created by a font map can
// load fonts at once.
TEST(TPangoContext, WithoutFontMap) {
  TPangoContext Context;
  EXPECT_FALSE(Context.GetFontMap());
  TPangoFontMap Map = TPangoFontMap::GetCairoDefault();
  Context.SetFontMap(&Map);
  EXPECT_TRUE(Context.GetFontMap());
  TPangoContext Made = Map.CreateContext();
  EXPECT_TRUE(Made.LoadFont(TPangoFontDescription::CreateFromString("DejaVu Sans 9")));
}

}  // namespace
