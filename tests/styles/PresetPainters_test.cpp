// Preset pictures read back pixel by pixel: which shape, fill, border and line each preset kind
// draws, and that everything else stays transparent.
#include "styles/PresetPainters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "RunProgram.h"
#include "TestKit.h"
#include "foundation/CairoSurfaces.h"
#include "model/styles/MindMapStyling.h"
#include "platform/ImageLists.h"
#include "platform/Pictures.h"
#include "styles/StylePresets.h"

namespace iw {
namespace {

// TColor keeps red in the low byte, so 0x0000FF is red and 0xFF0000 is blue, the reverse of
// cairo's ARGB order.
constexpr TColor Red = 0x0000FF, Blue = 0xFF0000, Green = 0x00FF00;

// A transparent 48 x 32 canvas, enlarged by the scale, with access to its pixels. The surface is
// premultiplied ARGB32, so a colour can be compared directly only where the pixel is opaque. That
// is why the tests look at Alpha before or together with Colour.
struct TPicture {
  explicit TPicture(double Scale = 1.0) : Surface(CAIRO_FORMAT_ARGB32, int(48 * Scale), int(32 * Scale)) {}
  // GetStride counts bytes, so the row is found on the byte pointer first and only then read as
  // 32-bit pixels. Coordinates are not checked against the size.
  uint32_t At(int X, int Y) const {
    const unsigned char* Row = Surface.GetData() + size_t(Y) * size_t(Surface.GetStride());
    return reinterpret_cast<const uint32_t*>(Row)[X];
  }
  int Alpha(int X, int Y) const { return int(At(X, Y) >> 24); }
  // The opaque pixel's colour as $00BBGGRR.
  TColor Colour(int X, int Y) const {
    const uint32_t P = At(X, Y);
    // Swaps the red and blue bytes and drops alpha: an opaque red pixel 0xFFFF0000 becomes
    // 0x0000FF, equal to Red.
    return ((P >> 16) & 0xFF) | (P & 0xFF00) | ((P & 0xFF) << 16);
  }
  TImageSurface Surface;
};

// The default border is blue and 1 wide while the presets use red and 2, so a red pixel on the
// edge can only come from the preset.
void SetNodeDefaults(TNodeStyle& D, TNodeBorderStyle Shape, TColor Fill) {
  D.SetBorderStyle(Shape);
  D.SetFillColor(Fill);
  D.SetStrokeColor(Blue);
  D.SetBorderWidth(1);
  D.SetTextColor(clBlack);
}

TEST(PresetPreview, TopicShapeFillAndBorderFollowThePresetOverTheDefaults) {
  // The border's left edge in the middle of its height, inside the shape away from the letter, and
  // the corner a rounded rectangle leaves out.
  constexpr int EdgeX = 4, EdgeY = 16, InX = 38, InY = 24, CornerX = 4, CornerY = 4;
  struct TCase {
    const char* Name;
    TNodeBorderStyle DefaultShape;
    TColor DefaultFill;
    bool AssignWidth;   // the preset assigns a border width of 2 in red, and nothing else
    TColor PresetFill;  // assigned when not clDefault
    bool Border, Filled, Corner, NoFillMark;
  };
  const TCase Cases[] = {
      {"width only on a shapeless default is a rounded rectangle", sbsNone, 0x808080, true, clDefault, true, true,
       false, false},
      {"shapeless default without border", sbsNone, 0x808080, false, clDefault, false, true, true, false},
      {"fill none: grey mark, shape unfilled, border drawn", sbsRectangle, 0x808080, true, clNone, true, false, true,
       true},
      {"default fill and no default fill colour: unfilled", sbsRectangle, clDefault, true, clDefault, true, false, true,
       false},
  };
  // Each case paints one preset over its own defaults and probes five points: the left edge, the
  // fill, the shape's corner, the place of the missing-fill mark and the far corner of the
  // picture.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TNodeStylePreset Preset;
    TNodeStyle& S = Preset.GetStyle();
    TNodeStyleAttrs Assigned;
    if (C.AssignWidth) {
      S.SetBorderWidth(2);
      S.SetStrokeColor(Red);
      Assigned = TNodeStyleAttrs(TNodeStyleAttr::nsaBorderWidth) | TNodeStyleAttr::nsaStrokeColor;
    }
    if (C.PresetFill != clDefault) {
      S.SetFillColor(C.PresetFill);
      Assigned = Assigned | TNodeStyleAttr::nsaFillColor;
    }
    // The flags are set last and as a whole, so the preset owns exactly the attributes collected
    // above. In the second case that is none, and the picture has to come from the defaults alone.
    S.SetAssignedFlags(Assigned);
    TNodeStyle Defaults;
    SetNodeDefaults(Defaults, C.DefaultShape, C.DefaultFill);
    TPicture P;
    Preset.PaintPreview({P.Surface}, &Defaults);

    // Both sides are booleans, so a case without a border also fails if red turns up there.
    // Opacity is part of the test because a half-covered edge pixel has no comparable colour.
    EXPECT_EQ(P.Alpha(EdgeX, EdgeY) == 255 && P.Colour(EdgeX, EdgeY) == Red, C.Border);
    EXPECT_EQ(P.Alpha(InX, InY), C.Filled ? 255 : 0);
    if (C.Filled) EXPECT_EQ(P.Colour(InX, InY), 0x808080u);
    // Tells the shapes apart: a rounded rectangle leaves this point uncovered, while a plain
    // rectangle's border or the shapeless fill covers it.
    EXPECT_EQ(P.Alpha(CornerX, CornerY) == 255, C.Corner);
    // Comparing the whole word with 0 demands full transparency when no mark is due. The mark is
    // for a fill of clNone only; the last case has no fill colour either, yet stays unmarked.
    EXPECT_EQ(P.At(1, 1), C.NoFillMark ? 0xFFC0C0C0u : 0u);
    EXPECT_EQ(P.At(47, 31), 0u) << "the background stays transparent";
  }
}

// The opaque run of the border's colour on the middle row from the left edge.
int BorderRun(const TPicture& P, TColor Colour) {
  // Only the left half is scanned, so the right border is not counted as well. Antialiased pixels
  // are left out, which makes the result the number of fully covered pixels.
  const int Y = P.Surface.GetHeight() / 2;
  int N = 0;
  for (int X = 0; X < P.Surface.GetWidth() / 2; ++X)
    if (P.Alpha(X, Y) == 255 && P.Colour(X, Y) == Colour) ++N;
  return N;
}

// A width of 2 is drawn as it is, and larger ones grow more slowly: 10 gives 4 pixels, or 8 at
// scale 2. The two ranges meet without a jump, since 1.2 + 0.4 x 2 is again 2. A width of 0 draws
// no border even though a stroke colour is set.
TEST(PresetPreview, GroupBorderWidthIsDampedAboveTwoAndScaled) {
  struct TCase {
    double Width, Scale;
    int Pixels;
  };
  for (const TCase C : {TCase{10, 1, 4}, TCase{2, 1, 2}, TCase{0, 1, 0}, TCase{10, 2, 8}, TCase{4, 1, 3}}) {
    SCOPED_TRACE(testing::Message() << "width " << C.Width << " at scale " << C.Scale);
    TNodeGroupStylePreset Preset;
    TNodeGroupStyle& S = Preset.GetStyle();
    S.SetBorderStyle(ngbRectangle);
    S.SetBorderWidth(C.Width);
    S.SetStrokeColor(Red);
    S.SetFillColor(Blue);
    TPicture P(C.Scale);
    // The scale goes in beside a surface already enlarged by it, 96 x 64 at scale 2. Group presets
    // are painted here without defaults, hence the null pointer.
    Preset.PaintPreview({P.Surface, C.Scale}, nullptr);
    // 1.2 + 0.4 x 4 = 2.8 covers two whole pixels and parts of two more.
    if (C.Width == 4)
      EXPECT_GE(BorderRun(P, Red), 2);
    else
      EXPECT_EQ(BorderRun(P, Red), C.Pixels);
    // The middle must still show the fill, so a border that spread inwards would be noticed.
    EXPECT_EQ(P.Colour(P.Surface.GetWidth() / 2, P.Surface.GetHeight() / 2 + 1), Blue);
    EXPECT_EQ(P.At(0, 0), 0u);
  }
}

// The thin and thick solid styles must give an unbroken line, while the double and cable styles
// have to show at least one gap.
TEST(PresetPreview, RelationLineIsSolidOnlyForTheSolidLineStyles) {
  struct TCase {
    TRelationLineStyle Line;
    bool Solid;
  };
  for (const TCase C :
       {TCase{penSolidThin, true}, TCase{penSolidThick, true}, TCase{penDouble, false}, TCase{penCable, false}}) {
    SCOPED_TRACE(int(C.Line));
    TRelationStylePreset Preset;
    TRelationStyle& S = Preset.GetStyle();
    S.SetLineStyle(C.Line);
    S.SetPathStyle(rpsStraight);
    S.SetColor(Green);
    S.SetAssignedFlags(TRelationStyleAttrs(TRelationStyleAttr::rsaLineStyle) | TRelationStyleAttr::rsaPathStyle |
                       TRelationStyleAttr::rsaColor);
    TRelationStyle Defaults;
    // The preset assigns no line width, so only the defaults supply one. Their red must lose to
    // the preset's green.
    Defaults.SetLineWidth(2);
    Defaults.SetColor(Red);
    TPicture P;
    Preset.PaintPreview({P.Surface}, &Defaults);
    int Gaps = 0;
    // Row 15 lies at the middle of the 32 rows, and columns 4 to 43 keep clear of the picture's
    // sides. Only fully transparent pixels count as gaps; partly covered ones are neither gaps nor
    // checked for colour.
    for (int X = 4; X < 44; ++X) {
      if (P.Alpha(X, 15) == 0) ++Gaps;
      if (P.Alpha(X, 15) == 255) EXPECT_EQ(P.Colour(X, 15), Green);
    }
    EXPECT_EQ(Gaps == 0, C.Solid) << Gaps;
    EXPECT_EQ(P.At(24, 5), 0u);
  }
}

TEST(PresetPreview, TextCalloutMarkSitsInTheLowerRightCorner) {
  TImageList Tools(16, 16);
  // Every image is transparent except the one for tcsLine, so choosing a neighbouring index would
  // leave the corner empty and fail the test.
  for (int I = 0; I <= CalloutIconBase + 2; ++I)
    Tools.Add(TRasterImage(16, 16, I == CalloutIconBase + tcsLine ? 0xFF00FF00u : 0u));
  TTextStylePreset Preset;
  Preset.GetStyle().SetCallout(tcsLine);
  Preset.GetStyle().SetAssignedFlags(TTextStyleAttr::tsaCallout);
  const TTextStyle Defaults;
  TPicture P;
  Preset.PaintPreview({P.Surface, 1.0, &Tools}, &Defaults);
  // A 16 x 16 mark flush with the lower right corner covers columns 32 to 47 and rows 16 to 31.
  // The first two probes are its opposite corners, the third is the column just outside it.
  EXPECT_EQ(P.At(47, 31), 0xFF00FF00u);
  EXPECT_EQ(P.At(32, 16), 0xFF00FF00u);
  EXPECT_EQ(P.At(31, 31), 0u);
  EXPECT_EQ(P.At(2, 2), 0u) << "no fill, no mark of a missing fill";
}

TEST(PresetPreviewCommand, DrawsEveryPresetOfAKindIntoOneStrip) {
  iwtest::TTempDir Dir;
  const std::string Map = std::string(IW_SOURCE_DIR) + "/tests/fixtures/maps/complete.xml";
  const auto R = iwtest::RunProgram({IW_IWDEV_PATH, "style-preview", Map, "group", Dir.File("g.png")});
  // Stops here on failure, because the PNG read below exists only after a successful run.
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_EQ(R.Out, "");
  const TImageSurface Strip = TImageSurface::CreateFromPNG(Dir.File("g.png"));
  EXPECT_EQ(Strip.GetWidth(), 48 * TNodeGroupStylePresets().GetCount());
  EXPECT_EQ(Strip.GetHeight(), 32);
  TPicture Expected;
  // Tile 1 starts at column 48, so its pixel (3, 16) must equal the same pixel of preset 1 painted
  // directly. Tile 0 would not reveal a wrong offset.
  TNodeGroupStylePresets().GetPreset(1).PaintPreview({Expected.Surface}, nullptr);
  const unsigned char* Row = Strip.GetData() + size_t(16) * size_t(Strip.GetStride());
  EXPECT_EQ(reinterpret_cast<const uint32_t*>(Row)[48 + 3], Expected.At(3, 16));

  // An unknown kind and a map that does not exist must both end in a non-zero exit code with a
  // message on the error stream.
  for (const std::vector<std::string>& Bad :
       {std::vector<std::string>{IW_IWDEV_PATH, "style-preview", Map, "shape", Dir.File("x.png")},
        std::vector<std::string>{IW_IWDEV_PATH, "style-preview", Dir.File("missing.xml"), "node", Dir.File("x.png")}}) {
    const auto Failed = iwtest::RunProgram(Bad);
    EXPECT_NE(Failed.ExitCode, 0);
    EXPECT_NE(Failed.Err, "");
  }
}

}  // namespace
}  // namespace iw
