// Pictures of the platform: rasters, format detection, the loader, stretching and PNG resampling.
#include "platform/Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Files.h"
#include "platform/PictureDecoders.h"

namespace iw {

namespace {

// Larger files are refused before they are read: no picture within the bitmap limit needs them.
constexpr size_t MaxPictureFileBytes = size_t(MaxBitmapBytes);

// A * B / 255 rounded to the nearest integer without a division, for factors up to 255. For 128
// and 128, T is 16512 and the result (64 + 16512) >> 8 = 64, where the exact quotient is 64.25. A
// factor of 255 returns the other one unchanged.
inline uint8_t Mul255(unsigned A, unsigned B) noexcept {
  const unsigned T = A * B + 0x80;
  return uint8_t(((T >> 8) + T) >> 8);
}

// The cast matters where char is signed: byte 0xFF would otherwise widen to -1 and fail the
// comparisons. The index is not checked here, so callers test the length first.
inline uint8_t ByteOf(std::string_view S, size_t I) noexcept {
  return uint8_t(S[I]);
}

// Puts the value together byte by byte, so neither the host's byte order nor the alignment of the
// data matters. I + 3 must lie inside S. The bytes 28 00 00 00 give 40.
inline uint32_t Le32(std::string_view S, size_t I) noexcept {
  return uint32_t(ByteOf(S, I)) | uint32_t(ByteOf(S, I + 1)) << 8 | uint32_t(ByteOf(S, I + 2)) << 16 |
         uint32_t(ByteOf(S, I + 3)) << 24;
}

// The result includes the dot: "a.tar.png" gives ".png". A dot in a folder name does not count, so
// "pics.old/scan" gives an empty view.
std::string_view ExtensionOf(std::string_view FileName) noexcept {
  const size_t Dot = FileName.find_last_of('.');
  if (Dot == std::string_view::npos) return {};
  const size_t Slash = FileName.find_last_of('/');
  if (Slash != std::string_view::npos && Slash > Dot) return {};
  return FileName.substr(Dot);
}

[[noreturn]] void RaiseMetafile() {
  throw EPictureError("Windows metafiles (WMF, EMF) are not supported");
}
[[noreturn]] void RaiseUnknownFormat() {
  throw EPictureError("Unknown picture format");
}

// The lower bound has to be tested here, because IsBitmapSizeAllowed answers true for zero and
// negative sides.
void CheckTargetSize(int Width, int Height) {
  if (Width < 1 || Height < 1) throw EPictureError(Format("Invalid picture size %d x %d", Width, Height));
  if (!IsBitmapSizeAllowed(Width, Height)) RaisePictureTooLarge(TPictureFormat::Unknown, Width, Height);
}

// The source pixels and weights of each target pixel along one axis: area averaging when the
// axis shrinks, bilinear interpolation between pixel centres when it grows or keeps its size.
class TAxisWeights {
 public:
  // The entries of all target pixels lie one after another in FIndex and FWeight; FFirst notes
  // where each pixel's run starts. Both sizes must be at least 1. The weights of one target pixel
  // add up to 1 apart from rounding, so a plain area keeps its colour.
  TAxisWeights(int SourceSize, int TargetSize) {
    FFirst.reserve(size_t(TargetSize) + 1);
    const double Scale = double(SourceSize) / TargetSize;
    for (int D = 0; D < TargetSize; ++D) {
      FFirst.push_back(FIndex.size());
      // Each target pixel covers Scale source pixels, and each source pixel counts by its overlap.
      // From 3 pixels to 2, Scale is 1.5: target 0 covers 0 to 1.5 and takes pixel 0 with weight
      // 2/3 and pixel 1 with 1/3; target 1 takes pixel 1 with 1/3 and pixel 2 with 2/3.
      if (TargetSize < SourceSize) {
        const double Lo = D * Scale, Hi = std::min(double(SourceSize), (D + 1) * Scale);
        for (int S = int(std::floor(Lo)); S < SourceSize && S < Hi; ++S) {
          const double W = (std::min(Hi, S + 1.0) - std::max(Lo, double(S))) / Scale;
          if (W > 0) Add(S, W);
        }
      } else {
        // The half-pixel shifts align pixel centres, and the clamp repeats the edge pixel outside
        // the outermost centres. From 2 pixels to 4, the centres are 0 (clamped from -0.25), 0.25,
        // 0.75 and 1, so target 1 mixes pixels 0 and 1 by 0.75 and 0.25. At equal sizes F is 0 and
        // each pixel is copied with weight 1.
        const double Centre = std::clamp((D + 0.5) * Scale - 0.5, 0.0, double(SourceSize - 1));
        const int I = std::min(int(Centre), SourceSize - 1);
        const double F = Centre - I;
        Add(I, 1 - F);
        if (F > 0 && I + 1 < SourceSize) Add(I + 1, F);
      }
    }
    // One closing offset, so that Last also works for the final target pixel.
    FFirst.push_back(FIndex.size());
  }
  size_t First(int D) const noexcept { return FFirst[size_t(D)]; }
  size_t Last(int D) const noexcept { return FFirst[size_t(D) + 1]; }
  int Index(size_t K) const noexcept { return FIndex[K]; }
  float Weight(size_t K) const noexcept { return FWeight[K]; }

 private:
  void Add(int S, double W) {
    FIndex.push_back(S);
    FWeight.push_back(float(W));
  }
  // TargetSize + 1 offsets into the two lists below, which run in parallel: the entries of target
  // pixel D are First(D) up to, but not including, Last(D).
  std::vector<size_t> FFirst;
  std::vector<int> FIndex;
  std::vector<float> FWeight;
};

// Clamped before narrowing, since a sum that rounds to 256 would otherwise wrap to 0.
inline uint8_t ClampChannel(float V) noexcept {
  return uint8_t(std::clamp(std::lround(V), 0L, 255L));
}

}  // namespace

const char* PictureFormatName(TPictureFormat Kind) noexcept {
  switch (Kind) {
    case TPictureFormat::Png:
      return "PNG";
    case TPictureFormat::Jpeg:
      return "JPEG";
    case TPictureFormat::Gif:
      return "GIF";
    case TPictureFormat::Bmp:
      return "BMP";
    case TPictureFormat::Tiff:
      return "TIFF";
    case TPictureFormat::Ico:
      return "ICO";
    case TPictureFormat::Metafile:
      return "metafile";
    case TPictureFormat::Unknown:
      break;
  }
  return "unknown";
}

// Non-positive sides pass, so a caller that needs a real picture must reject them itself, as
// CheckTargetSize and CheckDecodedSize do.
bool IsBitmapSizeAllowed(int64_t Width, int64_t Height) noexcept {
  if (Width <= 0 || Height <= 0) return true;
  // Dividing first keeps the product of two large sides from overflowing.
  if (Width > MaxBitmapBytes / 4) return false;
  // The quotient is rounded up, which makes this the same as Width * Height * 4 < MaxBitmapBytes.
  // With a limit of 100 bytes and a width of 5, (100 + 19) / 20 is 5: height 4 (80 bytes) passes,
  // while height 5, exactly 100 bytes, does not.
  return Height < (MaxBitmapBytes + Width * 4 - 1) / (Width * 4);
}

// Packs the pixel as 0xAARRGGBB with each colour scaled by alpha: A = 128 and R = 255 store a red
// of 128. The opaque case is a shortcut with the same result.
uint32_t PremultiplyArgb(uint8_t A, uint8_t R, uint8_t G, uint8_t B) noexcept {
  if (A == 255) return 0xFF000000u | uint32_t(R) << 16 | uint32_t(G) << 8 | B;
  return uint32_t(A) << 24 | uint32_t(Mul255(R, A)) << 16 | uint32_t(Mul255(G, A)) << 8 | Mul255(B, A);
}

// Reverses PremultiplyArgb only as far as the stored bytes allow. At alpha 1 a red of 200 is
// stored as 1 and comes back as 255; at alpha 0 the colour is lost and black is returned, which
// also avoids dividing by zero.
void UnpremultiplyArgb(uint32_t Pixel, uint8_t& A, uint8_t& R, uint8_t& G, uint8_t& B) noexcept {
  A = uint8_t(Pixel >> 24);
  const unsigned PR = (Pixel >> 16) & 0xFF, PG = (Pixel >> 8) & 0xFF, PB = Pixel & 0xFF;
  if (A == 255) {
    R = uint8_t(PR), G = uint8_t(PG), B = uint8_t(PB);
  } else if (A == 0) {
    R = G = B = 0;
  } else {
    // Adding A / 2 rounds to the nearest value. The limit of 255 catches pixels whose colour is
    // greater than their alpha.
    R = uint8_t(std::min(255u, (PR * 255 + A / 2) / A));
    G = uint8_t(std::min(255u, (PG * 255 + A / 2) / A));
    B = uint8_t(std::min(255u, (PB * 255 + A / 2) / A));
  }
}

// Unknown stands for sizes that come from no file format, such as a stretch target, so the message
// then names no format.
void RaisePictureTooLarge(TPictureFormat Kind, int64_t Width, int64_t Height) {
  if (Kind == TPictureFormat::Unknown)
    throw EPictureError(Format("Picture is too large (%d x %d pixels)", Width, Height));
  throw EPictureError(Format("%s picture is too large (%d x %d pixels)", PictureFormatName(Kind), Width, Height));
}

void CheckDecodedSize(TPictureFormat Kind, int64_t Width, int64_t Height) {
  if (Width <= 0 || Height <= 0)
    throw EPictureError(Format("%s data is corrupt: invalid size %d x %d", PictureFormatName(Kind), Width, Height));
  if (!IsBitmapSizeAllowed(Width, Height)) RaisePictureTooLarge(Kind, Width, Height);
}

// TRasterImage

TRasterImage::TRasterImage(int Width, int Height, uint32_t Fill) {
  // Must come before the product below: a negative side cast to size_t would become an enormous
  // count.
  CheckTargetSize(Width, Height);
  FPixels.assign(size_t(Width) * size_t(Height), Fill);
  FWidth = Width;
  FHeight = Height;
}

// Only records where the pixels came from and converts nothing. TPicture::Assign derives its
// format from this, and StretchRaster carries it over to its result.
void TRasterImage::SetSource(TPictureFormat Kind, TPngColorType ColorType, int BitDepth) noexcept {
  FSourceFormat = Kind;
  FPngColorType = ColorType;
  FPngBitDepth = BitDepth;
}

// TPngImage conversions (decoding and encoding live beside libpng)

TPngImage TPngImage::FromRaster(const TRasterImage& Raster, bool KeepAlpha) {
  if (Raster.Empty()) throw EPictureError("An empty picture cannot be converted to PNG");
  // Without KeepAlpha the premultiplied colours are written as they are, which amounts to blending
  // onto black: half-transparent red 0x80800000 becomes 128, 0, 0. GraphicToPng blends onto white
  // instead.
  TPngImage Png(Raster.Width(), Raster.Height(), KeepAlpha ? TPngColorType::RGBAlpha : TPngColorType::RGB);
  for (int Y = 0; Y < Raster.Height(); ++Y) {
    const uint32_t* In = Raster.ScanLine(Y);
    uint8_t* Out = Png.Row(Y);
    for (int X = 0; X < Raster.Width(); ++X) {
      if (KeepAlpha) {
        // The function hands out alpha first, while a PNG row stores R, G, B, A, hence the index
        // order.
        UnpremultiplyArgb(In[X], Out[3], Out[0], Out[1], Out[2]);
        Out += 4;
      } else {
        Out[0] = uint8_t(In[X] >> 16), Out[1] = uint8_t(In[X] >> 8), Out[2] = uint8_t(In[X]);
        Out += 3;
      }
    }
  }
  return Png;
}

// An empty image gives an empty raster instead of an exception. Pixels without an alpha channel
// are taken as opaque.
TRasterImage TPngImage::ToRaster() const {
  if (Empty()) return {};
  TRasterImage Raster(FWidth, FHeight);
  for (int Y = 0; Y < FHeight; ++Y) {
    const uint8_t* In = Row(Y);
    uint32_t* Out = Raster.ScanLine(Y);
    for (int X = 0; X < FWidth; ++X, In += FChannels)
      Out[X] = PremultiplyArgb(FChannels == 4 ? In[3] : 255, In[0], In[1], In[2]);
  }
  // The raster's pixels no longer show the PNG's colour type and bit depth, so they are noted
  // beside them.
  Raster.SetSource(TPictureFormat::Png, FColorType, FBitDepth);
  return Raster;
}

// Formats

TPictureFormat DetectPictureFormat(std::string_view B) noexcept {
  // Each test checks N before it reads, because the byte helpers do not, and because an exception
  // from substr would end the program in a noexcept function. The long signatures are tried first,
  // and the looser header patterns of icons and plain metafiles come later.
  const size_t N = B.size();
  if (N >= 8 && B.substr(0, 8) == std::string_view("\x89PNG\r\n\x1A\n", 8)) return TPictureFormat::Png;
  if (N >= 3 && ByteOf(B, 0) == 0xFF && ByteOf(B, 1) == 0xD8 && ByteOf(B, 2) == 0xFF) return TPictureFormat::Jpeg;
  if (N >= 6 && (B.substr(0, 6) == "GIF87a" || B.substr(0, 6) == "GIF89a")) return TPictureFormat::Gif;
  // The lengths are given because these signatures contain a zero byte, at which a plain literal
  // would be cut off.
  if (N >= 4 && (B.substr(0, 4) == std::string_view("II*\0", 4) || B.substr(0, 4) == std::string_view("MM\0*", 4)))
    return TPictureFormat::Tiff;
  // "BM" can also start ordinary text, so the info header's size, which follows the 14-byte file
  // header, must be one of the known ones as well.
  if (N >= 18 && B[0] == 'B' && B[1] == 'M') {
    const uint32_t HeaderSize = Le32(B, 14);
    if (HeaderSize == 12 || HeaderSize == 16 || HeaderSize == 40 || HeaderSize == 52 || HeaderSize == 56 ||
        HeaderSize == 64 || HeaderSize == 108 || HeaderSize == 124)
      return TPictureFormat::Bmp;
  }
  // Icons and cursors: reserved 0, type 1 or 2, at least one entry whose reserved byte is 0.
  if (N >= 22 && ByteOf(B, 0) == 0 && ByteOf(B, 1) == 0 && (ByteOf(B, 2) == 1 || ByteOf(B, 2) == 2) &&
      ByteOf(B, 3) == 0 && (ByteOf(B, 4) | ByteOf(B, 5)) != 0 && ByteOf(B, 9) == 0)
    return TPictureFormat::Ico;
  // Placeable WMF, EMF (record type 1 with " EMF" at offset 40), plain WMF (header of 9 words).
  if (N >= 4 && Le32(B, 0) == 0x9AC6CDD7u) return TPictureFormat::Metafile;
  if (N >= 44 && Le32(B, 0) == 1 && B.substr(40, 4) == " EMF") return TPictureFormat::Metafile;
  // In little-endian words: type 1 or 2, header size 9, version 0x0100 or 0x0300. A file starting
  // 01 00 09 00 00 03 matches.
  if (N >= 6 && (ByteOf(B, 0) == 1 || ByteOf(B, 0) == 2) && ByteOf(B, 1) == 0 && ByteOf(B, 2) == 9 &&
      ByteOf(B, 3) == 0 && ByteOf(B, 4) == 0 && (ByteOf(B, 5) == 1 || ByteOf(B, 5) == 3))
    return TPictureFormat::Metafile;
  return TPictureFormat::Unknown;
}

TPictureFormat PictureFormatForExtension(std::string_view FileName) noexcept {
  const std::string_view Ext = ExtensionOf(FileName);
  if (SameTextAscii(Ext, ".jpg") || SameTextAscii(Ext, ".jpeg")) return TPictureFormat::Jpeg;
  if (SameTextAscii(Ext, ".png")) return TPictureFormat::Png;
  if (SameTextAscii(Ext, ".bmp")) return TPictureFormat::Bmp;
  if (SameTextAscii(Ext, ".gif")) return TPictureFormat::Gif;
  if (SameTextAscii(Ext, ".tif") || SameTextAscii(Ext, ".tiff")) return TPictureFormat::Tiff;
  // Cursors count as icons here just as in DetectPictureFormat, which accepts both type 1 and type
  // 2.
  if (SameTextAscii(Ext, ".ico") || SameTextAscii(Ext, ".cur")) return TPictureFormat::Ico;
  if (SameTextAscii(Ext, ".wmf") || SameTextAscii(Ext, ".emf")) return TPictureFormat::Metafile;
  return TPictureFormat::Unknown;
}

// Judges by the name alone. Metafiles are recognised but left out, because the loader raises an
// error for them.
bool IsSupportedPictureFile(std::string_view FileName) noexcept {
  const TPictureFormat Kind = PictureFormatForExtension(FileName);
  return Kind != TPictureFormat::Unknown && Kind != TPictureFormat::Metafile;
}

// The content wins over the name: JPEG data in "a.png" is treated as JPEG. The extension decides
// only when no signature matches, and that format's decoder then gets the bytes.
TPictureFormat ChoosePictureFormat(std::string_view Bytes, std::string_view FileName) noexcept {
  const TPictureFormat ByContent = DetectPictureFormat(Bytes);
  return ByContent != TPictureFormat::Unknown ? ByContent : PictureFormatForExtension(FileName);
}

TPictureInfo ReadPictureInfo(std::string_view Bytes, std::string_view FileName) {
  const TPictureFormat Kind = ChoosePictureFormat(Bytes, FileName);
  switch (Kind) {
    case TPictureFormat::Png:
      return ReadPngInfo(Bytes);
    case TPictureFormat::Jpeg:
      return ReadJpegInfo(Bytes);
    case TPictureFormat::Gif:
    case TPictureFormat::Bmp:
    case TPictureFormat::Tiff:
    case TPictureFormat::Ico:
      return ReadPixbufInfo(Bytes, Kind);
    case TPictureFormat::Metafile:
      // Does not return, so control cannot fall into the next case.
      RaiseMetafile();
    case TPictureFormat::Unknown:
      break;
  }
  RaiseUnknownFormat();
}

// Chooses the decoder as ReadPictureInfo does, so a new format needs a case in both. Options reach
// only the JPEG decoder.
TRasterImage DecodePicture(std::string_view Bytes, std::string_view FileName, const TDecodeOptions& Options) {
  const TPictureFormat Kind = ChoosePictureFormat(Bytes, FileName);
  switch (Kind) {
    case TPictureFormat::Png:
      return TPngImage::Decode(Bytes).ToRaster();
    case TPictureFormat::Jpeg:
      return DecodeJpeg(Bytes, Options);
    case TPictureFormat::Gif:
    case TPictureFormat::Bmp:
    case TPictureFormat::Tiff:
    case TPictureFormat::Ico:
      return DecodeWithPixbuf(Bytes, Kind);
    case TPictureFormat::Metafile:
      RaiseMetafile();
    case TPictureFormat::Unknown:
      break;
  }
  RaiseUnknownFormat();
}

// Stretching and resampling

TRasterImage StretchRaster(const TRasterImage& Source, int Width, int Height) {
  if (Source.Empty()) throw EPictureError("An empty picture cannot be stretched");
  CheckTargetSize(Width, Height);
  TRasterImage Target(Width, Height);
  Target.SetSource(Source.SourceFormat(), Source.PngColorType(), Source.PngBitDepth());
  const int SW = Source.Width();
  // The weights are worked out once per axis. Each target row then takes two passes: source rows
  // are summed into Acc, and Acc is summed across into target pixels.
  const TAxisWeights Across(SW, Width), Down(Source.Height(), Height);
  // One source-width row of premultiplied channels, summed down the rows that feed a target row.
  std::vector<float> Acc(size_t(SW) * 4);
  for (int Y = 0; Y < Height; ++Y) {
    // Acc is reused for each target row, so the previous sums must go first.
    std::fill(Acc.begin(), Acc.end(), 0.0f);
    for (size_t K = Down.First(Y); K < Down.Last(Y); ++K) {
      const uint32_t* In = Source.ScanLine(Down.Index(K));
      const float W = Down.Weight(K);
      for (int X = 0; X < SW; ++X) {
        const uint32_t P = In[X];
        float* A = &Acc[size_t(X) * 4];
        // The order is alpha, red, green, blue. Because colours are premultiplied, transparent
        // pixels add no tint: opaque red and a clear pixel in equal parts give alpha 128 and red
        // 128, which is still pure red at half opacity.
        A[0] += W * float(P >> 24);
        A[1] += W * float((P >> 16) & 0xFF);
        A[2] += W * float((P >> 8) & 0xFF);
        A[3] += W * float(P & 0xFF);
      }
    }
    uint32_t* Out = Target.ScanLine(Y);
    for (int X = 0; X < Width; ++X) {
      float S[4] = {0, 0, 0, 0};
      for (size_t K = Across.First(X); K < Across.Last(X); ++K) {
        const float* A = &Acc[size_t(Across.Index(K)) * 4];
        const float W = Across.Weight(K);
        for (int C = 0; C < 4; ++C) S[C] += W * A[C];
      }
      // Alpha is rounded first because it is the upper limit for the three colours.
      const uint8_t Alpha = ClampChannel(S[0]);
      // Premultiplied colour never exceeds its alpha, whatever the rounding did.
      Out[X] = uint32_t(Alpha) << 24 | uint32_t(std::min(ClampChannel(S[1]), Alpha)) << 16 |
               uint32_t(std::min(ClampChannel(S[2]), Alpha)) << 8 | std::min(ClampChannel(S[3]), Alpha);
    }
  }
  return Target;
}

void GraphicToPng(const TRasterImage& Graphic, TPngImage& Png) {
  if (Graphic.Empty()) throw EPictureError("An empty picture cannot be converted to PNG");
  // Built apart from Png and moved in at the end, so an exception on the way leaves the caller's
  // picture as it was.
  TPngImage Result(Graphic.Width(), Graphic.Height(), TPngColorType::RGB);
  for (int Y = 0; Y < Graphic.Height(); ++Y) {
    const uint32_t* In = Graphic.ScanLine(Y);
    uint8_t* Out = Result.Row(Y);
    for (int X = 0; X < Graphic.Width(); ++X, Out += 3) {
      // Premultiplied "over" onto opaque white: colour + (255 - alpha).
      const uint32_t P = In[X];
      // Half-transparent red 0x80800000 has Clear = 127 and becomes 255, 127, 127. A fully clear
      // pixel becomes white, and an opaque one keeps its colour.
      const unsigned Clear = 255 - (P >> 24);
      Out[0] = uint8_t(std::min(255u, ((P >> 16) & 0xFF) + Clear));
      Out[1] = uint8_t(std::min(255u, ((P >> 8) & 0xFF) + Clear));
      Out[2] = uint8_t(std::min(255u, (P & 0xFF) + Clear));
    }
  }
  Png = std::move(Result);
}

void StretchGraphicToPng(const TRasterImage& Graphic, TPngImage& Png, int Width, int Height) {
  if (Graphic.Empty()) throw EPictureError("An empty picture cannot be converted to PNG");
  // At the same size there is nothing to resample, so the pixels are only blended onto white.
  if (Width == Graphic.Width() && Height == Graphic.Height()) return GraphicToPng(Graphic, Png);
  // Scaling comes before blending, while the pixels still carry their alpha. StretchRaster also
  // checks the target size.
  GraphicToPng(StretchRaster(Graphic, Width, Height), Png);
}

void ResizePng(TPngImage& Png, int Width, int Height) {
  // The loops below read one byte per channel and three or four channels per pixel, so other
  // layouts are refused.
  if ((Png.ColorType() != TPngColorType::RGB && Png.ColorType() != TPngColorType::RGBAlpha) || Png.BitDepth() != 8 ||
      Png.Empty())
    throw EPictureError("Only COLOR_RGBALPHA and COLOR_RGB formats are supported");
  CheckTargetSize(Width, Height);
  const int SW = Png.Width(), SH = Png.Height(), Channels = Png.Channels();
  TPngImage Target(Width, Height, Channels == 4 ? TPngColorType::RGBAlpha : TPngColorType::RGB);
  for (int Y = 0; Y < Height; ++Y) {
    // Maps target rows onto 0 up to, but not reaching, SH - 1. With 4 source rows and 6 target
    // rows, row 5 falls at 5 * 3 / 6 = 2.5 and mixes rows 2 and 3 equally. Unlike StretchRaster,
    // this mixes at most two rows and two columns even when shrinking.
    const double V = double(Y) * (SH - 1) / Height;
    // The limit on J1 matters for a picture one row high, where J + 1 would lie outside it.
    const int J = Trunc(V), J1 = std::min(J + 1, SH - 1);
    const double FY = V - J;
    const uint8_t* Row0 = Png.Row(J);
    const uint8_t* Row1 = Png.Row(J1);
    uint8_t* Out = Target.Row(Y);
    for (int X = 0; X < Width; ++X) {
      const double U = double(X) * (SW - 1) / Width;
      const int I = Trunc(U), I1 = std::min(I + 1, SW - 1);
      const double FX = U - I;
      // The first digit stands for the column and the second for the row: W10 is the right
      // neighbour, W01 the one below. The four add up to 1.
      const double W00 = (1 - FX) * (1 - FY), W10 = FX * (1 - FY), W01 = (1 - FX) * FY, W11 = FX * FY;
      for (int C = 0; C < Channels; ++C) {
        const double Sum = W00 * Row0[I * Channels + C] + W10 * Row0[I1 * Channels + C] + W01 * Row1[I * Channels + C] +
                           W11 * Row1[I1 * Channels + C];
        *Out++ = uint8_t(std::clamp(Round(Sum), 0, 255));
      }
    }
  }
  // Replaced only now, because Row0 and Row1 point into Png throughout the loop.
  Png = std::move(Target);
}

// TPicture

void TPicture::LoadFromFile(const std::string& FileName, const TDecodeOptions& Options) {
  // The name is passed on because its extension decides the format when the content is not
  // recognised.
  LoadFromBytes(ReadFileBytes(FileName, MaxPictureFileBytes), FileName, Options);
}

void TPicture::LoadFromBytes(std::string_view Bytes, std::string_view FileName, const TDecodeOptions& Options) {
  // A PNG is kept as a TPngImage, and Raster converts it on demand. Decoding finishes before
  // Assign runs, so a decoder's exception leaves the present picture in place.
  if (ChoosePictureFormat(Bytes, FileName) == TPictureFormat::Png)
    Assign(TPngImage::Decode(Bytes));
  else
    Assign(DecodePicture(Bytes, FileName, Options));
}

void TPicture::Assign(TPngImage Png) {
  if (Png.Empty()) return Clear();
  FPng = std::move(Png);
  // Drops the previous picture's raster, which Raster would otherwise go on returning.
  FRaster.reset();
  FFormat = TPictureFormat::Png;
}

void TPicture::Assign(TRasterImage Raster) {
  if (Raster.Empty()) return Clear();
  FPng.reset();
  const TPictureFormat Source = Raster.SourceFormat();
  // With no TPngImage behind it, a raster that came from a PNG is reported as Bmp, as is one of
  // unknown origin. The source is read before the raster is moved away.
  FFormat = Source == TPictureFormat::Unknown || Source == TPictureFormat::Png ? TPictureFormat::Bmp : Source;
  FRaster = std::move(Raster);
}

void TPicture::Clear() noexcept {
  FPng.reset();
  FRaster.reset();
  FFormat = TPictureFormat::Unknown;
}

// Asks the PNG first and does not cause a conversion; an empty picture answers 0.
int TPicture::Width() const noexcept {
  return FPng ? FPng->Width() : FRaster ? FRaster->Width() : 0;
}

int TPicture::Height() const noexcept {
  return FPng ? FPng->Height() : FRaster ? FRaster->Height() : 0;
}

const TRasterImage& TPicture::Raster() const {
  // Converts on first use and keeps the result, so this const method may write to FRaster. An
  // empty picture gets an empty raster. The returned reference lasts only until the next Assign or
  // Clear.
  if (!FRaster) FRaster = FPng ? FPng->ToRaster() : TRasterImage();
  return *FRaster;
}

}  // namespace iw
