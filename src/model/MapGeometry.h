// Points and rectangles of map geometry (doubles, y growing downward), as the foundation's
// geometry unit defines them; the model uses them through this header only.
#pragma once

#include <vector>

namespace iw {

// A point in map units; also a size, with X as width and Y as height.
struct TFloatPoint {
  double X = 0;
  double Y = 0;
  friend bool operator==(const TFloatPoint&, const TFloatPoint&) = default;
};

using TFloatPoints = std::vector<TFloatPoint>;

// Left, Top, Width, Height: a size, not a right and bottom.
struct TFloatRect {
  double Left = 0;
  double Top = 0;
  double Width = 0;
  double Height = 0;
  double Right() const noexcept { return Left + Width; }
  double Bottom() const noexcept { return Top + Height; }
  TFloatPoint Size() const noexcept { return {Width, Height}; }
  friend bool operator==(const TFloatRect&, const TFloatRect&) = default;
};

}  // namespace iw
