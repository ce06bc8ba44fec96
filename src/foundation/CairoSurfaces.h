// What the program draws on and with: cairo surfaces (image, PDF, SVG, recording), patterns and
// devices, and SVG documents read by librsvg.
#pragma once

#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/CairoBase.h"
#include "foundation/CairoFonts.h"

typedef struct _RsvgHandle RsvgHandle;

namespace iw {

class TCairoDevice;

// The largest width and height cairo accepts for an image surface.
constexpr int MaxImageSurfaceSize = 32767;
// Pictures decoded from files (PNG, SVG) may hold at most this many pixels, so that a small file
// cannot make the program allocate gigabytes.
constexpr int64_t MaxDecodedImagePixels = int64_t(1) << 26;

// Any cairo surface. Surfaces made by the constructors of this binding are checked when they are
// made: a surface cairo could not make raises ECairoException and never reaches a caller.
class TCairoSurface {
 public:
  TCairoSurface(cairo_surface_t* Handle, TAdopt);
  TCairoSurface(cairo_surface_t* Handle, TAddRef);
  // A recording surface; Extents may be null for an unbounded recording.
  static TCairoSurface CreateRecording(cairo_content_t Content, const cairo_rectangle_t* Extents);

  cairo_surface_t* Handle() const noexcept { return FHandle.Get(); }
  friend bool operator==(const TCairoSurface& A, const TCairoSurface& B) noexcept { return A.Handle() == B.Handle(); }

  void* GetUserData(const cairo_user_data_key_t* Key) const;
  // Raises ECairoException when cairo cannot store the data.
  void SetUserData(const cairo_user_data_key_t* Key, void* UserData, cairo_destroy_func_t Destroy);
  TCairoSurface CreateSimilar(cairo_content_t Content, int Width, int Height) const;
  TCairoSurface CreateForRectangle(double X, double Y, double Width, double Height) const;
  // Ends drawing on the surface. A PDF or SVG document is complete afterwards; one made on a file
  // is then written (atomically) and a failure to write it, or any error status of the surface,
  // raises ECairoException or EFileError here.
  void Finish();
  // Gives up a PDF or SVG document made on a file: neither Finish nor the release writes it, and
  // the file keeps what it held. Nothing happens to other surfaces.
  void Abandon() noexcept;
  TCairoStatus Status() const;
  cairo_surface_type_t GetType() const;
  cairo_content_t GetContent() const;
  // Replaces the file atomically; raises ECairoException or EFileError on failure.
  void WriteToPNG(const std::string& FileName) const;
  // Raises ECairoException when the sink refuses bytes (CAIRO_STATUS_WRITE_ERROR) or cairo fails.
  void WriteToPNGStream(const TCairoWriteFunc& Write) const;
  void GetFontOptions(TCairoFontOptions& Options) const;
  void Flush();
  void MarkDirty();
  void MarkDirtyRectangle(int X, int Y, int Width, int Height);
  void SetDeviceOffset(double XOffset, double YOffset);
  void GetDeviceOffset(double& XOffset, double& YOffset) const;
  void SetFallbackResolution(double XPixelsPerInch, double YPixelsPerInch);
  void GetFallbackResolution(double& XPixelsPerInch, double& YPixelsPerInch) const;
  void CopyPage();
  void ShowPage();
  bool HasShowTextGlyphs() const;
  // The surface's device; empty when it has none.
  std::optional<TCairoDevice> GetDevice() const;
  void GetMimeData(const char* MimeType, const unsigned char** Data, unsigned long* Length) const;
  TCairoStatus SetMimeData(const char* MimeType, const unsigned char* Data, unsigned long Length,
                           cairo_destroy_func_t Destroy, void* Closure);
  // cairo's reference count of the surface.
  unsigned GetReferenceCount() const;

 protected:
  TCairoSurfaceHandle FHandle;
};

// An in-memory image.
class TImageSurface : public TCairoSurface {
 public:
  // A blank image; raises ECairoException when cairo refuses the size (more than 32767 pixels in
  // either direction, or negative) or the format.
  TImageSurface(cairo_format_t Format, int Width, int Height);
  static TImageSurface Create(cairo_format_t Format, int Width, int Height) {
    return TImageSurface(Format, Width, Height);
  }
  TImageSurface(cairo_surface_t* Handle, TAdopt);
  TImageSurface(cairo_surface_t* Handle, TAddRef);
  // The surface as an image surface; empty when it is of another type.
  static std::optional<TImageSurface> FromSurface(const TCairoSurface& Surface);

  // Draws into the caller's pixels, which must outlive the surface.
  static TImageSurface CreateForData(unsigned char* Data, cairo_format_t Format, int Width, int Height, int Stride);
  // Decodes PNG data. Raises ECairoException when the data is no PNG, is cut short
  // (CAIRO_STATUS_READ_ERROR) or is larger than MaxDecodedImagePixels (CAIRO_STATUS_INVALID_SIZE),
  // and EFileError when the file cannot be read.
  static TImageSurface CreateFromPNG(const std::string& FileName);
  static TImageSurface CreateFromPNGStream(const TCairoReadFunc& Read);
  static TImageSurface CreateFromPNGData(std::string_view Bytes);
  // The same without an exception for data that does not decode: empty, with cairo's status in
  // *Status when given.
  static std::optional<TImageSurface> TryCreateFromPNGStream(const TCairoReadFunc& Read,
                                                             TCairoStatus* Status = nullptr);
  static std::optional<TImageSurface> TryCreateFromPNGData(std::string_view Bytes, TCairoStatus* Status = nullptr);
  // Renders an SVG document at Scale into a new image whose size is the document's size in pixels
  // times Scale, each rounded half to even. Raises ERsvgException when librsvg cannot read the
  // document and ECairoException when the image would be empty or too large.
  static TImageSurface CreateFromSVG(const std::string& FileName, cairo_format_t Format, double Scale);
  static TImageSurface CreateFromSVGData(std::string_view Bytes, cairo_format_t Format, double Scale);

  unsigned char* GetData() const;
  cairo_format_t GetFormat() const;
  int GetWidth() const;
  int GetHeight() const;
  int GetStride() const;
};

// A PDF document. Made on a file (whose folder must exist, else EFileError), the file is replaced
// atomically when the document is finished: by Finish, or when the last handle goes; only Finish
// can report a failure. A document that is abandoned, or whose last handle goes while an exception
// leaves the code that drew it, never replaces the file.
class TPDFSurface : public TCairoSurface {
 public:
  TPDFSurface(TCairoWriteFunc Write, double WidthInPoints, double HeightInPoints);
  TPDFSurface(const std::string& FileName, double WidthInPoints, double HeightInPoints);

  void SetSize(double WidthInPoints, double HeightInPoints);
  void RestrictToVersion(cairo_pdf_version_t Version);
};

// An SVG document; files are written as for PDF.
class TSVGSurface : public TCairoSurface {
 public:
  TSVGSurface(TCairoWriteFunc Write, double WidthInPoints, double HeightInPoints);
  TSVGSurface(const std::string& FileName, double WidthInPoints, double HeightInPoints);

  void RestrictToVersion(cairo_svg_version_t Version);
  // The unit of the document's width and height (points unless set).
  void SetDocumentUnit(cairo_svg_unit_t Unit);
};

// A source of colour: solid, linear and radial gradients, surfaces.
class TCairoPattern {
 public:
  TCairoPattern(cairo_pattern_t* Handle, TAdopt);
  TCairoPattern(cairo_pattern_t* Handle, TAddRef);
  static TCairoPattern CreateForSurface(const TCairoSurface& Surface);
  static TCairoPattern CreateLinear(double X0, double Y0, double X1, double Y1);
  static TCairoPattern CreateRadial(double CX0, double CY0, double Radius0, double CX1, double CY1, double Radius1);
  static TCairoPattern CreateRGB(double Red, double Green, double Blue);
  static TCairoPattern CreateRGBA(double Red, double Green, double Blue, double Alpha);

  cairo_pattern_t* Handle() const noexcept { return FHandle.Get(); }
  friend bool operator==(const TCairoPattern& A, const TCairoPattern& B) noexcept { return A.Handle() == B.Handle(); }

  TCairoStatus Status() const;
  void* GetUserData(const cairo_user_data_key_t* Key) const;
  // Raises ECairoException when cairo cannot store the data.
  void SetUserData(const cairo_user_data_key_t* Key, void* UserData, cairo_destroy_func_t Destroy);
  cairo_pattern_type_t GetType() const;
  void AddColorStopRGB(double Offset, double Red, double Green, double Blue);
  void AddColorStopRGBA(double Offset, double Red, double Green, double Blue, double Alpha);
  // Color is $AARRGGBB; an opaque colour adds its stop through the RGB call.
  void AddColorStop(double Offset, uint32_t Color);
  void SetMatrix(const TCairoMatrix& Matrix);
  void GetMatrix(TCairoMatrix& Matrix) const;
  void SetExtend(cairo_extend_t Extend);
  cairo_extend_t GetExtend() const;
  void SetFilter(cairo_filter_t Filter);
  cairo_filter_t GetFilter() const;
  // The getters below raise ECairoException on a pattern of another kind
  // (CAIRO_STATUS_PATTERN_TYPE_MISMATCH) or a stop index out of range (CAIRO_STATUS_INVALID_INDEX).
  void GetRGBA(double& Red, double& Green, double& Blue, double& Alpha) const;
  TCairoSurface GetSurface() const;
  void GetColorStopRGBA(int Index, double& Offset, double& Red, double& Green, double& Blue, double& Alpha) const;
  int GetColorStopCount() const;
  void GetLinearPoints(double& X0, double& Y0, double& X1, double& Y1) const;
  void GetRadialCircles(double& X0, double& Y0, double& R0, double& X1, double& Y1, double& R1) const;
  unsigned GetReferenceCount() const;

 private:
  TCairoPatternHandle FHandle;
};

// cairo's device behind a surface.
class TCairoDevice {
 public:
  TCairoDevice(cairo_device_t* Handle, TAdopt);
  TCairoDevice(cairo_device_t* Handle, TAddRef);

  cairo_device_t* Handle() const noexcept { return FHandle.Get(); }
  cairo_device_type_t GetType() const;
  TCairoStatus Status() const;
  TCairoStatus Acquire();
  void Release();
  void Flush();
  void Finish();

 private:
  TCairoDeviceHandle FHandle;
};

// An SVG document that librsvg could not read.
class ERsvgException : public Exception {
 public:
  using Exception::Exception;
};

// An SVG document read by librsvg. External files the document names are not loaded.
class TRsvgHandle : public TGObject {
 public:
  TRsvgHandle(RsvgHandle* Handle, TAdopt);
  TRsvgHandle(RsvgHandle* Handle, TAddRef);
  // Raises ERsvgException with librsvg's message when the bytes are no SVG document.
  static TRsvgHandle NewFromData(std::string_view Bytes);

  RsvgHandle* Handle() const noexcept { return reinterpret_cast<RsvgHandle*>(GetHandle()); }
  void SetDpi(double Dpi);
  // The size in pixels at 96 dpi: the width and height of the document, or of its view box when
  // it gives none; false when neither is known.
  bool GetDocumentSize(double& Width, double& Height) const;
};

// Starts and ends the libraries of the binding. The first Start and the matching last End count;
// calls in between only count. Current librsvg and GLib need no set-up of their own, so these
// only make sure their types are registered before the first use.
void StartGraphicsLibraries();
void EndGraphicsLibraries();
// Whether a Start is still waiting for its matching End.
bool GraphicsLibrariesStarted();

}  // namespace iw
