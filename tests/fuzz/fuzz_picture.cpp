// Fuzzes the EXIF orientation reader, the picture loader and the image stores' preparation of
// pictures (reduction, surfaces, key validation) on memory buffers. The first byte picks the file
// name whose extension serves as the format hint; the rest is the picture.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "model/pictures/CustomImageStores.h"
#include "model/pictures/ExifReaders.h"
#include "platform/Pictures.h"

namespace {

// Pictures whose header declares more pixels are only read up to their header (which checks the
// bitmap limit); decoding them fully would make each run slow without reaching new code.
constexpr int64_t MaxDecodedPixels = int64_t(1) << 18;

const char* const Hints[] = {"", "a.jpg", "a.png", "a.gif", "a.bmp", "a.tif", "a.ico", "a.wmf"};

void Exercise(std::string_view Bytes, const char* Hint, uint8_t Choice) {
  const iw::TPictureInfo Info = iw::ReadPictureInfo(Bytes, Hint);
  if (int64_t(Info.Width) * Info.Height > MaxDecodedPixels) return;

  iw::TPicture Picture;
  Picture.LoadFromBytes(Bytes, Hint);
  (void)iw::DecodePicture(Bytes, Hint, {Info.Width / 3 + 1, Info.Height / 5 + 1});
  (void)iw::LoadPictureWithExifOrientationFromBytes(Bytes, Hint, 48);

  iw::TPngImage Png;
  iw::StretchGraphicToPng(Picture.Raster(), Png, Choice % 9 + 1, Choice % 7 + 1);
  if (const iw::TPngImage* Original = Picture.Png()) {
    iw::TPngImage Copy = *Original;
    if (Copy.BitDepth() == 8 &&
        (Copy.ColorType() == iw::TPngColorType::RGB || Copy.ColorType() == iw::TPngColorType::RGBAlpha))
      iw::ResizePng(Copy, Choice % 5 + 1, Choice % 3 + 1);
    (void)iw::RotatePngStream(Copy.Encode(), static_cast<iw::TPngTurnKind>(Choice % 7));
    (void)iw::SurfaceFromNormalizedPng(*Original);
  }
  // What a store writes for the picture, and the surface it shows for that file.
  const iw::TPngImage Stored = iw::PngForStore(Picture, iw::MinimumStoreMaxSize + Choice % 16);
  if (std::max(Stored.Width(), Stored.Height()) > iw::MinimumStoreMaxSize + Choice % 16) std::abort();
  (void)iw::SurfaceFromPng(Stored);
}

// Keys from documents: only 40 hexadecimal digits may become a file name, and always in lower case.
void CheckKey(std::string_view Key) {
  std::string Stem;
  if (iw::ImageKeyFileStem(Key, Stem) !=
      (Key.size() == 40 && Key.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos))
    std::abort();
  if (!Stem.empty() && !iw::IsValidImageKey(Stem)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  const std::string_view Bytes(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  const char* Hint = Hints[Data[0] % std::size(Hints)];
  (void)iw::TExifReader::ExifOrientationFromBytes(Bytes);
  CheckKey(Bytes.substr(0, 40));
  try {
    Exercise(Bytes, Hint, Data[0]);
  } catch (const iw::Exception&) {
    // Refusing bad data with a clear error is the expected outcome.
  }
  return 0;
}
