// iwdev version: the program's version text.
#include <cstdio>

#include "IwDev.h"
#include "IwVersion.h"

namespace {
iwdev::TRegister Reg("version", "", [](const iwdev::TArgs& Args) {
  if (!Args.empty()) return iwdev::UsageError("version");
  std::printf("%s\n", IW_VERSION_TEXT);
  return 0;
});
}  // namespace
