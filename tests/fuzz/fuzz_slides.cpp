// Fuzz target: a map's slides file of arbitrary bytes. A file that cannot be read is remembered as
// broken; a crash, a hang, or slides that cannot be written and read again are not expected.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzFiles.h"
#include "FuzzKit.h"
#include "foundation/ClassEx.h"
#include "model/document/MapSlides.h"
#include "model/filers/SlidesFilers.h"

using namespace iw;

using fuzzkit::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  fuzzkit::EnsureStyles();
  const std::string File = fuzzfiles::Write("slides.xml", Data, Size);
  TMindMap Map;
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  TMapSlides Slides(Map);
  if (!TSlidesFiler::LoadFromFile(Slides, File)) {
    Check(Slides.HasBrokenFile());
    return 0;
  }
  // What was read can be written and read again.
  const std::string Again = fuzzfiles::Folder() + "/again.xml";
  TSlidesFiler::SaveToFile(Slides, Again);
  TMapSlides Read(Map);
  Check(TSlidesFiler::LoadFromFile(Read, Again));
  return 0;
}
