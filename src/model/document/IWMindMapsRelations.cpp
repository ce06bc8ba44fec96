// Parent relations, cross links and group borders.
#include "model/document/IWMindMapsRelations.h"

#include <algorithm>
#include <cmath>

#include "foundation/ClassEx.h"
#include "foundation/GrahamScan.h"
#include "foundation/MapHulls.h"
#include "model/document/IWMindMapsNodes.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

// Drawn line widths beyond this are taken as this; a width read from a damaged file must not
// turn into an unpaintable line.
constexpr double MaxLineWidth = 1000;

// A negative DX or DY shrinks the rectangle about the same centre. Nothing here stops a shrink of
// more than half the size, which would make the width or height negative, so UpdateBounds limits a
// negative padding before it calls this.
TFloatRect GrowRect(const TFloatRect& R, double DX, double DY) noexcept {
  return {R.Left - DX, R.Top - DY, R.Width + 2 * DX, R.Height + 2 * DY};
}

TFloatRect RectAround(const TFloatPoint& C, double Width, double Height) noexcept {
  return {C.X - Width / 2, C.Y - Height / 2, Width, Height};
}

TFloatPoint RectCentre(const TFloatRect& R) noexcept {
  return {R.Left + R.Width / 2, R.Top + R.Height / 2};
}

// A text-on-line topic (shape sbsNone) below its parent: its bounds squeezed vertically about
// their centre so that the bottom lies on the line under the text.
TFloatRect UnderlineBounds(const TMindMapNode& Node, const TFloatRect& Bounds) {
  const TRelationPath& Path = Node.GetParentRelation().GetPath();
  if (!Path.HasUnderlineEnd) return Bounds;
  const double CentreY = Bounds.Top + Bounds.Height / 2;
  // With a top of 10, a height of 40, an underline end at Y 38 and a line width of 4, the centre
  // is 30 and Half is 10, giving a top of 20 and a bottom of 40, the lower edge of the line. The
  // floor of 0 keeps the height from going negative when the line lies above the centre.
  const double Half = std::max(Path.UnderlineEnd.Y + Path.LineWidth / 2 - CentreY, 0.0);
  return {Bounds.Left, CentreY - Half, Bounds.Width, 2 * Half};
}

bool IsFiniteRect(const TFloatRect& R) noexcept {
  return std::isfinite(R.Left) && std::isfinite(R.Top) && std::isfinite(R.Width) && std::isfinite(R.Height);
}

// Where the marker of a hidden topic is drawn: the end of its relation, or its centre while the
// relation has no usable route.
TFloatPoint MarkerPoint(const TMindMapNode& Node) {
  const TRelationPath& Path = Node.GetParentRelation().GetPath();
  const TFloatPoint End = Path.GetEndPoint();
  return !Path.IsEmpty() && std::isfinite(End.X) && std::isfinite(End.Y) ? End : Node.Position();
}

bool IsTextOnLine(const TMindMapNode& Node) {
  return Node.GetParent() && Node.GetStyle().GetBorderStyle() == sbsNone;
}

// Where a line through Path leaves (Source) or enters the underlined text of Node, when it
// crosses the bottom edge of the text's bounds.
bool TipOnUnderline(const TRelationPath& Path, const TMindMapNode& Node, bool Source, TFloatPoint& Point) {
  if (!IsTextOnLine(Node)) return false;
  TFloatRect R = Node.Bounds();
  const TPathTip Tip = Source ? Path.GetSourceTip(R) : Path.GetTargetTip(R);
  // Written as a negated test so that a tip with NaN coordinates also ends here. Point is left
  // untouched on every false return, which lets UpdatePath pass its own end points and keep them
  // when the line misses the underline.
  if (!(Tip.Point.Y >= R.Bottom() && Tip.Point.X >= R.Left && Tip.Point.X <= R.Right())) return false;
  // The full bounds decide whether the line crosses the bottom edge at all; only then is the tip
  // measured again on the squeezed bounds, so that it lands on the underline.
  R = UnderlineBounds(Node, R);
  Point = (Source ? Path.GetSourceTip(R) : Path.GetTargetTip(R)).Point;
  return true;
}

}  // namespace

// ---- TMindMapRelation

TMindMapRelation::TMindMapRelation(TMindMap* Map, TRelationStyleBase* ParentStyle)
    : TCompositeElement(Map), FStyle(ParentStyle) {
  FStyle.OnChange = [this](TElementStyle&) { StyleChanged(); };
}

TMindMapRelation::~TMindMapRelation() {
  // The handler captures this, and FStyle is destroyed only after this body has run, so the link
  // is cut while the object is still whole. TNodeGroup does the same.
  FStyle.OnChange = nullptr;
}

void TMindMapRelation::StyleChanged() {
  if (FMap) FMap->ElementSizeChanged(this);
}

void TMindMapRelation::EnsurePath() const {
  TMindMapNode* Source = GetSource();
  TMindMapNode* Target = GetTarget();
  // Fills the mutable path with a straight line between the topic centres, but only while it is
  // empty, so a computed route is never replaced by this stand-by line.
  if (Source && Target && FPath.IsEmpty()) FPath.InitLine(Source->Position(), Target->Position());
}

TFloatRect TMindMapRelation::Bounds() const {
  TMindMapNode* Source = GetSource();
  TMindMapNode* Target = GetTarget();
  if (Source && Target) {
    EnsurePath();
    // Only the two end points count, so a curve may bulge out of this box; AddPathBounds covers
    // that for custom paths. The extra unit on each side keeps a horizontal or vertical line from
    // having an empty box: ends at (0,0) and (50,0) give 52 by 2.
    return GrowRect(RectFromPoints(FPath.P0, FPath.P3), 1, 1);
  }
  if (Target) return Target->Bounds();
  if (Source) return Source->Bounds();
  return TFloatRect{};
}

bool TMindMapRelation::IsVisible() const {
  TMindMapNode* Source = GetSource();
  TMindMapNode* Target = GetTarget();
  return Source && Target && Source->IsVisible() && Target->IsVisible();
}

TFloatPoint TMindMapRelation::Position() const {
  TMindMapNode* Source = GetSource();
  TMindMapNode* Target = GetTarget();
  if (Source && Target) {
    EnsurePath();
    return FPath.GetMidPoint();
  }
  if (Target) return Target->Position();
  if (Source) return Source->Position();
  return TFloatPoint{};
}

void TMindMapRelation::ApplyStyle(const TElementStyle& Style) {
  // A style of another kind is ignored. Relations merge the given style into their own, whereas
  // TNodeGroup::ApplyStyle assigns it whole.
  if (const auto* Source = dynamic_cast<const TRelationStyle*>(&Style)) FStyle.Merge(*Source);
}

void TMindMapRelation::ClearStyleValues(const TElementStyleAttrs& Attrs) {
  FStyle.SetAssigned(Attrs.Relation, false);
}

void TMindMapRelation::ClearStyle() {
  FStyle.SetAssignedFlags({});
}

bool TMindMapRelation::HitTest(const TFloatPoint& Point) const {
  return IsVisible() && FPath.HitTest(Point);
}

TMindMapElement* TMindMapRelation::FindAt(const TFloatPoint& Point) {
  if (!IsVisible()) return nullptr;
  if (TContainedElement* E = FindElementAt(Point, nullptr)) return E;
  return FPath.HitTest(Point) ? this : nullptr;
}

void TMindMapRelation::SetColor(TColor Color) {
  TStyleUpdate Update(FStyle);
  FStyle.SetAssigned(TRelationStyleAttr::rsaColor, true);
  FStyle.SetColor(Color);
}

void TMindMapRelation::SetCustomPath(bool Value) {
  if (Value == FCustomPath) return;
  FCustomPath = Value;
  if (FMap) FMap->ElementSizeChanged(this);
}

void TMindMapRelation::MoveCustomPoint(const TFloatPoint& Point) {
  // Rejected before anything changes, so a bad point neither marks the path as custom nor alters
  // the style.
  if (!std::isfinite(Point.X) || !std::isfinite(Point.Y)) return;
  SetCustomPath(true);
  // A straight line has no control point to move, and TCrossLink::UpdatePath drops the custom flag
  // for that style, so without this switch the dragged point would be lost at the next routing.
  if (FStyle.GetPathStyle() == rpsStraight) {
    TStyleUpdate Update(FStyle);
    FStyle.SetAssigned(TRelationStyleAttr::rsaPathStyle, true);
    FStyle.SetPathStyle(rpsOrtho);
  }
  FPath.SetCustomPoint(Point);
  // SetCustomPath notifies only when the flag flips. On a second drag it is already true, so this
  // call is what reports the new point.
  if (FMap) FMap->ElementSizeChanged(this);
}

void TMindMapRelation::AddPathBounds(TFloatRect& Rect) const {
  if (FCustomPath) FPath.UnionBounds(Rect);
}

TColor TMindMapRelation::GetLineColor() const {
  const TColor C = FStyle.GetColor();
  if (C != clDefault) return C;
  // Which topic lends its colour is up to the subclass: a cross link drawn as hierarchy asks its
  // source, other relations their target. Without such a topic the caller gets clDefault back and
  // must cope with it.
  TMindMapNode* Node = GetColorNode();
  return Node ? Node->GetPaletteStrokeColor() : C;
}

std::unique_ptr<TRelationStyle> TMindMapRelation::GetEffectiveStyle() const {
  // Works on a new copy that the caller owns, so filling in the palette colour never marks or
  // changes the relation's own style.
  auto Result = std::make_unique<TRelationStyle>();
  TRelationStyle& Style = *Result;
  TStyleUpdate Update(Style);
  Style.Assign(FStyle);
  TMindMapNode* Target = GetTarget();
  if (FStyle.GetColor() == clDefault && Target) Style.SetColor(Target->GetPaletteStrokeColor());
  return Result;
}

bool TMindMapRelation::IsTapered() const {
  switch (FStyle.GetLineStyle()) {
    case penAutoTapered:
      return true;
    case penTapered:
    case penReverseTapered: {
      if (FStyle.IsAssigned(TRelationStyleAttr::rsaLineStyle)) return true;
      // Branches laid out as lists, top-down trees, linear chains or matrices keep plain lines
      // from their central theme unless the line style was chosen for the relation itself.
      TMindMapNode* Source = GetSource();
      // Only a line that starts at a topic without a parent goes on to the layout test; deeper
      // lines, and relations without a source, taper at once.
      if (!Source || Source->GetParent()) return true;
      using enum TLayoutMode;
      const TLayoutMode Kind = Source->GetLayoutMode();
      return Kind != lmList && Kind != lmTopDown && Kind != lmHLinear && Kind != lmMatrix;
    }
    default:
      return false;
  }
}

void TMindMapRelation::UpdateLineGeometry() {
  const TRelationLineStyle LineStyle = FStyle.GetLineStyle();
  double Width = FStyle.GetLineWidth();
  // The negated comparison catches NaN as well as negative widths, both of which fall back to the
  // default of the line style.
  if (!(Width >= 0)) Width = DefaultRelationLineWidth(LineStyle);
  Width = std::min(Width, MaxLineWidth);
  int Taper = 0;
  const TRelationPathStyle PathStyle = FStyle.GetPathStyle();
  // Orthogonal and rounded routes are drawn with a constant width whatever the line style says, so
  // Taper stays 0 for them.
  if (PathStyle != rpsOrtho && PathStyle != rpsRounded && IsTapered()) {
    if (LineStyle == penTapered) {
      Taper = std::max(Round(Width + 2.5), 4);
    } else if (LineStyle == penReverseTapered) {
      const int B = std::max(Round(Width + 2.5), 4);
      Width += 2.0 * B;
      Taper = -B;
    } else {
      TMindMapNode* Target = GetTarget();
      TMindMapNode* Source = GetSource();
      int D = Target ? Target->GetLevel() : 0;
      // A cross link counts as at least one level below its source, so a link from level 2 to
      // level 1 is drawn as level 3.
      if (GetElementType() == etCrossLink && Source) D = std::max(D, Source->GetLevel() + 1);
      // Lines thin out with depth: level 1 adds 6 to the width with Taper 3, level 3 adds 2 with
      // Taper 1, level 4 adds nothing but still tapers by 1, and deeper levels get neither.
      if (D <= 4) {
        Width += 2.0 * (4 - D);
        Taper = D == 1 ? 3 : 1;
      }
    }
  }
  // The width of the line into a topic that stands on it is part of the topic's branch box.
  if (FPath.LineWidth != Width && GetElementType() == etParentRelation)
    if (TMindMapNode* Target = GetTarget()) Target->BranchChanged();
  // Stored only after the comparison above, which needs the previous width to tell whether the
  // target's branch box has to be measured again.
  FPath.LineWidth = Width;
  FPath.Taper = Taper;
}

// ---- TParentRelation

TParentRelation::TParentRelation(TMindMapNode& Child)
    : TMindMapRelation(Child.GetMap(), Child.GetMap() ? &Child.GetMap()->GetMapStyle().GetRelationStyle() : nullptr),
      FChild(&Child) {}

TMindMapNode* TParentRelation::GetSource() const {
  // Looked up on each call rather than stored, so moving the child under another parent needs no
  // update here.
  return FChild ? FChild->GetParent() : nullptr;
}

bool TParentRelation::IsVisible() const {
  TMindMapNode* Parent = GetSource();
  return Parent && Parent->IsVisible() && !Parent->IsCollapsed() && FChild;
}

bool TParentRelation::IsPathEditable() const {
  return !(FChild && FChild->IsAutoLayout());
}

// ---- TCrossLink

TCrossLink::TCrossLink(TMindMap* Map)
    : TMindMapRelation(Map, Map ? &Map->GetMapStyle().GetCrossLinkStyle() : nullptr) {}

bool TCrossLink::IsVisible() const {
  return Source && Target && Source->IsVisible() && Target->IsVisible();
}

void TCrossLink::SetAsHierarchy(bool Value) {
  // The flag decides more than the look: it selects the parent style below, the colour topic, and
  // whether UpdatePath starts from the ends of the parent relations. The notice at the end comes
  // after both changes, so the map sees them together.
  if (Value == FAsHierarchy) return;
  FAsHierarchy = Value;
  if (FMap)
    GetStyle().SetParent(Value ? static_cast<TRelationStyleBase*>(&FMap->GetMapStyle().GetRelationStyle())
                               : &FMap->GetMapStyle().GetCrossLinkStyle());
  if (FMap) FMap->ElementSizeChanged(this);
}

bool TCrossLink::Connects(const TMindMapNode* A, const TMindMapNode* B) const noexcept {
  // Direction does not matter: a link from A to B also connects B and A.
  return (Source == A && Target == B) || (Source == B && Target == A);
}

void TCrossLink::UpdatePath() {
  if (!Source || !Target) return;
  TRelationPath& Path = GetPath();
  TRelationStyle& Style = GetStyle();
  // The link takes a level one below its deeper topic, so topics of levels 1 and 3 give 4.
  Style.SetNodeLevel(std::max(Source->GetStyle().GetLevel(), Target->GetStyle().GetLevel()) + 1);

  TFloatPoint S = Source->Position(), T = Target->Position();
  // Measured between the topic centres before S and T are moved to underlines, relation ends or
  // borders. The control points below keep using these distances.
  const double DX = T.X - S.X, DY = T.Y - S.Y;
  const TMapConnectionStyle Connection = FMap ? FMap->GetMapStyle().GetConnectionStyle() : mcsCentered;
  const bool Natural = !FAsHierarchy && Connection == mcsBaseline;
  const TRelationPathStyle PathStyle = Style.GetPathStyle();
  bool SourceOnLine = false, TargetOnLine = false;

  // A first route between the centres serves as a probe: where it crosses an underlined text, the
  // end moves from the centre onto the line under the text. The final route is then built from the
  // moved ends further down.
  if (Natural && (PathStyle == rpsBezier || PathStyle == rpsStraight)) {
    if (HasCustomPath())
      Path.InitCustom(S, T);
    else
      Path.InitLine(S, T);
    const TRelationPath Through = Path;
    SourceOnLine = TipOnUnderline(Through, *Source, true, S);
    TargetOnLine = TipOnUnderline(Through, *Target, false, T);
  }

  uint8_t SourceSide = 0, TargetSide = 0;
  if (FAsHierarchy) {
    // A parent path that was never computed has no end to start from; the centre stays.
    if (Source->GetParent()) {
      const TRelationPath& P = Source->GetParentRelation().GetPath();
      // The parent relations must be routed before this runs, since the link continues from where
      // they end. A source standing on a line starts at the far end of its underline, a target is
      // entered at the end of its parent line. Topics without a parent keep their centre and side
      // 0.
      if (!P.IsEmpty()) S = P.HasUnderlineEnd ? P.UnderlineEnd : P.P3;
      SourceSide = P.Direction;
    }
    if (Target->GetParent()) {
      const TRelationPath& P = Target->GetParentRelation().GetPath();
      if (!P.IsEmpty()) T = P.P3;
      TargetSide = P.Direction;
    }
  }

  switch (PathStyle) {
    case rpsOrtho:
    case rpsRounded: {
      const bool Rounded = PathStyle == rpsRounded;
      if (HasCustomPath())
        Path.InitRectToRect(Source->Bounds(), Target->Bounds(), Rounded);
      else
        Path.InitRectToRectAlt(Source->Bounds(), Target->Bounds(), Rounded);
      if (Natural) {
        // The first call may write Path.P0, so both tips are measured on an unchanged copy;
        // otherwise the target's tip could depend on the already moved source end.
        const TRelationPath Route = Path;
        TipOnUnderline(Route, *Source, true, Path.P0);
        TipOnUnderline(Route, *Target, false, Path.P3);
      }
      return;
    }
    case rpsStraight:
      // A straight line cannot hold a control point, so the flag is dropped. When it was set, this
      // also sends a size notice to the map in the middle of the routing.
      SetCustomPath(false);
      Path.InitLine(S, T);
      return;
    default:
      break;
  }
  if (HasCustomPath()) {
    Path.InitCustom(S, T);
    return;
  }

  const bool LeftRight = Connection == mcsLeftRight;
  // The least reach of a control point along its side: 20 for topics at the same height, growing
  // by 1 for every 5 units of vertical distance, so a DY of 500 gives 120.
  const double M = (std::abs(DY / 100) + 1) * 20;
  const TFloatRect SourceBounds = Source->Bounds(), TargetBounds = Target->Bounds();
  TFloatPoint C1 = S, C2 = T;
  // The link leaves in the direction the source's parent line arrived: 1 to larger X, 2 to smaller
  // X, 3 to larger Y, 4 to smaller Y. The max and min keep that direction even when the target
  // lies behind: with S.X 0, DX -200 and DY 0, side 1 picks 20 over -80, so the curve leaves to
  // the right and swings back.
  switch (SourceSide) {
    case 1:
      // Moves the start out to the border of the topic, less its inset; a start that is already
      // further out stays.
      if (LeftRight) S.X = std::max(S.X, SourceBounds.Right() - Source->GetBorderInset());
      C1.X = std::max(S.X + 0.4 * DX, S.X + M);
      break;
    case 2:
      if (LeftRight) S.X = std::min(S.X, SourceBounds.Left + Source->GetBorderInset());
      C1.X = std::min(S.X + 0.4 * DX, S.X - M);
      break;
    case 3:
      C1.Y = std::max(S.Y + 0.4 * DY, S.Y + M);
      break;
    case 4:
      C1.Y = std::min(S.Y + 0.4 * DY, S.Y - M);
      break;
    default:
      // Without a side the curve follows the longer distance, ties going vertical. With DX 100 and
      // DY 30 the control point lies 40 to the right at the same height; a start on an underline
      // adds a fifth of the other distance, here 6, so that the curve does not run along the
      // underline.
      if (std::abs(DY) >= std::abs(DX)) {
        C1.Y = S.Y + 0.4 * DY;
        if (SourceOnLine) C1.X = S.X + 0.2 * DX;
      } else {
        C1.X = S.X + 0.4 * DX;
        if (SourceOnLine) C1.Y = S.Y + 0.2 * DY;
      }
      break;
  }
  // The mirror of the source switch: a parent line that arrives towards larger X enters from the
  // left, so C2 lies to the left of T. With T.X 300, DX 300 and DY 0 it takes 180 rather than 280.
  switch (TargetSide) {
    case 1:
      if (LeftRight) T.X = std::min(T.X, TargetBounds.Left + Target->GetBorderInset());
      C2.X = std::min(T.X - 0.4 * DX, T.X - M);
      break;
    case 2:
      if (LeftRight) T.X = std::max(T.X, TargetBounds.Right() - Target->GetBorderInset());
      C2.X = std::max(T.X - 0.4 * DX, T.X + M);
      break;
    case 3:
      C2.Y = std::min(T.Y - 0.4 * DY, T.Y - M);
      break;
    case 4:
      C2.Y = std::max(T.Y - 0.4 * DY, T.Y + M);
      break;
    default:
      if (std::abs(DY) >= std::abs(DX)) {
        C2.Y = T.Y - 0.4 * DY;
        if (TargetOnLine) C2.X = T.X - 0.2 * DX;
      } else {
        C2.X = T.X - 0.4 * DX;
        if (TargetOnLine) C2.Y = T.Y - 0.2 * DY;
      }
      break;
  }
  Path.InitBezier(S, C1, C2, T);
}

// ---- TNodeGroup

TNodeGroup::TNodeGroup(TMindMap* Map) : TMindMapElement(Map), FStyle(std::make_unique<TNodeGroupStyle>()) {
  FStyle->OnChange = [this](TElementStyle&) { StyleChanged(); };
}

TNodeGroup::~TNodeGroup() {
  FStyle->OnChange = nullptr;
}

void TNodeGroup::StyleChanged() {
  if (FMap) FMap->ElementSizeChanged(this);
}

TFloatPoint TNodeGroup::Position() const {
  return RectCentre(FBounds);
}

void TNodeGroup::ApplyStyle(const TElementStyle& Style) {
  if (const auto* Source = dynamic_cast<const TNodeGroupStyle*>(&Style)) FStyle->Assign(*Source);
}

bool TNodeGroup::HitTest(const TFloatPoint& Point) const {
  return ShapeContains(Point);
}

void TNodeGroup::SetColor(TColor Color) {
  TStyleUpdate Update(*FStyle);
  FStyle->SetFillColor(Color);
  FStyle->SetStrokeColor(DarkenColor(Color));
}

TMindMapNode* TNodeGroup::GetNode(int Index) const {
  if (Index < 0 || Index >= GetNodeCount()) RaiseListIndexError(Index);
  return FNodes[static_cast<size_t>(Index)];
}

void TNodeGroup::Add(TMindMapNode* Node) {
  // Keeps FNodes free of nulls and duplicates; UpdateBounds and UpdateHull dereference the members
  // without a check. The group does not own them, so a topic must be removed before it is
  // destroyed.
  if (!Node || Contains(Node)) return;
  FNodes.push_back(Node);
  if (FMap) FMap->ElementSizeChanged(this);
}

void TNodeGroup::Remove(TMindMapNode* Node) {
  if (std::erase(FNodes, Node) > 0 && FMap) FMap->ElementSizeChanged(this);
}

void TNodeGroup::RemoveMember(TMindMapNode* Node) {
  std::erase(FNodes, Node);
}

bool TNodeGroup::Contains(const TMindMapNode* Node) const noexcept {
  return std::find(FNodes.begin(), FNodes.end(), Node) != FNodes.end();
}

bool TNodeGroup::ContainsAny(const std::vector<TMindMapNode*>& List) const noexcept {
  return std::any_of(List.begin(), List.end(), [this](const TMindMapNode* N) { return Contains(N); });
}

bool TNodeGroup::IsMemberShown(const TMindMapNode& Node) {
  if (Node.IsVisible()) return true;
  const TMindMapNode* Parent = Node.GetParent();
  return Node.IsHidden() && Parent && Parent->IsVisible() && !Parent->IsCollapsed();
}

void TNodeGroup::UpdateBounds() {
  // Everything is reset first, so a group with no member shown ends up invisible, without a hull
  // and never hit.
  FHasBounds = false;
  FBounds = TFloatRect{};
  FHull.reset();
  TFloatRectUnion Members;
  for (TMindMapNode* N : FNodes) {
    if (!IsMemberShown(*N)) continue;
    TFloatRect R;
    if (N->IsVisible())
      R = N->FullBounds();
    else  // a hidden member shows as its marker at the end of its relation
      R = RectAround(MarkerPoint(*N), 1, 1);
    // A rectangle that is no real one would leave the whole border undrawable.
    if (!IsFiniteRect(R)) continue;
    Members.Add(R);
  }
  if (!Members.HasRect()) return;
  FBounds = Members.Rect();
  FHasBounds = true;

  // Negative padding shrinks the border, at most down to the centre line. With padding -30, a box
  // of 40 by 100 loses 20 on the left and right but 30 at the top and bottom, leaving 0 by 40.
  const double P = FStyle->GetPadding();
  if (P >= 0)
    FBounds = GrowRect(FBounds, P, P);
  else
    FBounds = GrowRect(FBounds, -std::min(-P, FBounds.Width / 2), -std::min(-P, FBounds.Height / 2));

  // Taken after the padding, so each shape below is sized around the padded box and stays centred
  // on it.
  const TFloatPoint C = RectCentre(FBounds);
  const double W = FBounds.Width, H = FBounds.Height;
  constexpr double Tan30 = 0.5773502691896257;
  switch (FStyle->GetBorderStyle()) {
    case ngbRoundRect:
      FBounds = GrowRect(FBounds, 7, 7);
      break;
    case ngbEllipse:
      // A box of 100 by 50 gets an ellipse of 130 by 70.5; the corners of the box reach slightly
      // past the curve.
      FBounds = RectAround(C, W * 1.3, H * 1.41);
      break;
    case ngbCircle: {
      // Half the diagonal, so the circle passes through the corners: 60 by 80 gives a radius of
      // 50.
      const double Half = std::hypot(W / 2, H / 2);
      FBounds = RectAround(C, 2 * Half, 2 * Half);
      break;
    }
    case ngbDiamond: {
      // The smallest diamond with this slope that holds the box, whose corners touch its sides. A
      // box of 100 by 57.7 gives a width of 200 and a height of 115.5.
      const double NewWidth = W + H / Tan30;
      FBounds = RectAround(C, NewWidth, NewWidth * Tan30);
      break;
    }
    case ngbCloud:
      FBounds = RectAround(C, W * (183.0 / 137.0), H * (52.0 / 35.0));
      break;
    case ngbHull:
    case ngbCloudHull:
      // FBounds stays the padded rectangle here; the polygon is kept beside it, and ShapeContains
      // asks both.
      UpdateHull();
      break;
    default:
      break;
  }
}

void TNodeGroup::UpdateHull() {
  FHull = std::make_unique<TMapHull>();
  TGrahamScan Scan;
  // The hull is built from the bare bounds of the members, so the padding has to be handed over
  // again here instead of being taken from FBounds.
  Scan.Margin = FStyle->GetPadding();
  auto AddContained = [&Scan](const TCompositeElement& Composite) {
    for (int I = 0; I < Composite.GetElementCount(); ++I) Scan.AddRect(Composite.GetElement(I)->Bounds());
  };
  for (TMindMapNode* N : FNodes) {
    if (IsMemberShown(*N)) {
      if (N->IsVisible()) {
        Scan.AddRect(N->Bounds());
        AddContained(*N);
      } else {
        Scan.AddFloatPoint(MarkerPoint(*N));
      }
    }
    // Labels on the line between two members belong to the group, but only while they are drawn.
    const TParentRelation& Relation = N->GetParentRelation();
    if (N->GetParent() && Contains(N->GetParent()) && Relation.IsVisible()) AddContained(Relation);
  }
  FHull->SetPoints(Scan.CalcHull());
}

TNodeGroup* TNodeGroup::FindAt(const TFloatPoint& Point) {
  return ShapeContains(Point) ? this : nullptr;
}

bool TNodeGroup::ShapeContains(const TFloatPoint& Point) const {
  if (!FHasBounds) return false;
  TFloatRect R = FBounds;
  // The stroke is centred on the border, so half of it lies outside: a width of 6 grows the area
  // by 3 on each side.
  if (FStyle->HasStroke()) R = GrowRect(R, FStyle->GetBorderWidth() / 2, FStyle->GetBorderWidth() / 2);
  bool Hit;
  switch (FStyle->GetBorderStyle()) {
    case ngbEllipse:
    case ngbCircle:
      Hit = PointInEllipse(R, Point);
      break;
    case ngbDiamond:
      Hit = PointInDiamond(R, Point);
      break;
    case ngbHull:
    case ngbCloudHull:
      // The rectangle is a cheap first test. FHull is nil until UpdateBounds has run with a hull
      // style, and until then the group is not hit.
      Hit = PointInRect(R, Point) && FHull && FHull->ContainsPoint(Point);
      break;
    default:
      Hit = PointInRect(R, Point);
      break;
  }
  return Hit;
}

}  // namespace iw
