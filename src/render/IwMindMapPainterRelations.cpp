// Relation painting: the line parameters of each relation, parent relations and cross links with
// their halos and arrow heads, the trunk and bar of top-down branches and the hidden-topic marker.
#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/NodeDecorations.h"
#include "model/layout/NestedNodeLayouters.h"
#include "render/IwMindMapPainter.h"
#include "render/MapPaintCaches.h"
#include "render/MapPaintSelections.h"
#include "render/RelationPathTracer.h"

namespace iw {

// ---- Line parameters

namespace {

// Clips the segment A-B to Box (Liang-Barsky); false when it misses, else the parameters of the
// part inside.
bool ClipSegment(const TFloatPoint& A, const TFloatPoint& B, const TFloatRect& Box, double& T0, double& T1) {
  T0 = 0;
  T1 = 1;
  const double DX = B.X - A.X, DY = B.Y - A.Y;
  // Each pair P, Q states for one side of the box that T * P <= Q must hold. From (0, 0) to (10,
  // 0) with the sides at X = 2 and X = 6, the left pair -10, -2 raises T0 to 0.2 and the right
  // pair 10, 6 lowers T1 to 0.6.
  const double P[4] = {-DX, DX, -DY, DY};
  const double Q[4] = {A.X - Box.Left, Box.Right() - A.X, A.Y - Box.Top, Box.Bottom() - A.Y};
  for (int I = 0; I < 4; ++I) {
    // The segment runs parallel to this side: it is wholly beyond it when Q is negative, otherwise
    // the side limits nothing. Either way the division below must not be reached.
    if (P[I] == 0) {
      if (Q[I] < 0) return false;
      continue;
    }
    const double R = Q[I] / P[I];
    if (P[I] < 0)
      T0 = std::max(T0, R);
    else
      T1 = std::min(T1, R);
    // T0 == T1 still counts as a hit, so a segment that only touches the box gives a part of one
    // point.
    if (T0 > T1) return false;
  }
  return true;
}

// A dashed line that runs far beyond the clip rectangle would make cairo walk every dash of it.
// Only the runs of the flattened path near the rectangle are stroked, each starting the dash
// pattern where the whole line has it there.
void StrokeDashedWithin(TPainterContext& Cr, const double (&Dashes)[2], const TFloatRect& Box) {
  // The copy has to be taken before NewPath empties the context. Being flat, it holds only moves,
  // lines and closes, which is why the curve case below has nothing to do.
  const TCairoPath Path = Cr.CopyPathFlat();
  Cr.NewPath();
  struct TRun {
    // Distance along the whole line from its start to the first point of the run, which becomes
    // the dash offset.
    double Offset;
    std::vector<TFloatPoint> Points;
  };
  std::vector<TRun> Runs;
  // True while the last run ends exactly where the next segment starts, so that this segment can
  // extend it.
  bool Open = false;
  TFloatPoint Current, Start;
  double Length = 0;
  auto Segment = [&](const TFloatPoint& A, const TFloatPoint& B) {
    const double L = std::hypot(B.X - A.X, B.Y - A.Y);
    double T0, T1;
    if (L > 0 && ClipSegment(A, B, Box, T0, T1)) {
      const TFloatPoint P0{A.X + T0 * (B.X - A.X), A.Y + T0 * (B.Y - A.Y)};
      const TFloatPoint P1{A.X + T1 * (B.X - A.X), A.Y + T1 * (B.Y - A.Y)};
      // A new run begins after a gap or where the segment enters the box partway. With 100 already
      // walked, L = 50 and T0 = 0.2, its offset is 110; for dashes of 2.2 that is 25 full periods
      // of 4.4, so the run starts on a fresh dash.
      if (!Open || T0 > 0) Runs.push_back({Length + T0 * L, {P0}});
      Runs.back().Points.push_back(P1);
      // A segment cut off before its end leaves the box there, so whatever follows needs a run and
      // an offset of its own.
      Open = T1 >= 1;
    } else {
      Open = false;
    }
    // Parts outside the box count too, otherwise the dashes of later runs would shift as the view
    // scrolls.
    Length += L;
  };
  for (int I = 0; I < Path->num_data; I += Path->data[I].header.length) {
    const cairo_path_data_t& D = Path->data[I];
    switch (D.header.type) {
      case CAIRO_PATH_MOVE_TO:
        Current = Start = {Path->data[I + 1].point.x, Path->data[I + 1].point.y};
        Open = false;
        break;
      case CAIRO_PATH_LINE_TO: {
        const TFloatPoint P{Path->data[I + 1].point.x, Path->data[I + 1].point.y};
        Segment(Current, P);
        Current = P;
        break;
      }
      case CAIRO_PATH_CLOSE_PATH:
        Segment(Current, Start);
        Current = Start;
        break;
      case CAIRO_PATH_CURVE_TO:
        break;
    }
  }
  // The dash offset holds for a whole Stroke call, so runs with different offsets cannot share
  // one.
  for (const TRun& R : Runs) {
    Cr.MoveTo(R.Points[0].X, R.Points[0].Y);
    for (size_t K = 1; K < R.Points.size(); ++K) Cr.LineTo(R.Points[K].X, R.Points[K].Y);
    Cr.SetDash(Dashes, 2, R.Offset);
    Cr.Stroke();
  }
}

// Asks for what painting the relations ahead of Index reads: the topic, then its relation, then
// the relation's path and style.
[[gnu::always_inline]] inline void PrefetchRelations(std::span<const TPaintTopic> Branch, size_t Index) {
  // The three distances form a pipeline: the address of a relation can only be read from a topic
  // that has already arrived, and its path and style only from a relation that has. Each index
  // test keeps the look-ahead inside the branch.
  if (Index + 3 * PrefetchStep < Branch.size()) PrefetchObject(Branch[Index + 3 * PrefetchStep].Node);
  if (Index + 2 * PrefetchStep < Branch.size())
    PrefetchObject(&Branch[Index + 2 * PrefetchStep].Node->GetParentRelation());
  if (Index + PrefetchStep < Branch.size()) {
    const TParentRelation& Relation = Branch[Index + PrefetchStep].Node->GetParentRelation();
    PrefetchObject(&Relation.GetPath());
    PrefetchObject(&Relation.GetStyle());
  }
}

}  // namespace

// Settles colour, width and pen for the Stroke that follows. AutoWidth, the width computed for the
// path, only counts for penAutoTapered outside thumbnails.
void TLinePaintParams::Prepare(const TRelationStyle& Style, const TMindMapNode* ColorNode, double AutoWidth,
                               bool Dimmed) {
  // One object serves relation after relation, so the flag of the previous one must be cleared.
  Translucent = false;
  if (FPainter.IsThumbnailLines()) {
    LineStyle = penSolidThick;
    Width = 5.0;
  } else {
    LineStyle = Style.GetLineStyle();
    Width = Style.GetLineWidth();
    // Zoomed out, these dashed pens become solid ones that Stroke draws at half opacity, about
    // what equal dashes and gaps look like from afar. The width stays that of the style.
    if (FPainter.IsZoomedOut()) {
      if (LineStyle == penCable || LineStyle == penWideCable) {
        LineStyle = penSolidThick;
        Translucent = true;
      } else if (LineStyle == penDashedThin) {
        LineStyle = penSolidThin;
        Translucent = true;
      }
    }
    if (LineStyle == penAutoTapered) Width = AutoWidth;
  }
  Color = Style.GetColor();
  // The default colour is resolved before dimming, so that an inherited palette colour is dimmed
  // as well.
  if (Color == clDefault) Color = ColorNode ? ColorNode->GetPaletteStrokeColor() : clBlack;
  if (Dimmed) Color = FPainter.DimColor(Color);
}

// Draws the path already in the context and uses it up. Fill is for closed outlines, whose inside
// is painted along with the edge.
void TLinePaintParams::Stroke(bool Fill) {
  TPainterContext& Cr = FPainter.Context();
  if (Translucent)
    FPainter.SetColorAlpha(Color, false, 0.5);
  else
    FPainter.SetColor(Color, false);
  Cr.SetLineWidth(Width);
  double Dash = 0;
  switch (LineStyle) {
    case penCable:
      Dash = 1.7;
      break;
    case penWideCable:
      Dash = 3.0;
      break;
    case penDashedThin:
      Dash = 2.2;
      break;
    default:
      break;
  }
  // One dash and one gap measure 2 * Dash * scale device pixels. For penCable at scale 0.25 that
  // is 0.85, so the line is drawn solid; at 0.3 it is 1.02 and the dashes stay.
  if (Dash > 0 && 2 * Dash * FPainter.GetScale() < 1) {
    // Dashes finer than a device pixel blend into a line of half the strength: drawn so, at a
    // fraction of the cost.
    FPainter.SetColorAlpha(Color, false, Translucent ? 0.25 : 0.5);
    Dash = 0;
  }
  if (Dash > 0) {
    const double Dashes[2] = {Dash, Dash};
    Cr.SetDash(Dashes, 2, 0);
    // An outline to be filled must stay whole, so only open lines are cut into runs.
    if (FPainter.FClipCulling && !Fill) {
      double X1, Y1, X2, Y2;
      Cr.PathExtents(X1, Y1, X2, Y2);
      const TFloatRect& Clip = FPainter.FClipRect;
      // The margin keeps the cut ends of the runs, with their width and caps, out of the visible
      // area. Width 4 and Dash 3 give 4 + 6 + 1 = 11 on each side.
      const double M = Width + 2 * Dash + 1;
      const TFloatRect Box{Clip.Left - M, Clip.Top - M, Clip.Width + 2 * M, Clip.Height + 2 * M};
      if (X1 < Box.Left || Y1 < Box.Top || X2 > Box.Right() || Y2 > Box.Bottom()) {
        StrokeDashedWithin(Cr, Dashes, Box);
        // The early return skips the reset at the end, and a round cap set by the caller would
        // otherwise carry over to later lines.
        Cr.SetLineCap(CAIRO_LINE_CAP_BUTT);
        return;
      }
    }
  } else {
    Cr.SetDash(nullptr, 0, 0);
  }
  // A double line is a wide coloured stroke with a narrower white one over the same path, which is
  // why the first stroke must preserve it. For penDashedDouble only the white stroke is dashed.
  if (LineStyle == penDouble || LineStyle == penDashedDouble) {
    Cr.StrokePreserve();
    double Factor = 1;
    if (LineStyle == penDashedDouble) {
      const double Dashes[2] = {3.0, 3.0};
      Cr.SetDash(Dashes, 2, 0);
      Factor = 1.5;
    }
    // The white core is 1 wide at the default width of the pen and grows in proportion: at twice
    // that width it is 2, or 3 for the dashed variant.
    Cr.SetLineWidth(Factor * Width / DefaultRelationLineWidth(LineStyle));
    FPainter.SetColor(clWhite, false);
    Cr.Stroke();
    return;
  }
  if (Fill) {
    Cr.SetLineCap(CAIRO_LINE_CAP_ROUND);
    Cr.SetLineJoin(CAIRO_LINE_JOIN_ROUND);
    Cr.FillPreserve();
  }
  Cr.Stroke();
  Cr.SetLineCap(CAIRO_LINE_CAP_BUTT);
  Cr.SetLineJoin(CAIRO_LINE_JOIN_MITER);
}

// ---- The relations pass

void TMindMapPainter::PaintRelations() {
  FThumbnailLines = FThumbnail;
  // Later painting covers earlier: cross links drawn as hierarchy lie beneath the parent
  // relations, the other cross links above them.
  for (const TCrossLink* L : FSelection.CrossLinks())
    if (L->IsAsHierarchy()) PaintRelation(*L);
  for (const TMindMapNode* Top : FSelection.TopNodes()) PaintParentRelations(*Top);
  for (const TCrossLink* L : FSelection.CrossLinks())
    if (!L->IsAsHierarchy()) PaintRelation(*L);
  FContext.SetDash(nullptr, 0, 0);
  // The walk of the labels is saved when the parent relations had none.
  if (FAnyRelationElements)
    for (const TMindMapNode* Top : FSelection.TopNodes()) PaintRelationElements(*Top);
  PaintCrossLinkElements();
}

void TMindMapPainter::PaintParentRelations(const TMindMapNode& Root) {
  // Depth first: each child's relation (and hidden marker), then the child's own branch, before the
  // next child. Culling skips the children whose branch lies wholly outside the clip rectangle.
  auto Enter = [&](const TMindMapNode& Node) {
    // A collapsed topic ends the walk here. Otherwise its trunk and bar are painted before the
    // relations of its children, which then lie on top.
    if (Node.IsCollapsed()) return false;
    if (Node.GetLayoutMode() == TLayoutMode::lmTopDown && Node.GetChildCount() > 0) PaintTopDownConnectors(Node);
    return true;
  };
  // Paints Child's relation; false when Child's branch is done with it.
  auto Relate = [&](const TMindMapNode& Child) {
    const TParentRelation& Relation = Child.GetParentRelation();
    if (Relation.HasElements()) FAnyRelationElements = true;
    PaintRelation(Relation);
    // The relation to a hidden topic is still drawn, but its branch is not entered. The marker is
    // left out while the topic or relation is selected, or when unfocused parts are not shown at
    // all.
    if (Child.IsHidden()) {
      if (!Child.Selected && !Relation.Selected && !(IsDimmed(Relation) && FHideUnfocused))
        PaintHiddenMarker(Child, IsDimmed(Relation));
      return false;
    }
    return Enter(Child);
  };
  if (CullsBranch(Root)) {
    if (BranchCulled(Root) || !Enter(Root)) return;
    // The stack is filled in reverse so that the first child is popped first. Its own children go
    // on top of its siblings, which finishes its branch before the next sibling starts.
    FWalk.assign(Root.Children().rbegin(), Root.Children().rend());
    while (!FWalk.empty()) {
      const TMindMapNode& Child = *FWalk.back();
      FWalk.pop_back();
      if (!BranchCulled(Child) && Relate(Child))
        FWalk.insert(FWalk.end(), Child.Children().rbegin(), Child.Children().rend());
    }
    return;
  }
  // Without culling the walk runs over a flat depth-first list whose entry 0 is Root itself, hence
  // the start at 1.
  const std::span<const TPaintTopic> Branch = Cache().Branch(Root, FBranchScratch);
  if (!Enter(Root)) return;
  for (size_t I = 1; I < Branch.size();) {
    const TPaintTopic& T = Branch[I];
    PrefetchRelations(Branch, I);
    // BranchSize counts the topic too: a collapsed one at index 3 with four descendants has size
    // 5, and the walk goes on at index 8.
    I += Relate(*T.Node) ? 1 : T.BranchSize;
  }
}

void TMindMapPainter::PaintRelation(const TMindMapRelation& Relation) {
  if (!Relation.IsVisible()) return;
  const bool Dimmed = IsDimmed(Relation);
  if (Dimmed && FHideUnfocused) return;
  // Bounds also makes a never-computed path straight, so that it is never traced from (0, 0).
  const TFloatRect Own = Relation.Bounds();
  const TRelationPath& Path = Relation.GetPath();
  if (FClipCulling) {
    // The tested rectangle must hold everything that gets drawn, or a relation would vanish while
    // part of it is still in view. The lead-in and underline points may lie outside the bounds, so
    // each joins as a 20 by 20 box centred on it.
    TFloatRect R{Own.Left - 10, Own.Top - 10, Own.Width + 20, Own.Height + 20};
    auto AddBox = [&](const TFloatPoint& P) { R = UnionFloatRect(R, {P.X - 10, P.Y - 10, 20, 20}); };
    if (Path.HasLeadIn) AddBox(Path.LeadInPoint);
    if (Path.HasUnderlineEnd) AddBox(Path.UnderlineEnd);
    Relation.AddPathBounds(R);
    if (!FloatRectsIntersect(R, FClipRect)) return;
  }
  TLinePaintParams& Line = *FLineParams;
  const TRelationStyle& Style = Relation.GetStyle();
  Line.Prepare(Style, Relation.GetColorNode(), Path.LineWidth, Dimmed);
  FContext.NewPath();
  const bool Closed = TraceRelationPath(FContext, Path);
  // The halo is stroked first and keeps the path for the line on top. It is 6 wider than the line
  // but at least 12: width 2 gives 12, width 10 gives 16. The dash reset matters because the
  // relation before may have left its pattern set.
  if (SelectedInEditor(Relation)) {
    SetColor(FDarkBackground ? 0x605040 : 0xEFDCC8, false);
    FContext.SetDash(nullptr, 0, 0);
    FContext.SetLineWidth(std::max(Line.Width + 6, 12.0));
    FContext.StrokePreserve();
  }
  const TMindMapNode* Target = Relation.GetTarget();
  const bool TargetHidden = Target && Target->IsHidden();
  const bool Tapered = Relation.IsTapered();
  // The underline joins the path only after the halo, so the halo does not run along it. A tapered
  // relation is a closed outline that cannot be extended like this; its underline is a separate
  // stroke below.
  if (!Tapered && !TargetHidden && Path.HasUnderlineEnd) FContext.LineTo(Path.UnderlineEnd.X, Path.UnderlineEnd.Y);
  const auto* Link = Relation.GetElementType() == etCrossLink ? static_cast<const TCrossLink*>(&Relation) : nullptr;
  if (Link && !Link->IsAsHierarchy() && (Line.LineStyle == penSolidThick || Line.LineStyle == penSolidThin))
    FContext.SetLineCap(CAIRO_LINE_CAP_ROUND);
  Line.Stroke(Closed);
  if (Tapered && !TargetHidden && Path.HasUnderlineEnd) {
    // Stroke has used up the outline but left its colour in the context, and the underline relies
    // on that.
    FContext.NewPath();
    FContext.MoveTo(Path.P3.X, Path.P3.Y);
    FContext.LineTo(Path.UnderlineEnd.X, Path.UnderlineEnd.Y);
    FContext.SetLineWidth(Path.LineWidth);
    FContext.Stroke();
  }
  if (FThumbnailLines || !Style.HasArrows()) return;
  const double Factor = Line.Width / DefaultRelationLineWidth(penSolidThick);
  FContext.SetDash(nullptr, 0, 0);
  if (const TRelationArrowStyle Kind = Style.GetSourceArrow(); Kind != rasNone && Relation.GetSource())
    PaintArrowHead(Path.GetSourceTip(Relation.GetSource()->Bounds()), Kind, Factor, Line.Color);
  if (const TRelationArrowStyle Kind = Style.GetTargetArrow(); Kind != rasNone && Target) {
    TFloatRect Box = Target->Bounds();
    // For a hidden target the arrow aims at the marker instead of the topic. The inset is capped
    // at half of each side, so the box never gets a negative size: a 16 by 4 marker gives D = 2
    // and height 0.
    if (TargetHidden) {
      const TFloatRect M = TNodeDecorations(*Target).GetHiddenMarkerRect();
      const double D = std::min({3.0, M.Width / 2, M.Height / 2});
      Box = {M.Left + D, M.Top + D, M.Width - 2 * D, M.Height - 2 * D};
    }
    PaintArrowHead(Path.GetTargetTip(Box), Kind, Factor, Line.Color);
  }
}

void TMindMapPainter::PaintArrowHead(const TPathTip& Tip, TRelationArrowStyle Kind, double Factor, TColor Color) {
  const double Len = std::hypot(Tip.Direction.X, Tip.Direction.Y);
  // Without a direction the head cannot be oriented, and the division below would be by zero.
  if (Len == 0) return;
  const TFloatPoint U{Tip.Direction.X / Len, Tip.Direction.Y / Len};
  double V = 1, K = 1;
  // Heads grow far more slowly than the line: at Factor 5 the size V is 2 and the outline factor K
  // is 1.125. Thin lines keep the full basic size.
  if (Factor > 1) {
    V = (Factor - 1) / 4 + 1;
    K = (V - 1) / 8 + 1;
  }
  // Back leads from the tip to the base of the head, N sideways from there. For direction (1, 0)
  // and V = 1 the base lies 7 to the left of the tip and the head is 10 across, or 15 for
  // rasInhibit.
  const TFloatPoint Back{-7 * V * U.X, -7 * V * U.Y};
  const double NL = Kind == rasInhibit ? 7.5 * V : 5 * V;
  const TFloatPoint N{-U.Y * NL, U.X * NL};
  const TFloatPoint Base{Tip.Point.X + Back.X, Tip.Point.Y + Back.Y};
  FContext.NewPath();
  FContext.SetLineWidth(2 * K);
  if (Kind == rasOpenCircle || Kind == rasFilledCircle) {
    FContext.NewSubPath();
    FContext.Arc(Base.X, Base.Y, 5 * V, 0, 2 * 3.14159265358979323846);
    SetColor(Kind == rasOpenCircle ? FBackgroundColor : Color, false);
    FContext.FillPreserve();
    SetColor(Color, false);
    FContext.Stroke();
    return;
  }
  FContext.MoveTo(Base.X + N.X, Base.Y + N.Y);
  // Skipping the tip makes the next LineTo join the two base corners directly, which gives the
  // crossbar of rasInhibit.
  if (Kind != rasInhibit) FContext.LineTo(Tip.Point.X, Tip.Point.Y);
  FContext.LineTo(Base.X - N.X, Base.Y - N.Y);
  if (Kind == rasOpenDiamond || Kind == rasFilledDiamond)
    FContext.LineTo(Tip.Point.X + 2 * Back.X, Tip.Point.Y + 2 * Back.Y);
  SetColor(Color, false);
  switch (Kind) {
    case rasSingleArrow:
    case rasInhibit:
      FContext.Stroke();
      break;
    case rasFilledArrow:
    case rasFilledDiamond:
      FContext.ClosePath();
      FContext.StrokePreserve();
      FContext.Fill();
      break;
    case rasOpenArrow:
    case rasOpenDiamond:
      FContext.ClosePath();
      // The background fill hides the relation line under the head. It comes before the outline,
      // whose inner half it would otherwise cover.
      SetColor(FBackgroundColor, false);
      FContext.FillPreserve();
      SetColor(Color, false);
      FContext.Stroke();
      break;
    default:
      // No head: the path must not be left for the next stroke to draw.
      FContext.NewPath();
      break;
  }
}

// Draws the trunk from Node and the bar above or below its children in one path. Node must have a
// child, because the height of the bar is read from the first one.
void TMindMapPainter::PaintTopDownConnectors(const TMindMapNode& Node) {
  const TMindMapNode* Parent = Node.GetParent();
  const TRelationStyle* Style = Parent ? &Node.GetParentRelation().GetStyle() : nullptr;
  std::unique_ptr<TRelationStyle> Level0;
  if (!Style) {
    // The hierarchical style of level 0 (the central theme's own relations).
    Level0 = std::make_unique<TRelationStyle>(&FMap.GetMapStyle().GetRelationStyleBase());
    Level0->SetLevel(0);
    Style = Level0.get();
  }
  bool Dimmed = FSearchDimming;
  if (!Dimmed && FFocusDimming) {
    // With focus dimming the connectors keep full strength only if both Node and at least one of
    // its children are focused.
    const bool AnyChild =
        std::any_of(Node.Children().begin(), Node.Children().end(), [](const TMindMapNode* C) { return C->Focused; });
    Dimmed = !(Node.Focused && AnyChild);
  }
  if (Dimmed && FHideUnfocused) return;
  TLinePaintParams& Line = *FLineParams;
  Line.Prepare(*Style, &Node, Style->GetLineWidth(), Dimmed);
  const double D = NodeGrowsDown(Node) ? 1 : -1;
  TFloatPoint Start = Node.Position();
  const TRelationPath& Own = Node.GetParentRelation().GetPath();
  // In the baseline style a branch growing down hangs from the end of the underline of the topic,
  // raised by half the line width so that trunk and underline overlap.
  if (FMap.GetMapStyle().GetConnectionStyle() == mcsBaseline && Parent && D > 0 && Own.HasUnderlineEnd)
    Start = {Own.UnderlineEnd.X, Own.UnderlineEnd.Y - Line.Width / 2};
  const TParentRelation& First = Node.GetChild(0)->GetParentRelation();
  // Bounds makes a path that was never computed straight, so that the bar never lies at y = 0.
  First.Bounds();
  const double YBar = First.GetPath().P0.Y;
  FContext.NewPath();
  FContext.MoveTo(Start.X, Start.Y);
  FContext.LineTo(Start.X, YBar);
  // The bar spans at least the width of the trunk, even over a single child straight below:
  // Start.X = 50 and width 4 give 48 to 52.
  double XMin = Start.X - Line.Width / 2, XMax = Start.X + Line.Width / 2;
  for (const TMindMapNode* C : Node.Children()) {
    XMin = std::min(XMin, C->Position().X);
    XMax = std::max(XMax, C->Position().X);
  }
  // The centre of the bar is moved by half its width away from Node, so its near edge lies at
  // YBar: growing down from 100 with width 4, it covers 100 to 104.
  FContext.MoveTo(XMin, YBar + D * Line.Width / 2);
  FContext.LineTo(XMax, YBar + D * Line.Width / 2);
  // One stroke for both parts keeps their overlap from being painted twice, which would show in a
  // translucent colour.
  Line.Stroke(false);
}

void TMindMapPainter::PaintHiddenMarker(const TMindMapNode& Node, bool Dimmed) {
  const TFloatRect M = TNodeDecorations(Node).GetHiddenMarkerRect();
  const double D = std::min({4.0, M.Width / 2, M.Height / 2});
  const TFloatRect R{M.Left + D, M.Top + D, M.Width - 2 * D, M.Height - 2 * D};
  FContext.NewPath();
  FContext.SetDash(nullptr, 0, 0);
  AddRectanglePath(FContext, R);
  SetColor(FBackgroundColor, false);
  // The rectangle stays in the path, so the single stroke at the end draws both the frame and the
  // plus sign.
  FContext.FillPreserve();
  // Arm is the gap between the plus and the frame, a fifth of the width: a square 10 wide has
  // strokes from 2 to 8.
  const double Arm = 0.4 * R.Width / 2;
  const double CX = R.Left + R.Width / 2, CY = R.Top + R.Height / 2;
  FContext.MoveTo(R.Left + Arm, CY);
  FContext.LineTo(R.Right() - Arm, CY);
  FContext.MoveTo(CX, R.Top + Arm);
  FContext.LineTo(CX, R.Bottom() - Arm);
  FContext.SetLineWidth(1);
  SetColor(GetNodeLineColor(Node), Dimmed);
  FContext.Stroke();
}

}  // namespace iw
