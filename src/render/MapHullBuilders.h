// Branch borders: the convex hulls drawn behind a topic's whole visible branch, with the colours
// that set nested hulls apart from each other and from the map background.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "foundation/MapHulls.h"
#include "platform/Colors.h"
#include "render/PaintTopics.h"

namespace iw {

class TMindMap;
class TMindMapNode;

class TMapHullBuilder {
 public:
  // The topics of a central theme's branch in paint order.
  using TBranchOf = std::function<std::span<const TPaintTopic>(const TMindMapNode& Theme)>;

  // The hulls of the map, inner hulls before the outer hulls that hold them; valid until the next
  // build. Records on every visited topic the fill colour of the innermost hull around it (none
  // outside every hull) as its under-colour. A hull whose inputs (the visited topics of its branch,
  // their boxes, colours and hull styles) equal those of a hull of the previous build is taken
  // from it.
  const std::vector<TMapHull>& BuildHulls(const TMindMap& Map);
  // The same, walking the branches BranchOf gives (a paint cache keeps them).
  const std::vector<TMapHull>& BuildHulls(const TMindMap& Map, const TBranchOf& BranchOf);
  const std::vector<TMapHull>& Hulls() const noexcept { return FHulls; }
  // Writes the under-colours of the last build on its topics again (another paint may have changed
  // them); for a caller that knows the map did not change since.
  void ApplyUnderColors() const;
  // The hull style's own fill, else the topic's fill shaded for its depth.
  TColor GetHullColor(const TMindMapNode& Node) const;
  // Color's hue and saturation with a luminance derived from the background: a little darker per
  // nesting level on light backgrounds, a little lighter on dark ones.
  TColor ShadeColor(TColor Color, int Depth) const;
  // How many builds computed any hull, and how many hulls they computed (the others were taken from
  // the build before).
  int GetComputedBuilds() const noexcept { return FComputedBuilds; }
  int GetComputedHulls() const noexcept { return FComputedHulls; }

 private:
  // One step of the walk: everything the hulls depend on, in walk order.
  struct TStep {
    enum TKind : uint8_t { skOpen, skRect, skPoint, skClose, skCloseBox } Kind;
    TFloatRect Rect;  // a rectangle, or a point in Left and Top
    const TMindMapNode* Node = nullptr;
    TColor Color = 0;
    friend bool operator==(const TStep&, const TStep&) = default;
  };
  // The steps from a hull's opening to its closing, and its first inner hull in the hull list.
  struct TRange {
    const TMindMapNode* Node;
    size_t Open, Close, FirstHull;
  };
  void Walk(const TMindMap& Map, const TBranchOf& BranchOf);
  void WalkBranch(std::span<const TPaintTopic> Branch);
  void ComputeHulls();

  TColor FBackgroundColor = clWhite;
  double FBackgroundLuminance = 1.0;
  // The steps of this build and of the one before.
  std::vector<TStep> FSteps, FPrevSteps;
  // The under-colour of each visited topic, in walk order.
  std::vector<std::pair<const TMindMapNode*, TColor>> FUnderColors;
  bool FHasResult = false;
  int FComputedBuilds = 0;
  int FComputedHulls = 0;
  std::vector<TMapHull> FHulls;
  // The steps of each hull in FHulls.
  std::vector<TRange> FRanges;
  // The branch of a central theme, for builds that are not given the branches.
  std::vector<TPaintTopic> FBranchScratch;
};

}  // namespace iw
