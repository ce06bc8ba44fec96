// The owners of each layer's program-wide services, and which one the layer's accessors reach.
#pragma once

#include <cassert>

#include "platform/MainLoop.h"

namespace iw {

// Owns one layer's program-wide services (TServices, a plain struct whose members are the
// services: they are made in declaration order and freed in the reverse order). While it lives,
// the layer's accessors reach its services: the program's start-up makes one per layer for the
// run (composed in shell's TProgramServices), a test that wants services of its own makes one for
// the test. Owners nest, go in the reverse order of their making and belong to the main thread.
//
// The owner becomes current only once its services are made, and stops being current before the
// first of them is freed, so that an accessor called while services are made or freed reaches the
// outer owner's services, never half-made ones.
template <class TServices>
class TServiceOwner final : public TServices {
 public:
  TServiceOwner() : FPrevious(GCurrent) {
    AssertMainThread();
    GCurrent = this;
  }
  ~TServiceOwner() {
    AssertMainThread();
    assert(GCurrent == this && "service owners go in the reverse order of their making");
    GCurrent = FPrevious;
  }
  TServiceOwner(const TServiceOwner&) = delete;
  TServiceOwner& operator=(const TServiceOwner&) = delete;

  // The newest owner alive, or nil.
  static TServiceOwner* Current() noexcept { return GCurrent; }

  // The services of the newest owner alive. Without one (tools and tests that make none), the
  // services made on first use that last until the process ends, as the style manager's fallback
  // does; the program itself always has an owner.
  static TServices& Services() {
    if (GCurrent) return *GCurrent;
    // Never freed: what it holds may have been made with services of owners that went before the
    // process ends (style previews drawn with a test's style manager).
    static TNeverFreed Fallback;
    return Fallback.Services;
  }

 private:
  union TNeverFreed {
    TNeverFreed() : Services() {}
    ~TNeverFreed() {}
    TServices Services;
  };

  TServiceOwner* FPrevious;
  static inline TServiceOwner* GCurrent = nullptr;
};

}  // namespace iw
