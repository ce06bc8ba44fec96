// EXIF orientation reading, upright loading of photos and PNG turns.
#include "model/pictures/ExifReaders.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "PictureSamples.h"
#include "TestKit.h"
#include "foundation/ClassEx.h"
#include "platform/Files.h"

using namespace iw;
using iwtest::TRgba;

namespace {

// Both sides are also multiples of 16, the block size of a JPEG with halved colour resolution, so
// jpegtran's -perfect switch can accept them. They differ so that a turn which forgets to swap
// width and height shows.
constexpr int OriginalWidth = 64, OriginalHeight = 48;  // whole 8 x 8 blocks: lossless turns are exact

// The EXIF segment in place, for the three ways cameras and editors lay out the start of a JPEG.
enum class TLayout { NoJfif, Jfif, JfifWithThumbnail };

// Gives the untagged JPEG that the tagged photos and the jpegtran references are both built from.
// The thumbnail is 20 x 20 pixels of three bytes, 1200 bytes, and the length field and fixed JFIF
// fields add 16.
std::string OriginalJpeg(TLayout Layout) {
  const std::string Jpeg = iwtest::MakeJpeg(OriginalWidth, OriginalHeight, iwtest::BlockPattern);
  switch (Layout) {
    case TLayout::NoJfif:
      return iwtest::ReplaceApp0(Jpeg, "");
    case TLayout::Jfif:
      return Jpeg;
    case TLayout::JfifWithThumbnail:
      // 1216 bytes of APP0 push the EXIF segment beyond the first kilobyte.
      return iwtest::ReplaceApp0(Jpeg, iwtest::JfifSegmentWithThumbnail(20, 20));
  }
  // Reached only for a value outside the enumerators; it keeps the function from ending without a
  // result.
  return Jpeg;
}

const char* LayoutName(TLayout L) {
  return L == TLayout::NoJfif ? "no JFIF" : L == TLayout::Jfif ? "JFIF" : "JFIF with thumbnail";
}

// The tag only declares an orientation; the stored pixels stay those of OriginalJpeg, so a reader
// that ignores the tag shows them unturned.
std::string Tagged(TLayout Layout, int Orientation, bool BigEndian) {
  return iwtest::InsertAfterApp0(OriginalJpeg(Layout), iwtest::ExifSegment(Orientation, {.BigEndian = BigEndian}));
}

// The raster holds colours multiplied by alpha, so they are divided back before they are compared
// with plain values.
TRgba StraightAt(const TRasterImage& R, int X, int Y) {
  TRgba C;
  UnpremultiplyArgb(R.Pixel(X, Y), C.A, C.R, C.G, C.B);
  return C;
}

// Returns the largest difference in a single channel, alpha included. The loops run over the size
// of A, so B must be at least as large; callers check the sizes first.
int MaxDifference(const TRasterImage& A, const TRasterImage& B) {
  int Max = 0;
  for (int Y = 0; Y < A.Height(); ++Y)
    for (int X = 0; X < A.Width(); ++X) {
      const TRgba P = StraightAt(A, X, Y), Q = StraightAt(B, X, Y);
      Max = std::max({Max, std::abs(P.R - Q.R), std::abs(P.G - Q.G), std::abs(P.B - Q.B), std::abs(P.A - Q.A)});
    }
  return Max;
}

bool HaveJpegtran() {
  return std::system("command -v jpegtran >/dev/null 2>&1") == 0;
}

// The reference: jpegtran's lossless transform of the untagged original.
TRasterImage JpegtranReference(const iwtest::TTempDir& Dir, const std::string& Original, const char* Transform) {
  const std::string In = Dir.File("original.jpg"), Out = Dir.File("reference.jpg");
  iwtest::WriteFile(In, Original);
  // With -perfect jpegtran fails instead of leaving edge blocks unturned, and -copy none drops
  // extra markers. The quotes keep paths with spaces whole.
  const std::string Command =
      std::string("jpegtran -copy none -perfect ") + Transform + " -outfile '" + Out + "' '" + In + "'";
  if (std::system(Command.c_str()) != 0) throw std::runtime_error("jpegtran failed: " + Command);
  return DecodePicture(iwtest::ReadFile(Out));
}

// Red encodes the source position as 10 y + x, so a moved pixel can be traced back: 12 means x =
// 2, y = 1. This is unique only up to ten columns and must stay below 256; the 30 x 20 picture
// reaches 219 but repeats values.
TPngImage NumberedPng(int W, int H, bool Alpha) {
  TPngImage P(W, H, Alpha ? TPngColorType::RGBAlpha : TPngColorType::RGB);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) {
      uint8_t* S = P.Row(Y) + X * P.Channels();
      S[0] = uint8_t(10 * Y + X), S[1] = uint8_t(X), S[2] = uint8_t(Y);
      if (Alpha) S[3] = uint8_t(100 + X);
    }
  return P;
}

}  // namespace

TEST(ExifReaders, ReadsEveryOrientationInBothByteOrdersAndLayouts) {
  iwtest::TTempDir Dir;
  // Indexed by the EXIF value. Only the pure turns 3, 6 and 8 give 1, 2 and 3; the mirrored values
  // 2, 4, 5 and 7 give 0, just like an upright photo.
  const int ReaderResults[] = {0, 0, 0, 1, 0, 0, 2, 0, 3};
  for (TLayout Layout : {TLayout::NoJfif, TLayout::Jfif, TLayout::JfifWithThumbnail})
    for (bool Big : {false, true})
      for (int V = 1; V <= 8; ++V) {
        SCOPED_TRACE(testing::Message() << LayoutName(Layout) << (Big ? " MM " : " II ") << V);
        const std::string Jpeg = Tagged(Layout, V, Big);
        EXPECT_EQ(TExifReader::ExifOrientationFromBytes(Jpeg), V);
        iwtest::WriteFile(Dir.File("photo.jpg"), Jpeg);
        EXPECT_EQ(TExifReader::GetExifOrientation(Dir.File("photo.jpg")), V);
        EXPECT_EQ(TExifReader::GetOrientation(Dir.File("photo.jpg")), ReaderResults[V]);
      }
}

TEST(ExifReaders, ReaderWalksSegmentsAndStaysInsideTheData) {
  const std::string Jpeg = OriginalJpeg(TLayout::Jfif);
  auto With = [&](const std::string& Segment) { return iwtest::InsertAfterApp0(Jpeg, Segment); };
  using iwtest::ExifSegment;
  // Offsets into the segment: 4 bytes of marker and length, 6 of EXIF identifier, then the TIFF
  // header, whose directory offset is at 4 and whose directory starts at 8. Setting both count
  // bytes to FF gives 65535 in either byte order. Orientation is the second entry, so it must
  // still be found.
  std::string HugeCount = ExifSegment(6, {.EntriesBefore = 1});
  HugeCount[4 + 6 + 8] = char(0xFF), HugeCount[4 + 6 + 9] = char(0xFF);  // entry count 65535
  std::string FarDirectory = ExifSegment(6);
  FarDirectory[4 + 6 + 4] = char(0xF0);  // first directory at 240, beyond the segment
  std::string BadOrder = ExifSegment(6);
  BadOrder[4 + 6] = 'X';
  const std::string Exif6 = ExifSegment(6);
  // A big-endian LONG keeps its value in the last bytes of the four-byte field, where a SHORT uses
  // the first two, so the entry type matters. XMP shares marker E1 with EXIF, so the reader must
  // check the identifier and move on.
  struct {
    const char* Name;
    // The fill-byte row drops the segment's own FF and adds two, which leaves one extra. The short
    // length row passes an explicit size of 4 because the zero byte would otherwise end the
    // literal; a length counts its own two bytes, so 1 is impossible.
    std::string Bytes;
    // Zero stands for no usable orientation, whether the tag is absent, out of range or
    // unreadable.
    int Expected;
  } Cases[] = {
      {"no EXIF", Jpeg, 0},
      {"directory further on", With(ExifSegment(6, {.DirectoryOffset = 26})), 6},
      {"big-endian directory further on", With(ExifSegment(8, {.BigEndian = true, .DirectoryOffset = 30})), 8},
      {"orientation after 14 other entries", With(ExifSegment(3, {.EntriesBefore = 14})), 3},
      {"orientation as LONG", With(ExifSegment(6, {.BigEndian = true, .Type = 4})), 6},
      {"unknown value", With(ExifSegment(9)), 0},
      {"no orientation tag", With(ExifSegment(0, {.EntriesBefore = 3})), 0},
      {"entry count beyond the segment", With(HugeCount), 6},
      {"directory beyond the segment", With(FarDirectory), 0},
      {"unknown byte order", With(BadOrder), 0},
      {"XMP segment first", With(iwtest::Segment(0xE1, "http://ns.adobe.com/xap/1.0/ <x/>") + Exif6), 6},
      {"fill bytes before a marker", Jpeg.substr(0, 2) + "\xFF\xFF" + Exif6.substr(1) + Jpeg.substr(2), 6},
      {"EXIF after the image data", Jpeg.substr(0, Jpeg.size() - 2) + Exif6 + "\xFF\xD9", 0},
      {"segment cut short", Jpeg.substr(0, 2) + Exif6.substr(0, 30), 0},
      {"segment length below 2", Jpeg.substr(0, 2) + std::string("\xFF\xE1\x00\x01", 4) + Exif6, 0},
      {"PNG with EXIF data", NumberedPng(2, 2, false).Encode() + Exif6, 0},
      {"one byte", "\xFF", 0},
      {"empty", "", 0},
  };
  for (auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(TExifReader::ExifOrientationFromBytes(C.Bytes), C.Expected);
  }
  iwtest::TTempDir Dir;
  // A missing file and a directory both give 0 here, whereas loading a missing picture throws
  // EFileError.
  EXPECT_EQ(TExifReader::GetOrientation(Dir.File("missing.jpg")), 0);
  EXPECT_EQ(TExifReader::GetOrientation(Dir.Path()), 0);
}

TEST(ExifReaders, PhotosComeOutUprightLikeJpegtranTurnsThem) {
  if (!HaveJpegtran()) GTEST_SKIP() << "jpegtran (libjpeg-turbo-progs) is not installed";
  iwtest::TTempDir Dir;
  // Indexed by the EXIF value, naming the transform that makes such a photo upright. Entries 0 and
  // 1 are placeholders, since value 1 is compared with the plain decoded picture.
  const char* Transforms[] = {"",           "",           "-flip horizontal", "-rotate 180", "-flip vertical",
                              "-transpose", "-rotate 90", "-transverse",      "-rotate 270"};
  const TRasterImage Plain = DecodePicture(OriginalJpeg(TLayout::Jfif));
  for (int V = 1; V <= 8; ++V) {
    const TRasterImage Reference = V == 1 ? Plain : JpegtranReference(Dir, OriginalJpeg(TLayout::Jfif), Transforms[V]);
    for (TLayout Layout : {TLayout::NoJfif, TLayout::Jfif, TLayout::JfifWithThumbnail})
      for (bool Big : {false, true}) {
        SCOPED_TRACE(testing::Message() << "orientation " << V << ", " << LayoutName(Layout)
                                        << (Big ? ", MM" : ", II"));
        iwtest::WriteFile(Dir.File("photo.jpg"), Tagged(Layout, V, Big));
        // INT_MAX rules out scaling, so the result can be compared pixel by pixel with the
        // full-size reference.
        const auto Picture = LoadPictureWithExifOrientation(Dir.File("photo.jpg"), INT_MAX);
        // The size checks must be fatal, because MaxDifference reads both rasters over the size of
        // the first.
        ASSERT_EQ(Picture->Width(), Reference.Width());
        ASSERT_EQ(Picture->Height(), Reference.Height());
        EXPECT_EQ(Picture->Format(), V == 1 ? TPictureFormat::Jpeg : TPictureFormat::Png);
        if (V != 1) {
          EXPECT_EQ(Picture->Png()->ColorType(), TPngColorType::RGBAlpha);
        }
        // The reference was turned as JPEG coefficients and decoded afterwards, so rounding may
        // differ slightly from a turn of decoded pixels.
        EXPECT_LE(MaxDifference(Picture->Raster(), Reference), 4);
      }
  }
}

TEST(ExifReaders, TurnedPhotosAreScaledToMaxSizeOthersKeepTheirSize) {
  // Left half red, right half blue: after a quarter turn clockwise red is on top.
  const std::string Photo = iwtest::MakeJpeg(4000, 3000, [](int X, int) {
    return X < 2000 ? TRgba{240, 20, 20} : TRgba{20, 20, 240};
  });
  struct {
    // MaxSize bounds the longer side after the turn: 4000 x 3000 with orientation 6 becomes 3000 x
    // 4000, and 1280 / 4000 = 0.32 gives 960 x 1280. Orientation 3 keeps the sides in place and
    // gives 1280 x 960.
    int Orientation, MaxSize, W, H;
    TPictureFormat Format;
  } Cases[] = {
      {6, 1280, 960, 1280, TPictureFormat::Png},   {8, 1280, 960, 1280, TPictureFormat::Png},
      {3, 1280, 1280, 960, TPictureFormat::Png},   {6, 400, 300, 400, TPictureFormat::Png},
      {1, 1280, 4000, 3000, TPictureFormat::Jpeg}, {0, 240, 4000, 3000, TPictureFormat::Jpeg},
  };
  for (auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << "orientation " << C.Orientation << ", MaxSize " << C.MaxSize);
    // Orientation 0 means that no EXIF segment is inserted, not a tag with value 0.
    const std::string Jpeg = C.Orientation ? iwtest::InsertAfterApp0(Photo, iwtest::ExifSegment(C.Orientation)) : Photo;
    const auto Picture = LoadPictureWithExifOrientationFromBytes(Jpeg, "photo.jpg", C.MaxSize);
    EXPECT_EQ(Picture->Width(), C.W);
    EXPECT_EQ(Picture->Height(), C.H);
    EXPECT_EQ(Picture->Format(), C.Format);
    if (C.Orientation == 6) {
      const TRasterImage& R = Picture->Raster();
      // The colours meet at half the height after the turn, so samples at one and three quarters
      // stay clear of the blurred seam.
      EXPECT_GT(StraightAt(R, C.W / 2, C.H / 4).R, 200);
      EXPECT_GT(StraightAt(R, C.W / 2, C.H * 3 / 4).B, 200);
    }
  }
  // Pictures other than JPEG are never turned or scaled.
  const std::string Png = NumberedPng(30, 20, true).Encode();
  // The limit of 10 is below both sides, so scaling would show in the width and in the samples.
  const auto Picture = LoadPictureWithExifOrientationFromBytes(Png, "a.png", 10);
  EXPECT_EQ(Picture->Width(), 30);
  ASSERT_TRUE(Picture->Png());
  EXPECT_EQ(Picture->Png()->Samples(), TPngImage::Decode(Png).Samples());
}

TEST(ExifReaders, OversizedOrBrokenPhotosRaiseClearErrors) {
  // Only the size in the header is patched; the image data remain those of a 16 x 16 picture. The
  // error must name the declared size, and a small MaxSize must not get round the limit.
  const std::string Huge = iwtest::InsertAfterApp0(
      iwtest::PatchJpegSize(iwtest::MakeJpeg(16, 16, iwtest::BlockPattern), 20000, 20000), iwtest::ExifSegment(6));
  for (int MaxSize : {1280, INT_MAX}) {
    try {
      LoadPictureWithExifOrientationFromBytes(Huge, "huge.jpg", MaxSize);
      ADD_FAILURE() << "no error";
    } catch (const EPictureError& E) {
      EXPECT_EQ(E.Message, "JPEG picture is too large (20000 x 20000 pixels)");
    }
  }
  // The second half of the file is dropped, so the image data are incomplete; this must raise an
  // error rather than return a partly filled picture.
  const std::string Cut = Tagged(TLayout::Jfif, 6, false);
  EXPECT_THROW(LoadPictureWithExifOrientationFromBytes(Cut.substr(0, Cut.size() / 2), "a.jpg", 100), EPictureError);
  iwtest::TTempDir Dir;
  EXPECT_THROW(LoadPictureWithExifOrientation(Dir.File("missing.jpg"), 100), EFileError);
}

TEST(ExifReaders, PngTurnsMovePixelsExactly) {
  // Source pixel (x, y) has red 10 y + x; each case lists the target's rows of red values.
  struct {
    TPngTurnKind Kind;
    // Size of the target: the 3 x 2 source becomes 2 x 3 for quarter turns and the two diagonal
    // mirrors.
    int W, H;
    // Listed row by row, W values to a row. For the clockwise turn the first row is 10, 0: the
    // source's left column read from bottom to top.
    std::vector<int> Red;
  } Cases[] = {
      {TPngTurnKind::Rotate90Clockwise, 2, 3, {10, 0, 11, 1, 12, 2}},
      {TPngTurnKind::Rotate90CounterClockwise, 2, 3, {2, 12, 1, 11, 0, 10}},
      {TPngTurnKind::Rotate180, 3, 2, {12, 11, 10, 2, 1, 0}},
      {TPngTurnKind::MirrorLeftRight, 3, 2, {2, 1, 0, 12, 11, 10}},
      {TPngTurnKind::MirrorTopBottom, 3, 2, {10, 11, 12, 0, 1, 2}},
      {TPngTurnKind::Transpose, 2, 3, {0, 10, 1, 11, 2, 12}},
      {TPngTurnKind::Transverse, 2, 3, {12, 2, 11, 1, 10, 0}},
  };
  for (bool Alpha : {false, true}) {
    const TPngImage Source = NumberedPng(3, 2, Alpha);
    for (auto& C : Cases) {
      SCOPED_TRACE(testing::Message() << int(C.Kind) << (Alpha ? " RGBA" : " RGB"));
      TPngImage Turned;
      RotatePngImage(Source, Turned, C.Kind);
      ASSERT_EQ(Turned.Width(), C.W);
      ASSERT_EQ(Turned.Height(), C.H);
      EXPECT_EQ(Turned.ColorType(), TPngColorType::RGBAlpha);
      for (int Y = 0; Y < C.H; ++Y)
        for (int X = 0; X < C.W; ++X) {
          // The step is 4 bytes even for an RGB source, because the target is RGBA in both cases;
          // the colour type check above covers this.
          const uint8_t* P = Turned.Row(Y) + X * 4;
          const int Red = C.Red[size_t(Y * C.W + X)];
          ASSERT_EQ(P[0], Red);
          EXPECT_EQ(P[1], Red % 10);  // green is x, blue is y of the source pixel
          EXPECT_EQ(P[2], Red / 10);
          // Alpha was set to 100 + x, so it must travel with its pixel; a source without alpha
          // comes out opaque.
          EXPECT_EQ(P[3], Alpha ? 100 + Red % 10 : 255);
        }
    }
  }
  // The stream variant takes and returns encoded PNG bytes, so the result is decoded again; 3 x 2
  // turned by a quarter is 2 wide.
  const std::string Turned = RotatePngStream(NumberedPng(3, 2, true).Encode(), TPngTurnKind::Rotate90Clockwise);
  EXPECT_EQ(TPngImage::Decode(Turned).Width(), 2);
  try {
    RotatePngStream(iwtest::MakeJpeg(8, 8, iwtest::BlockPattern), TPngTurnKind::Rotate180);
    ADD_FAILURE() << "no error";
  } catch (const ZADIzuzaVevudurov& E) {
    EXPECT_EQ(E.Message, "Unsupported png image format");
  }
}
