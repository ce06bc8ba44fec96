// The shell's program-wide services, owned by one object per run (platform/ServiceOwners.h).
#pragma once

#include <memory>

#include "platform/ServiceOwners.h"

namespace iw {

class TDiagramLink;
class TIWSettingsStorer;
class TUpdatesCheckOptions;
class TUpdatesChecker;

// Made in this order, freed in the reverse order. The start-up fills the slots as its stages come.
struct TShellServices {
  TShellServices();
  ~TShellServices();
  TShellServices(const TShellServices&) = delete;
  TShellServices& operator=(const TShellServices&) = delete;

  // The program's settings (SettingsStorer).
  std::unique_ptr<TIWSettingsStorer> SettingsStorer;
  // The options of the update checks (UpdatesCheckOptions).
  std::unique_ptr<TUpdatesCheckOptions> UpdatesCheckOptions;
  // The checker installed in place of the base one (SetUpdateCheckerClass). It goes first: a check
  // still running ends before the services it reports to.
  std::unique_ptr<TUpdatesChecker> UpdateChecker;
  // The topic link the user copied to paste as a relation later (the editor's link commands).
  std::unique_ptr<TDiagramLink> CopiedTopicLink;
};

using TShellServiceOwner = TServiceOwner<TShellServices>;

// The services of the newest shell owner alive (or of the fallback, see TServiceOwner).
TShellServices& ShellServices();

}  // namespace iw
