/*
 * Draws the editor's aids over and under a map through a cairo context, reading the selection, the
 * tool handles, the snap engine and the drop markers without changing the map.
 * PaintEditingUnderlays and PaintEditingOverlays are the two entry points that bundle the painters
 * by depth, while leader lines, the drag band and the picture frame can also be painted on their
 * own. The small helpers share the context's current path: some only add to it, others stroke or
 * fill it and so empty it. The order of calls inside a painter therefore decides what is drawn and
 * what covers what.
 */
#include "editor/EditingOverlays.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "editor/NodeCreatorTools.h"
#include "editor/SnapEngines.h"
#include "foundation/CairoContext.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/NodeDecorations.h"
#include "model/layout/RearrangeMarkerHitTesters.h"
#include "model/styles/IWStyles.h"
#include "render/MapPaintSelections.h"

namespace iw {

namespace {

using std::numbers::pi;

constexpr TColor KnobFill = 0x808080;
constexpr TColor KnobRim = 0x595959;
constexpr TColor Glyph = 0xFFFFFF;

void Color(TCairoContext& C, TColor Col) {
  C.SetSourceColor(ColorToArgb(Col));
}

// The painter's measure, so that overlays and the map agree on what a dark background is.
bool IsDark(TColor Background) {
  // Luminance runs from 0 to 240 here, so a background counts as dark below 0.35 * 240 = 84.
  return ColorRGBToHLS(Background).Luminance / 240.0 < 0.35;
}

// Only adds a separate piece to the path, so several lines can share one stroke; the caller sets
// colour and width and strokes.
void Line(TCairoContext& C, double X1, double Y1, double X2, double Y2) {
  C.MoveTo(X1, Y1);
  C.LineTo(X2, Y2);
}

// Drops any path left over, and its final stroke empties the path again, so the caller can start a
// glyph at once. FillPreserve keeps the circle for the rim, which is drawn second and lies over
// the edge of the fill.
void Knob(TCairoContext& C, const TFloatPoint& P, double Radius) {
  C.NewPath();
  C.Arc(P.X, P.Y, Radius, 0, 2 * pi);
  Color(C, KnobFill);
  C.FillPreserve();
  Color(C, KnobRim);
  C.SetLineWidth(0.75);
  C.Stroke();
}

void GlyphStroke(TCairoContext& C, double Width = 1.5) {
  Color(C, Glyph);
  C.SetLineWidth(Width);
  C.Stroke();
}

void Triangle(TCairoContext& C, double X1, double Y1, double X2, double Y2, double X3, double Y3) {
  C.MoveTo(X1, Y1);
  C.LineTo(X2, Y2);
  C.LineTo(X3, Y3);
  C.ClosePath();
}

// A knob with two small arrow heads in opposite corners: top right and bottom left, or top left
// and bottom right when Mirrored.
void ResizeKnob(TCairoContext& C, const TFloatPoint& P, double Half, bool Mirrored) {
  Knob(C, P, Half);
  // The corners lie 3 units inside the knob's square. A knob with Half below 3 is inset by Half
  // instead, so the corners meet in the centre and do not cross over.
  const double In = std::min(3.0, Half), L = P.X - Half + In, T = P.Y - Half + In, R = P.X + Half - In,
               B = P.Y + Half - In;
  // Mirroring reflects x about the centre: with P.X = 100 and Half = 6 the right corner 103
  // becomes 97. S turns the legs round as well, so they still run towards the middle.
  const double S = Mirrored ? -1 : 1;
  auto X = [&](double V) { return Mirrored ? 2 * P.X - V : V; };
  constexpr double Leg = 1.8;
  Triangle(C, X(R), T, X(R) - S * Leg, T, X(R), T + Leg);
  Triangle(C, X(L), B, X(L) + S * Leg, B, X(L), B - Leg);
  Color(C, Glyph);
  C.Fill();
}

}  // namespace

void PaintLeaderLines(const TMindMap& Map, TCairoContext& C) {
  const auto& Sel = Map.Selection().GetSelection(etsAll);
  if (Sel.empty()) return;
  // One selected element of another type suppresses the lines for the whole selection. The check
  // also makes the cast to TContainedElement in the loop below valid.
  for (TMindMapElement* E : Sel)
    if (E->GetElementType() != etImage && E->GetElementType() != etText) return;
  TCairoSaveGuard Guard(C);
  static const double Dash[] = {2, 2};
  C.SetDash(Dash, 2, 0);
  C.SetLineWidth(1);
  Color(C, KnobRim);
  C.NewPath();
  for (TMindMapElement* E : Sel) {
    auto* Item = static_cast<TContainedElement*>(E);
    // An element without a container has nothing to be joined to.
    if (!Item->GetContainer()) continue;
    // A call-out's tail already points at its topic.
    if (E->GetElementType() == etText && static_cast<TMindMapText*>(E)->GetStyle().GetCallout() != tcsNone) continue;
    const TFloatPoint A = E->Position(), B = Item->GetContainer()->Position();
    Line(C, A.X, A.Y, B.X, B.Y);
  }
  C.Stroke();
  C.SetDash(nullptr, 0, 0);
}

void PaintToolStems(const TMindMap& Map, TCairoContext& C, const TNodeCreatorTools& Tools) {
  TMindMapElement* E = Map.Selection().GetSelectedElement();
  // The same condition as in PaintNodeCreatorTools, so stems and handles come and go together.
  if (!E || E->IsEditing() || !Tools.Enabled()) return;
  Color(C, KnobRim);
  C.SetLineWidth(1.5);
  // Each stem is stroked by itself, and a handle that is not visible gets none.
  auto Stem = [&](TToolId Id, const TFloatPoint& From) {
    if (!Tools.GetTool(Id).Visible) return;
    const TFloatPoint P = Tools.GetToolPosition(Id);
    C.NewPath();
    Line(C, From.X, From.Y, P.X, P.Y);
    C.Stroke();
  };
  Stem(nctAddChild, E->Position());
  // A topic without a parent gets no sibling stem.
  if (E->GetElementType() == etNode && static_cast<TMindMapNode*>(E)->GetParent()) Stem(nctAddSibling, E->Position());
  if (E->GetElementType() == etCrossLink || E->GetElementType() == etParentRelation) {
    auto* R = static_cast<TMindMapRelation*>(E);
    // An end that is missing is skipped, and a parent relation gets at most the first of these two
    // stems.
    if (R->GetTarget()) Stem(nctRelationSource, R->GetTarget()->Position());
    if (E->GetElementType() == etCrossLink && R->GetSource()) Stem(nctRelationTarget, R->GetSource()->Position());
  }
}

namespace {

// The halo and the dashed line of guides and the rubber band, over the path of the context.
void StrokeGuidePath(TCairoContext& C, double T, TColor Background) {
  // T is the line's width in map units, and the dash lengths scale with it. The wide band in the
  // background colour must be stroked first, with the path kept, or it would cover the dashed
  // line.
  C.SetLineWidth(5 * T);
  Color(C, Background);
  C.StrokePreserve();
  C.SetLineWidth(T);
  Color(C, IsDark(Background) ? 0xFFC440 : 0xA1470D);
  const double Dash[] = {5 * T, 1.5 * T};
  C.SetDash(Dash, 2, 0);
  C.Stroke();
  // Dashes stay set in the context after a stroke, so they are switched off for whatever is drawn
  // next.
  C.SetDash(nullptr, 0, 0);
}

}  // namespace

void PaintSnapGuides(TCairoContext& C, const TSnapEngine& Snap, double Scale, TColor Background) {
  if (Snap.GetGuideLineCount() == 0) return;
  C.NewPath();
  for (int I = 0; I < Snap.GetGuideLineCount(); ++I) {
    const TGuideLinePath& G = Snap.GetGuideLine(I);
    Line(C, G.StartPoint.X, G.StartPoint.Y, G.EndPoint.X, G.EndPoint.Y);
  }
  // Zoomed out, the line stays one pixel wide: at Scale 0.5 it is 2 map units. Zoomed in, it grows
  // with the map, because Scale is capped at 1. The floor of 0.01 prevents a division by zero and
  // limits the width to 100 units.
  StrokeGuidePath(C, 1 / std::max(std::min(Scale, 1.0), 0.01), Background);
}

void PaintDragSelection(TCairoContext& C, IMindMapEditor& Editor, double Scale, TColor Background) {
  TCairoSaveGuard Guard(C);
  C.NewPath();
  // The editor adds the band to the path, and its result decides whether anything is stroked.
  // Scale has no upper cap here, so at Scale 2 the width is 0.5 units and still one pixel.
  if (Editor.PaintDragSelection(C)) StrokeGuidePath(C, 1 / std::max(Scale, 0.01), Background);
}

void PaintRearrangeMarker(TCairoContext& C, const TRearrangeMarker& M) {
  using enum TRearrangeMarkerKind;
  // The comparison relies on the order of the enum: kinds declared after rmkChildGrowingLeft draw
  // nothing, and a new kind must be placed with that in mind.
  if (!M.Valid || M.Kind > rmkChildGrowingLeft) return;
  TFloatRect R = M.Rect;
  // A marker between topics side by side is at least 30 high, widened about its middle: Top 100
  // and Height 10 become Top 90 and Height 30.
  if (!M.StackedVertically && R.Height < 30) R = {R.Left, R.Top + R.Height / 2 - 15, R.Width, 30};
  const double L = R.Left, T = R.Top, Rt = R.Right(), B = R.Bottom(), CX = L + R.Width / 2, CY = T + R.Height / 2;
  const bool On = M.StackedVertically;
  C.NewPath();
  auto Poly = [&](std::initializer_list<TFloatPoint> Pts) {
    bool First = true;
    for (const TFloatPoint& P : Pts) {
      if (First)
        C.MoveTo(P.X, P.Y);
      else
        C.LineTo(P.X, P.Y);
      First = false;
    }
  };
  switch (M.Kind) {
    case rmkInsert:
      if (On) {
        // Two rings of radius 5 at the ends, joined by a line that starts and stops at their rims,
        // 10 units in. Without NewSubPath cairo would draw a line from the end of the first ring
        // to the start of the second.
        C.Arc(L + 5, CY, 5, 0, 2 * pi);
        C.NewSubPath();
        C.Arc(Rt - 5, CY, 5, 0, 2 * pi);
        Line(C, L + 10, CY, Rt - 10, CY);
      } else {
        C.Arc(CX, T + 5, 5, 0, 2 * pi);
        C.NewSubPath();
        C.Arc(CX, B - 5, 5, 0, 2 * pi);
        Line(C, CX, T + 10, CX, B - 10);
      }
      break;
    // One open line along the bottom edge, or the right edge when not stacked, with an arrow head
    // at each end. Each head has a base of 10 and a height of 8.65, which makes it very nearly
    // equilateral, and points into the rectangle.
    case rmkBefore:
    case rmkAfterLast:
      if (On)
        Poly({{L + 10, B}, {L + 5, B - 8.65}, {L, B}, {Rt, B}, {Rt - 5, B - 8.65}, {Rt - 10, B}});
      else
        Poly({{Rt, B - 10}, {Rt - 8.65, B - 5}, {Rt, B}, {Rt, T}, {Rt - 8.65, T + 5}, {Rt, T + 10}});
      break;
    // The same shape on the opposite edge: the top, or the left when not stacked.
    case rmkAfter:
    case rmkBeforeFirst:
      if (On)
        Poly({{L + 10, T}, {L + 5, T + 8.65}, {L, T}, {Rt, T}, {Rt - 5, T + 8.65}, {Rt - 10, T}});
      else
        Poly({{L, T + 10}, {L + 8.65, T + 5}, {L, T}, {L, B}, {L + 8.65, B - 5}, {L, B - 10}});
      break;
    case rmkSecondGroup:
      if (On)
        Triangle(C, Rt, CY - 20, Rt - 20, CY, Rt, CY + 20);
      else
        Triangle(C, CX - 20, B, CX, B + 20, CX + 20, B);
      break;
    case rmkFirstGroup:
      if (On)
        Triangle(C, L, CY - 20, L + 20, CY, L, CY + 20);
      else
        Triangle(C, CX - 20, T, CX, T - 20, CX + 20, T);
      break;
    case rmkFirstChildOfLeaf:
      C.Rectangle(L, T, R.Width, R.Height);
      break;
    case rmkChildGrowingRight:
    case rmkChildGrowingLeft:
      C.Rectangle(L, T, R.Width, R.Height);
      Triangle(C, Rt + 10, CY - 20, Rt + 30, CY, Rt + 10, CY + 20);
      break;
  }
  // Every kind ends in this one stroke, so the shapes above are outlines and must leave their path
  // unpainted.
  C.SetSourceRGBA(0.2, 0.2, 1.0, 0.7);
  C.SetLineWidth(3);
  C.Stroke();
}

void PaintImageResizeFrame(const TMindMap& Map, TCairoContext& C) {
  TMindMapElement* E = Map.Selection().GetSelectedElement();
  TFloatRect R;
  if (E && E->GetElementType() == etImage)
    R = E->Bounds();
  else if (auto* N = AsMindMapNode(E); N && N->HasEmbeddedImage())
    R = TNodeDecorations(*N).GetEmbeddedImageRect();
  else
    return;
  C.NewPath();
  // The path runs 3 units outside the picture and is stroked 7 wide, so the frame reaches from 0.5
  // units inside the picture's edge to 6.5 outside it.
  AddRoundRectPath(C, {R.Left - 3, R.Top - 3, R.Width + 6, R.Height + 6}, 3.5);
  if (IsDark(Map.GetMapStyle().GetBackgroundColor()))
    C.SetSourceRGBA(0.8, 0.8, 1.0, 0.5);
  else
    C.SetSourceRGBA(0, 0, 0.8, 0.3);
  C.SetLineWidth(7);
  C.Stroke();
}

void PaintNodeCreatorTools(const TMindMap& Map, TCairoContext& C, const TNodeCreatorTools& Tools) {
  TMindMapElement* E = Map.Selection().GetSelectedElement();
  if (!E || E->IsEditing() || !Tools.Enabled()) return;
  const double H = Tools.HalfToolSize();
  // Null for pictures, texts and relations, so the cases below test it before asking for a topic's
  // state.
  auto* Topic = E->GetElementType() == etNode ? static_cast<TMindMapNode*>(E) : nullptr;
  // Stacked in this order where handles overlap.
  for (TToolId I :
       {nctAddChild, nctAddSibling, nctCollapse, nctElementTools, nctNote, nctWordWrap, nctPictureResize,
        nctResizeTopic, nctRelationSource, nctRelationTarget, nctHide, nctRotate, nctLockPicture, nctViewPicture}) {
    const TToolRecord R = Tools.GetTool(I);
    if (!R.Visible) continue;
    const TFloatPoint P = Tools.GetToolPosition(I);
    // L and T are the handle's top left corner and S its full size; glyphs given as fractions of S
    // grow with the handle, those given in units do not.
    const double L = P.X - H, T = P.Y - H, S = 2 * H;
    // Needed for the cases that do not begin with Knob, which clears the path itself.
    C.NewPath();
    switch (I) {
      case nctAddChild:
        Knob(C, P, H);
        Line(C, L + 0.2 * S, P.Y, L + 0.8 * S, P.Y);
        Line(C, P.X, T + 0.2 * S, P.X, T + 0.8 * S);
        GlyphStroke(C);
        break;
      case nctAddSibling:
        Knob(C, P, H);
        Line(C, P.X, T + 0.2 * S, P.X, T + 0.8 * S);
        Line(C, L + 0.225 * S, T + 0.335 * S, L + 0.775 * S, T + 0.665 * S);
        Line(C, L + 0.225 * S, T + 0.665 * S, L + 0.775 * S, T + 0.335 * S);
        GlyphStroke(C);
        break;
      case nctCollapse:
        Knob(C, P, H);
        // The triangle points right on a collapsed topic and down on an expanded one.
        if (Topic && Topic->IsCollapsed())
          Triangle(C, L + 0.3 * S, T + 0.2 * S, L + 0.8 * S, P.Y, L + 0.3 * S, T + 0.8 * S);
        else
          Triangle(C, L + 0.2 * S, T + 0.3 * S, P.X, T + 0.8 * S, L + 0.8 * S, T + 0.3 * S);
        Color(C, Glyph);
        C.Fill();
        break;
      case nctElementTools:
        Knob(C, P, H);
        // Three squares of 2 by 2, centred 3.5 units apart on the middle of the knob.
        for (int K = -1; K <= 1; ++K) C.Rectangle(P.X + K * 3.5 - 1, P.Y - 1, 2, 2);
        Color(C, Glyph);
        C.Fill();
        break;
      case nctNote:
        Knob(C, P, H);
        Line(C, L + S - 3, P.Y, P.X, P.Y);
        Line(C, P.X, T + 3, P.X, T + S - 3);
        GlyphStroke(C);
        break;
      case nctWordWrap:
        Knob(C, P, H);
        Triangle(C, L + 1.9, P.Y, P.X - 1.5, T + 2.7, P.X - 1.5, T + S - 2.7);
        Triangle(C, L + S - 1.9, P.Y, P.X + 1.5, T + 2.7, P.X + 1.5, T + S - 2.7);
        Color(C, Glyph);
        C.Fill();
        // While the width is being dragged, a line at the handle's right edge joins the top of the
        // text to the handle.
        if (Tools.IsDragging() && Tools.ActiveTool() == nctWordWrap) {
          Line(C, L + S, Tools.TextTop(), L + S, T);
          Color(C, KnobRim);
          C.SetLineWidth(2);
          C.Stroke();
        }
        break;
      case nctPictureResize:
        // The frame comes first so that the knob lies on top of it.
        PaintImageResizeFrame(Map, C);
        C.NewPath();
        ResizeKnob(C, P, H, false);
        break;
      case nctResizeTopic:
        ResizeKnob(C, P, H, true);
        break;
      case nctRelationSource:
      case nctRelationTarget:
        // These two have a fixed radius of 5 and ignore the tool size.
        Knob(C, P, 5);
        break;
      case nctHide: {
        Knob(C, P, H);
        Line(C, P.X - 3.5, P.Y, P.X + 3.5, P.Y);
        TMindMapNode* Subject = Topic;
        // On a parent relation the sign shows the state of the child topic. A hidden subject gets
        // the upright stroke too, which turns the minus into a plus.
        if (E->GetElementType() == etParentRelation) Subject = static_cast<TParentRelation*>(E)->GetChild();
        if (Subject && Subject->IsHidden()) Line(C, P.X, P.Y - 3.5, P.X, P.Y + 3.5);
        GlyphStroke(C);
        break;
      }
      case nctRotate:
        // The line to the element's centre is drawn before the knob, which then covers its end.
        if (Tools.IsDragging() && Tools.ActiveTool() == nctRotate) {
          const TFloatPoint Centre = E->Position();
          Line(C, P.X, P.Y, Centre.X, Centre.Y);
          Color(C, KnobRim);
          C.SetLineWidth(1.5);
          C.Stroke();
        }
        Knob(C, P, H);
        // With y pointing down the arc runs clockwise from 22.5 degrees above the right side round
        // to the top, a sweep of 292.5 degrees.
        C.Arc(P.X, P.Y, 3.5, -pi / 8, 3 * pi / 2);
        // The arrow head at the arc's end.
        C.MoveTo(L + 3, T + 3);
        C.LineTo(P.X, T + 3);
        C.LineTo(P.X - 1, P.Y);
        GlyphStroke(C);
        break;
      case nctLockPicture: {
        Knob(C, P, H);
        // Cairo raises an end angle that is below the start by a full turn, so this arc goes over
        // the top. The 0.1 at each end carries it slightly below the half circle, towards the
        // body.
        C.Arc(P.X, P.Y - 1, 2.8, pi - 0.1, 0.1);
        GlyphStroke(C, 1);
        C.Rectangle(P.X - 3.5, P.Y, 7, 3.5);
        const auto* Image = E->GetElementType() == etImage ? static_cast<const TMindMapImage*>(E) : nullptr;
        Color(C, Glyph);
        // The body is filled when the position is locked and only outlined otherwise; the path is
        // kept for the outline.
        if (Image && Image->IsPositionLocked()) C.FillPreserve();
        C.SetLineWidth(1);
        C.Stroke();
        break;
      }
      case nctViewPicture: {
        // The angle at which two arcs of radius 8.9, centred 3.9 below and above P, meet: 8.9 *
        // sin(A) is 3.9, so both end at P.Y, about 8 units left and right of the centre. They form
        // the upper and lower lid of an eye.
        const double A = std::atan(0.4875);
        C.Arc(P.X, P.Y + 3.9, 8.9, pi + A, 2 * pi - A);
        C.Arc(P.X, P.Y - 3.9, 8.9, A, pi - A);
        C.ClosePath();
        Color(C, KnobFill);
        C.FillPreserve();
        Color(C, KnobRim);
        C.SetLineWidth(0.75);
        C.Stroke();
        C.Arc(P.X, P.Y, 4, 0, 2 * pi);
        Color(C, Glyph);
        C.Fill();
        C.Arc(P.X, P.Y, 2, 0, 2 * pi);
        Color(C, KnobRim);
        C.Fill();
        break;
      }
    }
  }
}

void PaintEditingUnderlays(const TMindMap& Map, TCairoContext& C, const TNodeCreatorTools* Tools,
                           const TSnapEngine& Snap, double Scale) {
  // Restores colour, line width and dashes for the caller, since the painters below leave their
  // own settings behind.
  TCairoSaveGuard Guard(C);
  if (Tools) PaintToolStems(Map, C, *Tools);
  PaintSnapGuides(C, Snap, Scale, Map.GetMapStyle().GetBackgroundColor());
}

void PaintEditingOverlays(const TMindMap& Map, TCairoContext& C, const TNodeCreatorTools* Tools) {
  TCairoSaveGuard Guard(C);
  PaintRearrangeMarker(C, Map.GetLabelInsertionMarker());
  PaintRearrangeMarker(C, Map.GetRearrangeMarker());
  // Painted last, so that the handles stay visible over the drop markers.
  if (Tools) PaintNodeCreatorTools(Map, C, *Tools);
}

}  // namespace iw
