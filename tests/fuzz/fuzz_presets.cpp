// Fuzz target: a style presets file of arbitrary bytes, for each kind of preset (the first byte
// chooses). A damaged file keeps what was read before the damage; a crash, a hang, more presets
// than the limit, an empty list, or a list that does not come back the same from its own file is
// not expected.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzFiles.h"
#include "FuzzKit.h"
#include "styles/StylePresets.h"

using namespace iw;

using fuzzkit::Check;

namespace {

std::unique_ptr<TStylePresets> NewList(uint8_t Kind) {
  switch (Kind % 4) {
    case 0:
      return std::make_unique<TNodeStylePresets>();
    case 1:
      return std::make_unique<TTextStylePresets>();
    case 2:
      return std::make_unique<TRelationStylePresets>();
    default:
      return std::make_unique<TNodeGroupStylePresets>();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  fuzzkit::EnsureStyles();
  if (Size == 0) return 0;
  const std::string File = fuzzfiles::Write("presets.xml", Data + 1, Size - 1);
  std::unique_ptr<TStylePresets> List = NewList(Data[0]);
  (void)List->LoadFromFile(File);
  Check(List->GetCount() > 0 && List->GetCount() <= TStylePresets::MaxPresets);
  const std::string Again = fuzzfiles::Folder() + "/again.xml";
  List->SaveToFile(Again);
  std::unique_ptr<TStylePresets> Read = NewList(Data[0]);
  Check(Read->LoadFromFile(Again) == TPresetFileState::pfsRead);
  Check(Read->GetCount() == List->GetCount());
  Check(Read->SaveToText() == List->SaveToText());
  return 0;
}
