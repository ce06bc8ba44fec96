// The touch capability set and its installable query.
#include "foundation/TouchCaps.h"
#include "platform/MainLoop.h"
#include "platform/ProgramHooks.h"

namespace iw {

namespace {
// Holds one replaceable query, used on the main thread only, and runs it afresh for each question,
// so an answer is never cached and no query means 0.
TTouchCapabilitiesQuery& Query() {
  AssertMainThread();
  static TTouchCapabilitiesQuery Q;
  return Q;
}
}  // namespace

int MakeTouchCapabilities(bool Ready, bool IntegratedTouch, bool MultiInput) noexcept {
  if (!Ready) return 0;
  return tcReady | (IntegratedTouch ? tcIntegratedTouch : 0) | (MultiInput ? tcMultiInput : 0);
}

void SetTouchCapabilitiesQuery(TTouchCapabilitiesQuery Q) {
  // Noted before the move, while Q still tells whether a query was given or removed.
  NoteHookInstalled("SetTouchCapabilitiesQuery", static_cast<bool>(Q));
  Query() = std::move(Q);
}

int GetTouchCapabilities() {
  return Query() ? Query()() : 0;
}

bool HasFullTouchSupport() {
  constexpr int All = tcReady | tcIntegratedTouch | tcMultiInput;
  return (GetTouchCapabilities() & All) == All;
}

}  // namespace iw
