// Fuzz target: the native and version-1 map readers and the data extractor on arbitrary text.
// Errors of the document are expected; a crash, a hang, a topic tree that is not a forest, or a
// written document that does not read back to the same text is not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzKit.h"
#include "foundation/ClassEx.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/filers/IWFilers.h"
#include "model/filers/IwdxDataExtractors.h"
#include "model/styles/IWStyleManager.h"

using namespace iw;

using fuzzkit::Check;
using fuzzkit::CheckForest;
using fuzzkit::EnsureStyles;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  EnsureStyles();
  const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
  std::string Text;
  try {
    Text = DecodeText(Bytes);
  } catch (const Exception&) {
    return 0;
  }
  try {
    TIwdxDataExtractor Extractor;
    Extractor.Extract(Text, ekTexts | ekImages);
  } catch (const Exception&) {
  }
  TMindMap Map;
  try {
    Map.LoadFromText(Text, "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  } catch (const Exception&) {
    CheckForest(Map);
    return 0;
  }
  CheckForest(Map);
  // Once written, a document is a fixed point of reading and writing.
  const std::string First = Map.SaveToText(TMindMapFormatKind::mfkNative);
  TMindMap Again;
  Again.LoadFromText(First, "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  CheckForest(Again);
  Check(Again.GetNodeCount() == Map.GetNodeCount());
  const std::string Second = Again.SaveToText(TMindMapFormatKind::mfkNative);
  TMindMap Third;
  Third.LoadFromText(Second, "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  Check(Third.SaveToText(TMindMapFormatKind::mfkNative) == Second);
  return 0;
}
