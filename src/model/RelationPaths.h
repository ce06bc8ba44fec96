// The geometry of one connector: its ends, the underline end of a box-less child, the drawn width
// and taper, the side code set by the path builders and a user-dragged control point.
#pragma once

#include <cstdint>

#include "foundation/Float2D.h"

namespace iw {

class TRelationPath {
 public:
  TFloatPoint StartPoint;
  TFloatPoint EndPoint;
  TFloatPoint UnderlineEnd;
  bool HasUnderlineEnd = false;
  double LineWidth = 0;
  int Taper = 0;
  uint8_t SideCode = 0;
  // A dragged control point, kept as offset from the midpoint of the ends.
  TFloatPoint CustomOffset;

  bool IsEmpty() const noexcept;
  void InitLine(const TFloatPoint& Start, const TFloatPoint& End) noexcept;
  void SetCustomPoint(const TFloatPoint& Point) noexcept;
  TFloatPoint GetEndPoint() const noexcept { return HasUnderlineEnd ? UnderlineEnd : EndPoint; }
  TFloatPoint GetMidPoint() const noexcept;
  // Within half the drawn width (at least 3 units) of the straight segment between the ends.
  bool HitTest(const TFloatPoint& Point) const noexcept;
  // Grows Rect to hold the ends and the control point.
  void UnionBounds(TFloatRect& Rect) const noexcept;
};

}  // namespace iw
