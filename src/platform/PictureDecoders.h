// The format decoders behind the picture loader (internal to the platform's picture module).
#pragma once

#include <string_view>

#include "platform/Pictures.h"

namespace iw {

// PNG header (through libpng); raises EPictureError.
TPictureInfo ReadPngInfo(std::string_view Bytes);

// JPEG through libjpeg; the header's size is checked before any pixel is decoded.
TPictureInfo ReadJpegInfo(std::string_view Bytes);
TRasterImage DecodeJpeg(std::string_view Bytes, const TDecodeOptions& Options);

// GIF, BMP, TIFF and ICO through GdkPixbuf's loader for exactly that format; the size the loader
// announces is checked before it allocates its pixels.
TPictureInfo ReadPixbufInfo(std::string_view Bytes, TPictureFormat Kind);
TRasterImage DecodeWithPixbuf(std::string_view Bytes, TPictureFormat Kind);

// "Picture is too large (%d x %d pixels)"
[[noreturn]] void RaisePictureTooLarge(TPictureFormat Kind, int64_t Width, int64_t Height);
// Raises when a header's size is not positive or fails IsBitmapSizeAllowed.
void CheckDecodedSize(TPictureFormat Kind, int64_t Width, int64_t Height);

}  // namespace iw
