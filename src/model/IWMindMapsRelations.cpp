// Parent relations, cross links and group borders.
#include "model/IWMindMapsRelations.h"

#include <algorithm>

#include "foundation/ClassEx.h"
#include "model/IWMindMapsNodes.h"
#include "platform/SysUtils.h"

namespace iw {

// ---- TMindMapRelation

TMindMapRelation::TMindMapRelation(TMindMap* Map, TRelationStyleBase* ParentStyle)
    : TCompositeElement(Map),
      FPath(std::make_unique<TRelationPath>()),
      FStyle(std::make_unique<TRelationStyle>(ParentStyle)) {
  // Style changes come back through this lambda, which captures this; the destructor therefore has
  // to detach it.
  FStyle->OnChange = [this](TElementStyle&) { StyleChanged(); };
}

// Detached before the members are torn down, so that nothing the style raises while it is being
// destroyed can reach a relation that is already half gone.
TMindMapRelation::~TMindMapRelation() {
  FStyle->OnChange = nullptr;
}

// Every reported style change is passed on as a size change, whichever value it was. A relation
// built without a map has nobody to tell.
void TMindMapRelation::StyleChanged() {
  if (FMap) FMap->ElementSizeChanged(this);
}

// Fills the path lazily, and only while it is empty. A path that already exists is kept even when
// its topics have moved since, so whoever moves them has to recompute it, as
// TCrossLink::UpdatePath does. It can be const because FPath is a pointer whose target stays
// mutable.
void TMindMapRelation::EnsurePath() const {
  TMindMapNode* Source = GetSource();
  TMindMapNode* Target = GetTarget();
  if (Source && Target && FPath->IsEmpty()) FPath->InitLine(Source->Position(), Target->Position());
}

// Built from the two end points alone, with a margin of one unit on each side so that a level or
// upright line still has an area: (10,20) to (50,20) gives left 9, top 19, width 42, height 2.
// With one end missing the remaining topic's bounds stand in; with none the rectangle is empty.
void TMindMapRelation::GetBounds(TFloatRect& Rect) const {
  TMindMapNode* Source = GetSource();
  TMindMapNode* Target = GetTarget();
  if (Source && Target) {
    EnsurePath();
    const TFloatPoint& S = FPath->StartPoint;
    const TFloatPoint& E = FPath->EndPoint;
    const double L = std::min(S.X, E.X), T = std::min(S.Y, E.Y);
    Rect = {L - 1, T - 1, std::abs(E.X - S.X) + 2, std::abs(E.Y - S.Y) + 2};
  } else if (Target) {
    Target->GetBounds(Rect);
  } else if (Source) {
    Source->GetBounds(Rect);
  } else {
    Rect = TFloatRect{};
  }
}

bool TMindMapRelation::IsVisible() const {
  TMindMapNode* Source = GetSource();
  TMindMapNode* Target = GetTarget();
  return Source && Target && Source->IsVisible() && Target->IsVisible();
}

// Uses the same fallbacks as GetBounds: the middle of the path, then whichever topic exists, then
// the default point.
void TMindMapRelation::GetPosition(TFloatPoint& Point) const {
  TMindMapNode* Source = GetSource();
  TMindMapNode* Target = GetTarget();
  if (Source && Target) {
    EnsurePath();
    Point = FPath->GetMidPoint();
  } else if (Target) {
    Target->GetPosition(Point);
  } else if (Source) {
    Source->GetPosition(Point);
  } else {
    Point = TFloatPoint{};
  }
}

// Styles of another kind, such as a topic's, fail the cast and are ignored.
void TMindMapRelation::ApplyStyle(const TElementStyle& Style) {
  if (const auto* Source = dynamic_cast<const TRelationStyle*>(&Style)) FStyle->Merge(*Source);
}

// Works on the assigned flags alone: flags 0x07 with mask 0x03 leave 0x04. The flags are eight
// bits wide, so higher mask bits have no effect.
void TMindMapRelation::ClearStyleValues(uint32_t Mask) {
  FStyle->SetAssignedFlags(static_cast<uint8_t>(FStyle->GetAssignedFlags() & ~Mask));
}

void TMindMapRelation::ClearStyle() {
  FStyle->SetAssignedFlags(0);
}

bool TMindMapRelation::HitTest(const TFloatPoint& Point) const {
  return IsVisible() && FPath->HitTest(Point);
}

void TMindMapRelation::SetColor(TColor Color) {
  TStyleUpdate Update(*FStyle);
  FStyle->SetAssigned(rsaColor, true);
  FStyle->SetColor(Color);
}

void TMindMapRelation::SetCustomPath(bool Value) {
  // Returning early spares the map a size notification when nothing changes.
  if (Value == FCustomPath) return;
  FCustomPath = Value;
  if (FMap) FMap->ElementSizeChanged(this);
}

// GetBounds covers only the end points, so a custom path that swings outside them has to be added
// here. Other relations leave Rect as it was.
void TMindMapRelation::AddPathBounds(TFloatRect& Rect) const {
  if (FCustomPath) FPath->UnionBounds(Rect);
}

// An explicit colour wins; clDefault means the palette stroke of the colour node, which subclasses
// choose through GetColorNode. Without such a node clDefault itself goes back to the caller.
TColor TMindMapRelation::GetLineColor() const {
  const TColor C = FStyle->GetColor();
  if (C != clDefault) return C;
  TMindMapNode* Node = GetColorNode();
  return Node ? Node->GetPaletteStrokeColor() : C;
}

// Turns the style into the path's LineWidth and Taper. The results are stored and not recomputed
// on demand, so this has to run again after the style, the ends or their levels change.
void TMindMapRelation::UpdateLineGeometry() {
  double Width = FStyle->GetLineWidth();
  int Taper = 0;
  const TRelationPathStyle PathStyle = FStyle->GetPathStyle();
  const TRelationLineStyle LineStyle = FStyle->GetLineStyle();
  bool Tapered = LineStyle == penAutoTapered;
  if (LineStyle == penTapered || LineStyle == penReverseTapered) {
    Tapered = true;
    TMindMapNode* Source = GetSource();
    // A tapered style that is only inherited is dropped for lines leaving a topic without a parent
    // in these layout modes; one assigned to the relation itself is kept.
    if (!FStyle->IsAssigned(rsaLineStyle) && Source && !Source->GetParent()) {
      const uint8_t Kind = Source->GetLayoutMode();
      if (Kind == 4 || Kind == 5 || Kind == 6 || Kind == 8) Tapered = false;
    }
  }
  // Ortho and rounded paths keep the plain width and a taper of 0, whatever the line style asks
  // for.
  if (Tapered && PathStyle != rpsOrtho && PathStyle != rpsRounded) {
    if (LineStyle == penTapered) {
      Taper = std::max(Round(Width + 2.5), 4);
    } else if (LineStyle == penReverseTapered) {
      // The negative taper marks the reverse direction, and the width grows by twice its size:
      // width 1 gives B = 4, width 9 and taper -4.
      const int B = std::max(Round(Width + 2.5), 4);
      Width += 2.0 * B;
      Taper = -B;
    } else {
      int D = GetTarget() ? GetTarget()->GetLevel() : 0;
      // A cross link counts as at least one level below its source, so a link from level 2 to a
      // level 1 topic uses D = 3.
      if (GetElementType() == etCrossLink && GetSource()) D = std::max(D, GetSource()->GetLevel() + 1);
      // Lines get thinner with depth: D = 1 adds 6 with taper 3, D = 2 adds 4 with taper 1, D = 4
      // adds nothing but still has taper 1. Deeper lines stay plain.
      if (D <= 4) {
        Width += 2.0 * (4 - D);
        Taper = D == 1 ? 3 : 1;
      }
    }
  }
  FPath->LineWidth = Width;
  FPath->Taper = Taper;
}

// ---- TParentRelation

TParentRelation::TParentRelation(TMindMapNode& Child)
    : TMindMapRelation(Child.GetMap(), Child.GetMap() ? &Child.GetMap()->GetMapStyle().GetRelationStyle() : nullptr),
      FChild(&Child) {}

// Asked from the child each time, so moving a topic to another parent needs no update here. A
// central theme has no parent and so yields null.
TMindMapNode* TParentRelation::GetSource() const {
  return FChild ? FChild->GetParent() : nullptr;
}

// A collapsed parent hides its lines although it is visible itself.
bool TParentRelation::IsVisible() const {
  TMindMapNode* Parent = GetSource();
  return Parent && Parent->IsVisible() && !Parent->IsCollapsed() && FChild;
}

// ---- TCrossLink

TCrossLink::TCrossLink(TMindMap* Map)
    : TMindMapRelation(Map, Map ? &Map->GetMapStyle().GetCrossLinkStyle() : nullptr) {}

bool TCrossLink::IsVisible() const {
  return Source && Target && Source->IsVisible() && Target->IsVisible();
}

// Switches the style this link inherits from, and with it the topic GetColorNode returns. The map
// is told because an inherited width may differ.
void TCrossLink::SetAsHierarchy(bool Value) {
  if (Value == FAsHierarchy) return;
  FAsHierarchy = Value;
  if (FMap)
    GetStyle().SetParent(Value ? static_cast<TRelationStyleBase*>(&FMap->GetMapStyle().GetRelationStyle())
                               : &FMap->GetMapStyle().GetCrossLinkStyle());
  if (FMap) FMap->ElementSizeChanged(this);
}

bool TCrossLink::Connects(const TMindMapNode* A, const TMindMapNode* B) const noexcept {
  return (Source == A && Target == B) || (Source == B && Target == A);
}

void TCrossLink::UpdatePath() {
  if (!Source || !Target) return;
  // One level below the deeper end: topics at levels 1 and 3 give 4.
  GetStyle().SetNodeLevel(std::max(Source->GetStyle().GetLevel(), Target->GetStyle().GetLevel()) + 1);
  // The curve routing per path style joins here; until then the link is a straight line.
  GetPath().InitLine(Source->Position(), Target->Position());
}

// ---- TNodeGroup

TNodeGroup::TNodeGroup(TMindMap* Map) : TMindMapElement(Map), FStyle(std::make_unique<TNodeGroupStyle>()) {}

// No handler is installed in this class, but one set from outside must not be called during
// destruction.
TNodeGroup::~TNodeGroup() {
  FStyle->OnChange = nullptr;
}

// One visible member is enough; an empty group is never visible.
bool TNodeGroup::IsVisible() const {
  return std::any_of(FNodes.begin(), FNodes.end(), [](const TMindMapNode* N) { return N->IsVisible(); });
}

TMindMapNode* TNodeGroup::GetNode(int Index) const {
  // Checked before the cast below, which would turn a negative index into a huge one.
  if (Index < 0 || Index >= GetNodeCount()) RaiseListIndexError(Index);
  return FNodes[static_cast<size_t>(Index)];
}

// Null and duplicates are ignored. The bounds are not touched, so UpdateBounds has to follow a
// change of members.
void TNodeGroup::AddNode(TMindMapNode* Node) {
  if (Node && !ContainsNode(Node)) FNodes.push_back(Node);
}

void TNodeGroup::RemoveNode(TMindMapNode* Node) {
  std::erase(FNodes, Node);
}

bool TNodeGroup::ContainsNode(const TMindMapNode* Node) const noexcept {
  return std::find(FNodes.begin(), FNodes.end(), Node) != FNodes.end();
}

bool TNodeGroup::ContainsAny(const std::vector<TMindMapNode*>& List) const noexcept {
  return std::any_of(List.begin(), List.end(), [this](const TMindMapNode* N) { return ContainsNode(N); });
}

void TNodeGroup::UpdateBounds() {
  if (FNodes.empty()) {
    FBounds = TFloatRect{};
    return;
  }
  TMindMapNode::GetNodesBounds(FNodes, false, FBounds, false);
  // The style's padding comes on top of a fixed 10: padding 5 gives 15 on each side, so a width of
  // 100 becomes 130 and a left edge of 40 becomes 25.
  const double Pad = FStyle->GetPadding() + 10.0;
  FBounds = {FBounds.Left - Pad, FBounds.Top - Pad, FBounds.Width + 2 * Pad, FBounds.Height + 2 * Pad};
}

}  // namespace iw
