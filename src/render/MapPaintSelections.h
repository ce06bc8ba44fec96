// What one paint of a map covers (the top topics, the cross links and the rectangle shown), the
// closed outlines of the topic and border shapes, and the hook through which a written PDF reports
// characters its fonts could not show.
#pragma once

#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "foundation/Float2D.h"
#include "model/basics/CloudShapes.h"

namespace iw {

class TCairoContext;
class TCrossLink;
class TMindMap;
class TMindMapNode;
enum class TMapScope : uint8_t;

class TMindMapPaintSelection {
 public:
  explicit TMindMapPaintSelection(const TMindMap& Map) : FMap(&Map) {}

  const TMindMap& GetMap() const noexcept { return *FMap; }
  int GetTopNodeCount() const noexcept { return static_cast<int>(FTopNodes.size()); }
  TMindMapNode* GetTopNode(int Index) const { return FTopNodes.at(Index); }
  const std::vector<TMindMapNode*>& TopNodes() const noexcept { return FTopNodes; }
  int GetCrossLinkCount() const noexcept { return static_cast<int>(FCrossLinks.size()); }
  TCrossLink* GetCrossLink(int Index) const { return FCrossLinks.at(Index); }
  const std::vector<TCrossLink*>& CrossLinks() const noexcept { return FCrossLinks; }

  // Every central theme, every visible cross link, the map's bounds.
  void SelectAll();
  // Every central theme and every visible cross link for a view that shows Shown, which is all the
  // bounds hold: a view's paint has no use for the map's bounds, which after each change of the
  // map would take a visit of every topic.
  void SelectAllInView(const TFloatRect& Shown);
  // The whole map, framed around the listed topics (slides).
  void SelectNodes(const std::vector<TMindMapNode*>& Nodes);
  // The selected branches with the cross links between them and the group borders they touch.
  void SelectSelectedBranches();
  enum class TScope : uint8_t { psAll, psSelectedBranches };
  void Select(TScope Scope);

  // The part of the map the picture covers.
  TFloatRect Bounds;

 private:
  void Reset();
  const TMindMap* FMap;
  std::vector<TMindMapNode*> FTopNodes;
  std::vector<TCrossLink*> FCrossLinks;
};

// The paint that covers what a writer of Scope writes.
TMindMapPaintSelection::TScope PaintScopeOf(TMapScope Scope) noexcept;

// ---- Shape outlines: each adds one closed sub-path to the context's current path.
void AddRectanglePath(TCairoContext& Context, const TFloatRect& R);
void AddRoundRectPath(TCairoContext& Context, const TFloatRect& R, double Radius);
// Only the top-left corner is square.
void AddHalfRoundRectPath(TCairoContext& Context, const TFloatRect& R, double Radius);
void AddEllipsePath(TCairoContext& Context, const TFloatRect& R);
void AddDiamondPath(TCairoContext& Context, const TFloatRect& R);
void AddRightArrowPath(TCairoContext& Context, const TFloatRect& R, double Depth);
void AddLeftArrowPath(TCairoContext& Context, const TFloatRect& R, double Depth);
// Leans to the right: the top edge is shifted right by Offset.
void AddParallelogramPath(TCairoContext& Context, const TFloatRect& R, double Offset);
void AddCloudPath(TCairoContext& Context, const TFloatRect& R);

// Called with the file name after a PDF was written whose texts had characters no font could show;
// set once by the editor at start-up.
using TUnsupportedGlyphsHook = std::function<void(std::string_view FileName)>;
void SetUnsupportedGlyphsHook(TUnsupportedGlyphsHook Hook);
void NotifyUnsupportedGlyphs(std::string_view FileName);

}  // namespace iw
