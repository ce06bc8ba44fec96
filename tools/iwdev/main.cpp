// Entry of the developer's driver: dispatches to the registered subcommands.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>
#include <new>

#include "IwDev.h"
#include "platform/SysUtils.h"

namespace iwdev {

// A function-local static is built on first use, so registration can run during static
// initialization of any translation unit, whatever the order.
static std::map<std::string, TCommandInfo>& Commands() {
  static std::map<std::string, TCommandInfo> Table;
  return Table;
}

void RegisterCommand(TCommandInfo Info) {
  // Copied out first because the move below may empty Info.Name.
  std::string Name = Info.Name;
  // A repeated name replaces the earlier entry.
  Commands()[Name] = std::move(Info);
}

// Returns 2, the same status main uses for bad usage, so a caller can return it directly; an
// unregistered name prints with no usage text.
int UsageError(const std::string& Name) {
  auto It = Commands().find(Name);
  std::fprintf(stderr, "usage: iwdev %s %s\n", Name.c_str(), It == Commands().end() ? "" : It->second.Usage.c_str());
  return 2;
}

}  // namespace iwdev

int main(int argc, char** argv) {
  using namespace iwdev;
  if (argc < 2) {
    std::fprintf(stderr, "usage: iwdev COMMAND [ARGS]\ncommands:\n");
    for (auto& [Name, Info] : Commands()) std::fprintf(stderr, "  %s %s\n", Name.c_str(), Info.Usage.c_str());
    return 2;
  }
  auto It = Commands().find(argv[1]);
  if (It == Commands().end()) {
    std::fprintf(stderr, "iwdev: unknown command \"%s\"\n", argv[1]);
    return 2;
  }
  // Skips the program and command names: "iwdev x a b" yields {a, b}.
  TArgs Args(argv + 2, argv + argc);
  try {
    return It->second.Run(Args);
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, its base class, which would otherwise take it.
    std::fprintf(stderr, "iwdev: out of memory\n");
    return 1;
  } catch (const std::exception& E) {
    std::fprintf(stderr, "%s\n", E.what());
    return 1;
  }
}
