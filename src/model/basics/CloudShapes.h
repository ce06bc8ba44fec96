// The outline of cloud-shaped topics: a start point and nine cubic Bezier segments (two control
// points and an end point each) that close on the start, kept in a unit design box and scaled to
// each topic's rectangle.
#pragma once

#include <array>
#include <string_view>

#include "foundation/Float2D.h"

namespace iw {

inline constexpr int CloudOutlinePointCount = 28;
using TCloudOutline = std::array<TFloatPoint, CloudOutlinePointCount>;

// The design points of Text (lines "x,y" in a 366 x 208 box centred on (222, 163), y up; other
// lines skipped) in unit coordinates, y down; missing points repeat the first design point.
TCloudOutline ParseCloudOutline(std::string_view Text);
// The outline of the program's resource "CLOUD_SHAPE_POINTS", read once.
const TCloudOutline& CloudOutline();
// The outline around Rect.
TCloudOutline CalcCloudOutline(const TFloatRect& Rect);
// The x of the cloud's right-hand anchor.
double CloudShapeAnchorX(const TFloatRect& Rect) noexcept;

}  // namespace iw
