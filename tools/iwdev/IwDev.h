// The developer's driver: subcommands register themselves here, one file per family.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace iwdev {

using TArgs = std::vector<std::string>;
// A subcommand gets its arguments (without the subcommand name) and returns the exit code.
using TCommand = std::function<int(const TArgs&)>;

struct TCommandInfo {
  std::string Name;
  std::string Usage;  // arguments, e.g. "FILE"
  TCommand Run;
};

// Registers a subcommand; used through a static TRegister in each command file.
void RegisterCommand(TCommandInfo Info);

struct TRegister {
  TRegister(std::string Name, std::string Usage, TCommand Run) {
    RegisterCommand({std::move(Name), std::move(Usage), std::move(Run)});
  }
};

// Prints "usage: iwdev NAME USAGE" to standard error and returns 2.
int UsageError(const std::string& Name);

}  // namespace iwdev
