// Tests of the binding's ground: the handle template, ECairoException, packed colours, matrices.
#include "foundation/CairoBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

#include "foundation/CairoContext.h"
#include "foundation/CairoFonts.h"
#include "foundation/CairoSurfaces.h"
#include "foundation/PangoCairo.h"
#include "foundation/PangoFonts.h"
#include "foundation/PangoLayouts.h"

// Every handle alias compiles in full.
template class iw::TRefHandle<cairo_t, iw::TCairoContextTraits>;
// An explicit instantiation generates all member functions of the template, including those no
// test calls. A traits class whose functions do not fit its library type therefore breaks the
// build here.
template class iw::TRefHandle<cairo_surface_t, iw::TCairoSurfaceTraits>;
template class iw::TRefHandle<cairo_pattern_t, iw::TCairoPatternTraits>;
template class iw::TRefHandle<cairo_device_t, iw::TCairoDeviceTraits>;
template class iw::TRefHandle<cairo_font_face_t, iw::TCairoFontFaceTraits>;
template class iw::TRefHandle<cairo_scaled_font_t, iw::TCairoScaledFontTraits>;
template class iw::TRefHandle<cairo_font_options_t, iw::TCairoFontOptionsTraits>;
template class iw::TRefHandle<GObject, iw::TGObjectTraits>;
template class iw::TRefHandle<PangoFontDescription, iw::TPangoFontDescriptionTraits>;
template class iw::TRefHandle<PangoFontMetrics, iw::TPangoFontMetricsTraits>;
template class iw::TRefHandle<PangoLayoutLine, iw::TPangoLayoutLineTraits>;
template class iw::TRefHandle<PangoAttrList, iw::TPangoAttrListTraits>;
template class iw::TRefHandle<PangoAttribute, iw::TPangoAttributeTraits>;
template class iw::TRefHandle<PangoAttrIterator, iw::TPangoAttrIteratorTraits>;
template class iw::TRefHandle<PangoItem, iw::TPangoItemTraits>;
template class iw::TRefHandle<PangoTabArray, iw::TPangoTabArrayTraits>;

namespace {

using namespace iw;

// Each handle class copies, moves and has no default (null) state.
template <class... T>
constexpr bool AllHandles() {
  // The fold joins the checks of all types with &&, so one unfit type makes the whole result
  // false. Only moving has to be noexcept, which lets a std::vector move handles instead of
  // copying them when it grows.
  return ((std::is_copy_constructible_v<T> && std::is_nothrow_move_constructible_v<T> && std::is_copy_assignable_v<T> &&
           !std::is_default_constructible_v<T>)&&...);
}
static_assert(
    AllHandles<TCairoContext, TCairoSurface, TImageSurface, TPDFSurface, TSVGSurface, TCairoPattern, TCairoDevice,
               TCairoFontFace, TCairoScaledFont, TGObject, TPangoFontMap, TPangoFont, TPangoFontFamily, TPangoFontFace,
               TPangoFontset, TPangoEngine, TPangoEngineShape, TPangoFontMetrics, TPangoLayout, TPangoLayoutLine,
               TPangoAttribute, TPangoAttrIterator, TPangoTabArray, TPangoCairoContext>());
// Values with a natural empty state: a new, empty object.
static_assert(std::is_default_constructible_v<TCairoFontOptions> &&
              std::is_default_constructible_v<TPangoFontDescription> &&
              std::is_default_constructible_v<TPangoCoverage> && std::is_default_constructible_v<TPangoContext> &&
              std::is_default_constructible_v<TPangoAttrList> && std::is_default_constructible_v<TPangoItem>);

// A countable object in place of a library one. It starts with one reference, like an object fresh
// from cairo, and the first handle adopts it.
struct TCounted {
  int Refs = 1;
};
// Unref only counts down and frees nothing, so the object can live on the stack and its count can
// still be read after the last handle is gone.
struct TCountedTraits {
  static TCounted* Ref(TCounted* P) noexcept {
    ++P->Refs;
    return P;
  }
  static void Unref(TCounted* P) noexcept { --P->Refs; }
};
using TCountedHandle = TRefHandle<TCounted, TCountedTraits>;

// Follows the count through each way of getting or giving up a reference: adopting leaves it at 1,
// copying makes it 2, moving keeps 2, and TAddRef raises it to 3.
TEST(TRefHandle, CopiesTakeAReferenceMovesAndReleaseDoNot) {
  TCounted Object;
  {
    TCountedHandle A(&Object, TAdopt{});
    EXPECT_EQ(Object.Refs, 1);
    TCountedHandle B = A;
    EXPECT_EQ(Object.Refs, 2);
    TCountedHandle C = std::move(B);
    EXPECT_EQ(Object.Refs, 2);
    EXPECT_FALSE(B);
    C = A;  // self-family assignment: one reference given up, one taken
    EXPECT_EQ(Object.Refs, 2);
    TCountedHandle D(&Object, TAddRef{});
    EXPECT_EQ(Object.Refs, 3);
    TCounted* Raw = D.Release();
    EXPECT_EQ(Raw, &Object);
    EXPECT_EQ(Object.Refs, 3);
    // Release handed D's reference to the raw pointer, so it must be given back by hand. That
    // lowers the count from 3 to 2, and the ends of A and C bring it to 0; B and D are empty and
    // must not count down.
    TCountedTraits::Unref(Raw);
  }
  EXPECT_EQ(Object.Refs, 0);
  // The traits' Ref would dereference the null pointer, so the handle has to skip it for null even
  // when asked to add a reference.
  TCountedHandle Empty(nullptr, TAddRef{});
  EXPECT_FALSE(Empty);
}

// The bare template accepts null, as the test before shows, but the wrapper classes raise at
// construction, whether they are to adopt the object or to add a reference.
TEST(TRefHandle, WrappersRefuseANullLibraryObject) {
  EXPECT_THROW(TCairoSurface(static_cast<cairo_surface_t*>(nullptr), TAdopt{}), EInvalidOperation);
  EXPECT_THROW(TCairoContext(static_cast<cairo_t*>(nullptr), TAddRef{}), EInvalidOperation);
  EXPECT_THROW(TPangoLayout(static_cast<PangoLayout*>(nullptr), TAdopt{}), EInvalidOperation);
}

TEST(ECairoException, CarriesTheStatusAndCairosText) {
  for (TCairoStatus Status :
       {CAIRO_STATUS_NO_MEMORY, CAIRO_STATUS_INVALID_RESTORE, CAIRO_STATUS_READ_ERROR, CAIRO_STATUS_WRITE_ERROR,
        CAIRO_STATUS_INVALID_SIZE, CAIRO_STATUS_PATTERN_TYPE_MISMATCH, CAIRO_STATUS_INVALID_INDEX}) {
    SCOPED_TRACE(Status);
    try {
      CheckCairoStatus(Status);
      ADD_FAILURE() << "no exception";
    } catch (const ECairoException& E) {
      EXPECT_EQ(E.Status(), Status);
      // The text is compared with what cairo returns at run time, not with a fixed string, so a
      // change of wording in the library does not break the test.
      EXPECT_EQ(E.Message, cairo_status_to_string(Status));
      EXPECT_FALSE(E.Message.empty());
    }
  }
  EXPECT_NO_THROW(CheckCairoStatus(CAIRO_STATUS_SUCCESS));
  ECairoException WithContext(CAIRO_STATUS_WRITE_ERROR, "Cannot write \"x.pdf\"");
  // With a context given, the message is that context, a colon and a space, then cairo's text.
  EXPECT_EQ(WithContext.Message,
            std::string("Cannot write \"x.pdf\": ") + cairo_status_to_string(CAIRO_STATUS_WRITE_ERROR));
  const Exception& Base = WithContext;  // the program's central handler catches the base class
  EXPECT_STREQ(Base.what(), WithContext.Message.c_str());
}

TEST(SplitCairoColor, ReadsAlphaRedGreenBlueFromHighToLow) {
  // The bytes are 80, FF, 40 and 00: alpha 128/255, red 255/255, green 64/255 and blue 0. Alpha is
  // below FF, so the colour is not opaque.
  TCairoColor C = SplitCairoColor(0x80FF4000);
  EXPECT_DOUBLE_EQ(C.Alpha, 128 / 255.0);
  EXPECT_DOUBLE_EQ(C.Red, 1.0);
  EXPECT_DOUBLE_EQ(C.Green, 64 / 255.0);
  EXPECT_DOUBLE_EQ(C.Blue, 0.0);
  EXPECT_FALSE(C.Opaque);
  EXPECT_TRUE(SplitCairoColor(0xFF000000).Opaque);
}

// Takes the values in the argument order of cairo_matrix_init: xx, yx, xy, yy, x0, y0. The list
// must hold six values, since they are read without a look at its size.
void ExpectMatrix(const TCairoMatrix& M, std::initializer_list<double> V) {
  const double* E = V.begin();
  EXPECT_NEAR(M.xx, E[0], 1e-12);
  EXPECT_NEAR(M.yx, E[1], 1e-12);
  EXPECT_NEAR(M.xy, E[2], 1e-12);
  EXPECT_NEAR(M.yy, E[3], 1e-12);
  EXPECT_NEAR(M.x0, E[4], 1e-12);
  EXPECT_NEAR(M.y0, E[5], 1e-12);
}

TEST(CairoMatrix, InitFunctionsStoreCairosLayout) {
  TCairoMatrix M;
  CairoMatrixInit(M, 1, 2, 3, 4, 5, 6);
  ExpectMatrix(M, {1, 2, 3, 4, 5, 6});
  // The cosine of M_PI / 2 comes out as a tiny number instead of 0, which is why ExpectMatrix
  // compares with a tolerance.
  CairoMatrixInitRotate(M, M_PI / 2);
  ExpectMatrix(M, {0, 1, -1, 0, 0, 0});
  CairoMatrixInitScale(M, 2, 3);
  ExpectMatrix(M, {2, 0, 0, 3, 0, 0});
  CairoMatrixInitTranslate(M, 7, 8);
  ExpectMatrix(M, {1, 0, 0, 1, 7, 8});
  // The identity has to clear the 7 and 8 of the translation before; only then does rotating it
  // equal CairoMatrixInitRotate.
  CairoMatrixInitIdentity(M);
  CairoMatrixRotate(M, M_PI / 2);
  ExpectMatrix(M, {0, 1, -1, 0, 0, 0});
}

// The binding's matrix functions agree with cairo's own on a mixed chain of operations.
TEST(CairoMatrix, AgreesWithCairo) {
  TCairoMatrix Ours, Theirs;
  // The start matrix shears, scales unevenly and translates, so an operation applied on the wrong
  // side gives a different result. Starting from the identity would hide that for the first step.
  CairoMatrixInit(Ours, 1.5, 0.25, -0.5, 2, 10, -4);
  Theirs = Ours;
  CairoMatrixRotate(Ours, 0.7);
  cairo_matrix_rotate(&Theirs, 0.7);
  CairoMatrixScale(Ours, 2, -3);
  cairo_matrix_scale(&Theirs, 2, -3);
  CairoMatrixTranslate(Ours, 5, 6);
  cairo_matrix_translate(&Theirs, 5, 6);
  ExpectMatrix(Ours, {Theirs.xx, Theirs.yx, Theirs.xy, Theirs.yy, Theirs.x0, Theirs.y0});

  double X = 3, Y = -2, CX = 3, CY = -2;
  CairoMatrixTransformPoint(Ours, X, Y);
  cairo_matrix_transform_point(&Theirs, &CX, &CY);
  EXPECT_NEAR(X, CX, 1e-12);
  EXPECT_NEAR(Y, CY, 1e-12);
  double DX = 3, DY = -2, CDX = 3, CDY = -2;
  // A distance ignores x0 and y0, unlike the point above, so the same input must give another
  // result here.
  CairoMatrixTransformDistance(Ours, DX, DY);
  cairo_matrix_transform_distance(&Theirs, &CDX, &CDY);
  EXPECT_NEAR(DX, CDX, 1e-12);
  EXPECT_NEAR(DY, CDY, 1e-12);

  TCairoMatrix A, B, R;
  CairoMatrixInit(A, 1, 2, 3, 4, 5, 6);
  CairoMatrixInit(B, -1, 0.5, 2, 1, -3, 7);
  cairo_matrix_multiply(&R, &A, &B);
  TCairoMatrix Mine;
  // The product applies A first and then B. For example, xx is 1 * -1 + 2 * 2 = 3, and x0 is 5 *
  // -1 + 6 * 2 - 3 = 4.
  CairoMatrixMultiply(Mine, A, B);
  ExpectMatrix(Mine, {R.xx, R.yx, R.xy, R.yy, R.x0, R.y0});
}

TEST(CairoMatrix, MultiplyMayWriteIntoAnInput) {
  TCairoMatrix A, B, Separate;
  CairoMatrixInit(A, 1, 2, 3, 4, 5, 6);
  CairoMatrixInit(B, -1, 0.5, 2, 1, -3, 7);
  CairoMatrixMultiply(Separate, A, B);
  TCairoMatrix IntoA = A, IntoB = B;
  // The result may only be stored once all inputs are read. If xx were written at once, it would
  // be 3 instead of 1, and yx would become 3 * 0.5 + 2 * 1 = 3.5 instead of 2.5.
  CairoMatrixMultiply(IntoA, IntoA, B);
  CairoMatrixMultiply(IntoB, A, IntoB);
  ExpectMatrix(IntoA, {Separate.xx, Separate.yx, Separate.xy, Separate.yy, Separate.x0, Separate.y0});
  ExpectMatrix(IntoB, {Separate.xx, Separate.yx, Separate.xy, Separate.yy, Separate.x0, Separate.y0});
}

TEST(CairoMatrix, InvertRaisesOnASingularMatrixAndKeepsIt) {
  TCairoMatrix M;
  // Maps x to 2x + 6 and y to 4y + 8. The inverse is 0.5x - 3 and 0.25y - 2, which gives the six
  // values expected below.
  CairoMatrixInit(M, 2, 0, 0, 4, 6, 8);
  CairoMatrixInvert(M);
  ExpectMatrix(M, {0.5, 0, 0, 0.25, -3, -2});
  // The determinant is 1 * 4 - 2 * 2 = 0, so there is no inverse.
  CairoMatrixInit(M, 1, 2, 2, 4, 1, 1);
  try {
    CairoMatrixInvert(M);
    ADD_FAILURE() << "no exception";
  } catch (const ECairoException& E) {
    EXPECT_EQ(E.Status(), CAIRO_STATUS_INVALID_MATRIX);
  }
  // The matrix must be unchanged after the failure, so a caller that catches the exception can go
  // on using it.
  ExpectMatrix(M, {1, 2, 2, 4, 1, 1});
}

}  // namespace
