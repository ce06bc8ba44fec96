// Fuzz target: the parameters file a later start hands over, arbitrary bytes. Every path taken is
// a full path and the file is gone afterwards; a crash or a hang is not expected.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzFiles.h"
#include "FuzzKit.h"
#include "foundation/ClassEx.h"
#include "shell/PrevInst.h"

using namespace iw;

using fuzzkit::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string File = fuzzfiles::Write("IdeaweaveParams1.txt", Data, Size);
  std::vector<std::string> Paths;
  try {
    Paths = TakeParamsFile(fuzzfiles::Folder() + "/", File);
  } catch (const Exception&) {
  }
  for (const std::string& Path : Paths) Check(!Path.empty() && Path.front() == '/');
  Check(::access(File.c_str(), F_OK) != 0);
  return 0;
}
