// PNG images: decoding and encoding through libpng.
#include "platform/Pictures.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/Files.h"
#include "platform/PictureDecoders.h"

namespace iw {

namespace {

// libpng reports errors by longjmp. Every function below that calls setjmp keeps only trivially
// destructible locals, and allocation happens between the calls, so a jump never skips a
// destructor.
struct TPngFailure {
  // snprintf cuts longer texts to 199 characters plus the terminator. A plain array needs no
  // allocation while an error is being reported.
  char Message[200];
};

// libpng requires an error handler that does not return. The text is stored first, then the jump
// lands in the setjmp of the reader or writer method now running, which returns false.
void PngError(png_structp Png, png_const_charp Msg) {
  auto* F = static_cast<TPngFailure*>(png_get_error_ptr(Png));
  std::snprintf(F->Message, sizeof F->Message, "%s", Msg ? Msg : "unknown error");
  png_longjmp(Png, 1);
}

// Replaces libpng's default, which prints to stderr; decoding goes on after a warning.
void PngWarning(png_structp, png_const_charp) {}

struct TPngSource {
  const uint8_t* Data;
  size_t Size;
  size_t Pos;
};

void PngRead(png_structp Png, png_bytep Out, size_t Count) {
  auto* S = static_cast<TPngSource*>(png_get_io_ptr(Png));
  // Pos never exceeds Size, so the subtraction cannot wrap, whereas Pos + Count could. With Size
  // 100 and Pos 90, a request for 16 bytes fails because only 10 remain. RaiseCorruptPng compares
  // this exact text, so change both together.
  if (Count > S->Size - S->Pos) png_error(Png, "the data ends early");
  std::memcpy(Out, S->Data + S->Pos, Count);
  S->Pos += Count;
}

// BitDepth and ColorType describe the file as stored; Channels describes the rows after widening
// and stays 0 when ReadHeader runs without it.
struct TPngHeader {
  png_uint_32 Width = 0;
  png_uint_32 Height = 0;
  int BitDepth = 0;
  int ColorType = 0;
  int Channels = 0;
};

class TPngReader {
 public:
  explicit TPngReader(std::string_view Bytes)
      : FSource{reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size(), 0} {
    FFailure.Message[0] = 0;
    FPng = png_create_read_struct(PNG_LIBPNG_VER_STRING, &FFailure, PngError, PngWarning);
    if (FPng) FInfo = png_create_info_struct(FPng);
    if (!FPng || !FInfo) throw EPictureError("PNG decoder could not be created");
    png_set_read_fn(FPng, &FSource, PngRead);
  }
  ~TPngReader() { png_destroy_read_struct(&FPng, &FInfo, nullptr); }
  // libpng holds the addresses of FSource and FFailure, which a copy would leave pointing into the
  // other object.
  TPngReader(const TPngReader&) = delete;
  TPngReader& operator=(const TPngReader&) = delete;

  // Reads the chunks up to the image data and sets up widening to 8-bit RGB(A).
  bool ReadHeader(TPngHeader& H, bool Widen) noexcept {
    // Each method that calls libpng sets its own jump target, because one set by a method that has
    // returned is no longer valid.
    if (setjmp(png_jmpbuf(FPng))) return false;
    png_read_info(FPng, FInfo);
    int Interlace = 0;
    png_get_IHDR(FPng, FInfo, &H.Width, &H.Height, &H.BitDepth, &H.ColorType, &Interlace, nullptr, nullptr);
    if (!Widen) return true;
    if (H.ColorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(FPng);
    // Grey types (0 and 4) lack the colour bit. A 4-bit grey sample is first expanded to 8 bits,
    // then copied to three channels.
    if ((H.ColorType & PNG_COLOR_MASK_COLOR) == 0) {
      if (H.BitDepth < 8) png_set_expand_gray_1_2_4_to_8(FPng);
      png_set_gray_to_rgb(FPng);
    }
    // Transparency adds a fourth channel, so a palette PNG with tRNS yields RGBA rows while
    // H.ColorType still says palette.
    if (png_get_valid(FPng, FInfo, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(FPng);
    if (H.BitDepth == 16) png_set_scale_16(FPng);
    png_set_interlace_handling(FPng);
    // Applies the transformations requested above to FInfo; the channel count and row size read
    // before this call would be those of the file.
    png_read_update_info(FPng, FInfo);
    H.Channels = png_get_channels(FPng, FInfo);
    // TPngImage packs its rows at Width x Channels bytes, for example 40 for 10 RGBA pixels. A
    // longer libpng row would run past its slot in the sample buffer.
    if (png_get_rowbytes(FPng, FInfo) != size_t(H.Width) * size_t(H.Channels)) png_error(FPng, "unexpected row layout");
    return true;
  }

  // Needs a prior ReadHeader with Widen set, and one pointer per image row. After false the rows
  // may be partly filled.
  bool ReadRows(png_bytepp Rows) noexcept {
    if (setjmp(png_jmpbuf(FPng))) return false;
    png_read_image(FPng, Rows);
    return true;
  }

  const char* Message() const noexcept { return FFailure.Message; }

 private:
  TPngSource FSource;
  TPngFailure FFailure;
  png_structp FPng = nullptr;
  png_infop FInfo = nullptr;
};

[[noreturn]] void RaiseCorruptPng(const char* Message) {
  if (std::strcmp(Message, "the data ends early") == 0) throw EPictureError("PNG data is truncated");
  throw EPictureError(Format("PNG data is corrupt: %s", Message));
}

struct TPngSink {
  std::string* Out;
};

void PngWrite(png_structp Png, png_bytep Data, size_t Count) {
  auto* S = static_cast<TPngSink*>(png_get_io_ptr(Png));
  // An exception must not pass through libpng's C frames, so it becomes a flag. png_error is
  // called after the handler has ended, since jumping out of a catch block would skip the
  // exception's cleanup.
  bool Failed = false;
  try {
    S->Out->append(reinterpret_cast<const char*>(Data), Count);
  } catch (...) {
    Failed = true;
  }
  if (Failed) png_error(Png, "out of memory");
}

// The sink is a string in memory, so there is nothing to flush.
void PngFlush(png_structp) {}

class TPngWriter {
 public:
  explicit TPngWriter(std::string& Out) : FSink{&Out} {
    FFailure.Message[0] = 0;
    FPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, &FFailure, PngError, PngWarning);
    if (FPng) FInfo = png_create_info_struct(FPng);
    if (!FPng || !FInfo) throw EPictureError("PNG encoder could not be created");
    png_set_write_fn(FPng, &FSink, PngWrite, PngFlush);
  }
  ~TPngWriter() { png_destroy_write_struct(&FPng, &FInfo); }
  TPngWriter(const TPngWriter&) = delete;
  TPngWriter& operator=(const TPngWriter&) = delete;

  // ColorType must match the rows: 3 bytes per pixel for RGB, 4 for RGBA. After false the output
  // string may hold part of a PNG.
  bool Write(png_uint_32 Width, png_uint_32 Height, int ColorType, png_bytepp Rows) noexcept {
    if (setjmp(png_jmpbuf(FPng))) return false;
    png_set_IHDR(FPng, FInfo, Width, Height, 8, ColorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(FPng, FInfo);
    png_write_image(FPng, Rows);
    png_write_end(FPng, nullptr);
    return true;
  }

  const char* Message() const noexcept { return FFailure.Message; }

 private:
  TPngSink FSink;
  TPngFailure FFailure;
  png_structp FPng = nullptr;
  png_infop FInfo = nullptr;
};

bool HasPngSignature(std::string_view Bytes) noexcept {
  // The length test comes first because png_sig_cmp reads 8 bytes; it returns 0 on a match.
  return Bytes.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(Bytes.data()), 0, 8) == 0;
}

}  // namespace

TPictureInfo ReadPngInfo(std::string_view Bytes) {
  if (!HasPngSignature(Bytes)) throw EPictureError("PNG data is corrupt: no PNG signature");
  TPngReader Reader(Bytes);
  TPngHeader H;
  if (!Reader.ReadHeader(H, false)) RaiseCorruptPng(Reader.Message());
  CheckDecodedSize(TPictureFormat::Png, H.Width, H.Height);
  return {TPictureFormat::Png, int(H.Width), int(H.Height)};
}

TPngImage::TPngImage(int Width, int Height, TPngColorType ColorType) {
  if (ColorType != TPngColorType::RGB && ColorType != TPngColorType::RGBAlpha)
    throw EPictureError("A blank PNG image must be RGB or RGBA");
  CheckDecodedSize(TPictureFormat::Png, Width, Height);
  FWidth = Width;
  FHeight = Height;
  FColorType = ColorType;
  FChannels = ColorType == TPngColorType::RGB ? 3 : 4;
  // RowBytes uses FWidth and FChannels, so both are set before this. A 10 x 2 RGB image gets 30 x
  // 2 = 60 bytes.
  FSamples.assign(RowBytes() * size_t(Height), 0);
}

TPngImage TPngImage::Decode(std::string_view Bytes) {
  if (!HasPngSignature(Bytes)) throw EPictureError("PNG data is corrupt: no PNG signature");
  TPngReader Reader(Bytes);
  TPngHeader H;
  // Widening is set up before the size check, but no pixel is read until the rows are.
  if (!Reader.ReadHeader(H, true)) RaiseCorruptPng(Reader.Message());
  CheckDecodedSize(TPictureFormat::Png, H.Width, H.Height);
  if (H.Channels != 3 && H.Channels != 4) throw EPictureError("PNG data is corrupt: unexpected channel count");

  TPngImage Image;
  Image.FWidth = int(H.Width);
  Image.FHeight = int(H.Height);
  Image.FChannels = H.Channels;
  // Keeps the file's own type, so HasAlpha goes by the channel count instead.
  Image.FColorType = static_cast<TPngColorType>(H.ColorType);
  Image.FBitDepth = H.BitDepth;
  Image.FSamples.resize(Image.RowBytes() * H.Height);
  std::vector<png_bytep> Rows(H.Height);
  // The pointers stay valid because FSamples is not resized again before the rows are read.
  for (png_uint_32 Y = 0; Y < H.Height; ++Y) Rows[Y] = Image.Row(int(Y));
  if (!Reader.ReadRows(Rows.data())) RaiseCorruptPng(Reader.Message());
  return Image;
}

TPngImage TPngImage::LoadFromFile(const std::string& FileName) {
  return Decode(ReadFileBytes(FileName, size_t(MaxBitmapBytes)));
}

std::string TPngImage::Encode() const {
  if (Empty()) throw EPictureError("An empty PNG image cannot be encoded");
  std::string Out;
  // Only a starting guess: 30000 sample bytes reserve 8524, and PngWrite's append grows the string
  // if more is needed.
  Out.reserve(FSamples.size() / 4 + 1024);
  std::vector<png_bytep> Rows(static_cast<size_t>(FHeight));
  // libpng does not write through row pointers; the cast only satisfies its signature.
  for (int Y = 0; Y < FHeight; ++Y) Rows[size_t(Y)] = const_cast<png_bytep>(Row(Y));
  TPngWriter Writer(Out);
  if (!Writer.Write(png_uint_32(FWidth), png_uint_32(FHeight),
                    FChannels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, Rows.data()))
    throw EPictureError(Format("PNG image could not be encoded: %s", Writer.Message()));
  return Out;
}

void TPngImage::SaveToFile(const std::string& FileName) const {
  // Encoding finishes before the file function is entered, so a failed encode leaves an existing
  // file untouched.
  WriteFileAtomic(FileName, Encode());
}

}  // namespace iw
