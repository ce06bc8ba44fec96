// The registry of running modal loops.
#include "platform/ModalWindows.h"

#include <algorithm>
#include <vector>

#include "platform/MainLoop.h"

namespace iw {

namespace {

// Outermost first: a loop started inside another registers after it.
std::vector<TModalWindowScope*>& OpenScopes() {
  static std::vector<TModalWindowScope*> Scopes;
  return Scopes;
}

}  // namespace

TModalWindowScope::TModalWindowScope(TModalWindowKind Kind, std::function<bool()> End)
    : FKind(Kind), FEnd(std::move(End)) {
  AssertMainThread();
  OpenScopes().push_back(this);
}

TModalWindowScope::~TModalWindowScope() {
  std::erase(OpenScopes(), this);
}

size_t CancelModalWindows() {
  AssertMainThread();
  // Ending a window may end or open others (a hidden dialog's caller is not run, but a window's
  // own handlers are): each one is looked up again before it is asked.
  const std::vector<TModalWindowScope*> Snapshot = OpenScopes();
  size_t Ended = 0;
  for (auto It = Snapshot.rbegin(); It != Snapshot.rend(); ++It) {
    TModalWindowScope* Scope = *It;
    const auto& Open = OpenScopes();
    if (std::find(Open.begin(), Open.end(), Scope) == Open.end()) continue;
    if (Scope->FKind != TModalWindowKind::mwkDialog || Scope->FCancelled) continue;
    if (!Scope->FEnd) continue;
    // Set first: the window's own handlers, run while it ends, see that it was cancelled.
    Scope->FCancelled = true;
    if (Scope->FEnd())
      ++Ended;
    else
      Scope->FCancelled = false;
  }
  return Ended;
}

size_t OpenModalWindowCount() {
  return OpenScopes().size();
}

}  // namespace iw
