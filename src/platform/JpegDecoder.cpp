// JPEG decoding through libjpeg: size check before any pixel, reduced-scale decoding, no aborts.
#include "platform/PictureDecoders.h"

#include <bit>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
// jerror.h after jpeglib.h, which it builds on.
#include <jerror.h>

namespace iw {

namespace {

// A progressive picture with more scans than this is refused, so that crafted files cannot keep the
// decoder busy for minutes.
constexpr int MaxJpegScans = 1000;

// libjpeg's error_exit must not return; it jumps back to the setjmp of the running step. Every
// function below that calls setjmp keeps only trivially destructible locals, and allocation
// happens between the steps, so a jump never skips a destructor.
struct TJpegErrorManager {
  jpeg_error_mgr Pub;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
  bool Truncated;
};

void JpegErrorExit(j_common_ptr C) {
  auto* E = reinterpret_cast<TJpegErrorManager*>(C->err);
  (*C->err->format_message)(C, E->Message);
  std::longjmp(E->Jump, 1);
}

// Warnings neither print nor abort. Running out of data is remembered: libjpeg would otherwise fill
// the rest of a truncated picture with grey and call it a success.
void JpegEmitMessage(j_common_ptr C, int Level) {
  if (Level >= 0) return;
  auto* E = reinterpret_cast<TJpegErrorManager*>(C->err);
  if (C->err->msg_code == JWRN_JPEG_EOF) E->Truncated = true;
  C->err->num_warnings++;
}

void JpegOutputMessage(j_common_ptr) {}

void JpegProgress(j_common_ptr C) {
  if (!C->is_decompressor) return;
  auto* D = reinterpret_cast<j_decompress_ptr>(C);
  if (D->input_scan_number > MaxJpegScans) {
    auto* E = reinterpret_cast<TJpegErrorManager*>(C->err);
    std::snprintf(E->Message, sizeof E->Message, "more than %d scans", MaxJpegScans);
    std::longjmp(E->Jump, 1);
  }
}

constexpr J_COLOR_SPACE ArgbColorSpace = std::endian::native == std::endian::little ? JCS_EXT_BGRA : JCS_EXT_ARGB;

class TJpegReader {
 public:
  explicit TJpegReader(std::string_view Bytes) : FBytes(Bytes) {
    std::memset(&FInfo, 0, sizeof FInfo);
    std::memset(&FError, 0, sizeof FError);
    std::memset(&FProgress, 0, sizeof FProgress);
    FInfo.err = jpeg_std_error(&FError.Pub);
    FError.Pub.error_exit = JpegErrorExit;
    FError.Pub.emit_message = JpegEmitMessage;
    FError.Pub.output_message = JpegOutputMessage;
    FProgress.progress_monitor = JpegProgress;
  }
  ~TJpegReader() {
    if (FCreated) jpeg_destroy_decompress(&FInfo);
  }
  TJpegReader(const TJpegReader&) = delete;
  TJpegReader& operator=(const TJpegReader&) = delete;

  bool ReadHeader() noexcept {
    if (setjmp(FError.Jump)) return false;
    jpeg_create_decompress(&FInfo);
    FCreated = true;
    FInfo.progress = &FProgress;
    jpeg_mem_src(&FInfo, reinterpret_cast<const unsigned char*>(FBytes.data()), FBytes.size());
    jpeg_read_header(&FInfo, TRUE);
    return true;
  }

  // Chooses the smallest scale M/8 whose output is still at least MinWidth x MinHeight.
  bool Configure(int MinWidth, int MinHeight) noexcept {
    if (setjmp(FError.Jump)) return false;
    switch (FInfo.jpeg_color_space) {
      case JCS_GRAYSCALE:
      case JCS_YCbCr:
      case JCS_RGB:
        FInfo.out_color_space = ArgbColorSpace;
        break;
      case JCS_CMYK:
      case JCS_YCCK:
        FInfo.out_color_space = JCS_CMYK;
        break;
      default:
        std::snprintf(FError.Message, sizeof FError.Message, "unsupported colour space");
        return false;
    }
    FInfo.scale_denom = 8;
    const unsigned FirstScale = MinWidth <= 0 && MinHeight <= 0 ? 8 : 1;
    for (unsigned M = FirstScale; M <= 8; ++M) {
      FInfo.scale_num = M;
      jpeg_calc_output_dimensions(&FInfo);
      if (FInfo.output_width >= unsigned(MinWidth) && FInfo.output_height >= unsigned(MinHeight)) break;
    }
    return true;
  }

  bool Start() noexcept {
    if (setjmp(FError.Jump)) return false;
    jpeg_start_decompress(&FInfo);
    return true;
  }

  bool ReadRows(uint32_t* Pixels) noexcept {
    if (setjmp(FError.Jump)) return false;
    const size_t Width = FInfo.output_width;
    while (FInfo.output_scanline < FInfo.output_height) {
      JSAMPROW Row = reinterpret_cast<JSAMPROW>(Pixels + size_t(FInfo.output_scanline) * Width);
      if (jpeg_read_scanlines(&FInfo, &Row, 1) != 1) {
        std::snprintf(FError.Message, sizeof FError.Message, "no scanline could be read");
        return false;
      }
      if (FInfo.out_color_space == JCS_CMYK) CmykToArgb(Row, Width, FInfo.saw_Adobe_marker);
    }
    return true;
  }

  jpeg_decompress_struct& Info() noexcept { return FInfo; }
  const char* Message() const noexcept { return FError.Message; }
  bool Truncated() const noexcept { return FError.Truncated; }

 private:
  // In place: four bytes of ink become one opaque ARGB pixel. Adobe writes the inks inverted.
  static void CmykToArgb(JSAMPROW Row, size_t Width, bool Inverted) noexcept {
    for (size_t X = 0; X < Width; ++X) {
      uint8_t* P = Row + X * 4;
      unsigned C = P[0], M = P[1], Y = P[2], K = P[3];
      if (!Inverted) C = 255 - C, M = 255 - M, Y = 255 - Y, K = 255 - K;
      const uint32_t R = (C * K + 127) / 255, G = (M * K + 127) / 255, B = (Y * K + 127) / 255;
      const uint32_t Pixel = 0xFF000000u | (R << 16) | (G << 8) | B;
      std::memcpy(P, &Pixel, 4);
    }
  }

  std::string_view FBytes;
  jpeg_decompress_struct FInfo;
  TJpegErrorManager FError;
  jpeg_progress_mgr FProgress;
  bool FCreated = false;
};

[[noreturn]] void RaiseJpegError(const TJpegReader& Reader) {
  if (Reader.Truncated()) throw EPictureError("JPEG data is truncated");
  throw EPictureError(Format("JPEG data is corrupt: %s", Reader.Message()));
}

bool HasJpegSignature(std::string_view Bytes) noexcept {
  return Bytes.size() >= 3 && uint8_t(Bytes[0]) == 0xFF && uint8_t(Bytes[1]) == 0xD8 && uint8_t(Bytes[2]) == 0xFF;
}

}  // namespace

TPictureInfo ReadJpegInfo(std::string_view Bytes) {
  if (!HasJpegSignature(Bytes)) throw EPictureError("JPEG data is corrupt: no JPEG signature");
  TJpegReader Reader(Bytes);
  if (!Reader.ReadHeader()) RaiseJpegError(Reader);
  const auto& I = Reader.Info();
  CheckDecodedSize(TPictureFormat::Jpeg, I.image_width, I.image_height);
  return {TPictureFormat::Jpeg, int(I.image_width), int(I.image_height)};
}

TRasterImage DecodeJpeg(std::string_view Bytes, const TDecodeOptions& Options) {
  if (!HasJpegSignature(Bytes)) throw EPictureError("JPEG data is corrupt: no JPEG signature");
  TJpegReader Reader(Bytes);
  if (!Reader.ReadHeader()) RaiseJpegError(Reader);
  auto& I = Reader.Info();
  CheckDecodedSize(TPictureFormat::Jpeg, I.image_width, I.image_height);
  if (!Reader.Configure(Options.MinWidth, Options.MinHeight) || !Reader.Start()) RaiseJpegError(Reader);
  if (Reader.Truncated()) RaiseJpegError(Reader);
  TRasterImage Raster(int(I.output_width), int(I.output_height));
  if (!Reader.ReadRows(Raster.Data()) || Reader.Truncated()) RaiseJpegError(Reader);
  Raster.SetSource(TPictureFormat::Jpeg);
  return Raster;
}

}  // namespace iw
