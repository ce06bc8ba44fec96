// Scope guards: an action that runs when a scope ends on every path, and a loop whose every step
// runs even after an earlier one raised. The first exception is the one that passes on.
#pragma once

#include <cstddef>
#include <exception>
#include <utility>

namespace iw {

// Runs Action when the scope ends, also when it is left by an exception. An exception of Action
// passes on, unless the scope is being left by an exception already: that one stays the one
// reported and Action's is dropped.
template <class TAction>
class [[nodiscard]] TScopeExit {
 public:
  explicit TScopeExit(TAction Action) : FAction(std::move(Action)), FExceptions(std::uncaught_exceptions()) {}
  ~TScopeExit() noexcept(false) {
    if (std::uncaught_exceptions() == FExceptions) {
      FAction();
      return;
    }
    try {
      FAction();
    } catch (...) {
      // The exception already leaving is reported by whoever catches it.
    }
  }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

 private:
  TAction FAction;
  int FExceptions;
};

namespace scopeexit {
template <class TItems, class TCall>
void ForEachFrom(const TItems& Items, TCall& Call, std::size_t First) {
  if (First >= Items.size()) return;
  TScopeExit Rest([&] { ForEachFrom(Items, Call, First + 1); });
  Call(Items[First]);
}
}  // namespace scopeexit

// Calls Call(Item) for every item in order. A call that raises does not keep the later ones from
// running; the first exception passes on once every call has run. Each item costs a stack frame:
// meant for short lists such as the observers of a notification.
template <class TItems, class TCall>
void ForEachRunningAll(const TItems& Items, TCall Call) {
  scopeexit::ForEachFrom(Items, Call, 0);
}

}  // namespace iw
