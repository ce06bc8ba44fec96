// Pictures of the platform: decoded rasters, PNG images, and a loader that picks the format by content.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SysUtils.h"

namespace iw {

// A picture that cannot be read, written or converted: unknown or refused format, corrupt or
// truncated data, or a size beyond the bitmap limit. Message says which.
class EPictureError : public Exception {
 public:
  using Exception::Exception;
};

enum class TPictureFormat : uint8_t { Unknown, Png, Jpeg, Gif, Bmp, Tiff, Ico, Metafile };

// "PNG", "JPEG", "GIF", "BMP", "TIFF", "ICO", "metafile", "unknown".
const char* PictureFormatName(TPictureFormat Format) noexcept;

// PNG colour types, numbered as in the PNG header.
enum class TPngColorType : uint8_t { Grayscale = 0, RGB = 2, Palette = 3, GrayscaleAlpha = 4, RGBAlpha = 6 };

// The largest 32-bit raster the program makes, in bytes (exclusive).
inline constexpr int64_t MaxBitmapBytes = 805306368;

// True while Width x 4 x Height (the bytes of a 32-bit raster of that size) stays below
// MaxBitmapBytes. Computed without overflow for any int arguments; a side of 0 or less counts as an
// empty raster (allowed), which the decoders refuse on their own.
bool IsBitmapSizeAllowed(int64_t Width, int64_t Height) noexcept;

// Premultiplied ARGB in one 32-bit value (alpha in the top byte), as cairo's CAIRO_FORMAT_ARGB32.
uint32_t PremultiplyArgb(uint8_t A, uint8_t R, uint8_t G, uint8_t B) noexcept;
// The straight (non-premultiplied) channels of a premultiplied pixel.
void UnpremultiplyArgb(uint32_t Pixel, uint8_t& A, uint8_t& R, uint8_t& G, uint8_t& B) noexcept;

// A decoded picture: Width x Height premultiplied ARGB pixels in native byte order, rows without
// padding. This is cairo's CAIRO_FORMAT_ARGB32 memory layout with stride Width x 4 (cairo's stride
// for that format), so the graphics binding can wrap Data() as an image surface without copying as
// long as the raster outlives the surface. Remembers the format it was decoded from and, for a PNG,
// its colour type and bit depth.
class TRasterImage {
 public:
  TRasterImage() = default;
  // A raster filled with Fill (premultiplied ARGB; 0 is transparent). Raises EPictureError when
  // a side is below 1 or the size fails IsBitmapSizeAllowed.
  TRasterImage(int Width, int Height, uint32_t Fill = 0);

  int Width() const noexcept { return FWidth; }
  int Height() const noexcept { return FHeight; }
  int Stride() const noexcept { return FWidth * 4; }
  bool Empty() const noexcept { return FWidth == 0; }
  uint32_t* Data() noexcept { return FPixels.data(); }
  const uint32_t* Data() const noexcept { return FPixels.data(); }
  uint32_t* ScanLine(int Y) noexcept { return FPixels.data() + size_t(Y) * size_t(FWidth); }
  const uint32_t* ScanLine(int Y) const noexcept { return FPixels.data() + size_t(Y) * size_t(FWidth); }
  uint32_t Pixel(int X, int Y) const noexcept { return ScanLine(Y)[X]; }
  void SetPixel(int X, int Y, uint32_t Argb) noexcept { ScanLine(Y)[X] = Argb; }

  TPictureFormat SourceFormat() const noexcept { return FSourceFormat; }
  TPngColorType PngColorType() const noexcept { return FPngColorType; }
  int PngBitDepth() const noexcept { return FPngBitDepth; }
  void SetSource(TPictureFormat Format, TPngColorType ColorType = TPngColorType::RGBAlpha, int BitDepth = 8) noexcept;

 private:
  int FWidth = 0;
  int FHeight = 0;
  std::vector<uint32_t> FPixels;
  TPictureFormat FSourceFormat = TPictureFormat::Unknown;
  TPngColorType FPngColorType = TPngColorType::RGBAlpha;
  int FPngBitDepth = 8;
};

// A PNG image. Its samples are always 8-bit RGB (3 channels) or RGBA (4 channels), straight alpha,
// rows without padding. ColorType and BitDepth tell what the PNG it was decoded from held: grey,
// palette and 16-bit PNGs are widened to 8-bit RGB(A) on decoding (a palette or tRNS transparency
// gives 4 channels), so re-encoding writes an 8-bit RGB or RGBA PNG.
class TPngImage {
 public:
  TPngImage() = default;
  // A blank image (every sample 0) of colour type RGB or RGBAlpha. Raises EPictureError for any
  // other colour type, a side below 1 or a size that fails IsBitmapSizeAllowed.
  TPngImage(int Width, int Height, TPngColorType ColorType);

  // Decodes PNG data. The header's size is checked against IsBitmapSizeAllowed before any pixel
  // is decoded. Raises EPictureError for data that is not a PNG, is corrupt or truncated.
  static TPngImage Decode(std::string_view Bytes);
  // Reads and decodes a file (EFileError when it cannot be read).
  static TPngImage LoadFromFile(const std::string& FileName);
  // The image as PNG data: 8-bit RGB or RGBA, not interlaced. Raises EPictureError when empty.
  std::string Encode() const;
  // Writes the encoded image to a file atomically.
  void SaveToFile(const std::string& FileName) const;

  // From a premultiplied raster: RGBAlpha with the raster's alpha (un-premultiplied), or RGB with
  // the colour channels taken as they are (alpha ignored) when KeepAlpha is false.
  static TPngImage FromRaster(const TRasterImage& Raster, bool KeepAlpha);
  // The premultiplied raster of the image; it records PNG as source with this image's colour type.
  TRasterImage ToRaster() const;

  bool Empty() const noexcept { return FWidth == 0; }
  int Width() const noexcept { return FWidth; }
  int Height() const noexcept { return FHeight; }
  TPngColorType ColorType() const noexcept { return FColorType; }
  int BitDepth() const noexcept { return FBitDepth; }
  // 3 or 4 (0 when empty).
  int Channels() const noexcept { return FChannels; }
  bool HasAlpha() const noexcept { return FChannels == 4; }
  size_t RowBytes() const noexcept { return size_t(FWidth) * size_t(FChannels); }
  uint8_t* Row(int Y) noexcept { return FSamples.data() + size_t(Y) * RowBytes(); }
  const uint8_t* Row(int Y) const noexcept { return FSamples.data() + size_t(Y) * RowBytes(); }
  const std::vector<uint8_t>& Samples() const noexcept { return FSamples; }

 private:
  int FWidth = 0;
  int FHeight = 0;
  int FChannels = 0;
  TPngColorType FColorType = TPngColorType::RGBAlpha;
  int FBitDepth = 8;
  std::vector<uint8_t> FSamples;
};

// The format of picture data by its first bytes; Unknown when no signature matches.
TPictureFormat DetectPictureFormat(std::string_view Bytes) noexcept;
// The format of a file name's extension, without regard to case: ".jpg" ".jpeg" JPEG, ".png" PNG,
// ".bmp" BMP, ".gif" GIF, ".tif" ".tiff" TIFF, ".ico" ".cur" ICO, ".wmf" ".emf" Metafile.
TPictureFormat PictureFormatForExtension(std::string_view FileName) noexcept;
// The extension names a format this module decodes (metafiles are not decoded).
bool IsSupportedPictureFile(std::string_view FileName) noexcept;
// The content's signature when it has one, else the file name's extension.
TPictureFormat ChoosePictureFormat(std::string_view Bytes, std::string_view FileName) noexcept;

// Format and size as the picture's header gives them; no pixel is decoded.
struct TPictureInfo {
  TPictureFormat Format = TPictureFormat::Unknown;
  int Width = 0;
  int Height = 0;
};

// Reads the header only. Raises EPictureError for an unknown or refused format and for a header
// that is corrupt, truncated or larger than IsBitmapSizeAllowed permits.
TPictureInfo ReadPictureInfo(std::string_view Bytes, std::string_view FileName = {});

struct TDecodeOptions {
  // A JPEG may be decoded at a reduced scale (a multiple of 1/8) as long as the result stays at
  // least MinWidth x MinHeight; both 0 decode at full size. Other formats always decode at full size.
  int MinWidth = 0;
  int MinHeight = 0;
};

// Decodes picture data of any supported format (chosen by ChoosePictureFormat). The header's size
// is checked against IsBitmapSizeAllowed before any pixel is decoded. Raises EPictureError with a
// message that names the format and the fault; Windows metafiles are refused.
TRasterImage DecodePicture(std::string_view Bytes, std::string_view FileName = {}, const TDecodeOptions& Options = {});

// The picture stretched to Width x Height in premultiplied space: area averaging where it shrinks,
// bilinear where it grows. Raises EPictureError for a size below 1 or beyond the bitmap limit.
TRasterImage StretchRaster(const TRasterImage& Source, int Width, int Height);

// Draws the graphic at its own size onto an opaque white raster and stores it in Png (8-bit RGB).
void GraphicToPng(const TRasterImage& Graphic, TPngImage& Png);
// The same, stretched to Width x Height.
void StretchGraphicToPng(const TRasterImage& Graphic, TPngImage& Png, int Width, int Height);
// Bilinear resampling of an 8-bit RGB or RGBA PNG in place, alpha kept: target pixel (x, y) reads
// the source at u = x (sw - 1) / w, v = y (sh - 1) / h, each channel the weighted sum of the four
// neighbours rounded half to even. Neighbours beyond the last row or column are clamped to it, so
// one-pixel sources are safe. Other colour types raise "Only COLOR_RGBALPHA and COLOR_RGB formats
// are supported".
void ResizePng(TPngImage& Png, int Width, int Height);

// The picture classes' loader: one graphic, a PNG image (kept with its samples) or a raster of any
// other format.
class TPicture {
 public:
  // Reads the file and decodes it (format by content, else by extension). Raises EFileError or
  // EPictureError; the picture is left unchanged then.
  void LoadFromFile(const std::string& FileName, const TDecodeOptions& Options = {});
  // The same for data in memory; FileName only serves as the extension hint.
  void LoadFromBytes(std::string_view Bytes, std::string_view FileName = {}, const TDecodeOptions& Options = {});
  void Assign(TPngImage Png);
  void Assign(TRasterImage Raster);
  void Clear() noexcept;

  bool Empty() const noexcept { return FFormat == TPictureFormat::Unknown; }
  // The format the graphic was decoded from; Png exactly when Png() is set. A raster made in memory
  // (or from a PNG's pixels) counts as a bitmap.
  TPictureFormat Format() const noexcept { return FFormat; }
  int Width() const noexcept;
  int Height() const noexcept;
  // The PNG image when the graphic is a PNG, else nullptr.
  const TPngImage* Png() const noexcept { return FPng ? &*FPng : nullptr; }
  // The premultiplied raster of the graphic (made from the PNG on first use). An empty raster for
  // an empty picture.
  const TRasterImage& Raster() const;

 private:
  TPictureFormat FFormat = TPictureFormat::Unknown;
  std::optional<TPngImage> FPng;
  mutable std::optional<TRasterImage> FRaster;
};

}  // namespace iw
