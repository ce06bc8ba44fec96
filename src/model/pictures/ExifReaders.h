// The EXIF orientation of JPEG photos, the loader that turns them upright, and PNG quarter turns.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Pictures.h"

namespace iw {

// Turns and mirrors of a PNG. 0 to 4 are the classic kinds; the two diagonal mirrors are needed for
// the EXIF orientations 5 and 7.
enum class TPngTurnKind : uint8_t {
  Rotate90Clockwise = 0,
  Rotate90CounterClockwise = 1,
  Rotate180 = 2,
  MirrorLeftRight = 3,
  MirrorTopBottom = 4,
  Transpose = 5,   // mirror across the top-left to bottom-right diagonal
  Transverse = 6,  // mirror across the top-right to bottom-left diagonal
};

// Finds the orientation tag of a JPEG's EXIF data. The reader walks the JPEG segments by their
// lengths up to the first EXIF segment, reads the TIFF header in either byte order, follows the
// offset of the first directory and looks through all of its entries; every read is bounds
// checked, and any problem means "no orientation". It never raises.
class TExifReader {
 public:
  // Reader result for a file: 0 no turn (no tag, a mirrored orientation or any other value),
  // 1 orientation 3 (180 degrees), 2 orientation 6 (90 degrees clockwise), 3 orientation 8
  // (90 degrees counter-clockwise).
  static int GetOrientation(const std::string& FileName);
  // The EXIF orientation value 1..8 of a file, 0 when there is none or it is out of range.
  static int GetExifOrientation(const std::string& FileName);
  // The same for JPEG data in memory.
  static int ExifOrientationFromBytes(std::string_view Bytes) noexcept;
  // The reader result (0..3) of an EXIF orientation value.
  static int ReaderResultOf(int ExifOrientation) noexcept;

  void ReadOrientation(const std::string& FileName);
  // Reader result 0..3 of the last ReadOrientation.
  int Orientation() const noexcept { return ReaderResultOf(FExifOrientation); }
  int ExifOrientation() const noexcept { return FExifOrientation; }

 private:
  int FExifOrientation = 0;
};

// A picture file loaded for a map, JPEG photos turned upright by their EXIF orientation (all eight
// orientations, mirrors included). A JPEG that needs a turn is decoded at the reduced scale that
// still covers MaxSize, scaled so that neither side exceeds MaxSize (never enlarged), turned, and
// becomes a PNG (8-bit RGBA). Any other picture is loaded at its full size whatever MaxSize says.
// The format is chosen by content, else by the file's extension. Raises EFileError or
// EPictureError; the caller owns the result.
std::unique_ptr<TPicture> LoadPictureWithExifOrientation(const std::string& FileName, int MaxSize);
// The same for data in memory; FileName only serves as the extension hint.
std::unique_ptr<TPicture> LoadPictureWithExifOrientationFromBytes(std::string_view Bytes, std::string_view FileName,
                                                                  int MaxSize);

// The turn that shows a picture with an EXIF orientation upright; false for 1 and unknown values.
bool TurnForExifOrientation(int ExifOrientation, TPngTurnKind& Kind) noexcept;

// The PNG turned by Kind, as an 8-bit RGBA image (an RGB source gets opaque alpha). Pixels are
// moved exactly; nothing is resampled.
void RotatePngImage(const TPngImage& Source, TPngImage& Dest, TPngTurnKind Kind);
// The same on PNG data; data that does not decode as PNG raises ZADIzuzaVevudurov
// "Unsupported png image format".
std::string RotatePngStream(std::string_view Source, TPngTurnKind Kind);

}  // namespace iw
