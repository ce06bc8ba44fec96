// Tests of surfaces, PNG, PDF and SVG streams, SVG pictures, patterns and their errors.
#include "foundation/CairoSurfaces.h"

#include <glib-object.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>

#include "TestKit.h"
#include "foundation/CairoContext.h"
#include "platform/Files.h"

namespace {

using namespace iw;
using iwtest::TTempDir;

// Turns an expected throw into a value that EXPECT_EQ can compare. A Func that returns normally
// gives CAIRO_STATUS_SUCCESS, so a missing exception shows up as a wrong status. Only
// ECairoException is caught here: an EFileError or a std::runtime_error passes through and fails
// the calling test.
template <class TFunc>
TCairoStatus StatusOfThrow(TFunc Func) {
  try {
    Func();
  } catch (const ECairoException& E) {
    // Every expected cairo error that passes through here must also carry cairo's own text for its
    // status, so the callers need not check messages themselves.
    EXPECT_NE(E.Message.find(cairo_status_to_string(E.Status())), std::string::npos) << E.Message;
    return E.Status();
  }
  return CAIRO_STATUS_SUCCESS;
}

// Gives the PNG bytes of a picture filled with one colour. Color is written as 0xAARRGGBB, so the
// 0xFF at the front of the callers' values makes the picture opaque.
std::string PngOf(int Width, int Height, uint32_t Color) {
  TImageSurface Image(CAIRO_FORMAT_ARGB32, Width, Height);
  TCairoContext Cr(Image);
  Cr.SetSourceColor(Color);
  Cr.Paint();
  std::string Bytes;
  // The writer may be called several times for one picture, so each chunk is appended. Returning
  // true says the chunk was taken; false would end the writing with an error.
  Image.WriteToPNGStream([&](std::string_view Chunk) {
    Bytes.append(Chunk);
    return true;
  });
  return Bytes;
}

// Image surfaces beyond cairo's limit of 32767 pixels fail loudly when they are made, instead of
// handing out a surface in an error state that silently draws nothing.
TEST(TImageSurface, SizesCairoCannotHoldRaise) {
  // Each side is tried alone just past the limit, then both sides together, then a negative width,
  // so a check that forgets one of the sides is caught.
  struct TCase {
    int Width, Height;
  } Bad[] = {{32768, 1}, {1, 32768}, {40000, 40000}, {-1, 10}};
  for (const TCase& C : Bad) {
    SCOPED_TRACE(testing::Message() << C.Width << " x " << C.Height);
    EXPECT_EQ(StatusOfThrow([&] { TImageSurface(CAIRO_FORMAT_ARGB32, C.Width, C.Height); }), CAIRO_STATUS_INVALID_SIZE);
  }
  // The limit itself must still work. A8 needs one byte per pixel and there is one row, so the
  // widest surface costs only about 32 KB.
  TImageSurface Widest(CAIRO_FORMAT_A8, 32767, 1);
  EXPECT_EQ(Widest.GetWidth(), 32767);
  EXPECT_EQ(Widest.Status(), CAIRO_STATUS_SUCCESS);
  // Surfaces derived from a good one obey the same limit. The call has to raise by itself, as the
  // surface it starts from is in order.
  EXPECT_EQ(StatusOfThrow([&] { Widest.CreateSimilar(CAIRO_CONTENT_COLOR_ALPHA, 1, 32768); }),
            CAIRO_STATUS_INVALID_SIZE);
}

TEST(TImageSurface, PngRoundTrip) {
  std::string Png = PngOf(7, 5, 0xFF336699);
  TImageSurface Image = TImageSurface::CreateFromPNGData(Png);
  EXPECT_EQ(Image.GetWidth(), 7);
  EXPECT_EQ(Image.GetHeight(), 5);
  EXPECT_EQ(Image.GetFormat(), CAIRO_FORMAT_RGB24);  // an opaque picture is stored without alpha
  TTempDir Dir;
  Image.WriteToPNG(Dir.File("a.png"));
  TImageSurface Again = TImageSurface::CreateFromPNG(Dir.File("a.png"));
  EXPECT_EQ(Again.GetWidth(), 7);
  // A file that cannot be opened is reported as EFileError with no cairo status, unlike bad PNG
  // bytes, which raise ECairoException.
  EXPECT_THROW(TImageSurface::CreateFromPNG(Dir.File("missing.png")), EFileError);
}

TEST(TImageSurface, BadPngData) {
  std::string Png = PngOf(20, 20, 0xFF000000);
  // The first 33 bytes are the 8 byte signature and the 25 byte IHDR chunk, so no pixel data
  // follows. Getting CAIRO_STATUS_INVALID_SIZE and not a read error for them proves that the size
  // is judged from the header, before cairo decodes anything.
  std::string Huge = Png.substr(0, 33);
  // width and height of the header set to 30000 each: 900 million pixels
  for (int I : {16, 20}) {
    // PNG numbers are big-endian: 00 00 75 30 is 30000. Each side stays below 32767, so a check of
    // the sides alone would let this picture pass; it is the product that is too large. The
    // checksum of the chunk is left as it was, so the size check must not depend on it.
    Huge[I] = 0;
    Huge[I + 1] = 0;
    Huge[I + 2] = char(0x75);
    Huge[I + 3] = char(0x30);
  }
  struct TCase {
    const char* Name;
    std::string Bytes;
    TCairoStatus Status;
  } Cases[] = {
      {"cut short", Png.substr(0, Png.size() / 2), CAIRO_STATUS_READ_ERROR},
      {"no PNG", "GIF89a and then some more bytes of no picture", CAIRO_STATUS_READ_ERROR},
      {"empty", "", CAIRO_STATUS_READ_ERROR},
      {"too many pixels", Huge, CAIRO_STATUS_INVALID_SIZE},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Reset for each case, so a TryCreateFromPNGData that fails without setting the status is
    // noticed.
    TCairoStatus Status = CAIRO_STATUS_SUCCESS;
    // The trying and the throwing form must agree on the same bytes: one returns an empty result
    // and fills in the status, the other raises with that status.
    EXPECT_FALSE(TImageSurface::TryCreateFromPNGData(C.Bytes, &Status));
    EXPECT_EQ(Status, C.Status);
    EXPECT_EQ(StatusOfThrow([&] { TImageSurface::CreateFromPNGData(C.Bytes); }), C.Status);
  }
  // A source that fails while cairo reads counts as a read error.
  size_t Pos = 0;
  // Works like a file that breaks off in the middle. It hands out at most what is asked for, and
  // throws only once more than 40 bytes are gone, which is past the 33 bytes of signature and
  // header, so reading has properly begun by then.
  auto Failing = [&](unsigned char* Buffer, size_t Length) -> size_t {
    if (Pos > 40) throw std::runtime_error("disk gone");
    size_t N = std::min(Length, Png.size() - Pos);
    std::memcpy(Buffer, Png.data() + Pos, N);
    Pos += N;
    return N;
  };
  // A C++ exception must not travel through cairo's C code. It has to be held back in the read
  // callback and come out as a cairo status; the std::runtime_error itself would slip past
  // StatusOfThrow.
  EXPECT_EQ(StatusOfThrow([&] { TImageSurface::CreateFromPNGStream(Failing); }), CAIRO_STATUS_READ_ERROR);
}

TEST(TCairoSurface, PngWriteErrors) {
  TImageSurface Image(CAIRO_FORMAT_ARGB32, 8, 8);
  size_t Accepted = 0;
  auto Short = [&](std::string_view Bytes) {
    Accepted += Bytes.size() / 2;
    return false;  // took fewer bytes than offered
  };
  // Refusing a chunk and throwing from the writer are two ways to fail, and both must end as the
  // same write error.
  EXPECT_EQ(StatusOfThrow([&] { Image.WriteToPNGStream(Short); }), CAIRO_STATUS_WRITE_ERROR);
  auto Throwing = [](std::string_view) -> bool { throw std::runtime_error("disk full"); };
  EXPECT_EQ(StatusOfThrow([&] { Image.WriteToPNGStream(Throwing); }), CAIRO_STATUS_WRITE_ERROR);

  TTempDir Dir;
  iwtest::WriteFile(Dir.File("old.png"), "old");
  Image.WriteToPNG(Dir.File("old.png"));
  // A PNG file starts with the byte 0x89 followed by the letters PNG, hence the comparison from
  // index 1. It shows that the old three bytes were replaced.
  EXPECT_EQ(iwtest::ReadFile(Dir.File("old.png")).substr(1, 3), "PNG");
  EXPECT_THROW(Image.WriteToPNG(Dir.File("no/such/folder.png")), EFileError);
}

// The context lives only inside this function, so it is released before a caller finishes,
// abandons or releases the surface. The rectangle spans 10 to 60 across and 10 to 30 down: it fits
// the PDF and SVG pages here, while the 30 x 20 recording cuts part of it off.
void DrawSomething(TCairoSurface& Surface) {
  TCairoContext Cr(Surface);
  Cr.Rectangle(10, 10, 50, 20);
  Cr.SetSourceColor(0xFF2060A0);
  Cr.Fill();
}

// The rfind with position 0 is a test for the beginning of the text. The end mark is sought in the
// last 16 bytes, which leaves room for line ends after it. For fewer than 16 bytes the subtraction
// wraps to a huge position, find gives npos and the answer is false, as it should be.
bool IsCompletePdf(const std::string& Bytes) {
  return Bytes.rfind("%PDF-", 0) == 0 && Bytes.find("%%EOF", Bytes.size() - 16) != std::string::npos;
}

// A PDF made on a file replaces it only when complete, and is complete also when the surface is
// released without Finish.
TEST(TPDFSurface, FileIsReplacedWhenTheDocumentIsFinished) {
  TTempDir Dir;
  std::string File = Dir.File("out.pdf");
  iwtest::WriteFile(File, "old");
  {
    TPDFSurface Pdf(File, 200, 100);
    DrawSomething(Pdf);
    // Drawing has already happened, yet the old content must still be there: until Finish a reader
    // of this path never sees half a document.
    EXPECT_EQ(iwtest::ReadFile(File), "old");
    Pdf.Finish();
    EXPECT_TRUE(IsCompletePdf(iwtest::ReadFile(File)));
    Pdf.Finish();  // a second Finish changes nothing
  }
  // Without this the complete PDF of the first block would still be there, and the check after the
  // second block would pass even if releasing the surface wrote nothing.
  std::filesystem::remove(File);
  {
    TPDFSurface Pdf(File, 200, 100);
    DrawSomething(Pdf);
  }
  EXPECT_TRUE(IsCompletePdf(iwtest::ReadFile(File)));
  EXPECT_EQ(std::filesystem::directory_iterator(Dir.Path())->path().filename(), "out.pdf");  // no temporary left
}

// A document given up, or released while an exception leaves the code that drew it, never
// replaces the file: it may lack pages.
TEST(TPDFSurface, AnAbandonedOrFailedDocumentKeepsTheFile) {
  TTempDir Dir;
  const std::string Old = "old bytes\n";
  // Make returns the base class, so the file handling has to survive the move out of the
  // short-lived TPDFSurface or TSVGSurface. Were it tied to that object, the document would end
  // before anything is drawn.
  struct TCase {
    const char* Name;
    std::function<TCairoSurface(const std::string&)> Make;
  } Kinds[] = {
      {"pdf", [](const std::string& F) { return TCairoSurface(TPDFSurface(F, 200, 100)); }},
      {"svg", [](const std::string& F) { return TCairoSurface(TSVGSurface(F, 200, 100)); }},
  };
  for (const TCase& Kind : Kinds) {
    SCOPED_TRACE(Kind.Name);
    const std::string File = Dir.File(std::string("out.") + Kind.Name);
    iwtest::WriteFile(File, Old);
    {
      TCairoSurface Doc = Kind.Make(File);
      DrawSomething(Doc);
      Doc.Abandon();
    }
    EXPECT_EQ(iwtest::ReadFile(File), Old) << "abandoned and released";
    {
      TCairoSurface Doc = Kind.Make(File);
      DrawSomething(Doc);
      // Finish after Abandon must neither raise nor bring the document back; the decision to give
      // it up is final.
      Doc.Abandon();
      Doc.Finish();
    }
    EXPECT_EQ(iwtest::ReadFile(File), Old) << "abandoned and finished";
    // The surface is made inside the block that throws, so it is released during stack unwinding.
    // That release has to be told apart from an ordinary one, which would complete the document
    // and replace the file.
    EXPECT_THROW(
        {
          TCairoSurface Doc = Kind.Make(File);
          DrawSomething(Doc);
          throw EFileError("the drawing failed");
        },
        EFileError);
    EXPECT_EQ(iwtest::ReadFile(File), Old) << "released by an exception";
  }
  // The two entries are out.pdf and out.svg. Three releases of each kind have gone by, and a
  // temporary file left by one of them would raise the count.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()), {}), 2) << "no temporary left";
}

TEST(TPDFSurface, WriteFailuresSurfaceInFinish) {
  TTempDir Dir;
  // A folder that does not exist is noticed at once, in the constructor. A name that is taken by a
  // folder is noticed only in Finish, when the finished document should get its name.
  EXPECT_THROW(TPDFSurface(Dir.File("missing/out.pdf"), 100, 100), EFileError);
  EXPECT_THROW(TSVGSurface(Dir.File("missing/out.svg"), 100, 100), EFileError);
  std::filesystem::create_directory(Dir.File("taken"));
  TPDFSurface Unwritable(Dir.File("taken"), 100, 100);  // a folder of that name is in the way
  DrawSomething(Unwritable);
  EXPECT_THROW(Unwritable.Finish(), EFileError);
  EXPECT_TRUE(std::filesystem::is_directory(Dir.File("taken")));

  int Calls = 0;
  // The first chunk is accepted and every later one refused, so the failure strikes in the middle
  // of the document. Whenever it happens, it has to be remembered and raised by Finish.
  TPDFSurface Refusing([&](std::string_view) { return ++Calls < 2; }, 100, 100);
  DrawSomething(Refusing);
  EXPECT_EQ(StatusOfThrow([&] { Refusing.Finish(); }), CAIRO_STATUS_WRITE_ERROR);
}

TEST(TSVGSurface, StreamsAndFiles) {
  std::string Bytes;
  {
    // The writer refers to Bytes, which therefore has to outlive the surface. The inner block
    // releases the surface, and only then is the closing tag certain to have been written.
    TSVGSurface Svg(
        [&](std::string_view Chunk) {
          Bytes.append(Chunk);
          return true;
        },
        120, 80);
    DrawSomething(Svg);
  }
  EXPECT_NE(Bytes.find("<svg"), std::string::npos);
  EXPECT_NE(Bytes.find("</svg>"), std::string::npos);
  TTempDir Dir;
  TCairoSurface Kept = TSVGSurface(Dir.File("a.svg"), 120, 80);  // the document lives in the surface
  DrawSomething(Kept);
  Kept.Finish();
  EXPECT_NE(iwtest::ReadFile(Dir.File("a.svg")).find("</svg>"), std::string::npos);
}

TEST(TCairoSurface, RecordingSimilarAndSubSurfaces) {
  cairo_rectangle_t Extents{0, 0, 30, 20};
  TCairoSurface Recording = TCairoSurface::CreateRecording(CAIRO_CONTENT_COLOR_ALPHA, &Extents);
  EXPECT_EQ(Recording.GetType(), CAIRO_SURFACE_TYPE_RECORDING);
  DrawSomething(Recording);
  TImageSurface Image(CAIRO_FORMAT_ARGB32, 30, 20);
  TCairoSurface Similar = Image.CreateSimilar(CAIRO_CONTENT_ALPHA, 5, 5);
  EXPECT_EQ(Similar.GetContent(), CAIRO_CONTENT_ALPHA);
  TCairoSurface Sub = Image.CreateForRectangle(2, 2, 10, 10);
  // The handle takes over the reference that cairo returns from the creating call. If it added one
  // of its own the count would be 2 and the surface would never be freed.
  EXPECT_EQ(Sub.GetReferenceCount(), 1u);
  // Asking for an image view of another kind of surface gives an empty result and does not raise.
  // The next line expects the same for the device, which an image surface does not have.
  EXPECT_FALSE(TImageSurface::FromSurface(Recording));
  EXPECT_FALSE(Image.GetDevice());
  double X, Y;
  Image.SetDeviceOffset(3, 4);
  Image.GetDeviceOffset(X, Y);
  EXPECT_DOUBLE_EQ(Y, 4);
}

TEST(TImageSurface, CreateFromSVGScalesAndRounds) {
  const std::string Doc =
      "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50'>"
      "<rect width='100' height='50' fill='#00ff00'/></svg>";
  // The last two cases fix how halves are treated: 50 * 0.25 = 12.5 gives a height of 12 and 50 *
  // 0.05 = 2.5 gives 2. Rounding halves up would give 13 and 3 and fail.
  struct TCase {
    double Scale;
    int Width, Height;
  } Cases[] = {{1, 100, 50}, {1.5, 150, 75}, {0.25, 25, 12}, {0.05, 5, 2}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Scale);
    TImageSurface Image = TImageSurface::CreateFromSVGData(Doc, CAIRO_FORMAT_ARGB32, C.Scale);
    EXPECT_EQ(Image.GetWidth(), C.Width);
    EXPECT_EQ(Image.GetHeight(), C.Height);
    uint32_t Pixel;
    // Takes the pixel in the middle, away from edges that scaling may blend. Rows are found by the
    // stride, which may be larger than four times the width. An ARGB32 pixel is a 32-bit number in
    // the machine's own byte order, so copying it whole makes the comparison independent of that
    // order.
    std::memcpy(&Pixel, Image.GetData() + (C.Height / 2) * Image.GetStride() + (C.Width / 2) * 4, 4);
    EXPECT_EQ(Pixel, 0xFF00FF00u);
  }
  // A document with only a view box takes its size from it.
  TImageSurface ViewBox = TImageSurface::CreateFromSVGData(
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 40 30'/>", CAIRO_FORMAT_ARGB32, 1);
  EXPECT_EQ(ViewBox.GetWidth(), 40);
}

TEST(TImageSurface, CreateFromSVGRejectsBadDocuments) {
  EXPECT_THROW(TImageSurface::CreateFromSVGData("no svg at all", CAIRO_FORMAT_ARGB32, 1), ERsvgException);
  EXPECT_THROW(TImageSurface::CreateFromSVGData("", CAIRO_FORMAT_ARGB32, 1), ERsvgException);
  EXPECT_THROW(TImageSurface::CreateFromSVGData("<svg xmlns='http://www.w3.org/2000/svg'", CAIRO_FORMAT_ARGB32, 1),
               ERsvgException);
  // Each side is below 32767, but 20000 x 20000 are 400 million pixels, so the limit on the pixel
  // count has to catch it.
  const std::string Huge = "<svg xmlns='http://www.w3.org/2000/svg' width='20000' height='20000'/>";
  EXPECT_EQ(StatusOfThrow([&] { TImageSurface::CreateFromSVGData(Huge, CAIRO_FORMAT_ARGB32, 1); }),
            CAIRO_STATUS_INVALID_SIZE);
  const std::string Small = "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>";
  // Here the document is small and the scale is to blame: 10 * 1e9 is 1e10, more than a 32-bit int
  // holds. The size must be judged before it is converted to int.
  EXPECT_EQ(StatusOfThrow([&] { TImageSurface::CreateFromSVGData(Small, CAIRO_FORMAT_ARGB32, 1e9); }),
            CAIRO_STATUS_INVALID_SIZE);
  TTempDir Dir;
  EXPECT_THROW(TImageSurface::CreateFromSVG(Dir.File("missing.svg"), CAIRO_FORMAT_ARGB32, 1), EFileError);
}

TEST(TCairoPattern, ColorStopsAndGetters) {
  TCairoPattern Linear = TCairoPattern::CreateLinear(0, 1, 2, 3);
  Linear.AddColorStop(0, 0xFF102030);
  EXPECT_EQ(Linear.GetColorStopCount(), 1);
  Linear.AddColorStop(1, 0x40FFFFFF);
  EXPECT_EQ(Linear.GetColorStopCount(), 2);
  double Offset, R, G, B, A;
  Linear.GetColorStopRGBA(0, Offset, R, G, B, A);
  EXPECT_NEAR(G, 0x20 / 255.0, 1e-9);
  EXPECT_DOUBLE_EQ(A, 1);
  Linear.GetColorStopRGBA(1, Offset, R, G, B, A);
  EXPECT_NEAR(A, 0x40 / 255.0, 1e-9);
  double X0, Y0, X1, Y1;
  Linear.GetLinearPoints(X0, Y0, X1, Y1);
  EXPECT_DOUBLE_EQ(Y1, 3);

  // Getters that belong to another kind of pattern must raise and not leave their results unset.
  // The colour variables only serve as places for output in these calls.
  EXPECT_EQ(StatusOfThrow([&] { Linear.GetRGBA(R, G, B, A); }), CAIRO_STATUS_PATTERN_TYPE_MISMATCH);
  // Stops are counted from 0, so with two stops the index 2 is the first one past the end.
  EXPECT_EQ(StatusOfThrow([&] { Linear.GetColorStopRGBA(2, Offset, R, G, B, A); }), CAIRO_STATUS_INVALID_INDEX);
  EXPECT_EQ(StatusOfThrow([&] { Linear.GetSurface(); }), CAIRO_STATUS_PATTERN_TYPE_MISMATCH);
  EXPECT_EQ(StatusOfThrow([&] { Linear.GetRadialCircles(X0, Y0, R, X1, Y1, G); }), CAIRO_STATUS_PATTERN_TYPE_MISMATCH);
  TCairoPattern Solid = TCairoPattern::CreateRGBA(0.1, 0.2, 0.3, 0.4);
  EXPECT_EQ(StatusOfThrow([&] { Solid.GetColorStopCount(); }), CAIRO_STATUS_PATTERN_TYPE_MISMATCH);

  TCairoPattern Radial = TCairoPattern::CreateRadial(1, 2, 3, 4, 5, 6);
  double R0, R1;
  Radial.GetRadialCircles(X0, Y0, R0, X1, Y1, R1);
  EXPECT_DOUBLE_EQ(R1, 6);

  TImageSurface Image(CAIRO_FORMAT_ARGB32, 2, 2);
  TCairoPattern ForSurface = TCairoPattern::CreateForSurface(Image);
  EXPECT_TRUE(ForSurface.GetSurface() == Image);
  ForSurface.SetFilter(CAIRO_FILTER_BEST);
  EXPECT_EQ(ForSurface.GetFilter(), CAIRO_FILTER_BEST);
  ForSurface.SetExtend(CAIRO_EXTEND_REPEAT);
  EXPECT_EQ(ForSurface.GetExtend(), CAIRO_EXTEND_REPEAT);
  TCairoMatrix M, Back;
  CairoMatrixInitScale(M, 2, 2);
  ForSurface.SetMatrix(M);
  ForSurface.GetMatrix(Back);
  EXPECT_DOUBLE_EQ(Back.xx, 2);
}

TEST(TCairoPattern, NoReferenceLeaksOverManyHandles) {
  TImageSurface Image(CAIRO_FORMAT_ARGB32, 2, 2);
  // Each round holds the image through two pattern handles and a surface handle, and gives one of
  // them a new pattern while the copy still uses the old one. If any of these steps kept a
  // reference too many, the final count would be above 1.
  for (int I = 0; I < 100000; ++I) {
    TCairoPattern Pattern = TCairoPattern::CreateForSurface(Image);
    TCairoPattern Copy = Pattern;
    TCairoSurface Surface = Copy.GetSurface();
    Pattern = TCairoPattern::CreateRGB(0, 0, 0);
  }
  EXPECT_EQ(Image.GetReferenceCount(), 1u);
}

TEST(GraphicsLibraries, OnlyTheLastMatchingEndEndsThem) {
  // The count of starts is shared by the whole process. The test needs it at zero to begin with,
  // and matches each of its own starts so that later tests find it at zero again.
  ASSERT_FALSE(GraphicsLibrariesStarted());
  StartGraphicsLibraries();
  EXPECT_TRUE(GraphicsLibrariesStarted());
  StartGraphicsLibraries();
  EndGraphicsLibraries();
  EXPECT_TRUE(GraphicsLibrariesStarted()) << "an inner end only counts";
  EndGraphicsLibraries();
  EXPECT_FALSE(GraphicsLibrariesStarted());
  // An unmatched end does nothing: the next start is a first start again, and its end the last.
  EndGraphicsLibraries();
  StartGraphicsLibraries();
  EXPECT_TRUE(GraphicsLibrariesStarted());
  EndGraphicsLibraries();
  EXPECT_FALSE(GraphicsLibrariesStarted());
}

}  // namespace
