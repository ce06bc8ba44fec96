// The slides file of a document ("document/slides.xml"): the slides of a map as XML.
#pragma once

#include <string>

#include "platform/SysUtils.h"

namespace iw {

class TMapSlides;
class TXMLElement;

// The slides' own file could not be read when the document was opened, and nobody has decided to
// give it up: writing the slides now would destroy what it still holds.
class ESlidesFileBroken : public Exception {
 public:
  using Exception::Exception;
};

class TSlidesFiler {
 public:
  explicit TSlidesFiler(TMapSlides& Slides) : FSlides(Slides) {}

  // Writes the slides to FileName, replacing it atomically. File errors are raised (EFileError).
  // Raises ESlidesFileBroken, before touching the file, while the slides remember that their file
  // was unreadable (TMapSlides::HasBrokenFile).
  static void SaveToFile(TMapSlides& Slides, const std::string& FileName);
  // Reads the slides of FileName into Slides; never raises. Unless the caller has opened the
  // loading bracket itself, the read runs inside one, which replaces the slides.
  // A missing file, an empty one and one without slides give no slides and true. A file that
  // cannot be read, is no well-formed XML or has another root gives false; the slides then
  // remember it (TMapSlides::HasBrokenFile, with the reason) so that a later save keeps it: a saver
  // that finds the slides so marked packs the old file again (or first asks whether to give it up,
  // TMapSlides::AcceptBrokenFile), also when the slides are now empty.
  static bool LoadFromFile(TMapSlides& Slides, const std::string& FileName);

  void WriteFile(const std::string& FileName);
  // Raises on a file that cannot be read or parsed, and on a foreign root element.
  void ReadFile(const std::string& FileName);
  void WriteSlides(TXMLElement& Root);
  void ReadSlides(const TXMLElement& Root);

 private:
  TMapSlides& FSlides;
};

}  // namespace iw
