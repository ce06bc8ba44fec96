// Small picture files made in memory for tests: JPEG (libjpeg), PNG (libpng), and GIF, BMP, ICO and
// TIFF written byte by byte, plus EXIF and JFIF segments to splice into JPEGs. Header-only; a test
// program that includes it links libjpeg and libpng through the platform layer.
#pragma once

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace iwtest {

struct TRgba {
  uint8_t R = 0, G = 0, B = 0, A = 255;
  bool operator==(const TRgba&) const = default;
};

using TPixelFn = std::function<TRgba(int X, int Y)>;

// Blocks of 8 x 8 pixels, each block its own colour, so that turns and mirrors are told apart and
// JPEG compression keeps each block nearly flat.
inline TRgba BlockPattern(int X, int Y) {
  const int BX = X / 8, BY = Y / 8;
  return {uint8_t(40 + 50 * (BX % 5)), uint8_t(30 + 60 * (BY % 4)), uint8_t((BX * 7 + BY * 13) % 4 * 60 + 20), 255};
}

inline void PutBe16(std::string& S, unsigned V) {
  S += char(V >> 8), S += char(V & 0xFF);
}
inline void PutLe16(std::string& S, unsigned V) {
  S += char(V & 0xFF), S += char(V >> 8);
}
inline void PutLe32(std::string& S, uint32_t V) {
  PutLe16(S, V & 0xFFFF), PutLe16(S, V >> 16);
}
inline void PutBe32(std::string& S, uint32_t V) {
  PutBe16(S, V >> 16), PutBe16(S, V & 0xFFFF);
}

// JPEG

struct TJpegOptions {
  int Quality = 95;
  bool Jfif = true;
  bool Progressive = false;
  bool Grayscale = false;
  bool Cmyk = false;  // Adobe CMYK (inverted inks), as Photoshop writes it
};

inline std::string MakeJpeg(int W, int H, const TPixelFn& Pixel, const TJpegOptions& O = {}) {
  jpeg_compress_struct C{};
  jpeg_error_mgr E{};
  C.err = jpeg_std_error(&E);
  jpeg_create_compress(&C);
  unsigned char* Out = nullptr;
  unsigned long OutSize = 0;
  jpeg_mem_dest(&C, &Out, &OutSize);
  C.image_width = JDIMENSION(W);
  C.image_height = JDIMENSION(H);
  C.input_components = O.Grayscale ? 1 : O.Cmyk ? 4 : 3;
  C.in_color_space = O.Grayscale ? JCS_GRAYSCALE : O.Cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&C);
  jpeg_set_quality(&C, O.Quality, TRUE);
  C.write_JFIF_header = O.Jfif ? TRUE : FALSE;
  if (O.Cmyk) C.write_Adobe_marker = TRUE;
  // 4:4:4, so that lossless turns by other tools line up block for block.
  for (int I = 0; I < C.num_components; ++I) C.comp_info[I].h_samp_factor = C.comp_info[I].v_samp_factor = 1;
  if (O.Progressive) jpeg_simple_progression(&C);
  jpeg_start_compress(&C, TRUE);
  std::vector<uint8_t> Row(size_t(W) * size_t(C.input_components));
  while (C.next_scanline < C.image_height) {
    const int Y = int(C.next_scanline);
    for (int X = 0; X < W; ++X) {
      const TRgba P = Pixel(X, Y);
      uint8_t* D = &Row[size_t(X) * size_t(C.input_components)];
      if (O.Grayscale) {
        D[0] = P.G;
      } else if (O.Cmyk) {
        // Adobe stores inverted inks: 255 is no ink. Black ink only where all three are dark.
        const uint8_t K = std::max({P.R, P.G, P.B});
        D[0] = K ? uint8_t(P.R * 255 / K) : 0, D[1] = K ? uint8_t(P.G * 255 / K) : 0;
        D[2] = K ? uint8_t(P.B * 255 / K) : 0, D[3] = K;
      } else {
        D[0] = P.R, D[1] = P.G, D[2] = P.B;
      }
    }
    JSAMPROW R = Row.data();
    jpeg_write_scanlines(&C, &R, 1);
  }
  jpeg_finish_compress(&C);
  std::string Result(reinterpret_cast<const char*>(Out), OutSize);
  jpeg_destroy_compress(&C);
  std::free(Out);
  return Result;
}

// The offset after SOI and every APP0 segment that follows it, where an EXIF segment belongs.
inline size_t AfterApp0Segments(const std::string& Jpeg) {
  size_t Pos = 2;
  while (Pos + 4 <= Jpeg.size() && uint8_t(Jpeg[Pos]) == 0xFF && uint8_t(Jpeg[Pos + 1]) == 0xE0)
    Pos += 2 + (size_t(uint8_t(Jpeg[Pos + 2])) << 8 | uint8_t(Jpeg[Pos + 3]));
  return Pos;
}

inline std::string Segment(uint8_t Marker, const std::string& Body) {
  std::string S("\xFF", 1);
  S += char(Marker);
  PutBe16(S, unsigned(Body.size() + 2));
  return S + Body;
}

struct TExifOptions {
  bool BigEndian = false;
  // Entries of other tags written before the orientation tag.
  int EntriesBefore = 2;
  // Offset of the first directory from the start of the TIFF header (8 follows it directly).
  uint32_t DirectoryOffset = 8;
  uint16_t Type = 3;  // SHORT
};

// An APP1 segment with EXIF data whose first directory holds Orientation (none when 0).
inline std::string ExifSegment(int Orientation, const TExifOptions& O = {}) {
  std::string T = O.BigEndian ? std::string("MM") : std::string("II");
  auto U16 = [&](unsigned V) { O.BigEndian ? PutBe16(T, V) : PutLe16(T, V); };
  auto U32 = [&](uint32_t V) { O.BigEndian ? PutBe32(T, V) : PutLe32(T, V); };
  U16(42);
  U32(O.DirectoryOffset);
  T.resize(O.DirectoryOffset, '\0');
  const int Count = O.EntriesBefore + (Orientation ? 1 : 0);
  U16(unsigned(Count));
  for (int I = 0; I < O.EntriesBefore; ++I) {
    U16(0x0100 + unsigned(I) % 0x12);  // tags below the orientation's, as directories are sorted
    U16(3);
    U32(1);
    U16(7);  // SHORT in the first half of the value field
    U16(0);
  }
  if (Orientation) {
    U16(0x0112);
    U16(O.Type);
    U32(1);
    if (O.Type == 4) {
      U32(uint32_t(Orientation));
    } else {
      U16(unsigned(Orientation));
      U16(0);
    }
  }
  U32(0);  // no further directory
  return Segment(0xE1, std::string("Exif\0\0", 6) + T);
}

inline std::string InsertAfterApp0(const std::string& Jpeg, const std::string& Segment) {
  const size_t Pos = AfterApp0Segments(Jpeg);
  return Jpeg.substr(0, Pos) + Segment + Jpeg.substr(Pos);
}

// A JFIF APP0 segment with an RGB thumbnail of W x H pixels.
inline std::string JfifSegmentWithThumbnail(int W, int H) {
  std::string B("JFIF\0", 5);
  B += char(1), B += char(2), B += char(0);  // version 1.02, no units
  PutBe16(B, 1), PutBe16(B, 1);
  B += char(W), B += char(H);
  for (int I = 0; I < W * H; ++I) B += char(I % 251), B += char(I % 241), B += char(I % 239);
  return Segment(0xE0, B);
}

// Replaces the JPEG's APP0 segments with Segment (which goes right after SOI).
inline std::string ReplaceApp0(const std::string& Jpeg, const std::string& App0) {
  return Jpeg.substr(0, 2) + App0 + Jpeg.substr(AfterApp0Segments(Jpeg));
}

// Sets the size in the JPEG's SOF0 or SOF2 header.
inline std::string PatchJpegSize(std::string Jpeg, int W, int H) {
  for (size_t I = 2; I + 9 < Jpeg.size(); ++I) {
    if (uint8_t(Jpeg[I]) == 0xFF && (uint8_t(Jpeg[I + 1]) == 0xC0 || uint8_t(Jpeg[I + 1]) == 0xC2)) {
      Jpeg[I + 5] = char(H >> 8), Jpeg[I + 6] = char(H & 0xFF);
      Jpeg[I + 7] = char(W >> 8), Jpeg[I + 8] = char(W & 0xFF);
      return Jpeg;
    }
  }
  throw std::runtime_error("no SOF segment");
}

// PNG

inline uint32_t Crc32(const uint8_t* P, size_t N, uint32_t Crc = 0) {
  Crc = ~Crc;
  for (size_t I = 0; I < N; ++I) {
    Crc ^= P[I];
    for (int K = 0; K < 8; ++K) Crc = (Crc >> 1) ^ (0xEDB88320u & (0u - (Crc & 1)));
  }
  return ~Crc;
}

// Sets the size in a PNG's IHDR chunk and repairs its CRC.
inline std::string PatchPngSize(std::string Png, uint32_t W, uint32_t H) {
  std::string Size;
  PutBe32(Size, W), PutBe32(Size, H);
  Png.replace(16, 8, Size);
  const uint32_t Crc = Crc32(reinterpret_cast<const uint8_t*>(Png.data()) + 12, 17);
  std::string C;
  PutBe32(C, Crc);
  Png.replace(29, 4, C);
  return Png;
}

struct TPngSampleFormat {
  int ColorType = PNG_COLOR_TYPE_RGB;
  int BitDepth = 8;
  bool Interlaced = false;
  std::vector<TRgba> Palette;  // for palette images; alpha below 255 goes to tRNS
  int TransparentGrey = -1;    // tRNS of a grey image
};

// Rows: raw samples at the format's bit depth (packed, big-endian for 16 bits).
inline std::string MakePngRaw(int W, int H, const TPngSampleFormat& Fmt,
                              const std::vector<std::vector<uint8_t>>& Rows) {
  std::string Out;
  png_structp P = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop I = png_create_info_struct(P);
  std::vector<png_bytep> RowPtrs;
  for (auto& R : Rows) RowPtrs.push_back(const_cast<png_bytep>(R.data()));
  std::vector<png_color> Pal;
  std::vector<png_byte> Trans;
  for (auto& C : Fmt.Palette) Pal.push_back({C.R, C.G, C.B}), Trans.push_back(C.A);
  png_color_16 TransGrey{};
  if (setjmp(png_jmpbuf(P))) {
    png_destroy_write_struct(&P, &I);
    throw std::runtime_error("libpng failed writing a test picture");
  }
  png_set_write_fn(
      P, &Out,
      [](png_structp S, png_bytep D, size_t N) {
        static_cast<std::string*>(png_get_io_ptr(S))->append(reinterpret_cast<char*>(D), N);
      },
      nullptr);
  png_set_IHDR(P, I, png_uint_32(W), png_uint_32(H), Fmt.BitDepth, Fmt.ColorType,
               Fmt.Interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!Pal.empty()) {
    png_set_PLTE(P, I, Pal.data(), int(Pal.size()));
    png_set_tRNS(P, I, Trans.data(), int(Trans.size()), nullptr);
  }
  if (Fmt.TransparentGrey >= 0) {
    TransGrey.gray = png_uint_16(Fmt.TransparentGrey);
    png_set_tRNS(P, I, nullptr, 0, &TransGrey);
  }
  png_write_info(P, I);
  png_write_image(P, RowPtrs.data());
  png_write_end(P, nullptr);
  png_destroy_write_struct(&P, &I);
  return Out;
}

// GIF with a palette of up to 4 colours; Index gives each pixel's palette entry. Every pixel is a
// literal LZW code with a clear code after each pair, so the code width stays 3 bits.
inline std::string MakeGif(int W, int H, const std::vector<TRgba>& Palette, const std::function<int(int, int)>& Index) {
  std::string G = "GIF89a";
  PutLe16(G, unsigned(W)), PutLe16(G, unsigned(H));
  G += char(0x81), G += char(0), G += char(0);  // global table of 4 entries
  for (int I = 0; I < 4; ++I) {
    const TRgba C = I < int(Palette.size()) ? Palette[size_t(I)] : TRgba{};
    G += char(C.R), G += char(C.G), G += char(C.B);
  }
  G += char(0x2C);
  PutLe16(G, 0), PutLe16(G, 0), PutLe16(G, unsigned(W)), PutLe16(G, unsigned(H));
  G += char(0);
  G += char(2);  // minimum code size
  std::string Data;
  uint32_t Bits = 0;
  int NBits = 0;
  auto Emit = [&](unsigned Code) {
    Bits |= Code << NBits;
    NBits += 3;
    while (NBits >= 8) Data += char(Bits & 0xFF), Bits >>= 8, NBits -= 8;
  };
  int InPair = 0;
  Emit(4);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      Emit(unsigned(Index(X, Y)));
      if (++InPair == 2) Emit(4), InPair = 0;
    }
  Emit(5);
  if (NBits) Data += char(Bits & 0xFF);
  for (size_t I = 0; I < Data.size(); I += 255) {
    const size_t N = std::min<size_t>(255, Data.size() - I);
    G += char(N);
    G += Data.substr(I, N);
  }
  G += char(0);
  G += char(0x3B);
  return G;
}

// 24-bit bottom-up BMP.
inline std::string MakeBmp(int W, int H, const TPixelFn& Pixel) {
  const uint32_t RowBytes = uint32_t((W * 3 + 3) / 4 * 4);
  std::string B = "BM";
  PutLe32(B, 54 + RowBytes * uint32_t(H));
  PutLe32(B, 0), PutLe32(B, 54);
  PutLe32(B, 40), PutLe32(B, uint32_t(W)), PutLe32(B, uint32_t(H));
  PutLe16(B, 1), PutLe16(B, 24);
  PutLe32(B, 0), PutLe32(B, RowBytes * uint32_t(H)), PutLe32(B, 2835), PutLe32(B, 2835), PutLe32(B, 0), PutLe32(B, 0);
  for (int Y = H - 1; Y >= 0; --Y) {
    std::string Row;
    for (int X = 0; X < W; ++X) {
      const TRgba P = Pixel(X, Y);
      Row += char(P.B), Row += char(P.G), Row += char(P.R);
    }
    Row.resize(RowBytes, '\0');
    B += Row;
  }
  return B;
}

// An icon with one 32-bit BGRA entry (straight alpha) and an empty AND mask.
inline std::string MakeIco(int W, int H, const TPixelFn& Pixel) {
  const uint32_t MaskRow = uint32_t((W + 31) / 32 * 4);
  const uint32_t ImageBytes = 40 + uint32_t(W * H * 4) + MaskRow * uint32_t(H);
  std::string I;
  PutLe16(I, 0), PutLe16(I, 1), PutLe16(I, 1);
  I += char(W & 0xFF), I += char(H & 0xFF), I += char(0), I += char(0);
  PutLe16(I, 1), PutLe16(I, 32), PutLe32(I, ImageBytes), PutLe32(I, 22);
  PutLe32(I, 40), PutLe32(I, uint32_t(W)), PutLe32(I, uint32_t(H * 2));
  PutLe16(I, 1), PutLe16(I, 32);
  PutLe32(I, 0), PutLe32(I, uint32_t(W * H * 4)), PutLe32(I, 0), PutLe32(I, 0), PutLe32(I, 0), PutLe32(I, 0);
  for (int Y = H - 1; Y >= 0; --Y)
    for (int X = 0; X < W; ++X) {
      const TRgba P = Pixel(X, Y);
      I += char(P.B), I += char(P.G), I += char(P.R), I += char(P.A);
    }
  I += std::string(size_t(MaskRow) * size_t(H), '\0');
  return I;
}

// Little-endian, uncompressed 8-bit RGB TIFF in one strip.
inline std::string MakeTiff(int W, int H, const TPixelFn& Pixel) {
  const uint16_t Entries = 10;
  const uint32_t IfdSize = 2 + Entries * 12 + 4;
  const uint32_t BitsAt = 8 + IfdSize, DataAt = BitsAt + 6;
  const uint32_t DataBytes = uint32_t(W * H * 3);
  std::string T("II*\0", 4);
  PutLe32(T, 8);
  PutLe16(T, Entries);
  auto Entry = [&](unsigned Tag, unsigned Type, uint32_t Count, uint32_t Value) {
    PutLe16(T, Tag), PutLe16(T, Type), PutLe32(T, Count);
    if (Type == 3 && Count == 1)
      PutLe16(T, Value), PutLe16(T, 0);
    else
      PutLe32(T, Value);
  };
  Entry(256, 4, 1, uint32_t(W));
  Entry(257, 4, 1, uint32_t(H));
  Entry(258, 3, 3, BitsAt);
  Entry(259, 3, 1, 1);
  Entry(262, 3, 1, 2);
  Entry(273, 4, 1, DataAt);
  Entry(277, 3, 1, 3);
  Entry(278, 4, 1, uint32_t(H));
  Entry(279, 4, 1, DataBytes);
  Entry(284, 3, 1, 1);
  PutLe32(T, 0);
  PutLe16(T, 8), PutLe16(T, 8), PutLe16(T, 8);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      const TRgba P = Pixel(X, Y);
      T += char(P.R), T += char(P.G), T += char(P.B);
    }
  return T;
}

}  // namespace iwtest
