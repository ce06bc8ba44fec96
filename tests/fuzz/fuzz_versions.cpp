// Fuzz target: the update check's versions document, arbitrary text as the server could send it.
// An invalid document is an error; a crash, a hang, or an offer that does not fit what it says
// (changes without a newer version) is not.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzKit.h"
#include "foundation/ClassEx.h"
#include "shell/UpdateChecks.h"

using namespace iw;

using fuzzkit::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > MaxVersionsDocumentBytes) return 0;
  const TFileVersion Running{2, 0, 5, 100};
  try {
    const TVersionsOffer Offer =
        ReadVersionsDocument(std::string_view(reinterpret_cast<const char*>(Data), Size), Running);
    Check(Offer.NewerFound == !Offer.Changes.empty());
  } catch (const Exception&) {
  }
  return 0;
}
