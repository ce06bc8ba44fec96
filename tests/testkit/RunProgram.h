// Runs a program of the build (the developer's driver) from a test and collects what it printed.
#pragma once

#include <string>
#include <vector>

namespace iwtest {

struct TRunResult {
  int ExitCode = -1;  // -1 when it did not exit normally
  std::string Out;
  std::string Err;
};

// Args[0] is the program's path; the environment is the test's own.
TRunResult RunProgram(const std::vector<std::string>& Args);

}  // namespace iwtest
