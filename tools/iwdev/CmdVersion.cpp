// iwdev version: the program's version text.
#include <cstdio>

#include "IwDev.h"
#include "foundation/VersRes.h"

namespace {
iwdev::TRegister Reg("version", "", [](const iwdev::TArgs& Args) {
  if (!Args.empty()) return iwdev::UsageError("version");
  const iw::TVersionRes& V = iw::VersionRes();
  std::printf("%d.%d.%d.%d\n", V.Major, V.Minor, V.Release, V.Build);
  return 0;
});
}  // namespace
