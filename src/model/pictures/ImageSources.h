// Image sources: the larger picture kept beside a map picture's reduced copy, so that exports can
// draw it at full resolution, and the folder that keeps those pictures for 45 days.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace iw {

class TPicture;

// Sources larger than this per side are reduced.
inline constexpr int ImageSourceMaxSide = 1280;
// Source files older than this many days (counted from the start of today) are deleted.
inline constexpr int ImageSourceMaxAgeDays = 45;

enum TImageSourceKind : uint8_t {
  iskCache = 0,    // a PNG file in the image-source folder
  iskDrawing = 1,  // a drawing described by its scribble data; no file
};

class TImageSource {
 public:
  TImageSource() = default;
  TImageSource(TImageSourceKind Kind, std::string_view Key);
  // A copy of Source; nil for a nil Source.
  static std::unique_ptr<TImageSource> CreateCopy(const TImageSource* Source);
  // Copies kind, key, size and scribble; a nil Source copies nothing.
  void Assign(const TImageSource* Source);

  TImageSourceKind GetKind() const noexcept { return FKind; }
  void SetKind(TImageSourceKind Kind) noexcept { FKind = Kind; }
  // The lower-case content key of the source file.
  const std::string& GetKey() const noexcept { return FKey; }
  void SetKey(std::string_view Key) { FKey = Key; }
  // The drawing data of a drawing source, kept unchanged.
  const std::string& GetScribble() const noexcept { return FScribble; }
  void SetScribble(std::string_view Scribble) { FScribble = Scribble; }
  // Pixel size of the source picture; 0 until known.
  int GetWidth() const noexcept { return FWidth; }
  int GetHeight() const noexcept { return FHeight; }
  void SetSize(int Width, int Height) noexcept { FWidth = Width, FHeight = Height; }
  int GetMaxDimension() const noexcept { return FWidth > FHeight ? FWidth : FHeight; }

  // The source file in the program's image-source folder; empty for a key that is no valid key.
  std::string GetFileName() const;
  // False for drawings. A cache source is available when its file exists; when its size is not
  // known yet the file is decoded to learn it, and a file that does not decode is not available.
  bool IsAvailable() const;

  friend bool operator==(const TImageSource& A, const TImageSource& B) noexcept {
    return A.FKind == B.FKind && A.FKey == B.FKey && A.FScribble == B.FScribble && A.FWidth == B.FWidth &&
           A.FHeight == B.FHeight;
  }

 private:
  TImageSourceKind FKind = iskCache;
  std::string FKey;
  std::string FScribble;
  // Learnt on demand by IsAvailable.
  mutable int FWidth = 0;
  mutable int FHeight = 0;
};

// The wall clock of the purge; tests fix it.
using TWallClock = std::function<std::chrono::system_clock::time_point()>;

class TImageSourceCache {
 public:
  // Creates the folder with its missing parents and deletes the sources that have grown too old.
  // Now defaults to the system clock.
  explicit TImageSourceCache(std::string_view Folder, TWallClock Now = {});

  // With a trailing "/".
  const std::string& GetFolder() const noexcept { return FFolder; }
  // Folder + lower-case key + ".png"; empty for anything that is not a valid key.
  std::string GetFileName(std::string_view Key) const;
  // Stores Graphic reduced to at most 1280 pixels per side (replacing a file of the same key, which
  // restarts its age) and returns a new cache source with its key and stored size. Raises
  // EPictureError for an empty graphic, EFileError when the file cannot be written.
  std::unique_ptr<TImageSource> AddSource(const TPicture& Graphic);
  // Deletes every ".png" file dated before the start of the day 45 days before today (local time);
  // files whose date cannot be read stay.
  void PurgeOldSources();

 private:
  std::string FFolder;
  TWallClock FNow;
};

// The program's cache on the "Image Sources" folder, made on first use.
TImageSourceCache& ImageSourceCache();
// Replaces the program's cache (nullptr: the next use makes a new one).
void SetImageSourceCache(std::unique_ptr<TImageSourceCache> Cache);
// AddSource of the program's cache; nil for a nil or empty graphic. The caller owns the result.
std::unique_ptr<TImageSource> AddImageSource(const TPicture* Graphic);

}  // namespace iw
