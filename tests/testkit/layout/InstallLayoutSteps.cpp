// Test, fuzz and benchmark programs lay maps out as the program does: linked into each of them,
// this installs the layout steps when the program loads, where the program's start-up installs
// them before it makes a map.
#include "model/layout/LayoutSteps.h"

namespace {

[[maybe_unused]] const bool LayoutStepsInstalled = (iw::InstallMapLayoutSteps(), true);

}  // namespace
