// Whether a scroll jumps or animates: the map editor's interface and the view's scrolling share it.
#pragma once

#include <cstdint>

namespace iw {

enum class TScrollMotion : uint8_t { smJump, smAnimated };

}  // namespace iw
