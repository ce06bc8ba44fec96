// Paint selections, shape outlines and the unsupported-glyphs hook.
#include "render/MapPaintSelections.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <unordered_set>

#include "foundation/CairoContext.h"
#include "model/document/IWFilerBases.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/pictures/MapPictures.h"
#include "platform/ProgramHooks.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

// A cross link counts for the bounds with its labels and its custom curve.
void AddRelationExtras(const TMindMapRelation& Relation, TFloatRect& Bounds) {
  Relation.AddElementsBounds(Bounds);
  Relation.AddPathBounds(Bounds);
}

}  // namespace

// Each way of selecting passes through here first, so one object can be filled again without
// topics or links left over from the selection before.
void TMindMapPaintSelection::Reset() {
  FTopNodes.clear();
  FCrossLinks.clear();
  Bounds = EmptyFloatRect;
}

void TMindMapPaintSelection::SelectAll() {
  SelectAllInView(FMap->Bounds(THiddenElements::heSkip));
}

// Reset empties Bounds before Shown is read, so Shown must not refer to this object's own Bounds.
// SelectAll passes a temporary.
void TMindMapPaintSelection::SelectAllInView(const TFloatRect& Shown) {
  Reset();
  FTopNodes = FMap->CentralThemes();
  for (int I = 0; I < FMap->GetCrossLinkCount(); ++I)
    if (TCrossLink* L = FMap->GetCrossLink(I); L->IsVisible()) FCrossLinks.push_back(L);
  Bounds = Shown;
}

void TMindMapPaintSelection::SelectNodes(const std::vector<TMindMapNode*>& Nodes) {
  Reset();
  FTopNodes = FMap->CentralThemes();
  for (int I = 0; I < FMap->GetCrossLinkCount(); ++I)
    if (TCrossLink* L = FMap->GetCrossLink(I); L->IsVisible()) FCrossLinks.push_back(L);
  // With no topics listed the whole map stays selected, but Bounds stays empty.
  if (Nodes.empty()) return;
  const std::unordered_set<const TMindMapNode*> Listed(Nodes.begin(), Nodes.end());
  // Starting from a listed topic keeps the empty rectangle left by Reset out of the union.
  Bounds = Nodes.front()->Bounds();
  for (TMindMapNode* N : Nodes) {
    Bounds = UnionFloatRect(Bounds, N->FullBounds());
    // The relation to the parent widens the frame only when the parent is listed too; otherwise
    // the frame may cut it off.
    if (N->GetParent() && Listed.contains(N->GetParent())) AddRelationExtras(N->GetParentRelation(), Bounds);
  }
  // All visible links stay selected for painting, but a link widens the frame only when both its
  // ends are listed.
  for (TCrossLink* L : FCrossLinks)
    if (Listed.contains(L->Source) && Listed.contains(L->Target)) AddRelationExtras(*L, Bounds);
}

void TMindMapPaintSelection::SelectSelectedBranches() {
  Reset();
  FTopNodes = FMap->Selection().GetSelectedRootNodes();
  // The top topics are just the roots of the branches. The bounds, the link test and the group
  // test need the topics below them as well.
  std::vector<TMindMapNode*> List;
  for (TMindMapNode* N : FTopNodes) N->AddSubtreeToList(List);
  Bounds = TMindMapNode::NodesBounds(List, THiddenElements::heSkip, TRelationParts::rpInclude);
  const std::unordered_set<const TMindMapNode*> Listed(List.begin(), List.end());
  for (int I = 0; I < FMap->GetCrossLinkCount(); ++I) {
    TCrossLink* L = FMap->GetCrossLink(I);
    // A link with an end outside the selected branches is left out of both the list and the
    // bounds.
    if (!L->IsVisible() || !Listed.contains(L->Source) || !Listed.contains(L->Target)) continue;
    FCrossLinks.push_back(L);
    AddRelationExtras(*L, Bounds);
  }
  // Groups only widen the frame, as the selection keeps no list of them. One topic of the branches
  // inside a group is enough to take in its whole border.
  for (int I = 0; I < FMap->GetNodeGroupCount(); ++I)
    if (TNodeGroup* G = FMap->GetNodeGroup(I); G->IsVisible() && G->ContainsAny(List))
      Bounds = UnionFloatRect(Bounds, G->Bounds());
}

void TMindMapPaintSelection::Select(TScope Scope) {
  if (Scope == TScope::psSelectedBranches)
    SelectSelectedBranches();
  else
    SelectAll();
}

TMindMapPaintSelection::TScope PaintScopeOf(TMapScope Scope) noexcept {
  switch (Scope) {
    case TMapScope::msWholeMap:
      return TMindMapPaintSelection::TScope::psAll;
    case TMapScope::msSelectedBranches:
      return TMindMapPaintSelection::TScope::psSelectedBranches;
  }
  // Reached only by a value outside the two enumerators, which counts as the whole map.
  return TMindMapPaintSelection::TScope::psAll;
}

// ---- Shape outlines

void AddRectanglePath(TCairoContext& Context, const TFloatRect& R) {
  Context.Rectangle(R.Left, R.Top, R.Width, R.Height);
}

namespace {

// The top edge from the current point, then the top-right, bottom-right and bottom-left corners
// rounded by r, closed.
void AddRoundedTail(TCairoContext& Context, const TFloatRect& R, double r) {
  // With y growing downwards, increasing angles run clockwise: -Pi / 2 is the top of a circle and
  // 0 its right. For a 100 by 40 rectangle at the origin and r = 5, the first arc goes from (95,
  // 0) to (100, 5) around (95, 5). Closing draws the left edge back to wherever the caller's
  // MoveTo began, which decides the shape of the top-left corner.
  constexpr double Pi = std::numbers::pi;
  const double X2 = R.Right(), Y2 = R.Bottom(), L = R.Left, T = R.Top;
  Context.LineTo(X2 - r, T);
  Context.Arc(X2 - r, T + r, r, -Pi / 2, 0);
  Context.LineTo(X2, Y2 - r);
  Context.Arc(X2 - r, Y2 - r, r, 0, Pi / 2);
  Context.LineTo(L + r, Y2);
  Context.Arc(L + r, Y2 - r, r, Pi / 2, Pi);
  Context.ClosePath();
}

}  // namespace

// The first arc ends at the top edge, Radius from the left, where AddRoundedTail takes over.
// Radius should not exceed half the shorter side, or the straight edges run backwards.
void AddRoundRectPath(TCairoContext& Context, const TFloatRect& R, double Radius) {
  Context.MoveTo(R.Left, R.Top + Radius);
  Context.Arc(R.Left + Radius, R.Top + Radius, Radius, -std::numbers::pi, -std::numbers::pi / 2);
  AddRoundedTail(Context, R, Radius);
}

void AddHalfRoundRectPath(TCairoContext& Context, const TFloatRect& R, double Radius) {
  Context.MoveTo(R.Left, R.Top);
  AddRoundedTail(Context, R, Radius);
}

void AddEllipsePath(TCairoContext& Context, const TFloatRect& R) {
  // A scale of zero would leave the context without an inverse matrix: such an ellipse is a line.
  if (R.Width <= 0 || R.Height <= 0) {
    AddRectanglePath(Context, R);
    return;
  }
  // Cairo transforms points as they are added and does not save the path with the state. The
  // ellipse therefore survives the guard, while a later stroke uses the caller's scale and keeps
  // an even width.
  TCairoSaveGuard Guard(Context);
  Context.Translate(R.Left + R.Width / 2, R.Top + R.Height / 2);
  Context.Scale(R.Width / 2, R.Height / 2);
  // Without a new sub-path, Arc would draw a line from the caller's current point to the start of
  // the circle.
  Context.NewSubPath();
  Context.Arc(0, 0, 1, 0, 2 * std::numbers::pi);
  Context.ClosePath();
}

void AddDiamondPath(TCairoContext& Context, const TFloatRect& R) {
  const double CX = R.Left + R.Width / 2, CY = R.Top + R.Height / 2;
  Context.MoveTo(R.Left, CY);
  Context.LineTo(CX, R.Top);
  Context.LineTo(R.Right(), CY);
  Context.LineTo(CX, R.Bottom());
  Context.ClosePath();
}

// Depth is both the length of the tip and the depth of the notch on the left. With Left = 0, Width
// = 100 and Depth = 10 the tip starts at 90 and the notch reaches 10.
void AddRightArrowPath(TCairoContext& Context, const TFloatRect& R, double Depth) {
  const double CY = R.Top + R.Height / 2;
  Context.MoveTo(R.Left, R.Top);
  Context.LineTo(R.Right() - Depth, R.Top);
  Context.LineTo(R.Right(), CY);
  Context.LineTo(R.Right() - Depth, R.Bottom());
  Context.LineTo(R.Left, R.Bottom());
  Context.LineTo(R.Left + Depth, CY);
  Context.ClosePath();
}

void AddLeftArrowPath(TCairoContext& Context, const TFloatRect& R, double Depth) {
  const double CY = R.Top + R.Height / 2;
  Context.MoveTo(R.Left + Depth, R.Top);
  Context.LineTo(R.Right(), R.Top);
  Context.LineTo(R.Right() - Depth, CY);
  Context.LineTo(R.Right(), R.Bottom());
  Context.LineTo(R.Left + Depth, R.Bottom());
  Context.LineTo(R.Left, CY);
  Context.ClosePath();
}

// Top and bottom edges are both Width - Offset long, so the shape stays within R while Offset lies
// between 0 and Width.
void AddParallelogramPath(TCairoContext& Context, const TFloatRect& R, double Offset) {
  Context.MoveTo(R.Left + Offset, R.Top);
  Context.LineTo(R.Right(), R.Top);
  Context.LineTo(R.Right() - Offset, R.Bottom());
  Context.LineTo(R.Left, R.Bottom());
  Context.ClosePath();
}

void AddCloudPath(TCairoContext& Context, const TFloatRect& R) {
  const TCloudOutline P = CalcCloudOutline(R);
  Context.MoveTo(P[0].X, P[0].Y);
  for (int I = 0; I <= 8; ++I)
    Context.CurveTo(P[3 * I + 1].X, P[3 * I + 1].Y, P[3 * I + 2].X, P[3 * I + 2].Y, P[3 * I + 3].X, P[3 * I + 3].Y);
  Context.ClosePath();
}

// ---- Unsupported glyphs

namespace {
TUnsupportedGlyphsHook& GlyphsHook() {
  // Made on first use, so a hook can be set during static initialisation whatever the order of the
  // source files.
  static TUnsupportedGlyphsHook Hook;
  return Hook;
}
}  // namespace

void SetUnsupportedGlyphsHook(TUnsupportedGlyphsHook Hook) {
  // The note has to come before the move, after which Hook no longer tells whether it held a
  // function.
  NoteHookInstalled("SetUnsupportedGlyphsHook", static_cast<bool>(Hook));
  GlyphsHook() = std::move(Hook);
}

void NotifyUnsupportedGlyphs(std::string_view FileName) {
  // Calling an empty std::function throws, so without a hook the report is dropped.
  if (GlyphsHook()) GlyphsHook()(FileName);
}

}  // namespace iw
