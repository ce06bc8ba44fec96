// The start-up's dialog over the maps recovered from a run that ended without saving them.
#pragma once

#include <vector>

namespace iw {

class TIdeaweaveApp;
struct TRecoveryEntry;

// Lists Entries (name, folder, time of the last change) with Open, Save As… and Discard for the
// selected maps, each done through App; it ends when no map is left or the user cancels, which
// keeps the remaining recovery files for the next start. A quit signal ends it as a cancel does.
void RunRecoveryDialog(TIdeaweaveApp& App, const std::vector<TRecoveryEntry>& Entries);

}  // namespace iw
