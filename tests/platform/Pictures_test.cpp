// Picture decoding, PNG encoding, size limits, stretching and PNG resampling.
#include "platform/Pictures.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <chrono>
#include <climits>

#include "PictureSamples.h"
#include "TestKit.h"
#include "platform/Files.h"

using namespace iw;
using iwtest::TRgba;

namespace {

// Raster pixels are premultiplied, so they are converted back before they are compared with the
// straight colours of the samples. At low alpha this loses precision, because several straight
// colours share one premultiplied value.
TRgba StraightAt(const TRasterImage& R, int X, int Y) {
  TRgba C;
  UnpremultiplyArgb(R.Pixel(X, Y), C.A, C.R, C.G, C.B);
  return C;
}

// The byte offset relies on samples of one byte and on three or four channels, which is what a
// decoded image holds whatever the colour type of its file. Without an alpha channel the pixel
// counts as opaque, so RGB and RGBA results can be compared with the same expected colour.
TRgba PngAt(const TPngImage& P, int X, int Y) {
  const uint8_t* S = P.Row(Y) + X * P.Channels();
  return {S[0], S[1], S[2], P.HasAlpha() ? S[3] : uint8_t(255)};
}

// The differences are taken as int, so 10 against 250 gives 240 and not a wrapped byte. Alpha
// counts like a colour, so a pixel that wrongly became transparent is caught too.
int MaxDifference(TRgba A, TRgba B) {
  return std::max({std::abs(A.R - B.R), std::abs(A.G - B.G), std::abs(A.B - B.B), std::abs(A.A - B.A)});
}

// The message of the EPictureError that Fn raises ("" when it raises none).
template <class TFn>
std::string PictureErrorOf(TFn&& Fn) {
  // Errors of another type, such as EFileError for a missing file, are not caught here and fail
  // the calling test instead of passing as a picture error.
  try {
    Fn();
  } catch (const EPictureError& E) {
    return E.Message;
  }
  return "";
}

// Fills the image with samples that depend on the position, so that swapped rows, columns or
// channels show up in a comparison. With alpha, pixel (1, 0) is 37, 0, 1 with alpha 29, and pixel
// (0, 0) is fully transparent.
TPngImage MakePngImage(int W, int H, bool Alpha) {
  TPngImage P(W, H, Alpha ? TPngColorType::RGBAlpha : TPngColorType::RGB);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      uint8_t* S = P.Row(Y) + X * P.Channels();
      // The casts wrap on purpose: at X = 7, Y = 0 the red value 259 is stored as 3.
      S[0] = uint8_t(X * 37 + Y), S[1] = uint8_t(Y * 51), S[2] = uint8_t(X ^ Y);
      // Colour under zero or low alpha must survive: PNG stores straight alpha.
      if (Alpha) S[3] = uint8_t((X + Y * W) * 29);
    }
  return P;
}

struct TSample {
  const char* Name;
  TPictureFormat Format;
  std::string Bytes;
};

// Gives one 24 x 16 file for each decoder, and two for JPEG. Other tests rely on this size, on the
// doubled coordinates of Pattern and on the order of the GIF palette; whoever changes one of them
// here must change it in EachFormatDecodesToItsPixels as well.
std::vector<TSample> SamplesOfEachFormat() {
  const auto Pattern = [](int X, int Y) { return iwtest::BlockPattern(X * 2, Y * 2); };
  std::vector<TRgba> Pal{{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  return {
      {"png", TPictureFormat::Png, MakePngImage(24, 16, true).Encode()},
      {"jpeg", TPictureFormat::Jpeg, iwtest::MakeJpeg(24, 16, Pattern)},
      {"progressive jpeg", TPictureFormat::Jpeg, iwtest::MakeJpeg(24, 16, Pattern, {.Progressive = true})},
      {"gif", TPictureFormat::Gif, iwtest::MakeGif(24, 16, Pal, [](int X, int Y) { return (X / 4 + Y / 4) % 4; })},
      {"bmp", TPictureFormat::Bmp, iwtest::MakeBmp(24, 16, Pattern)},
      {"ico", TPictureFormat::Ico, iwtest::MakeIco(24, 16, Pattern)},
      {"tiff", TPictureFormat::Tiff, iwtest::MakeTiff(24, 16, Pattern)},
  };
}

}  // namespace

// The limit counts four bytes a pixel and is itself refused: 16384 x 12288 x 4 is 805306368, while
// one row less passes. The INT_MAX and INT64_MAX rows make sure that the multiplication cannot
// overflow into a small, allowed number. An empty size is within the limit.
TEST(Pictures, BitmapSizeLimit) {
  struct {
    int64_t W, H;
    bool Allowed;
  } Cases[] = {
      {16384, 12288, false},  // exactly 805306368 bytes
      {16384, 12287, true},  {10000, 10000, true},      {20000, 20000, false}, {1, 201326591, true},
      {1, 201326592, false}, {INT_MAX, INT_MAX, false}, {INT64_MAX, 2, false}, {0, 5, true},
  };
  for (auto& C : Cases) EXPECT_EQ(IsBitmapSizeAllowed(C.W, C.H), C.Allowed) << C.W << " x " << C.H;
}

// The first bytes decide, and the file name is asked only when they are not recognised. Its
// extension is compared without regard to case and taken from the last path component, so
// "folder.png/file" has none.
TEST(Pictures, FormatByContentAndByExtension) {
  struct {
    // Samples with zero bytes inside are built with an explicit length, because a plain literal
    // would end at the first zero.
    std::string Bytes;
    const char* FileName;
    TPictureFormat Expected;
  } Cases[] = {
      {MakePngImage(2, 2, false).Encode(), "a.jpg", TPictureFormat::Png},  // content wins over the extension
      {iwtest::MakeJpeg(8, 8, iwtest::BlockPattern), "", TPictureFormat::Jpeg},
      {"GIF89a....", "", TPictureFormat::Gif},
      {std::string("II*\0\x08\0\0\0", 8), "", TPictureFormat::Tiff},
      {std::string("MM\0*\0\0\0\x08", 8), "", TPictureFormat::Tiff},
      {iwtest::MakeBmp(2, 2, iwtest::BlockPattern), "", TPictureFormat::Bmp},
      {iwtest::MakeIco(2, 2, iwtest::BlockPattern), "", TPictureFormat::Ico},
      {std::string("\xD7\xCD\xC6\x9A\0\0", 6), "", TPictureFormat::Metafile},
      {std::string("\x01\0\x09\0\0\x03\0\0", 8), "", TPictureFormat::Metafile},
      {"unknown bytes", "photo.JPEG", TPictureFormat::Jpeg},
      {"unknown bytes", "scan.Tif", TPictureFormat::Tiff},
      {"unknown bytes", "drawing.emf", TPictureFormat::Metafile},
      {"unknown bytes", "folder.png/file", TPictureFormat::Unknown},
      {"", "noext", TPictureFormat::Unknown},
  };
  for (auto& C : Cases) {
    SCOPED_TRACE(C.FileName);
    EXPECT_EQ(ChoosePictureFormat(C.Bytes, C.FileName), C.Expected);
  }
  EXPECT_TRUE(IsSupportedPictureFile("a.ICO"));
  EXPECT_TRUE(IsSupportedPictureFile("a.jpeg"));
  // A metafile is recognised as a format of its own but is not a supported picture, so loading it
  // can name the real reason.
  EXPECT_FALSE(IsSupportedPictureFile("a.wmf"));
  EXPECT_FALSE(IsSupportedPictureFile("a.svg"));
}

TEST(Pictures, PngRoundTripKeepsEverySample) {
  for (bool Alpha : {false, true}) {
    SCOPED_TRACE(Alpha ? "RGBA" : "RGB");
    // The odd width gives RGB rows of 111 bytes, not a multiple of four, so a mix-up between
    // packed and padded rows cannot go unnoticed.
    const TPngImage Original = MakePngImage(37, 19, Alpha);
    const std::string Bytes = Original.Encode();
    const TPngImage Decoded = TPngImage::Decode(Bytes);
    EXPECT_EQ(Decoded.ColorType(), Alpha ? TPngColorType::RGBAlpha : TPngColorType::RGB);
    EXPECT_EQ(Decoded.BitDepth(), 8);
    EXPECT_EQ(Decoded.Width(), 37);
    EXPECT_EQ(Decoded.Height(), 19);
    EXPECT_EQ(Decoded.Samples(), Original.Samples());

    // Another decoder reads the same samples.
    GdkPixbufLoader* Loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    ASSERT_TRUE(Loader);
    ASSERT_TRUE(gdk_pixbuf_loader_write(Loader, reinterpret_cast<const guchar*>(Bytes.data()), Bytes.size(), nullptr));
    ASSERT_TRUE(gdk_pixbuf_loader_close(Loader, nullptr));
    GdkPixbuf* Pixbuf = gdk_pixbuf_loader_get_pixbuf(Loader);
    ASSERT_EQ(gdk_pixbuf_get_n_channels(Pixbuf), Alpha ? 4 : 3);
    const guint8* Pixels = gdk_pixbuf_read_pixels(Pixbuf);
    // Compared row by row, because the pixbuf may pad its rows (111 bytes to 112) while the PNG
    // image is read through its own row pointers.
    for (int Y = 0; Y < 19; ++Y)
      ASSERT_EQ(0, std::memcmp(Pixels + Y * gdk_pixbuf_get_rowstride(Pixbuf), Original.Row(Y), Original.RowBytes()));
    // The pixbuf belongs to the loader and is not released separately. Its pixels may not be read
    // after this.
    g_object_unref(Loader);
  }
}

TEST(Pictures, PngFileRoundTripAndPictureLoading) {
  iwtest::TTempDir Dir;
  const TPngImage Original = MakePngImage(5, 4, true);
  Original.SaveToFile(Dir.File("a.png"));
  EXPECT_EQ(TPngImage::LoadFromFile(Dir.File("a.png")).Samples(), Original.Samples());

  TPicture Picture;
  Picture.LoadFromFile(Dir.File("a.png"));
  ASSERT_TRUE(Picture.Png());
  EXPECT_EQ(Picture.Format(), TPictureFormat::Png);
  EXPECT_EQ(Picture.Png()->Samples(), Original.Samples());
  EXPECT_EQ(Picture.Raster().Width(), 5);
  EXPECT_EQ(Picture.Raster().SourceFormat(), TPictureFormat::Png);
  // The picture keeps the PNG with its straight samples and a premultiplied raster beside it.
  // Pixel (1, 0) is 37, 0, 1 with alpha 29 in the PNG; in the raster its red is 37 x 29 / 255,
  // about 4.
  const TRgba P = PngAt(Original, 1, 0);
  EXPECT_EQ(Picture.Raster().Pixel(1, 0), PremultiplyArgb(P.A, P.R, P.G, P.B));

  // A failed load leaves the picture as it was.
  iwtest::WriteFile(Dir.File("bad.jpg"), "this is not a picture");
  // The content matches no signature, so the extension picks the JPEG decoder, and that one
  // reports the error. The next line differs: a file that cannot be read raises EFileError, not a
  // picture error.
  EXPECT_EQ(PictureErrorOf([&] { Picture.LoadFromFile(Dir.File("bad.jpg")); }),
            "JPEG data is corrupt: no JPEG signature");
  EXPECT_THROW(Picture.LoadFromFile(Dir.File("missing.png")), EFileError);
  EXPECT_EQ(Picture.Format(), TPictureFormat::Png);
  EXPECT_EQ(Picture.Width(), 5);
}

TEST(Pictures, PngOfOtherColourTypesIsWidenedToEightBitRgb) {
  using iwtest::TPngSampleFormat;
  struct TCase {
    const char* Name;
    TPngSampleFormat Fmt;
    // The rows are given as they are packed in the file. One-bit grey puts the leftmost pixel in
    // the highest bit, so 0x80 makes (0, 0) white and 0x40 in the second row makes (1, 1) white.
    // Sixteen-bit samples have their high byte first, and that is the one kept: 0x12 0x34 becomes
    // 0x12.
    std::vector<std::vector<uint8_t>> Rows;  // 2 x 2 pixels
    TRgba First, Last;                       // pixels (0, 0) and (1, 1)
    // Four when the file has an alpha channel or a tRNS chunk, otherwise three. A grey value named
    // by tRNS keeps its colour and gets alpha 0, as 7 does in the third case.
    int Channels;
  } Cases[] = {
      {"palette with tRNS",
       {PNG_COLOR_TYPE_PALETTE, 8, false, {{10, 20, 30, 255}, {200, 100, 50, 0}}, -1},
       {{0, 1}, {1, 0}},
       {10, 20, 30, 255},
       {10, 20, 30, 255},
       4},
      {"grey 1-bit",
       {PNG_COLOR_TYPE_GRAY, 1, false, {}, -1},
       {{0x80}, {0x40}},
       {255, 255, 255, 255},
       {255, 255, 255, 255},
       3},
      {"grey with tRNS", {PNG_COLOR_TYPE_GRAY, 8, false, {}, 7}, {{7, 9}, {9, 7}}, {7, 7, 7, 0}, {7, 7, 7, 0}, 4},
      {"grey+alpha 16-bit",
       {PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, {}, -1},
       {{0x12, 0x34, 0xFF, 0xFF, 0, 0, 0, 0}, {0, 0, 0, 0, 0xFF, 0xFF, 0x80, 0x00}},
       {0x12, 0x12, 0x12, 255},
       {255, 255, 255, 0x80},
       4},
      {"RGB 16-bit interlaced",
       {PNG_COLOR_TYPE_RGB, 16, true, {}, -1},
       {{0xFF, 0xFF, 0, 0, 0x80, 0x00, 1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12, 0x10, 0x00, 0x20, 0x00, 0x30, 0x00}},
       {255, 0, 128, 255},
       {0x10, 0x20, 0x30, 255},
       3},
  };
  for (auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TPngImage Png = TPngImage::Decode(iwtest::MakePngRaw(2, 2, C.Fmt, C.Rows));
    // Colour type and bit depth still describe the file, although the samples have been widened.
    // The refusal by ResizePng below depends on that: the 16-bit RGB case is turned down in spite
    // of its RGB colour type.
    EXPECT_EQ(int(Png.ColorType()), C.Fmt.ColorType);
    EXPECT_EQ(Png.BitDepth(), C.Fmt.BitDepth);
    EXPECT_EQ(Png.Channels(), C.Channels);
    EXPECT_EQ(PngAt(Png, 0, 0), C.First);
    EXPECT_EQ(PngAt(Png, 1, 1), C.Last);
    // Only 8-bit RGB and RGBA can be resampled.
    EXPECT_EQ(PictureErrorOf([&] {
                // ResizePng changes its argument in place, so it works on a copy.
                TPngImage Copy = Png;
                ResizePng(Copy, 4, 4);
              }),
              "Only COLOR_RGBALPHA and COLOR_RGB formats are supported");
  }
}

TEST(Pictures, RasterIsPremultipliedLikeCairo) {
  EXPECT_EQ(PremultiplyArgb(255, 1, 2, 3), 0xFF010203u);
  // Each colour is multiplied by alpha / 255 and rounded: 128 x 128 / 255 is 64.25 and gives 0x40.
  // On the way back 64 x 255 / 128 is 127.5 and must round up to 128 for the colour to return
  // unchanged.
  EXPECT_EQ(PremultiplyArgb(128, 255, 128, 0), 0x80804000u);
  EXPECT_EQ(PremultiplyArgb(0, 255, 255, 255), 0u);
  TRgba C;
  UnpremultiplyArgb(0x80804000u, C.A, C.R, C.G, C.B);
  EXPECT_EQ(C, (TRgba{255, 128, 0, 128}));

  TPngImage Png(2, 1, TPngColorType::RGBAlpha);
  // The second pixel has colour under zero alpha. The PNG may hold that, but in the raster it
  // becomes plain 0, so its colour cannot be recovered from there.
  const uint8_t Samples[] = {255, 128, 0, 128, 9, 9, 9, 0};
  std::memcpy(Png.Row(0), Samples, 8);
  const TRasterImage Raster = Png.ToRaster();
  EXPECT_EQ(Raster.Stride(), 8);
  EXPECT_EQ(Raster.Pixel(0, 0), 0x80804000u);
  EXPECT_EQ(Raster.Pixel(1, 0), 0u);
  EXPECT_EQ(Raster.PngColorType(), TPngColorType::RGBAlpha);
  EXPECT_EQ(PngAt(TPngImage::FromRaster(Raster, true), 0, 0), (TRgba{255, 128, 0, 128}));
  EXPECT_EQ(TPngImage::FromRaster(Raster, false).ColorType(), TPngColorType::RGB);
}

TEST(Pictures, EachFormatDecodesToItsPixels) {
  // Must stay the same function as in SamplesOfEachFormat, which drew the files.
  const auto Pattern = [](int X, int Y) { return iwtest::BlockPattern(X * 2, Y * 2); };
  for (const TSample& S : SamplesOfEachFormat()) {
    SCOPED_TRACE(S.Name);
    const TPictureInfo Info = ReadPictureInfo(S.Bytes);
    EXPECT_EQ(Info.Format, S.Format);
    EXPECT_EQ(Info.Width, 24);
    EXPECT_EQ(Info.Height, 16);

    TPicture Picture;
    Picture.LoadFromBytes(S.Bytes);
    EXPECT_EQ(Picture.Format(), S.Format);
    const TRasterImage& R = Picture.Raster();
    ASSERT_EQ(R.Width(), 24);
    ASSERT_EQ(R.Height(), 16);
    if (S.Format == TPictureFormat::Png) continue;  // covered by the round trips
    // Starting at 1 in steps of 4 reads the second pixel of each 4 x 4 GIF block, away from the
    // block edges. At (5, 1) the palette index is 1 + 0, which is green.
    for (int Y = 1; Y < 16; Y += 4)
      for (int X = 1; X < 24; X += 4) {
        TRgba Expected = Pattern(X, Y);
        if (S.Format == TPictureFormat::Gif) {
          const TRgba Pal[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
          Expected = Pal[(X / 4 + Y / 4) % 4];
        }
        // JPEG is lossy, so its colours may be off by up to 12; the other formats have to match
        // exactly.
        const int Tolerance = S.Format == TPictureFormat::Jpeg ? 12 : 0;
        ASSERT_LE(MaxDifference(StraightAt(R, X, Y), Expected), Tolerance) << X << "," << Y;
      }
  }
}

// Both expected colours leave out alpha and so mean an opaque pixel; the comparison includes it.
// The grey ramp reaches 150 at most, so its values do not wrap, and column 12 should read 120.
TEST(Pictures, JpegColourSpacesDecodeToOpaqueRgb) {
  const auto Grey = [](int X, int) { return TRgba{uint8_t(X * 10), uint8_t(X * 10), uint8_t(X * 10)}; };
  const TRasterImage G = DecodePicture(iwtest::MakeJpeg(16, 8, Grey, {.Grayscale = true}));
  EXPECT_LE(MaxDifference(StraightAt(G, 12, 3), TRgba{120, 120, 120}), 3);

  const auto Solid = [](int, int) { return TRgba{200, 40, 100}; };
  const TRasterImage C = DecodePicture(iwtest::MakeJpeg(16, 8, Solid, {.Cmyk = true}));
  EXPECT_LE(MaxDifference(StraightAt(C, 5, 5), TRgba{200, 40, 100}), 6);
}

// The decoder can scale by eighths, and the smallest step covering both sides is taken. For 101 x
// 75 one eighth gives 100 x 75, one column short, so two eighths are used: 200 x 150. For 640 x
// 480 six eighths give 600 x 450, so it is seven: 700 x 525. No hint, or a target larger than the
// source, gives full size.
TEST(Pictures, JpegDecodesAtTheSmallestScaleThatCoversTheTarget) {
  const std::string Jpeg = iwtest::MakeJpeg(800, 600, [](int X, int) {
    return X < 400 ? TRgba{250, 10, 10} : TRgba{10, 10, 250};
  });
  struct {
    int MinW, MinH, W, H;
  } Cases[] = {
      {0, 0, 800, 600},      {100, 75, 100, 75},   {101, 75, 200, 150},  {100, 76, 200, 150},
      {1280, 960, 800, 600}, {201, 150, 300, 225}, {640, 480, 700, 525},
  };
  for (auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.MinW << " x " << C.MinH);
    const TRasterImage R = DecodePicture(Jpeg, "", {C.MinW, C.MinH});
    EXPECT_EQ(R.Width(), C.W);
    EXPECT_EQ(R.Height(), C.H);
    // The two points lie in the middle of the red and the blue half. Both are found only if the
    // whole picture was scaled, not cropped.
    EXPECT_LE(MaxDifference(StraightAt(R, C.W / 4, C.H / 2), TRgba{250, 10, 10}), 8);
    EXPECT_LE(MaxDifference(StraightAt(R, C.W * 3 / 4, C.H / 2), TRgba{10, 10, 250}), 8);
  }
  // Other formats ignore the hint.
  EXPECT_EQ(DecodePicture(MakePngImage(40, 30, false).Encode(), "", {5, 5}).Width(), 40);
}

TEST(Pictures, OversizedHeadersAreRefusedBeforeDecoding) {
  const auto Pattern = iwtest::BlockPattern;
  std::string Gif = iwtest::MakeGif(4, 4, {{1, 2, 3}}, [](int, int) { return 0; });
  // The screen width and height are two bytes each, low byte first: 20000 is 0x4E20, stored as
  // 0x20 0x4E. Only the header is changed, so the pixel data stays that of a 4 x 4 picture.
  Gif[6] = char(20000 & 0xFF), Gif[7] = char(20000 >> 8), Gif[8] = Gif[6], Gif[9] = Gif[7];
  std::string Bmp = iwtest::MakeBmp(4, 4, Pattern);
  // Width and height of a BMP are neighbouring four-byte fields at offsets 18 and 22, so one
  // replacement sets both.
  Bmp.replace(18, 8, std::string("\x20\x4E\0\0\x20\x4E\0\0", 8));
  std::string Tiff = iwtest::MakeTiff(4, 4, Pattern);
  // These offsets fit a directory that starts right after the eight-byte header: the first entry's
  // value is at 8 + 2 + 8 = 18 and the next one twelve bytes on. They hold only while MakeTiff
  // writes width and height first.
  Tiff.replace(18, 4, std::string("\x20\x4E\0\0", 4));
  Tiff.replace(30, 4, std::string("\x20\x4E\0\0", 4));
  struct {
    const char* Name;
    std::string Bytes;
    const char* Message;
  } Cases[] = {
      {"png", iwtest::PatchPngSize(MakePngImage(4, 4, false).Encode(), 20000, 20000),
       "PNG picture is too large (20000 x 20000 pixels)"},
      {"jpeg", iwtest::PatchJpegSize(iwtest::MakeJpeg(16, 16, Pattern), 20000, 20000),
       "JPEG picture is too large (20000 x 20000 pixels)"},
      {"gif", Gif, "GIF picture is too large (20000 x 20000 pixels)"},
      {"bmp", Bmp, "BMP picture is too large (20000 x 20000 pixels)"},
      {"tiff", Tiff, "TIFF picture is too large (20000 x 20000 pixels)"},
  };
  for (auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const auto Start = std::chrono::steady_clock::now();
    EXPECT_EQ(PictureErrorOf([&] { ReadPictureInfo(C.Bytes); }), C.Message);
    EXPECT_EQ(PictureErrorOf([&] { DecodePicture(C.Bytes); }), C.Message);
    // A small target does not get round the limit. It is judged by the size in the header, not by
    // the reduced size a JPEG could be decoded at.
    EXPECT_EQ(PictureErrorOf([&] { DecodePicture(C.Bytes, "", {100, 100}); }), C.Message);
    EXPECT_EQ(PictureErrorOf([&] { TPicture().LoadFromBytes(C.Bytes); }), C.Message);
    // Decoding 1.6 GB of pixels would take far longer than refusing the header.
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(5));
  }
}

TEST(Pictures, CorruptAndTruncatedDataGiveClearErrors) {
  for (const TSample& S : SamplesOfEachFormat()) {
    const std::string Name = PictureFormatName(S.Format);
    const size_t N = S.Bytes.size();
    std::string Flipped = S.Bytes;
    // The changes start after the first third, so the signature stays whole and the data still
    // reaches the decoder of its format.
    for (size_t I = N / 3; I < N; I += 7) Flipped[I] = char(~Flipped[I]);
    std::string Damaged[] = {S.Bytes.substr(0, N / 2), S.Bytes.substr(0, 12), S.Bytes.substr(0, 5), Flipped};
    for (size_t K = 0; K < std::size(Damaged); ++K) {
      SCOPED_TRACE(testing::Message() << S.Name << " damage " << K);
      // The extension is passed along because five bytes may be too few to recognise the format by
      // content. The error should still name the format.
      const std::string Message = PictureErrorOf([&] { DecodePicture(Damaged[K], "x." + AsciiLowerCase(Name)); });
      if (K == 3 && Message.empty()) continue;  // a flipped byte may land where no decoder looks
      // Searching from position 0 only makes this a test for the beginning of the message, so both
      // "is truncated" and "is corrupt" are accepted.
      EXPECT_EQ(Message.rfind(Name + " data is ", 0), 0u) << Message;
    }
  }
  EXPECT_EQ(PictureErrorOf([&] { DecodePicture(iwtest::MakeJpeg(64, 64, iwtest::BlockPattern).substr(0, 700)); }),
            "JPEG data is truncated");
  EXPECT_EQ(PictureErrorOf([&] { DecodePicture(MakePngImage(64, 64, false).Encode().substr(0, 300)); }),
            "PNG data is truncated");
  // Offsets and sizes that the BMP and icon modules would trust to size their buffers.
  std::string Ico = iwtest::MakeIco(4, 4, iwtest::BlockPattern);
  // The image follows the 6-byte icon header and one 16-byte directory entry, hence 22; the colour
  // count is 32 bytes into the bitmap header. 0x7FFFFFFF entries of four bytes would need about 8
  // GB, far beyond the data.
  Ico.replace(22 + 32, 4, std::string("\xFF\xFF\xFF\x7F", 4));  // colours used
  EXPECT_EQ(PictureErrorOf([&] { DecodePicture(Ico); }), "ICO data is corrupt: palette beyond the data");
  // The icon module reads the header and palette whatever size the directory gives the image.
  Ico = iwtest::MakeIco(4, 4, iwtest::BlockPattern);
  Ico.replace(14, 4, std::string(4, '\0'));                     // image size
  Ico.replace(22 + 32, 4, std::string("\x00\x04\x39\x53", 4));  // colours used
  EXPECT_EQ(PictureErrorOf([&] { ReadPictureInfo(Ico); }), "ICO data is corrupt: palette beyond the data");
  Ico = iwtest::MakeIco(4, 4, iwtest::BlockPattern);
  // The offset 0xFFFFFFF0 lies just below 4 GB. Adding a size to it in 32 bits would wrap to a
  // small number that seems to lie inside the data.
  Ico.replace(18, 4, std::string("\xF0\xFF\xFF\xFF", 4));  // image offset
  EXPECT_EQ(PictureErrorOf([&] { ReadPictureInfo(Ico); }), "ICO data is truncated");
  std::string Bmp = iwtest::MakeBmp(4, 4, iwtest::BlockPattern);
  Bmp.replace(10, 4, std::string("\xF0\xFF\xFF\xFF", 4));  // pixel data offset
  EXPECT_EQ(PictureErrorOf([&] { DecodePicture(Bmp); }), "BMP data is truncated");
  Bmp = iwtest::MakeBmp(4, 4, iwtest::BlockPattern);
  // In a BMP the bitmap header starts after the 14-byte file header. 0x3FFFF3FF colours of four
  // bytes take almost 4 GB, which the check must compare with the data without overflowing.
  Bmp.replace(14 + 32, 4, std::string("\xFF\xF3\xFF\x3F", 4));  // colours used
  EXPECT_EQ(PictureErrorOf([&] { DecodePicture(Bmp); }), "BMP data is corrupt: palette beyond the data");
  // Only the first image of a GIF is decoded; a frame without pixels is refused.
  const std::vector<TRgba> Pal{{255, 0, 0}, {0, 0, 255}};
  std::string Gif = iwtest::MakeGif(4, 2, Pal, [](int X, int) { return X % 2; });
  const std::string Frame2 = std::string("\x2C\0\0\0\0\x04\0\x02\0\0\x02\x03\xFF\xFF\xFF\0", 16);
  // The last byte of the file is the end mark. It is cut off, the second frame is put in its place
  // and the mark is added again.
  const TRasterImage First = DecodePicture(Gif.substr(0, Gif.size() - 1) + Frame2 + ";");
  EXPECT_EQ(StraightAt(First, 1, 1), (TRgba{0, 0, 255}));
  // The first 0x2C opens the frame's descriptor, as the small sizes and the two palette colours
  // before it contain no such byte. The frame width is at 5 and 6 from there; its high byte is
  // already 0.
  Gif[Gif.find('\x2C') + 5] = 0;  // width 0
  EXPECT_EQ(PictureErrorOf([&] { DecodePicture(Gif); }), "GIF data is corrupt: an image has no pixels");
  // A frame of a gigabyte under a screen of 4 x 2 pixels is refused before the module allocates it.
  Gif[Gif.find('\x2C') + 5] = char(0x49), Gif[Gif.find('\x2C') + 6] = char(0x46);
  Gif[Gif.find('\x2C') + 7] = char(0x38), Gif[Gif.find('\x2C') + 8] = char(0x37);
  EXPECT_EQ(PictureErrorOf([&] { DecodePicture(Gif); }), "GIF data is corrupt: an image is larger than the picture");

  EXPECT_EQ(PictureErrorOf([&] { DecodePicture("", ""); }), "Unknown picture format");
  EXPECT_EQ(PictureErrorOf([&] { DecodePicture("plain text", "notes.txt"); }), "Unknown picture format");
  EXPECT_EQ(PictureErrorOf([&] { DecodePicture(std::string("\xD7\xCD\xC6\x9A\0\0\0\0", 8)); }),
            "Windows metafiles (WMF, EMF) are not supported");
  // The extension alone is enough for this message when the content says nothing.
  EXPECT_EQ(PictureErrorOf([&] { ReadPictureInfo("anything", "a.EMF"); }),
            "Windows metafiles (WMF, EMF) are not supported");
}

TEST(Pictures, StretchAveragesWhenShrinkingAndKeepsFlatColours) {
  TRasterImage Checker(8, 8);
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 8; ++X) Checker.SetPixel(X, Y, (X + Y) % 2 ? 0xFFFFFFFFu : 0xFF000000u);
  // Each target pixel covers two black and two white source pixels. Their average is 127.5, which
  // rounds to 0x80; picking a single neighbour would give pure black or white.
  const TRasterImage Half = StretchRaster(Checker, 4, 4);
  for (int Y = 0; Y < 4; ++Y)
    for (int X = 0; X < 4; ++X) EXPECT_EQ(Half.Pixel(X, Y), 0xFF808080u);

  const uint32_t HalfRed = PremultiplyArgb(128, 255, 0, 0);
  // The sizes enlarge, shrink and do both at once. The flat half-transparent red must come back
  // exactly, so the weights may not lose or add anything, in alpha either.
  for (auto [W, H] : {std::pair{3, 5}, {16, 16}, {1, 1}, {7, 2}}) {
    const TRasterImage R = StretchRaster(TRasterImage(5, 3, HalfRed), W, H);
    ASSERT_EQ(R.Width(), W);
    for (int Y = 0; Y < H; ++Y)
      for (int X = 0; X < W; ++X) ASSERT_EQ(R.Pixel(X, Y), HalfRed) << W << "x" << H;
  }
  EXPECT_THROW(StretchRaster(Checker, 0, 4), EPictureError);
  EXPECT_THROW(StretchRaster(Checker, 20000, 20000), EPictureError);
}

TEST(Pictures, GraphicToPngDrawsOnOpaqueWhite) {
  TRasterImage G(3, 1);
  G.SetPixel(0, 0, 0);                                // transparent
  G.SetPixel(1, 0, PremultiplyArgb(128, 255, 0, 0));  // half-transparent red
  G.SetPixel(2, 0, 0xFF0000FFu);                      // opaque blue
  TPngImage Png;
  GraphicToPng(G, Png);
  EXPECT_EQ(Png.ColorType(), TPngColorType::RGB);
  EXPECT_EQ(Png.Width(), 3);
  EXPECT_EQ(PngAt(Png, 0, 0), (TRgba{255, 255, 255}));
  // Half-transparent red over white adds 255 - 128 = 127 to each channel: red becomes 128 + 127 =
  // 255, green and blue 127.
  EXPECT_EQ(PngAt(Png, 1, 0), (TRgba{255, 127, 127}));
  EXPECT_EQ(PngAt(Png, 2, 0), (TRgba{0, 0, 255}));

  // The same Png is used again and takes the new size and content. Black with alpha 64 leaves 255
  // - 64 = 191 of the white.
  StretchGraphicToPng(TRasterImage(4, 4, PremultiplyArgb(64, 0, 0, 0)), Png, 10, 6);
  EXPECT_EQ(Png.ColorType(), TPngColorType::RGB);
  EXPECT_EQ(Png.Width(), 10);
  EXPECT_EQ(Png.Height(), 6);
  for (int Y = 0; Y < 6; ++Y)
    for (int X = 0; X < 10; ++X) ASSERT_EQ(PngAt(Png, X, Y), (TRgba{191, 191, 191}));
  // An empty raster has no pixels to draw and is refused instead of giving an empty PNG.
  EXPECT_THROW(GraphicToPng(TRasterImage(), Png), EPictureError);
}

TEST(Pictures, ResizePngResamplesBilinearlyWithClampedNeighbours) {
  // 2 x 2 source: u = x (sw - 1) / w, so a 4-wide target reads the source at 0, 1/4, 1/2 and 3/4.
  TPngImage Png(2, 2, TPngColorType::RGB);
  const uint8_t Rows[2][6] = {{0, 2, 4, 100, 3, 5}, {200, 2, 4, 40, 3, 5}};
  std::memcpy(Png.Row(0), Rows[0], 6);
  std::memcpy(Png.Row(1), Rows[1], 6);
  ResizePng(Png, 4, 4);
  EXPECT_EQ(Png.ColorType(), TPngColorType::RGB);
  EXPECT_EQ(PngAt(Png, 0, 0), (TRgba{0, 2, 4}));
  EXPECT_EQ(PngAt(Png, 2, 0), (TRgba{50, 2, 4}));  // 2.5 and 4.5 round to even
  // A quarter of the way in both directions: the upper row gives 25, the lower 160, and 25 x 3/4 +
  // 160 x 1/4 is 58.75.
  EXPECT_EQ(PngAt(Png, 1, 1).R, 59);               // 58.75
  // Halfway in both directions: the rows give 50 and 120, whose mean is 85.
  EXPECT_EQ(PngAt(Png, 2, 2).R, 85);
  EXPECT_EQ(PngAt(Png, 3, 3).R, 79);  // 78.75

  // One-pixel rows and columns: the missing neighbour is the pixel itself.
  struct {
    // With a source side of 1 the factor sw - 1 is 0, so the position stays at 0 and there is no
    // second pixel to blend with. The source has one colour throughout, so a value read from
    // outside the image would most likely show as a difference.
    int SW, SH, W, H;
  } Cases[] = {{1, 1, 3, 2}, {1, 1, 1, 1}, {1, 5, 4, 9}, {6, 1, 2, 3}};
  for (auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.SW << "x" << C.SH << " -> " << C.W << "x" << C.H);
    TPngImage Source(C.SW, C.SH, TPngColorType::RGBAlpha);
    for (int Y = 0; Y < C.SH; ++Y)
      for (int X = 0; X < C.SW; ++X) std::memcpy(Source.Row(Y) + X * 4, "\x10\x20\x30\x40", 4);
    ResizePng(Source, C.W, C.H);
    ASSERT_EQ(Source.Width(), C.W);
    ASSERT_EQ(Source.Height(), C.H);
    EXPECT_EQ(Source.ColorType(), TPngColorType::RGBAlpha);
    for (int Y = 0; Y < C.H; ++Y)
      for (int X = 0; X < C.W; ++X) ASSERT_EQ(PngAt(Source, X, Y), (TRgba{0x10, 0x20, 0x30, 0x40}));
  }
  TPngImage Small(1, 1, TPngColorType::RGB);
  // A target without columns is refused before the division by the width.
  EXPECT_THROW(ResizePng(Small, 0, 3), EPictureError);
}
