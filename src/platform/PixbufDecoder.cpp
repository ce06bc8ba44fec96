// GIF, BMP, TIFF and ICO decoding through GdkPixbuf's loader for exactly the format chosen.
#include "platform/PictureDecoders.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <vector>

namespace iw {

namespace {

const char* PixbufModuleName(TPictureFormat Kind) noexcept {
  switch (Kind) {
    case TPictureFormat::Gif:
      return "gif";
    case TPictureFormat::Bmp:
      return "bmp";
    case TPictureFormat::Tiff:
      return "tiff";
    case TPictureFormat::Ico:
      return "ico";
    default:
      return nullptr;
  }
}

// Seen by the loader's "size-prepared" signal, which every module raises before it allocates its
// pixels. Answering with a size of 0 tells the module to stop there (GdkPixbuf's convention for
// reading only the header).
struct TSizeGuard {
  bool HeaderOnly = false;
  bool Announced = false;
  bool Stopped = false;
  int Width = 0;
  int Height = 0;
};

// Rows the module reported as written. A BMP or icon module that runs out of data still hands over
// its picture with the missing rows unset; the rows tell such a picture from a whole one.
struct TRowCoverage {
  std::vector<bool> Rows;
  int Missing = 0;
};

void OnAreaUpdated(GdkPixbufLoader* Loader, gint, gint Y, gint, gint Height, gpointer Data) {
  auto* C = static_cast<TRowCoverage*>(Data);
  if (C->Rows.empty()) {
    GdkPixbuf* Pixbuf = gdk_pixbuf_loader_get_pixbuf(Loader);
    if (!Pixbuf) return;
    C->Missing = gdk_pixbuf_get_height(Pixbuf);
    C->Rows.assign(size_t(C->Missing), false);
  }
  const int Last = std::min(Y + Height, int(C->Rows.size()));
  for (int Row = std::max(Y, 0); Row < Last; ++Row)
    if (!C->Rows[size_t(Row)]) C->Rows[size_t(Row)] = true, --C->Missing;
}

void OnSizePrepared(GdkPixbufLoader* Loader, gint Width, gint Height, gpointer Data) {
  auto* G = static_cast<TSizeGuard*>(Data);
  G->Announced = true;
  G->Width = Width;
  G->Height = Height;
  if (G->HeaderOnly || Width <= 0 || Height <= 0 || !IsBitmapSizeAllowed(Width, Height)) {
    G->Stopped = true;
    gdk_pixbuf_loader_set_size(Loader, 0, 0);
  }
}

class TPixbufLoader {
 public:
  TPixbufLoader(TPictureFormat Kind, TSizeGuard& Guard, TRowCoverage* Coverage = nullptr) : FFormat(Kind) {
    GError* Error = nullptr;
    FLoader = gdk_pixbuf_loader_new_with_type(PixbufModuleName(Kind), &Error);
    if (!FLoader) {
      const std::string Message = Error ? Error->message : "no loader";
      g_clear_error(&Error);
      throw EPictureError(Format("%s pictures cannot be read here: %s", PictureFormatName(FFormat), Message));
    }
    g_signal_connect(FLoader, "size-prepared", G_CALLBACK(OnSizePrepared), &Guard);
    if (Coverage) g_signal_connect(FLoader, "area-updated", G_CALLBACK(OnAreaUpdated), Coverage);
  }
  ~TPixbufLoader() {
    if (!FClosed) gdk_pixbuf_loader_close(FLoader, nullptr);
    g_object_unref(FLoader);
  }
  TPixbufLoader(const TPixbufLoader&) = delete;
  TPixbufLoader& operator=(const TPixbufLoader&) = delete;

  // Feeds all bytes and closes the loader; false with Message set when the module failed.
  bool Load(std::string_view Bytes) {
    GError* Error = nullptr;
    bool Ok = true;
    if (!Bytes.empty() &&
        !gdk_pixbuf_loader_write(FLoader, reinterpret_cast<const guchar*>(Bytes.data()), Bytes.size(), &Error)) {
      // A failed write closes the loader itself.
      FClosed = true;
      Ok = false;
    }
    if (Ok) {
      FClosed = true;
      Ok = gdk_pixbuf_loader_close(FLoader, &Error);
    }
    if (Error) {
      FMessage = Error->message;
      g_clear_error(&Error);
      Ok = false;
    }
    return Ok;
  }

  GdkPixbuf* Pixbuf() const noexcept { return gdk_pixbuf_loader_get_pixbuf(FLoader); }
  const std::string& Message() const noexcept { return FMessage; }

 private:
  TPictureFormat FFormat;
  GdkPixbufLoader* FLoader = nullptr;
  bool FClosed = false;
  std::string FMessage;
};

// The GIF up to the end of its first image, closed with a trailer. Only the first image is shown,
// and the module would otherwise decode every frame of an animation (time and memory for
// nothing). Frames without pixels are refused here, as the module complains about them on the
// console.
std::string GifUpToFirstImage(std::string_view B) {
  auto Byte = [&](size_t At) -> unsigned {
    if (At >= B.size()) throw EPictureError("GIF data is truncated");
    return uint8_t(B[At]);
  };
  auto SkipSubBlocks = [&](size_t At) {
    for (unsigned N; (N = Byte(At)) != 0;) At += N + 1;
    return At + 1;
  };
  const unsigned ScreenWidth = Byte(6) | Byte(7) << 8, ScreenHeight = Byte(8) | Byte(9) << 8;
  const unsigned ScreenFlags = Byte(10);
  size_t Pos = 13 + ((ScreenFlags & 0x80) ? 3u << ((ScreenFlags & 7) + 1) : 0);
  for (;;) {
    switch (Byte(Pos)) {
      case 0x21:  // extension: label, then sub-blocks
        Byte(Pos + 1);
        Pos = SkipSubBlocks(Pos + 2);
        break;
      case 0x2C: {  // image: descriptor, optional colour table, code size, sub-blocks
        const unsigned Width = Byte(Pos + 5) | Byte(Pos + 6) << 8, Height = Byte(Pos + 7) | Byte(Pos + 8) << 8;
        if (Width == 0 || Height == 0) throw EPictureError("GIF data is corrupt: an image has no pixels");
        // Only the logical screen is shown, and the module decodes the whole frame: a few bytes
        // could otherwise declare a frame of a gigabyte under a screen of a few pixels.
        if (uint64_t(Width) * Height > uint64_t(ScreenWidth) * ScreenHeight)
          throw EPictureError("GIF data is corrupt: an image is larger than the picture");
        const unsigned Flags = Byte(Pos + 9);
        Pos += 10 + ((Flags & 0x80) ? 3u << ((Flags & 7) + 1) : 0);
        Byte(Pos);
        const size_t End = SkipSubBlocks(Pos + 1);
        return std::string(B.substr(0, End)) + char(0x3B);
      }
      case 0x3B:
        throw EPictureError("GIF data is corrupt: no image");
      default:
        throw EPictureError("GIF data is corrupt: unknown block");
    }
  }
}

uint32_t Le16At(std::string_view B, size_t At) noexcept {
  return uint8_t(B[At]) | uint8_t(B[At + 1]) << 8;
}
uint32_t Le32At(std::string_view B, size_t At) noexcept {
  return Le16At(B, At) | Le16At(B, At + 2) << 16;
}

// The BMP and icon modules size their header buffers by offsets taken from the file, so a few
// crafted bytes could make them reserve gigabytes. Offsets and sizes must point inside the data.
void CheckContainer(std::string_view B, TPictureFormat Kind) {
  const size_t N = B.size();
  if (Kind == TPictureFormat::Bmp) {
    if (N < 18) throw EPictureError("BMP data is truncated");
    const uint32_t HeaderSize = Le32At(B, 14), DataOffset = Le32At(B, 10);
    if (HeaderSize < 12 || HeaderSize > N - 14 || DataOffset > N) throw EPictureError("BMP data is truncated");
    // The palette ("colours used") follows the header and must fit in the data as well.
    if (HeaderSize >= 40) {
      const uint64_t Colours = Le32At(B, 14 + 32);
      if (14 + uint64_t(HeaderSize) + 4 * Colours > N)
        throw EPictureError("BMP data is corrupt: palette beyond the data");
    }
  } else if (Kind == TPictureFormat::Ico) {
    if (N < 6) throw EPictureError("ICO data is truncated");
    const uint32_t Count = Le16At(B, 4);
    if (Count == 0) throw EPictureError("ICO data is corrupt: no images");
    if (6 + 16 * size_t(Count) > N) throw EPictureError("ICO data is truncated");
    for (uint32_t I = 0; I < Count; ++I) {
      const uint32_t Size = Le32At(B, 6 + 16 * I + 8), Offset = Le32At(B, 6 + 16 * I + 12);
      if (Offset < 6 + 16 * Count) throw EPictureError("ICO data is corrupt: an image overlaps the directory");
      if (Offset >= N || Size > N - Offset) throw EPictureError("ICO data is truncated");
      // The icon module reads a bitmap image's header and palette ("colours used") from the data
      // whatever size the directory gives, and sizes a buffer by the palette: both must fit in the
      // data, and in the image where it says its size. A PNG image has a header of its own.
      if (B.substr(Offset, 4) == "\x89PNG") continue;
      if (N - Offset < 40) throw EPictureError("ICO data is truncated");
      const uint64_t Colours = Le32At(B, Offset + 32);
      if ((Le32At(B, Offset + 16) == 0 && Colours > 256) || 40 + 4 * Colours > N - Offset ||
          (Size >= 40 && 40 + 4 * Colours > Size))
        throw EPictureError("ICO data is corrupt: palette beyond the data");
    }
  }
}

[[noreturn]] void RaiseLoaderError(TPictureFormat Kind, const std::string& Message) {
  if (Message.empty()) throw EPictureError(Format("%s data is corrupt", PictureFormatName(Kind)));
  throw EPictureError(Format("%s data is corrupt: %s", PictureFormatName(Kind), Message));
}

TRasterImage PixbufToRaster(GdkPixbuf* Pixbuf, TPictureFormat Kind) {
  const int Width = gdk_pixbuf_get_width(Pixbuf), Height = gdk_pixbuf_get_height(Pixbuf);
  const int Channels = gdk_pixbuf_get_n_channels(Pixbuf);
  const int Stride = gdk_pixbuf_get_rowstride(Pixbuf);
  if (gdk_pixbuf_get_colorspace(Pixbuf) != GDK_COLORSPACE_RGB || gdk_pixbuf_get_bits_per_sample(Pixbuf) != 8 ||
      (Channels != 3 && Channels != 4))
    throw EPictureError(Format("%s data has an unexpected pixel layout", PictureFormatName(Kind)));
  CheckDecodedSize(Kind, Width, Height);
  TRasterImage Raster(Width, Height);
  const guint8* Pixels = gdk_pixbuf_read_pixels(Pixbuf);
  for (int Y = 0; Y < Height; ++Y) {
    const guint8* P = Pixels + size_t(Y) * size_t(Stride);
    uint32_t* Out = Raster.ScanLine(Y);
    for (int X = 0; X < Width; ++X, P += Channels)
      Out[X] = PremultiplyArgb(Channels == 4 ? P[3] : 255, P[0], P[1], P[2]);
  }
  Raster.SetSource(Kind);
  return Raster;
}

}  // namespace

TPictureInfo ReadPixbufInfo(std::string_view Bytes, TPictureFormat Kind) {
  CheckContainer(Bytes, Kind);
  TSizeGuard Guard;
  Guard.HeaderOnly = true;
  TPixbufLoader Loader(Kind, Guard);
  const bool Ok = Loader.Load(Bytes);
  if (!Guard.Announced) RaiseLoaderError(Kind, Ok ? std::string("no picture size found") : Loader.Message());
  CheckDecodedSize(Kind, Guard.Width, Guard.Height);
  return {Kind, Guard.Width, Guard.Height};
}

TRasterImage DecodeWithPixbuf(std::string_view Bytes, TPictureFormat Kind) {
  CheckContainer(Bytes, Kind);
  TSizeGuard Guard;
  TRowCoverage Coverage;
  // GIF frames may leave parts of the screen to the background and TIFF reports its rows at the
  // end; their modules report truncation themselves.
  const bool CheckRows = Kind == TPictureFormat::Bmp || Kind == TPictureFormat::Ico;
  TPixbufLoader Loader(Kind, Guard, CheckRows ? &Coverage : nullptr);
  const bool Ok = Kind == TPictureFormat::Gif ? Loader.Load(GifUpToFirstImage(Bytes)) : Loader.Load(Bytes);
  if (Guard.Stopped) CheckDecodedSize(Kind, Guard.Width, Guard.Height);
  if (!Ok) RaiseLoaderError(Kind, Loader.Message());
  GdkPixbuf* Pixbuf = Loader.Pixbuf();
  if (!Pixbuf) RaiseLoaderError(Kind, "no picture found");
  if (CheckRows && (Coverage.Rows.empty() || Coverage.Missing > 0))
    throw EPictureError(Format("%s data is truncated", PictureFormatName(Kind)));
  return PixbufToRaster(Pixbuf, Kind);
}

}  // namespace iw
