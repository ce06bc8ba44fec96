// The clip shapes of pictures. A shape's number is the index of its keyword in the native format
// and in the editor's settings.
#pragma once

#include <cstdint>

namespace iw {

enum class TImageClipShape : uint8_t { icsNone, icsCircle, icsEllipse, icsSquare, icsRectangle, icsHalfround };

}  // namespace iw
