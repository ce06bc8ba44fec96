// The plain painter: relations as lines, topics as boxes with their first text line, the selection
// and the hot topic outlined, and the rubber band.
#include "editor/MapPainters.h"

#include <string>
#include <vector>

#include "foundation/CairoContext.h"
#include "model/IWMindMaps.h"
#include "model/IWMindMapsContained.h"
#include "model/IWMindMapsNodes.h"
#include "model/IWMindMapsRelations.h"
#include "platform/Colors.h"

namespace iw {

namespace {

bool Overlaps(const TFloatRect& A, const TFloatRect& B) {
  return A.Left <= B.Right() && B.Left <= A.Right() && A.Top <= B.Bottom() && B.Top <= A.Bottom();
}

// Adds the segment to the path when its box meets Clip.
void Line(TCairoContext& C, const TFloatPoint& A, const TFloatPoint& B, const TFloatRect& Clip) {
  if (!Overlaps(RectFromPoints(A, B), Clip)) return;
  C.MoveTo(A.X, A.Y);
  C.LineTo(B.X, B.Y);
}

}  // namespace

void TSketchPainter::PaintMap(const TMindMap& Map, TCairoContext& C, const TMapPaintRequest& Request) {
  const double Pixel = 1 / (Request.Scale > 0 ? Request.Scale : 1);
  const TFloatRect& Clip = Request.Clip;
  C.Rectangle(Clip.Left, Clip.Top, Clip.Width, Clip.Height);
  C.Clip();
  C.SetLineWidth(Pixel);
  C.SetSourceColor(0xFF808080);
  for (int I = 0; I < Map.GetNodeCount(); ++I) {
    const TMindMapNode* N = Map.GetNode(I);
    if (!N->IsVisible() || !N->GetParent()) continue;
    Line(C, N->GetParent()->Position(), N->Position(), Clip);
  }
  C.Stroke();
  C.SetSourceColor(0xFF4060C0);
  for (int I = 0; I < Map.GetCrossLinkCount(); ++I) {
    const TCrossLink* L = Map.GetCrossLink(I);
    if (L->IsVisible() && L->HasBothEnds()) Line(C, L->GetSource()->Position(), L->GetTarget()->Position(), Clip);
  }
  C.Stroke();

  // Plain topics go into one path, filled and outlined at once; the selected and the hot ones
  // follow with their own colours, then the texts when they are large enough to read.
  std::vector<const TMindMapNode*> Shown, Marked;
  for (int I = 0; I < Map.GetNodeCount(); ++I) {
    const TMindMapNode* N = Map.GetNode(I);
    if (!N->IsVisible() || !Overlaps(N->Bounds(), Clip)) continue;
    Shown.push_back(N);
    if (N->Selected || N->IsHot()) {
      Marked.push_back(N);
      continue;
    }
    const TFloatRect B = N->Bounds();
    C.Rectangle(B.Left, B.Top, B.Width, B.Height);
  }
  // Small, the boxes are only filled: outlines of a few pixels cost most and show little.
  const bool Small = Request.Flags & mpfSmallScale;
  C.SetSourceColor(Small ? 0xFF909090 : 0xFFF4F4F4);
  if (Small) {
    C.Fill();
  } else {
    C.FillPreserve();
    C.SetLineWidth(Pixel);
    C.SetSourceColor(0xFF404040);
    C.Stroke();
  }
  for (const TMindMapNode* N : Marked) {
    const TFloatRect B = N->Bounds();
    C.Rectangle(B.Left, B.Top, B.Width, B.Height);
    C.SetSourceColor(N->IsHot() ? 0xFFFFE080 : 0xFFF4F4F4);
    C.FillPreserve();
    C.SetLineWidth((N->Selected ? 3 : 1) * Pixel);
    C.SetSourceColor(N->Selected ? 0xFF2060E0 : 0xFF404040);
    C.Stroke();
  }
  const bool Texts = (Request.Flags & mpfFast) == 0 && Request.Scale >= 0.3;
  C.SelectFontFace("Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  C.SetFontSize(11);
  for (const TMindMapNode* N : Shown) {
    const TFloatRect B = N->Bounds();
    if (Texts) {
      const std::string& Text = N->GetStoredPlainText();
      C.SetSourceColor(0xFF000000);
      C.MoveTo(B.Left + 4, B.Top + B.Height / 2 + 4);
      C.ShowText(Text.substr(0, Text.find('\r')));
    }
    for (int E = 0; E < N->GetElementCount(); ++E) {
      const TContainedElement* Item = N->GetElement(E);
      if (!Item->IsVisible()) continue;
      const TFloatRect R = Item->Bounds();
      C.Rectangle(R.Left, R.Top, R.Width, R.Height);
      C.SetLineWidth((Item->Selected ? 3 : 1) * Pixel);
      C.SetSourceColor(Item->Selected ? 0xFF2060E0 : 0xFFA0A0A0);
      C.Stroke();
    }
  }
  for (int I = 0; I < Map.GetNodeGroupCount(); ++I) {
    const TNodeGroup* G = Map.GetNodeGroup(I);
    if (!G->IsVisible()) continue;
    const TFloatRect B = G->Bounds();
    C.Rectangle(B.Left, B.Top, B.Width, B.Height);
    C.SetLineWidth((G->Selected ? 3 : 1) * Pixel);
    C.SetSourceColor(0xFF60A060);
    C.Stroke();
  }
  if (Request.Editor) {
    C.NewPath();
    if (Request.Editor->PaintDragSelection(C)) {
      C.SetSourceRGBA(0.2, 0.4, 0.9, 0.2);
      C.FillPreserve();
      C.SetLineWidth(Pixel);
      C.SetSourceColor(0xFF2060E0);
      C.Stroke();
    }
  }
}

}  // namespace iw
