// The ground of the graphics binding: the cairo error class, matrices and the GObject base wrapper.
#include "foundation/CairoBase.h"

#include <cmath>

namespace iw {

// Turns null library pointers and failed cairo statuses into exceptions, does the affine matrix
// arithmetic, and holds a GObject reference. Statuses pass through CheckCairoStatus, which throws
// ECairoException carrying cairo's text. The matrix initialisers all go through CairoMatrixInit;
// rotate and scale build such a matrix and put it in front of the caller's with
// CairoMatrixMultiply. The TGObject constructors call RequireHandle after the handle member has
// taken its hold.
void RequireHandle(const void* Handle, const char* What) {
  if (!Handle) throw EInvalidOperation(Format("A %s wrapper needs a library object", What));
}

// The null check matters because building a std::string from a null pointer is undefined.
std::string CairoStatusText(TCairoStatus Status) {
  const char* Text = cairo_status_to_string(Status);
  return Text ? Text : "";
}

ECairoException::ECairoException(TCairoStatus AStatus) : Exception(CairoStatusText(AStatus)), FStatus(AStatus) {}

ECairoException::ECairoException(TCairoStatus AStatus, std::string_view What)
    : Exception(std::string(What) + ": " + CairoStatusText(AStatus)), FStatus(AStatus) {}

void CheckCairoStatus(TCairoStatus Status) {
  if (Status != CAIRO_STATUS_SUCCESS) throw ECairoException(Status);
}

void CairoMatrixInit(TCairoMatrix& Matrix, double XX, double YX, double XY, double YY, double X0, double Y0) noexcept {
  Matrix.xx = XX;
  Matrix.yx = YX;
  Matrix.xy = XY;
  Matrix.yy = YY;
  Matrix.x0 = X0;
  Matrix.y0 = Y0;
}

void CairoMatrixInitIdentity(TCairoMatrix& Matrix) noexcept {
  CairoMatrixInit(Matrix, 1, 0, 0, 1, 0, 0);
}

// A positive angle turns the x axis towards the y axis: a quarter turn maps (1, 0) to (0, 1),
// apart from rounding.
void CairoMatrixInitRotate(TCairoMatrix& Matrix, double Radians) noexcept {
  double S = std::sin(Radians), C = std::cos(Radians);
  CairoMatrixInit(Matrix, C, S, -S, C, 0, 0);
}

void CairoMatrixInitScale(TCairoMatrix& Matrix, double SX, double SY) noexcept {
  CairoMatrixInit(Matrix, SX, 0, 0, SY, 0, 0);
}

void CairoMatrixInitTranslate(TCairoMatrix& Matrix, double TX, double TY) noexcept {
  CairoMatrixInit(Matrix, 1, 0, 0, 1, TX, TY);
}

void CairoMatrixMultiply(TCairoMatrix& Result, const TCairoMatrix& A, const TCairoMatrix& B) noexcept {
  // Every input is read before Result is written, so Result may alias A or B.
  TCairoMatrix R;
  // With A scaling by 2 and B moving x by 10, xx is 2 and x0 is 10, so x = 3 gives 16; with the
  // two swapped, x0 becomes 20 and the result is 26.
  R.xx = A.xx * B.xx + A.yx * B.xy;
  R.yx = A.xx * B.yx + A.yx * B.yy;
  R.xy = A.xy * B.xx + A.yy * B.xy;
  R.yy = A.xy * B.yx + A.yy * B.yy;
  R.x0 = A.x0 * B.xx + A.y0 * B.xy + B.x0;
  R.y0 = A.x0 * B.yx + A.y0 * B.yy + B.y0;
  Result = R;
}

void CairoMatrixRotate(TCairoMatrix& Matrix, double Radians) noexcept {
  TCairoMatrix R;
  CairoMatrixInitRotate(R, Radians);
  // Matrix is both the output and the second operand, which works because the product is built in
  // a temporary.
  CairoMatrixMultiply(Matrix, R, Matrix);
}

void CairoMatrixScale(TCairoMatrix& Matrix, double SX, double SY) noexcept {
  TCairoMatrix S;
  CairoMatrixInitScale(S, SX, SY);
  CairoMatrixMultiply(Matrix, S, Matrix);
}

void CairoMatrixTranslate(TCairoMatrix& Matrix, double TX, double TY) noexcept {
  cairo_matrix_translate(&Matrix, TX, TY);
}

void CairoMatrixInvert(TCairoMatrix& Matrix) {
  // The inversion runs on a copy because the check may throw before the assignment.
  TCairoMatrix Copy = Matrix;
  CheckCairoStatus(cairo_matrix_invert(&Copy));
  Matrix = Copy;
}

// The offset x0, y0 is left out, since a distance has no position. Both results are computed
// before DX is overwritten, as the second one still needs the old DX.
void CairoMatrixTransformDistance(const TCairoMatrix& Matrix, double& DX, double& DY) noexcept {
  double X = Matrix.xx * DX + Matrix.xy * DY;
  double Y = Matrix.yx * DX + Matrix.yy * DY;
  DX = X;
  DY = Y;
}

void CairoMatrixTransformPoint(const TCairoMatrix& Matrix, double& X, double& Y) noexcept {
  CairoMatrixTransformDistance(Matrix, X, Y);
  X += Matrix.x0;
  Y += Matrix.y0;
}

TGObject::TGObject(gpointer Handle, TAdopt) : FHandle(static_cast<GObject*>(Handle), TAdopt{}) {
  RequireHandle(Handle, "GObject");
}

// A null Handle gets as far as the check because TRefHandle skips Ref for null; the throw then
// destroys an empty handle, which releases nothing.
TGObject::TGObject(gpointer Handle, TAddRef) : FHandle(static_cast<GObject*>(Handle), TAddRef{}) {
  RequireHandle(Handle, "GObject");
}

// Gives 0 for a moved-from object. The atomic read is a snapshot that other holders may change at
// once.
unsigned TGObject::GetReferenceCount() const noexcept {
  return FHandle ? g_atomic_int_get(reinterpret_cast<gint*>(&FHandle.Get()->ref_count)) : 0;
}

}  // namespace iw
