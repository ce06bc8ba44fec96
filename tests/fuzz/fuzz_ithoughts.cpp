// Fuzz target: the iThoughts archive reader on arbitrary bytes written as an ".itmz" file. Refusals
// (no archive, no map, a broken map) are expected; a crash, a hang, a topic tree that is not a forest
// or nests deeper than the import allows is not.
#include <cstddef>
#include <cstdint>

#include "FuzzFiles.h"
#include "FuzzKit.h"
#include "exchange/IThoughtsConverters.h"
#include "exchange/NonNativeFilers.h"
#include "foundation/ClassEx.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/pictures/CustomImageStores.h"

using namespace iw;

using fuzzkit::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  fuzzkit::EnsureStyles();
  static const bool Installed = (InstallForeignFilers(), InstallIThoughtsReader(), true);
  (void)Installed;
  const std::string File = fuzzfiles::Write("in.itmz", Data, Size);
  const std::string Pictures = fuzzfiles::Folder() + "/images";
  fuzzfiles::Clear(Pictures);
  TFileBasedImageStore Images(Pictures);
  TMindMap Map(nullptr);
  try {
    TIThoughtsImporter::ReadArchive(File, Map, Images, TFailureMode::fmRaise);
  } catch (const Exception&) {
    return 0;
  }
  fuzzkit::CheckForest(Map);
  for (int I = 0; I < Map.GetNodeCount(); ++I) Check(Map.GetNode(I)->GetLevel() <= MaxOutlineDepth);
  return 0;
}
