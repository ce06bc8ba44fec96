// Running an external program and waiting for it: started from an argument vector (no shell ever
// sees the arguments), its output discarded, and killed when it runs longer than allowed.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace iw {

enum class TProgramOutcome : uint8_t {
  poFinished,    // ended by itself; ExitStatus tells how
  poNotStarted,  // could not be started; Error says why
  poTimedOut,    // still running at the time-out, so it was killed
};

struct TProgramRun {
  TProgramOutcome Outcome = TProgramOutcome::poNotStarted;
  // The exit status of a program that ended normally; -1 when it was ended by a signal.
  int ExitStatus = -1;
  std::string Error;
  bool Succeeded() const noexcept { return Outcome == TProgramOutcome::poFinished && ExitStatus == 0; }
};

// Starts Argv[0] (a path, or a name looked up on PATH) with the rest as its arguments and waits at
// most TimeOut for it to end; a program still running then is killed and reaped before this
// returns. It runs in a process group of its own, and whatever of that group (the children of a
// wrapper) still runs when it ends or is killed is killed with it. Blocks the calling thread; the
// caller's main loop does not run meanwhile.
TProgramRun RunProgramAndWait(const std::vector<std::string>& Argv, std::chrono::milliseconds TimeOut);

// The full path of a program found on PATH; empty when there is none.
std::string FindProgramInPath(const std::string& Name);

}  // namespace iw
