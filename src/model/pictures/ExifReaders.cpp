// The EXIF orientation of JPEG photos, the loader that turns them upright, and PNG quarter turns.
#include "model/pictures/ExifReaders.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "foundation/ClassEx.h"
#include "platform/Files.h"

namespace iw {

namespace {

// Finds the orientation value in a JPEG's EXIF data and uses it to turn decoded pixels upright.
// FindExifOrientation walks the JPEG segments through a TByteSource, which reads from memory or
// from a file, and hands the EXIF body to OrientationFromTiff; a malformed or truncated structure
// ends in 0. TurnForExifOrientation translates the value into a turn kind, and TurnMapOf turns
// that into coordinate functions which RotatePngImage applies pixel by pixel. The loader checks
// format and orientation first, so that pictures needing no turn take the plain loading path; the
// others are scaled before they are turned.
constexpr uint16_t OrientationTag = 0x0112;
constexpr uint16_t TiffShort = 3, TiffLong = 4, TiffSignedLong = 9;
// Segments looked at before giving up; real files have a handful before their image data.
constexpr int MaxSegments = 256;
// 0xFF fill bytes allowed before one marker.
constexpr int MaxFillBytes = 16;

// Random access to the bytes of a picture, so that a file is read only as far as its segments go.
class TByteSource {
 public:
  virtual ~TByteSource() = default;
  // Copies Count bytes at Offset to Out; false when they are not all there.
  virtual bool ReadAt(uint64_t Offset, size_t Count, uint8_t* Out) noexcept = 0;
};

class TMemorySource : public TByteSource {
 public:
  // Only views the bytes, so the caller's buffer must outlive the source.
  explicit TMemorySource(std::string_view Bytes) : FBytes(Bytes) {}
  bool ReadAt(uint64_t Offset, size_t Count, uint8_t* Out) noexcept override {
    // Offset is compared first, so the subtraction cannot wrap; adding Offset and Count instead
    // could overflow and let a bad range through.
    if (Offset > FBytes.size() || Count > FBytes.size() - Offset) return false;
    std::memcpy(Out, FBytes.data() + Offset, Count);
    return true;
  }

 private:
  std::string_view FBytes;
};

class TFileSource : public TByteSource {
 public:
  // A failed open is not reported here: FFd stays negative and ReadAt then returns false, so a
  // missing file ends up as "no orientation".
  explicit TFileSource(const std::string& FileName) : FFd(::open(FileName.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~TFileSource() override {
    if (FFd >= 0) ::close(FFd);
  }
  // The object owns the descriptor; a copy would close the same one twice.
  TFileSource(const TFileSource&) = delete;
  TFileSource& operator=(const TFileSource&) = delete;

  bool ReadAt(uint64_t Offset, size_t Count, uint8_t* Out) noexcept override {
    if (FFd < 0) return false;
    size_t Done = 0;
    while (Done < Count) {
      // pread may deliver fewer bytes than asked for, so the loop continues from Done. A call
      // interrupted by a signal is repeated, while 0 (end of file) or another error fails the
      // whole read.
      const ssize_t N = ::pread(FFd, Out + Done, Count - Done, off_t(Offset + Done));
      if (N < 0 && errno == EINTR) continue;
      if (N <= 0) return false;
      Done += size_t(N);
    }
    return true;
  }

 private:
  int FFd;
};

// The orientation in the first directory of EXIF's TIFF data (the bytes after "Exif\0\0").
int OrientationFromTiff(const uint8_t* T, size_t N) noexcept {
  // The TIFF header takes 8 bytes: byte order, the number 42 and the directory offset. The check
  // also keeps N - 2 below from wrapping.
  if (N < 8) return 0;
  bool Big;
  if (T[0] == 'I' && T[1] == 'I')
    Big = false;
  else if (T[0] == 'M' && T[1] == 'M')
    Big = true;
  else
    return 0;
  // Neither lambda checks bounds, so each offset passed in must already be known to lie inside the
  // N bytes.
  auto U16 = [&](size_t At) -> uint32_t { return Big ? T[At] << 8 | T[At + 1] : T[At] | T[At + 1] << 8; };
  auto U32 = [&](size_t At) -> uint32_t { return Big ? U16(At) << 16 | U16(At + 2) : U16(At) | U16(At + 2) << 16; };
  if (U16(2) != 42) return 0;
  const uint32_t Directory = U32(4);
  // The directory cannot overlap the header, and its two-byte entry count must fit. With N = 40
  // and Directory = 8, the count below is capped at (40 - 8 - 2) / 12 = 2 entries, whatever the
  // file claims.
  if (Directory < 8 || Directory > N - 2) return 0;
  // The count comes from the file; only entries that lie inside the data are read.
  const size_t Count = std::min<size_t>(U16(Directory), (N - Directory - 2) / 12);
  for (size_t I = 0; I < Count; ++I) {
    const size_t Entry = Directory + 2 + 12 * I;
    // The first orientation entry decides; if it is unusable, the function returns 0 without
    // looking at later ones.
    if (U16(Entry) != OrientationTag) continue;
    const uint32_t Type = U16(Entry + 2);
    if (U32(Entry + 4) == 0) return 0;
    uint32_t Value;
    // A short sits in the first two bytes of the four-byte value field. Big-endian 00 06 00 00 is
    // 6 as a short but 393216 if read as a long, so the type must select the width.
    if (Type == TiffShort)
      Value = U16(Entry + 8);
    else if (Type == TiffLong || Type == TiffSignedLong)
      Value = U32(Entry + 8);
    else
      return 0;
    return Value >= 1 && Value <= 8 ? int(Value) : 0;
  }
  return 0;
}

// Walks the JPEG's segments from the start of image to the first EXIF segment.
int FindExifOrientation(TByteSource& Source) {
  uint8_t B[2];
  if (!Source.ReadAt(0, 2, B) || B[0] != 0xFF || B[1] != 0xD8) return 0;
  uint64_t Pos = 2;
  for (int Segment = 0; Segment < MaxSegments; ++Segment) {
    // Pos must stand on a 0xFF here; anything else means the segment lengths no longer lead from
    // marker to marker.
    if (!Source.ReadAt(Pos, 1, B) || B[0] != 0xFF) return 0;
    uint8_t Marker = 0xFF;
    // A marker may be preceded by extra 0xFF bytes, so reading goes on until another value turns
    // up. Pos then stands on the marker code, and the increment after the loop moves it to the
    // length field.
    for (int Fill = 0; Marker == 0xFF; ++Fill) {
      if (Fill > MaxFillBytes || !Source.ReadAt(++Pos, 1, &Marker)) return 0;
    }
    ++Pos;
    // The image data or its end: no EXIF segment came before them.
    if (Marker == 0xDA || Marker == 0xD9 || Marker == 0x00) return 0;
    if (Marker == 0x01 || (Marker >= 0xD0 && Marker <= 0xD8)) continue;  // markers without a length
    if (!Source.ReadAt(Pos, 2, B)) return 0;
    // The length is big-endian whatever byte order the TIFF data uses, and it counts its own two
    // bytes, so a value below 2 is invalid.
    const size_t Length = size_t(B[0]) << 8 | B[1];
    if (Length < 2) return 0;
    // The minimum is the length field (2), the "Exif\0\0" signature (6) and the TIFF header (8).
    // It also guarantees that the memcmp below stays inside Body.
    if (Marker == 0xE1 && Length >= 2 + 6 + 8) {
      std::vector<uint8_t> Body(Length - 2);
      if (!Source.ReadAt(Pos + 2, Body.size(), Body.data())) return 0;
      // An APP1 segment may also hold XMP; only the EXIF one counts.
      if (std::memcmp(Body.data(), "Exif\0\0", 6) == 0) return OrientationFromTiff(Body.data() + 6, Body.size() - 6);
    }
    // Because Length includes its own field, this lands on the next marker. A first segment at 2
    // has its length at 4; with Length 16 the next marker is at 20.
    Pos += Length;
  }
  return 0;
}

// Describes a turn from the target's side: for each target pixel the functions name the source
// pixel to fetch, so every target pixel is filled exactly once. SwapSides tells that the target is
// H wide and W high.
struct TTurnMap {
  bool SwapSides;
  // Source column and row of target pixel (X, Y) in a source of W x H.
  int (*SourceX)(int X, int Y, int W, int H);
  int (*SourceY)(int X, int Y, int W, int H);
};

// For a clockwise turn of a 3 x 2 source the target is 2 x 3. Its pixel (0, 0) comes from column Y
// = 0 and row H - 1 - X = 1, the bottom-left corner of the source.
TTurnMap TurnMapOf(TPngTurnKind Kind) {
  switch (Kind) {
    case TPngTurnKind::Rotate90Clockwise:
      return {true, [](int, int Y, int, int) { return Y; }, [](int X, int, int, int H) { return H - 1 - X; }};
    case TPngTurnKind::Rotate90CounterClockwise:
      return {true, [](int, int Y, int W, int) { return W - 1 - Y; }, [](int X, int, int, int) { return X; }};
    case TPngTurnKind::Rotate180:
      return {false, [](int X, int, int W, int) { return W - 1 - X; },
              [](int, int Y, int, int H) { return H - 1 - Y; }};
    case TPngTurnKind::MirrorLeftRight:
      return {false, [](int X, int, int W, int) { return W - 1 - X; }, [](int, int Y, int, int) { return Y; }};
    case TPngTurnKind::MirrorTopBottom:
      return {false, [](int X, int, int, int) { return X; }, [](int, int Y, int, int H) { return H - 1 - Y; }};
    case TPngTurnKind::Transpose:
      return {true, [](int, int Y, int, int) { return Y; }, [](int X, int, int, int) { return X; }};
    case TPngTurnKind::Transverse:
      return {true, [](int, int Y, int W, int) { return W - 1 - Y; }, [](int X, int, int, int H) { return H - 1 - X; }};
  }
  // Reached only when a number outside the enumeration was cast to TPngTurnKind, since each
  // enumerator returns above.
  throw ZADIzuzaVevudurov(Format("Unknown turn kind %d", int(Kind)));
}

}  // namespace

// TExifReader

int TExifReader::ReaderResultOf(int ExifOrientation) noexcept {
  switch (ExifOrientation) {
    case 3:
      return 1;
    case 6:
      return 2;
    case 8:
      return 3;
    default:
      return 0;
  }
}

void TExifReader::ReadOrientation(const std::string& FileName) {
  // Reset first, so that a reader used again does not keep the previous file's value.
  FExifOrientation = 0;
  try {
    TFileSource Source(FileName);
    FExifOrientation = FindExifOrientation(Source);
  } catch (const std::exception&) {
    // Only allocation can fail here; no orientation is the answer then.
    FExifOrientation = 0;
  }
}

int TExifReader::GetOrientation(const std::string& FileName) {
  TExifReader Reader;
  Reader.ReadOrientation(FileName);
  return Reader.Orientation();
}

int TExifReader::GetExifOrientation(const std::string& FileName) {
  TExifReader Reader;
  Reader.ReadOrientation(FileName);
  return Reader.ExifOrientation();
}

int TExifReader::ExifOrientationFromBytes(std::string_view Bytes) noexcept {
  // The segment buffer is allocated during the walk; without this handler a failed allocation
  // would leave a noexcept function and terminate the program.
  try {
    TMemorySource Source(Bytes);
    return FindExifOrientation(Source);
  } catch (const std::exception&) {
    return 0;
  }
}

// Loading

bool TurnForExifOrientation(int ExifOrientation, TPngTurnKind& Kind) noexcept {
  switch (ExifOrientation) {
    case 2:
      Kind = TPngTurnKind::MirrorLeftRight;
      return true;
    case 3:
      Kind = TPngTurnKind::Rotate180;
      return true;
    case 4:
      Kind = TPngTurnKind::MirrorTopBottom;
      return true;
    case 5:
      Kind = TPngTurnKind::Transpose;
      return true;
    case 6:
      Kind = TPngTurnKind::Rotate90Clockwise;
      return true;
    case 7:
      Kind = TPngTurnKind::Transverse;
      return true;
    case 8:
      Kind = TPngTurnKind::Rotate90CounterClockwise;
      return true;
    default:
      // Kind is left unchanged, so callers must look at the result before using it.
      return false;
  }
}

// Settles the final size before decoding and turns last, so the turn works on the reduced pixels.
// The limit is the same for both sides, so swapping them cannot break it.
std::unique_ptr<TPicture> LoadPictureWithExifOrientationFromBytes(std::string_view Bytes, std::string_view FileName,
                                                                  int MaxSize) {
  auto Picture = std::make_unique<TPicture>();
  TPngTurnKind Kind{};
  if (ChoosePictureFormat(Bytes, FileName) != TPictureFormat::Jpeg ||
      !TurnForExifOrientation(TExifReader::ExifOrientationFromBytes(Bytes), Kind)) {
    Picture->LoadFromBytes(Bytes, FileName);
    return Picture;
  }
  // Sides are raised to at least 1 to keep the divisions below from dividing by zero.
  const TPictureInfo Info = ReadPictureInfo(Bytes, FileName);
  const double W = std::max(Info.Width, 1), H = std::max(Info.Height, 1);
  // Capping each side at its own length keeps the scale at 1 or less. For 4000 x 3000 and MaxSize
  // 1000 the ratios are 0.25 and 0.333; the smaller gives 1000 x 750, which a quarter turn makes
  // 750 x 1000.
  const double Scale = std::min(std::min(double(MaxSize), W) / W, std::min(double(MaxSize), H) / H);
  const int Width = std::max(1, Round(W * Scale)), Height = std::max(1, Round(H * Scale));

  TRasterImage Raster = DecodePicture(Bytes, FileName, TDecodeOptions{Width, Height});
  // The decoded raster may differ from the requested size, so the exact size is enforced here.
  if (Raster.Width() != Width || Raster.Height() != Height) Raster = StretchRaster(Raster, Width, Height);
  TPngImage Turned;
  RotatePngImage(TPngImage::FromRaster(Raster, true), Turned, Kind);
  Picture->Assign(std::move(Turned));
  return Picture;
}

std::unique_ptr<TPicture> LoadPictureWithExifOrientation(const std::string& FileName, int MaxSize) {
  // One read serves the orientation, the dimensions and the pixels, so they all describe the same
  // bytes.
  return LoadPictureWithExifOrientationFromBytes(ReadFileBytes(FileName, size_t(MaxBitmapBytes)), FileName, MaxSize);
}

// Turning PNGs

void RotatePngImage(const TPngImage& Source, TPngImage& Dest, TPngTurnKind Kind) {
  if (Source.Empty()) throw ZADIzuzaVevudurov("Unsupported png image format");
  const TTurnMap Map = TurnMapOf(Kind);
  const int W = Source.Width(), H = Source.Height(), Channels = Source.Channels();
  TPngImage Result(Map.SwapSides ? H : W, Map.SwapSides ? W : H, TPngColorType::RGBAlpha);
  for (int Y = 0; Y < Result.Height(); ++Y) {
    uint8_t* Out = Result.Row(Y);
    for (int X = 0; X < Result.Width(); ++X, Out += 4) {
      const uint8_t* In = Source.Row(Map.SourceY(X, Y, W, H)) + size_t(Map.SourceX(X, Y, W, H)) * size_t(Channels);
      Out[0] = In[0], Out[1] = In[1], Out[2] = In[2];
      Out[3] = Channels == 4 ? In[3] : 255;
    }
  }
  // The result is built apart and moved in last, so Source and Dest may be the same image, and
  // Dest keeps its old content if something above throws.
  Dest = std::move(Result);
}

std::string RotatePngStream(std::string_view Source, TPngTurnKind Kind) {
  TPngImage Png;
  try {
    Png = TPngImage::Decode(Source);
  } catch (const EPictureError&) {
    // The same exception as RotatePngImage raises for an empty image, so callers handle one type
    // for both cases.
    throw ZADIzuzaVevudurov("Unsupported png image format");
  }
  TPngImage Turned;
  RotatePngImage(Png, Turned, Kind);
  return Turned.Encode();
}

}  // namespace iw
