// Areas below everything else: branch borders (hulls), group borders and the grids of matrices.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/MapHulls.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/layout/NestedNodeLayouters.h"
#include "platform/MainLoop.h"
#include "render/IwMindMapPainter.h"
#include "render/MapHullBuilders.h"
#include "render/MapPaintCaches.h"
#include "render/MapPaintSelections.h"

namespace iw {

// ---- Hull looks

void THullPainter::FillAndStroke(bool DoFill, bool DoStroke, const TMapHull& Hull) {
  TPainterContext& Cr = FPainter.Context();
  // Cairo's plain fill clears the current path, so the fill keeps it whenever a stroke is to
  // follow. The caller must have built the path already.
  if (DoFill) {
    FPainter.SetColor(Hull.FillColor, FDimmed);
    if (DoStroke)
      Cr.FillPreserve();
    else
      Cr.Fill();
  }
  if (!DoStroke) return;
  Cr.SetLineWidth(Hull.LineWidth);
  FPainter.SetColor(Hull.LineColor, FDimmed);
  FPainter.SetStrokeDash(Dash, Hull.LineWidth);
  Cr.Stroke();
  // The butt cap is put back so that no other cap stays in force on the shared context for later
  // lines.
  Cr.SetLineCap(CAIRO_LINE_CAP_BUTT);
}

// The cheap look for thumbnails and fast paints: straight edges, and a stroke only if the hull has
// no fill. Fewer than three points enclose no area, so nothing is drawn.
void THullPainter::PaintPolygonHull(const TMapHull& Hull) {
  const bool DoStroke = Hull.LineWidth > 0 && Hull.LineColor != clNone, DoFill = Hull.FillColor != clNone;
  if (Hull.GetCount() < 3 || (!DoFill && !DoStroke)) return;
  TPainterContext& Cr = FPainter.Context();
  Cr.NewPath();
  Cr.MoveTo(Hull.Points[0].X, Hull.Points[0].Y);
  for (size_t I = 1; I < Hull.Points.size(); ++I) Cr.LineTo(Hull.Points[I].X, Hull.Points[I].Y);
  Cr.ClosePath();
  if (DoFill) {
    // A quick polygon shows only its fill.
    FPainter.SetColor(Hull.FillColor, FDimmed);
    Cr.Fill();
    return;
  }
  Cr.SetLineWidth(Hull.LineWidth);
  FPainter.SetColor(Hull.LineColor, FDimmed);
  Cr.Stroke();
}

// Finds where the straight part of an edge begins and ends, 5 units in from both corners. The edge
// (0,0) to (20,0) gives (5,0) and (15,0). At a length of 10 or less no straight part remains and
// both points are the middle: (0,0) to (8,0) gives (4,0) twice. This branch also keeps coinciding
// points away from the division by Len.
THullPainter::TCorner THullPainter::GetCornerPoints(const TFloatPoint& P1, const TFloatPoint& P2) {
  const TFloatPoint D{P2.X - P1.X, P2.Y - P1.Y};
  const double Len = std::hypot(D.X, D.Y);
  TCorner C;
  C.Long = Len > 10;
  if (C.Long) {
    C.Start = {P1.X + 5 * D.X / Len, P1.Y + 5 * D.Y / Len};
    C.End = {P2.X - 5 * D.X / Len, P2.Y - 5 * D.Y / Len};
  } else {
    C.Start = C.End = {(P1.X + P2.X) / 2, (P1.Y + P2.Y) / 2};
  }
  return C;
}

// Rounds the corner at P1, using it as the control point of a curve, then runs straight towards
// P2. The current point must already lie on the edge that leads into P1; the corner at P2 is left
// to the next call.
void THullPainter::AddRoundedEdge(const TFloatPoint& P1, const TFloatPoint& P2) {
  const TCorner C = GetCornerPoints(P1, P2);
  TPainterContext& Cr = FPainter.Context();
  Cr.QuadCurveTo(P1.X, P1.Y, C.Start.X, C.Start.Y);
  if (C.Long) Cr.LineTo(C.End.X, C.End.Y);
}

void THullPainter::PaintRoundedHull(const TMapHull& Hull) {
  const bool DoStroke = Hull.LineWidth > 0 && Hull.LineColor != clNone, DoFill = Hull.FillColor != clNone;
  const size_t N = Hull.Points.size();
  if (N < 3 || (!DoFill && !DoStroke)) return;
  TPainterContext& Cr = FPainter.Context();
  Cr.NewPath();
  // The path starts on the closing edge so that the first corner is rounded too. For a square from
  // (0,0) to (20,20) whose last point is (0,20), it starts at (0,5), bends around (0,0) to (5,0)
  // and goes on to (15,0).
  const TCorner Closing = GetCornerPoints(Hull.Points[N - 1], Hull.Points[0]);
  Cr.MoveTo(Closing.End.X, Closing.End.Y);
  for (size_t I = 0; I + 1 < N; ++I) AddRoundedEdge(Hull.Points[I], Hull.Points[I + 1]);
  // This edge ends exactly at the path's starting point, so closing adds no visible line.
  AddRoundedEdge(Hull.Points[N - 1], Hull.Points[0]);
  Cr.ClosePath();
  FillAndStroke(DoFill, DoStroke, Hull);
}

void THullPainter::AddCloudBulge(const TFloatPoint& From, const TFloatPoint& To) {
  const TFloatPoint D{To.X - From.X, To.Y - From.Y};
  const double Len = std::hypot(D.X, D.Y);
  // The control point lies 0.3 of the length away from the edge's middle, but at most 30 units. An
  // edge from (0,0) to (100,0) gets (50,-30); one of 200 units has B = 0.15 and again 30. The
  // curve itself rises half as far, 15 units here. Zero length takes the first case and divides by
  // nothing.
  const double B = Len <= 100 ? 0.3 : 0.3 * 100 / Len;
  // The offset is perpendicular to the edge. With y pointing down, an edge running right bulges
  // upwards, so points in clockwise order on screen give bulges that face outwards.
  const TFloatPoint C{(From.X + To.X) / 2 + B * D.Y, (From.Y + To.Y) / 2 - B * D.X};
  FPainter.Context().QuadCurveTo(C.X, C.Y, To.X, To.Y);
}

void THullPainter::PaintCloudHull(const TMapHull& Hull) {
  const bool DoStroke = Hull.LineWidth > 0 && Hull.LineColor != clNone, DoFill = Hull.FillColor != clNone;
  const size_t N = Hull.Points.size();
  if (N < 3 || (!DoFill && !DoStroke)) return;
  TPainterContext& Cr = FPainter.Context();
  Cr.NewPath();
  Cr.MoveTo(Hull.Points[0].X, Hull.Points[0].Y);
  for (size_t I = 1; I < N; ++I) AddCloudBulge(Hull.Points[I - 1], Hull.Points[I]);
  AddCloudBulge(Hull.Points[N - 1], Hull.Points[0]);
  Cr.ClosePath();
  FillAndStroke(DoFill, DoStroke, Hull);
}

// ---- Branch borders and group borders

void TMindMapPainter::PaintHulls() {
  // A hull has no focus state of its own here, so focus dimming applies to all of them alike.
  const bool Dimmed = FSearchDimming || FFocusDimming;
  // Most maps have no branch borders: then every topic lies on the background.
  if ((Dimmed && FHideUnfocused) || !Cache().AnyHull()) return;
  const std::vector<TMapHull>& Hulls = Cache().BuildHulls();
  FHullUnderColors = true;
  // Drawn from last to first, so where hulls overlap, those earlier in the list end up on top.
  for (auto It = Hulls.rbegin(); It != Hulls.rend(); ++It) {
    if (FClipCulling && !It->Points.empty()) {
      // The bounding box grows from the first point, and the test below widens it by one unit a
      // side. A hull without points skips the test and is then turned away by the hull painter.
      TFloatRect R{It->Points[0].X, It->Points[0].Y, 0, 0};
      for (const TFloatPoint& P : It->Points) R = UnionFloatRect(R, {P.X, P.Y, 0, 0});
      if (!FloatRectsIntersect({R.Left - 1, R.Top - 1, R.Width + 2, R.Height + 2}, FClipRect)) continue;
    }
    THullPainter Painter(*this, Dimmed);
    if (FThumbnail || FFast)
      Painter.PaintPolygonHull(*It);
    else
      Painter.PaintRoundedHull(*It);
  }
}

void TMindMapPainter::PaintNodeGroups() {
  for (int I = 0; I < FMap.GetNodeGroupCount(); ++I) {
    const TNodeGroup& Group = *FMap.GetNodeGroup(I);
    const bool Dimmed = FSearchDimming || (FFocusDimming && !Group.Focused);
    if (Dimmed && FHideUnfocused) continue;
    const TNodeGroupStyle& Style = Group.GetStyle();
    const TFloatRect B = Group.Bounds();
    // The 8 units a side leave room for what reaches beyond the bounds. A group failing this test
    // can still get its selection frame below.
    if (Group.IsVisible() && !Style.IsInvisible() && MeetsClip({B.Left - 8, B.Top - 8, B.Width + 16, B.Height + 16})) {
      const TNodeGroupBorderStyle Shape = Style.GetBorderStyle();
      if (Shape == ngbHull || Shape == ngbCloudHull) {
        if (const TMapHull* Own = Group.GetHull()) {
          // The group's own hull is read-only here, so the style's colours and width go into a
          // copy.
          TMapHull Hull = *Own;
          Hull.FillColor = Style.GetFillColor();
          Hull.LineColor = Style.HasStroke() ? Style.GetStrokeColor() : clNone;
          Hull.LineWidth = Style.GetBorderWidth();
          THullPainter Painter(*this, Dimmed);
          Painter.Dash = Style.GetStrokeStyle();
          if (FThumbnail || FFast)
            Painter.PaintPolygonHull(Hull);
          else if (Shape == ngbHull)
            Painter.PaintRoundedHull(Hull);
          else
            Painter.PaintCloudHull(Hull);
        }
      } else {
        FContext.NewPath();
        switch (Shape) {
          case ngbRoundRect:
            AddRoundRectPath(FContext, B, 7);
            break;
          case ngbRectangle:
            AddRectanglePath(FContext, B);
            break;
          case ngbDiamond:
            AddDiamondPath(FContext, B);
            break;
          case ngbCloud:
            AddCloudPath(FContext, B);
            break;
          default:
            AddEllipsePath(FContext, B);
            break;
        }
        if (Style.HasFill()) {
          SetColor(Style.GetFillColor(), Dimmed);
          if (Style.HasStroke())
            FContext.FillPreserve();
          else
            FContext.Fill();
        }
        if (Style.HasStroke()) {
          SetColor(Style.GetStrokeColor(), Dimmed);
          FContext.SetLineWidth(Style.GetBorderWidth());
          SetStrokeDash(Style.GetStrokeStyle(), Style.GetBorderWidth());
          FContext.Stroke();
          FContext.SetLineCap(CAIRO_LINE_CAP_BUTT);
        }
        FContext.NewPath();
      }
      // Groups are painted in index order, so for a topic in several filled groups the last one
      // painted replaces the earlier colour. The colour is stored undimmed.
      if (Style.HasFill())
        for (const TMindMapNode* N : Group.Nodes()) {
          N->Scratch.UnderColor = Style.GetFillColor();
          FGroupUnderColors.insert_or_assign(N, Style.GetFillColor());
        }
    }
    if (Group.Selected && FEditing && !FNoGroupSelectionFrame && !FPresentation) {
      FContext.NewPath();
      AddRectanglePath(FContext, {B.Left - 8, B.Top - 8, B.Width + 16, B.Height + 16});
      SetColor(FDarkBackground ? 0xFFC440 : 0xA1470D, false);
      FContext.SetLineWidth(1);
      const double Dashes[2] = {6, 3};
      FContext.SetDash(Dashes, 2, 0);
      FContext.Stroke();
    }
  }
  // The dash is part of the context's state; without this reset, the passes that follow could
  // inherit a dashed line.
  FContext.SetDash(nullptr, 0, 0);
}

// ---- Matrices

// Draws the rounded frame and the cell separators of one matrix topic.
class TMatrixPainter {
 public:
  TMatrixPainter(TMindMapPainter& Painter, bool Dimmed, const TFloatRect& GridRect)
      : FContext(Painter.Context()), FDimmed(Dimmed), FGridRect(GridRect), FPainter(Painter) {}

  void Paint(const TMindMapNode& Node) {
    FGrowsRight = NodeGrowsRight(Node);
    const TFloatRect& G = FGridRect;
    FContext.NewPath();
    AddRoundRectPath(FContext, {G.Left - 6, G.Top - 6, G.Width + 12, G.Height + 12}, 6);
    FPainter.SetColor(Node.GetStrokeColor(), FDimmed);
    FContext.SetLineWidth(1);
    FContext.Stroke();
    // A topic without visible children, or a fast paint, gets the frame alone.
    if (!Node.IsVisible() || Node.IsCollapsed() || Node.GetChildCount() == 0 || FPainter.FFast) return;
    const TFloatRect B = Node.Bounds();
    const TFloatRect First = GetMatrixNodeRect(*Node.GetChild(0));
    // The line that separates the topic's own heading from its cells, at the top of the first
    // child. It stays in the path and is stroked together with the cell separators.
    FContext.MoveTo(B.Left, First.Top);
    FContext.LineTo(B.Right(), First.Top);
    const bool Nested = std::any_of(Node.Children().begin(), Node.Children().end(),
                                    [](const TMindMapNode* C) { return C->GetChildCount() > 0; });
    // The root gets flags 0 and so draws no separators itself; its children's are derived from it.
    // Without grandchildren, the heading line is all that is drawn inside the frame.
    if (Nested) PaintCells(Node, 0, G.Top + G.Height, GetFarEdge(G));
    FContext.SetLineWidth(1);
    FContext.Stroke();
  }

  // Flags: 1 a column separator on the cell's far edge down to Bottom, 2 a row separator along the
  // cell's bottom out to EdgeX. Iterative over the cells.
  void PaintCells(const TMindMapNode& Root, int RootFlags, double RootBottom, double EdgeX) {
    struct TItem {
      const TMindMapNode* Node;
      int Flags;
      double Bottom;
    };
    std::vector<TItem> Stack{{&Root, RootFlags, RootBottom}};
    while (!Stack.empty()) {
      const TItem Item = Stack.back();
      Stack.pop_back();
      const TMindMapNode& Node = *Item.Node;
      if (Item.Flags != 0) {
        const TFloatRect R = GetMatrixNodeRect(Node);
        if (Item.Flags & 1) {
          FContext.MoveTo(GetFarEdge(R), R.Top);
          FContext.LineTo(GetFarEdge(R), Item.Bottom);
        }
        if (Item.Flags & 2) {
          FContext.MoveTo(GetNearEdge(R), R.Bottom());
          FContext.LineTo(EdgeX, R.Bottom());
        }
      }
      // The cell's own separators are in the path by now; a collapsed or hidden cell just does not
      // pass the walk on to its children.
      if (Node.IsCollapsed() || !Node.IsVisible()) continue;
      const int Count = Node.GetChildCount();
      // Pushed in reverse so that the first child is popped first.
      for (int I = Count - 1; I >= 0; --I) {
        const TMindMapNode& C = *Node.GetChild(I);
        // A row separator belongs between siblings, so the last child gets none. Three children,
        // of which only the second is expanded with children, get the flags 2, 3 and 0.
        int Flags = I + 1 < Count ? 2 : 0;
        if (C.GetChildCount() > 0 && !C.IsCollapsed() && C.IsVisible()) Flags |= 1;
        double Bottom = GetMatrixNodeRect(C).Bottom();
        // The last child may end above its parent's bottom edge. Its column separator is then
        // lengthened: a child ending at 80 in a parent ending at 100 gets a line down to 100.
        if (I + 1 == Count) Bottom = std::max(Bottom, Node.Bounds().Bottom());
        Stack.push_back({&C, Flags, Bottom});
      }
    }
  }

  // The near edge is the side the branch grows from, the far edge the side where its children lie;
  // both swap when the matrix grows to the left.
  double GetNearEdge(const TFloatRect& R) const { return FGrowsRight ? R.Left : R.Right(); }
  double GetFarEdge(const TFloatRect& R) const { return FGrowsRight ? R.Right() : R.Left; }

 private:
  TPainterContext& FContext;
  bool FDimmed;
  // Paint sets this before any edge is asked for.
  bool FGrowsRight = true;
  TFloatRect FGridRect;
  TMindMapPainter& FPainter;
};

void TMindMapPainter::PaintMatrix(const TMindMapNode& Node) {
  // As with hulls, focus dimming affects a matrix grid whatever the topic's own focus.
  const bool Dimmed = FSearchDimming || FFocusDimming;
  if (Dimmed && FHideUnfocused) return;
  const TFloatRect Grid = GetLayoutItemRect(Node);
  if (!MeetsClip(Grid)) return;
  TMatrixPainter(*this, Dimmed, Grid).Paint(Node);
}

}  // namespace iw
