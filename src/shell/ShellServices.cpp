// The shell's program-wide services.
#include "shell/ShellServices.h"

#include "model/document/IWMindMapsIcons.h"
#include "shell/IWSettingsStore.h"
#include "shell/UpdateChecks.h"

namespace iw {

// Defined here because destroying the unique_ptr members needs the complete slot types, which the
// header only forward-declares.
TShellServices::TShellServices() = default;
TShellServices::~TShellServices() = default;

TShellServices& ShellServices() {
  return TShellServiceOwner::Services();
}

}  // namespace iw
