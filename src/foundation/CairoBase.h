// The ground of the graphics binding: reference-counted handles, the cairo error class, packed
// colours, affine matrices and the byte sinks and sources of the PNG, PDF and SVG streams.
#pragma once

#include <cairo.h>
#include <glib-object.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/SysUtils.h"

namespace iw {

// Says at a call site whether a handle takes over the reference it is given or adds one of its own.
struct TAdopt {};
struct TAddRef {};

// Holds one library reference to a C object. TTraits::Ref takes a further hold of the object (a
// reference for counted objects, a copy for single-owner values) and returns the pointer to keep;
// TTraits::Unref gives one hold up. Only a moved-from handle is empty.
template <class T, class TTraits>
class TRefHandle {
 public:
  TRefHandle() noexcept = default;
  TRefHandle(T* P, TAdopt) noexcept : FPtr(P) {}
  TRefHandle(T* P, TAddRef) noexcept : FPtr(P ? TTraits::Ref(P) : nullptr) {}
  TRefHandle(const TRefHandle& O) noexcept : TRefHandle(O.FPtr, TAddRef{}) {}
  TRefHandle(TRefHandle&& O) noexcept : FPtr(std::exchange(O.FPtr, nullptr)) {}
  TRefHandle& operator=(TRefHandle O) noexcept {
    std::swap(FPtr, O.FPtr);
    return *this;
  }
  ~TRefHandle() {
    if (FPtr) TTraits::Unref(FPtr);
  }
  T* Get() const noexcept { return FPtr; }
  explicit operator bool() const noexcept { return FPtr != nullptr; }
  // Hands the hold over to the caller; the handle is empty afterwards.
  T* Release() noexcept { return std::exchange(FPtr, nullptr); }

 private:
  T* FPtr = nullptr;
};

// Library traits of the cairo objects.
struct TCairoContextTraits {
  static cairo_t* Ref(cairo_t* P) noexcept { return cairo_reference(P); }
  static void Unref(cairo_t* P) noexcept { cairo_destroy(P); }
};
struct TCairoSurfaceTraits {
  static cairo_surface_t* Ref(cairo_surface_t* P) noexcept { return cairo_surface_reference(P); }
  static void Unref(cairo_surface_t* P) noexcept { cairo_surface_destroy(P); }
};
struct TCairoPatternTraits {
  static cairo_pattern_t* Ref(cairo_pattern_t* P) noexcept { return cairo_pattern_reference(P); }
  static void Unref(cairo_pattern_t* P) noexcept { cairo_pattern_destroy(P); }
};
struct TCairoDeviceTraits {
  static cairo_device_t* Ref(cairo_device_t* P) noexcept { return cairo_device_reference(P); }
  static void Unref(cairo_device_t* P) noexcept { cairo_device_destroy(P); }
};
struct TCairoFontFaceTraits {
  static cairo_font_face_t* Ref(cairo_font_face_t* P) noexcept { return cairo_font_face_reference(P); }
  static void Unref(cairo_font_face_t* P) noexcept { cairo_font_face_destroy(P); }
};
struct TCairoScaledFontTraits {
  static cairo_scaled_font_t* Ref(cairo_scaled_font_t* P) noexcept { return cairo_scaled_font_reference(P); }
  static void Unref(cairo_scaled_font_t* P) noexcept { cairo_scaled_font_destroy(P); }
};
// Font options are plain values: a further hold is a copy.
struct TCairoFontOptionsTraits {
  static cairo_font_options_t* Ref(cairo_font_options_t* P) noexcept { return cairo_font_options_copy(P); }
  static void Unref(cairo_font_options_t* P) noexcept { cairo_font_options_destroy(P); }
};
struct TGObjectTraits {
  static GObject* Ref(GObject* P) noexcept { return static_cast<GObject*>(g_object_ref(P)); }
  static void Unref(GObject* P) noexcept { g_object_unref(P); }
};

using TCairoContextHandle = TRefHandle<cairo_t, TCairoContextTraits>;
using TCairoSurfaceHandle = TRefHandle<cairo_surface_t, TCairoSurfaceTraits>;
using TCairoPatternHandle = TRefHandle<cairo_pattern_t, TCairoPatternTraits>;
using TCairoDeviceHandle = TRefHandle<cairo_device_t, TCairoDeviceTraits>;
using TCairoFontFaceHandle = TRefHandle<cairo_font_face_t, TCairoFontFaceTraits>;
using TCairoScaledFontHandle = TRefHandle<cairo_scaled_font_t, TCairoScaledFontTraits>;
using TCairoFontOptionsHandle = TRefHandle<cairo_font_options_t, TCairoFontOptionsTraits>;
using TGObjectHandle = TRefHandle<GObject, TGObjectTraits>;

// Raises EInvalidOperation when a wrapper is handed a null library object: a wrapper always holds one.
void RequireHandle(const void* Handle, const char* What);

using TCairoStatus = cairo_status_t;

// A failed cairo call, with cairo's own text for the status as message.
class ECairoException : public Exception {
 public:
  explicit ECairoException(TCairoStatus AStatus);
  // The message is What + ": " + cairo's text, for failures that need to say what was attempted.
  ECairoException(TCairoStatus AStatus, std::string_view What);
  TCairoStatus Status() const noexcept { return FStatus; }

 private:
  TCairoStatus FStatus;
};

// Raises ECairoException when Status is not CAIRO_STATUS_SUCCESS.
void CheckCairoStatus(TCairoStatus Status);
// cairo's text for a status.
std::string CairoStatusText(TCairoStatus Status);

// A colour packed as $AARRGGBB, split into channels of 0..1.
struct TCairoColor {
  double Red, Green, Blue, Alpha;
  bool Opaque;
};
constexpr TCairoColor SplitCairoColor(uint32_t Color) noexcept {
  return {((Color >> 16) & 0xFF) / 255.0, ((Color >> 8) & 0xFF) / 255.0, (Color & 0xFF) / 255.0,
          ((Color >> 24) & 0xFF) / 255.0, (Color >> 24) == 0xFF};
}

// cairo's affine matrix: xx, yx, xy, yy, x0, y0. A point (x, y) maps to
// (xx·x + xy·y + x0, yx·x + yy·y + y0).
using TCairoMatrix = cairo_matrix_t;

// The matrix functions of cairo, with its semantics and argument order.
void CairoMatrixInit(TCairoMatrix& Matrix, double XX, double YX, double XY, double YY, double X0, double Y0) noexcept;
void CairoMatrixInitIdentity(TCairoMatrix& Matrix) noexcept;
void CairoMatrixInitRotate(TCairoMatrix& Matrix, double Radians) noexcept;
void CairoMatrixInitScale(TCairoMatrix& Matrix, double SX, double SY) noexcept;
void CairoMatrixInitTranslate(TCairoMatrix& Matrix, double TX, double TY) noexcept;
// Result = A followed by B; Result may be A or B.
void CairoMatrixMultiply(TCairoMatrix& Result, const TCairoMatrix& A, const TCairoMatrix& B) noexcept;
// The rotation, scale or translation is applied before the matrix.
void CairoMatrixRotate(TCairoMatrix& Matrix, double Radians) noexcept;
void CairoMatrixScale(TCairoMatrix& Matrix, double SX, double SY) noexcept;
void CairoMatrixTranslate(TCairoMatrix& Matrix, double TX, double TY) noexcept;
// Inverts in place; a matrix that has no inverse raises ECairoException (CAIRO_STATUS_INVALID_MATRIX)
// and stays unchanged.
void CairoMatrixInvert(TCairoMatrix& Matrix);
void CairoMatrixTransformDistance(const TCairoMatrix& Matrix, double& DX, double& DY) noexcept;
void CairoMatrixTransformPoint(const TCairoMatrix& Matrix, double& X, double& Y) noexcept;

// Where PNG, PDF and SVG bytes go: returns false when it could not take all of them, which cairo
// then reports as CAIRO_STATUS_WRITE_ERROR.
using TCairoWriteFunc = std::function<bool(std::string_view Bytes)>;
// Where PNG bytes come from: fills Buffer with up to Length bytes and returns how many it gave;
// fewer than asked means the data ended (CAIRO_STATUS_READ_ERROR when cairo needed more).
using TCairoReadFunc = std::function<size_t(unsigned char* Buffer, size_t Length)>;

// Base of the wrappers of GObject-backed library objects (pango objects, librsvg handles).
class TGObject {
 public:
  TGObject(gpointer Handle, TAdopt);
  TGObject(gpointer Handle, TAddRef);
  gpointer GetHandle() const noexcept { return FHandle.Get(); }
  // GObject's own reference count (for tests and diagnostics).
  unsigned GetReferenceCount() const noexcept;
  friend bool operator==(const TGObject& A, const TGObject& B) noexcept { return A.GetHandle() == B.GetHandle(); }

 protected:
  TGObjectHandle FHandle;
};

}  // namespace iw
