// Branch borders: the convex hulls drawn behind a topic's whole visible branch, with the colours
// that set nested hulls apart from each other and from the map background.
#pragma once

#include <vector>

#include "foundation/MapHulls.h"
#include "platform/Colors.h"

namespace iw {

class TMindMap;
class TMindMapNode;

class TMapHullBuilder {
 public:
  // The hulls of the map, inner hulls before the outer hulls that hold them; valid until the next
  // build. Records on every visited topic the fill colour of the innermost hull around it (none
  // outside every hull) as its under-colour.
  const std::vector<TMapHull>& BuildHulls(const TMindMap& Map);
  const std::vector<TMapHull>& Hulls() const noexcept { return FHulls; }
  // The hull style's own fill, else the topic's fill shaded for its depth.
  TColor GetHullColor(const TMindMapNode& Node) const;
  // Color's hue and saturation with a luminance derived from the background: a little darker per
  // nesting level on light backgrounds, a little lighter on dark ones.
  TColor ShadeColor(TColor Color, int Depth) const;

 private:
  TColor FBackgroundColor = clWhite;
  double FBackgroundLuminance = 1.0;
  std::vector<TMapHull> FHulls;
};

}  // namespace iw
