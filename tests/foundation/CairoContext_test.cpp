// Tests of the drawing context: colours, curves, state, wrapper lifetimes, errors, SVG rendering.
#include "foundation/CairoContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace iw;

// The colour of one pixel of an ARGB32 image as $AARRGGBB (premultiplied, as cairo stores it).
uint32_t PixelAt(const TImageSurface& Image, int X, int Y) {
  // Flush finishes pending drawing, so that the bytes read next are current. The cast is needed
  // because the image comes in as const.
  const_cast<TImageSurface&>(Image).Flush();
  uint32_t Pixel;
  // A row starts at Y times the stride, which may be more than 4 times the width. memcpy reads the
  // four bytes without relying on alignment. X and Y are not checked and must lie inside the
  // image.
  std::memcpy(&Pixel, Image.GetData() + Y * Image.GetStride() + X * 4, 4);
  return Pixel;
}

class CairoContextTest : public ::testing::Test {
 protected:
  // The order of these two members matters: the context is built from the surface, so the surface
  // must be declared first. Each test gets a fresh, fully transparent image of 40 by 30.
  TImageSurface Surface{CAIRO_FORMAT_ARGB32, 40, 30};
  TCairoContext Cr{Surface};
};

TEST_F(CairoContextTest, SetSourceColorSplitsAARRGGBB) {
  struct TCase {
    uint32_t Color;
    double R, G, B, A;
  } Cases[] = {
      {0xFF102030, 0x10 / 255.0, 0x20 / 255.0, 0x30 / 255.0, 1.0},
      {0x00FFFFFF, 1, 1, 1, 0},
      {0x80FF0000, 1, 0, 0, 0x80 / 255.0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Color);
    Cr.SetSourceColor(C.Color);
    double R, G, B, A;
    // The pattern returns the components as they were set, not multiplied by alpha. That is why
    // 0x00FFFFFF still reads as white with alpha 0.
    Cr.GetSource().GetRGBA(R, G, B, A);
    EXPECT_NEAR(R, C.R, 1e-9);
    EXPECT_NEAR(G, C.G, 1e-9);
    EXPECT_NEAR(B, C.B, 1e-9);
    EXPECT_NEAR(A, C.A, 1e-9);
  }
  Cr.SetSourceColor(0xFF0000FF);
  Cr.Paint();
  EXPECT_EQ(PixelAt(Surface, 5, 5), 0xFF0000FFu);
}

TEST_F(CairoContextTest, QuadCurveToDrawsTheEquivalentCubic) {
  Cr.MoveTo(0, 0);
  // Each inner control point of the cubic lies two thirds of the way from an end point to the
  // quadratic's control point (3, 3): from (0, 0) that is (2, 2), from (6, 0) it is (4, 2).
  Cr.QuadCurveTo(3, 3, 6, 0);
  TCairoPath Path = Cr.CopyPath();
  ASSERT_EQ(Path->status, CAIRO_STATUS_SUCCESS);
  // move_to (header + 1 point), curve_to (header + 3 points)
  ASSERT_EQ(Path->num_data, 6);
  // Entries 0 and 1 are the header and point of the move, 2 is the header of the curve, and 3 to 5
  // are its points.
  ASSERT_EQ(Path->data[2].header.type, CAIRO_PATH_CURVE_TO);
  EXPECT_NEAR(Path->data[3].point.x, 2, 1e-12);
  EXPECT_NEAR(Path->data[3].point.y, 2, 1e-12);
  EXPECT_NEAR(Path->data[4].point.x, 4, 1e-12);
  EXPECT_NEAR(Path->data[4].point.y, 2, 1e-12);
  EXPECT_NEAR(Path->data[5].point.x, 6, 1e-12);
  EXPECT_NEAR(Path->data[5].point.y, 0, 1e-12);
}

TEST_F(CairoContextTest, PathQueriesAndTransformations) {
  Cr.Scale(2, 2);
  Cr.Rectangle(1, 1, 4, 3);
  double X1, Y1, X2, Y2;
  // Extents come back in user units, not in pixels: the rectangle spans 1 to 5 across and 1 to 4
  // down, although the scale doubles it on the image. So x = 6 lies outside the fill.
  Cr.PathExtents(X1, Y1, X2, Y2);
  EXPECT_DOUBLE_EQ(X1, 1);
  EXPECT_DOUBLE_EQ(Y2, 4);
  EXPECT_TRUE(Cr.InFill(2, 2));
  EXPECT_FALSE(Cr.InFill(6, 2));
  double X = 3, Y = 4;
  Cr.UserToDevice(X, Y);
  EXPECT_DOUBLE_EQ(X, 6);
  EXPECT_DOUBLE_EQ(Y, 8);
  Cr.DeviceToUser(X, Y);
  EXPECT_DOUBLE_EQ(X, 3);
  TCairoMatrix M;
  Cr.GetMatrix(M);
  EXPECT_DOUBLE_EQ(M.xx, 2);
  Cr.IdentityMatrix();
  Cr.GetMatrix(M);
  EXPECT_DOUBLE_EQ(M.xx, 1);
  Cr.NewPath();
  EXPECT_FALSE(Cr.HasCurrentPoint());

  const double Dashes[] = {4, 2, 1};
  Cr.SetDash(Dashes, 3, 1.5);
  // GetDash is not told how large the array is, so the count is asserted first; a larger one would
  // write past Got.
  ASSERT_EQ(Cr.GetDashCount(), 3);
  double Got[3], Offset = 0;
  Cr.GetDash(Got, &Offset);
  EXPECT_DOUBLE_EQ(Got[2], 1);
  EXPECT_DOUBLE_EQ(Offset, 1.5);
}

TEST_F(CairoContextTest, ClipAndSaveGuard) {
  {
    // The guard saves the state here and restores it at the end of the block. The clip then covers
    // the whole 40 pixels again, and the line width returns from 7 to cairo's default of 2.
    TCairoSaveGuard Guard(Cr);
    Cr.Rectangle(0, 0, 10, 10);
    Cr.Clip();
    EXPECT_FALSE(Cr.InClip(20, 20));
    Cr.SetLineWidth(7);
  }
  EXPECT_TRUE(Cr.InClip(20, 20));
  EXPECT_DOUBLE_EQ(Cr.GetLineWidth(), 2);
  TCairoRectangleList Rects = Cr.CopyClipRectangleList();
  ASSERT_EQ(Rects->status, CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(Rects->num_rectangles, 1);
  EXPECT_DOUBLE_EQ(Rects->rectangles[0].width, 40);
}

TEST_F(CairoContextTest, GroupsComeBackAsPatterns) {
  // From here on drawing goes to a temporary surface, which GetGroupTarget returns, while
  // GetTarget still names the original one.
  Cr.PushGroup();
  EXPECT_FALSE(Cr.GetGroupTarget() == Surface);
  EXPECT_TRUE(Cr.GetTarget() == Surface);
  Cr.SetSourceColor(0xFFFF0000);
  Cr.Paint();
  TCairoPattern Group = Cr.PopGroup();
  EXPECT_EQ(Group.GetType(), CAIRO_PATTERN_TYPE_SURFACE);
  // The wrapper adopts the reference that popping the group hands over; a count of 2 would mean
  // the group is never freed.
  EXPECT_EQ(Group.GetReferenceCount(), 1u);
  Cr.SetSource(Group);
  Cr.PaintWithAlpha(0.5);
  // Opaque red at half strength over a transparent pixel gives alpha 0x80, and the stored red is
  // multiplied by that alpha, so it is 0x80 too.
  EXPECT_EQ(PixelAt(Surface, 1, 1), 0x80800000u);
}

// A sticky error of the context becomes an ECairoException with cairo's text at the boundary.
TEST_F(CairoContextTest, StickyErrorsTurnIntoECairoException) {
  // The call itself raises nothing and only puts the context into the error state, so callers have
  // to check the status to notice it.
  Cr.Restore();  // without Save
  EXPECT_EQ(Cr.Status(), CAIRO_STATUS_INVALID_RESTORE);
  try {
    CheckCairoStatus(Cr.Status());
    ADD_FAILURE() << "no exception";
  } catch (const ECairoException& E) {
    EXPECT_EQ(E.Status(), CAIRO_STATUS_INVALID_RESTORE);
    EXPECT_EQ(E.Message, cairo_status_to_string(CAIRO_STATUS_INVALID_RESTORE));
  }
  // A drawing call on a context in error only does nothing.
  Cr.Paint();
  EXPECT_EQ(Cr.Status(), CAIRO_STATUS_INVALID_RESTORE);
}

// cairo identifies user data by the key's address: distinct static keys keep distinct entries,
// and the destroy callback runs when the context goes.
TEST(CairoContext, UserDataUnderOwnKeys) {
  static const cairo_user_data_key_t KeyA{}, KeyB{};
  // Static, so that the lambda below can use it without a capture and still convert to a plain
  // function pointer. It is set to 0 again because a static keeps its value when the test is
  // repeated in one process.
  static int Destroyed = 0;
  Destroyed = 0;
  int A = 1, B = 2;
  {
    TImageSurface Surface(CAIRO_FORMAT_ARGB32, 1, 1);
    TCairoContext Cr(Surface);
    EXPECT_EQ(Cr.GetUserData(&KeyA), nullptr);
    Cr.SetUserData(&KeyA, &A, [](void*) { ++Destroyed; });
    Cr.SetUserData(&KeyB, &B, nullptr);
    EXPECT_EQ(Cr.GetUserData(&KeyA), &A);
    EXPECT_EQ(Cr.GetUserData(&KeyB), &B);
    // The copy refers to the same cairo context and so sees the same entries. The callback runs
    // once, when the last of the two handles goes, not once per handle.
    TCairoContext Copy = Cr;
    EXPECT_EQ(Copy.GetUserData(&KeyA), &A);
  }
  EXPECT_EQ(Destroyed, 1);
}

// The surface a context draws on, reached through GetTarget, outlives both the context and the
// handle it was made from.
TEST(CairoContext, TargetOutlivesContextAndSurfaceHandle) {
  // Wrapped in an optional because a surface handle has no default state to start from.
  std::optional<TCairoSurface> Target;
  {
    TImageSurface Surface(CAIRO_FORMAT_ARGB32, 4, 4);
    TCairoContext Cr(Surface);
    unsigned Before = Surface.GetReferenceCount();
    Target = Cr.GetTarget();
    EXPECT_TRUE(*Target == Surface);
    EXPECT_EQ(Surface.GetReferenceCount(), Before + 1);
  }
  ASSERT_EQ(Target->GetReferenceCount(), 1u);
  TCairoContext Later(*Target);
  Later.SetSourceColor(0xFF00FF00);
  Later.Paint();
  EXPECT_EQ(PixelAt(*TImageSurface::FromSurface(*Target), 2, 2), 0xFF00FF00u);
}

// Borrowing adds a reference instead of taking over the caller's, so the count goes 1, 2, 3 and
// back to 1. The caller must still destroy the raw context, which in turn gives back its reference
// to the surface.
TEST(CairoContext, BorrowedContextKeepsItsOwnReference) {
  cairo_surface_t* RawSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2, 2);
  cairo_t* Raw = cairo_create(RawSurface);
  {
    TCairoContext Borrowed(Raw, TAddRef{});
    EXPECT_EQ(cairo_get_reference_count(Raw), 2u);
    TCairoContext Copy = Borrowed;
    EXPECT_EQ(cairo_get_reference_count(Raw), 3u);
    EXPECT_TRUE(Copy.GetTarget().Handle() == RawSurface);
  }
  EXPECT_EQ(cairo_get_reference_count(Raw), 1u);
  cairo_destroy(Raw);
  EXPECT_EQ(cairo_surface_get_reference_count(RawSurface), 1u);
  cairo_surface_destroy(RawSurface);
}

// Creating, copying and dropping handles in a loop gives every reference back: the library
// objects return to their first reference counts.
TEST(CairoContext, NoReferenceLeaksOverManyHandles) {
  TImageSurface Surface(CAIRO_FORMAT_ARGB32, 2, 2);
  TCairoPattern Source = TCairoPattern::CreateRGB(1, 0, 0);
  TCairoContext Keep(Surface);
  // Measured after Keep is made, because Keep holds a reference to the surface for the whole test.
  unsigned SurfaceRefs = Surface.GetReferenceCount();
  for (int I = 0; I < 100000; ++I) {
    TCairoContext Cr(Surface);
    TCairoContext Copy = Cr;
    Copy.SetSource(Source);
    TCairoSurface Target = Copy.GetTarget();
    TCairoPattern Pattern = Cr.GetSource();
    TCairoFontFace Face = Keep.GetFontFace();
    // Takes over the reference of Copy, which is then destroyed empty; giving it back twice would
    // spoil the counts checked below.
    TCairoContext Moved = std::move(Copy);
  }
  EXPECT_EQ(Surface.GetReferenceCount(), SurfaceRefs);
  EXPECT_EQ(Source.GetReferenceCount(), 1u);
  EXPECT_EQ(Keep.GetReferenceCount(), 1u);
}

TEST(CairoContext, RenderSVGDrawsTheDocumentOrOneElement) {
  const std::string Svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
      "<rect id='left' x='0' y='0' width='10' height='10' fill='#ff0000'/>"
      "<rect id='right' x='10' y='0' width='10' height='10' fill='#0000ff'/></svg>";
  TRsvgHandle Handle = TRsvgHandle::NewFromData(Svg);
  {
    TImageSurface Image(CAIRO_FORMAT_ARGB32, 20, 10);
    TCairoContext Cr(Image);
    EXPECT_TRUE(Cr.RenderSVG(Handle, ""));
    EXPECT_EQ(PixelAt(Image, 5, 5), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(Image, 15, 5), 0xFF0000FFu);
  }
  {
    TImageSurface Image(CAIRO_FORMAT_ARGB32, 20, 10);
    TCairoContext Cr(Image);
    // With an element named, the rest of the document is not drawn, so the left half stays at 0.
    // An element that does not exist gives false, not an exception.
    EXPECT_TRUE(Cr.RenderSVG(Handle, "#right"));
    EXPECT_EQ(PixelAt(Image, 5, 5), 0u);
    EXPECT_EQ(PixelAt(Image, 15, 5), 0xFF0000FFu);
    EXPECT_FALSE(Cr.RenderSVG(Handle, "#missing"));
  }
}

}  // namespace
