// The settings registry file parser: any bytes either load or are refused with a message, and what
// loads is written back in a form that loads to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::string_view Text(reinterpret_cast<const char*>(Data), Size);
  iw::TRegistryHive Hive;
  std::string Error;
  if (!Hive.LoadFromText(Text, Error)) {
    if (Error.empty()) std::abort();
    return 0;
  }
  const std::string Saved = Hive.SaveToText();
  iw::TRegistryHive Again;
  if (!Again.LoadFromText(Saved, Error)) std::abort();
  if (Again.SaveToText() != Saved) std::abort();
  return 0;
}
