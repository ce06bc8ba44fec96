// Branch borders: the convex hulls drawn behind a topic's whole visible branch, with the colours
// that set nested hulls apart from each other and from the map background.
#pragma once

#include <cstdint>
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
  // outside every hull) as its under-colour. A build whose inputs (the visited topics, their boxes,
  // colours and hull styles, the background) equal the previous build's reuses its hulls.
  const std::vector<TMapHull>& BuildHulls(const TMindMap& Map);
  const std::vector<TMapHull>& Hulls() const noexcept { return FHulls; }
  // Writes the under-colours of the last build on its topics again (another paint may have changed
  // them); for a caller that knows the map did not change since.
  void ApplyUnderColors() const;
  // The hull style's own fill, else the topic's fill shaded for its depth.
  TColor GetHullColor(const TMindMapNode& Node) const;
  // Color's hue and saturation with a luminance derived from the background: a little darker per
  // nesting level on light backgrounds, a little lighter on dark ones.
  TColor ShadeColor(TColor Color, int Depth) const;
  // How many builds computed their hulls (the others reused the previous result).
  int GetComputedBuilds() const noexcept { return FComputedBuilds; }

 private:
  // One step of the walk: everything the hulls depend on, in walk order.
  struct TStep {
    enum TKind : uint8_t { skOpen, skRect, skPoint, skClose, skCloseBox } Kind;
    TFloatRect Rect;  // a rectangle, or a point in Left and Top
    const TMindMapNode* Node = nullptr;
    TColor Color = 0;
  };
  void Walk(const TMindMap& Map);
  void ComputeHulls();
  uint64_t Signature() const noexcept;

  TColor FBackgroundColor = clWhite;
  double FBackgroundLuminance = 1.0;
  std::vector<TStep> FSteps;
  // The under-colour of each visited topic, in walk order.
  std::vector<std::pair<TMindMapNode*, TColor>> FUnderColors;
  uint64_t FSignature = 0;
  bool FHasResult = false;
  int FComputedBuilds = 0;
  std::vector<TMapHull> FHulls;
};

}  // namespace iw
