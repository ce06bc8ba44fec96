// The overview's geometry, drags and painting.
#include "editor/ZoomOverview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "editor/IWMindMapViewer.h"
#include "foundation/CairoContext.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "platform/SysUtils.h"

namespace iw {

// ---- The viewer's services

TOverviewInfo TViewerOverviewServices::GetOverviewInfo() {
  const TFloatRect B = FViewer.MindMap().Bounds(THiddenElements::heSkip);
  // Added to bounds in map units, so it is 150 map units at a DPI factor of 1.5, whatever the
  // zoom.
  const double Margin = 100 * FViewer.Transform().DpiFactor();
  TOverviewInfo Info;
  Info.MapRect = {Round(B.Left - Margin), Round(B.Top - Margin), Round(B.Right() + Margin), Round(B.Bottom() + Margin)};
  const TFloatPoint TL = FViewer.Transform().ClientToMap({0, 0});
  const TFloatPoint BR = FViewer.Transform().ClientToMap({static_cast<double>(FViewer.ScrollWindow().ClientWidth()),
                                                          static_cast<double>(FViewer.ScrollWindow().ClientHeight())});
  // The shown corners are not limited to MapRect, so the frame in Paint can reach beyond the
  // miniature when the editor is scrolled past the map's edge.
  Info.ShownRect = {Round(TL.X), Round(TL.Y), Round(BR.X), Round(BR.Y)};
  Info.FrameMap = false;
  return Info;
}

void TViewerOverviewServices::PaintOverview(TCairoContext& C) {
  const TMindMap& Map = FViewer.MindMap();
  if (!Map.IsLoaded()) return;
  auto Contained = [&](const TCompositeElement& E) {
    for (int I = 0; I < E.GetElementCount(); ++I) {
      const TFloatRect R = E.GetElement(I)->Bounds();
      C.Rectangle(R.Left, R.Top, R.Width, R.Height);
    }
  };
  C.SetSourceColor(0xFF000000);
  for (int I = 0; I < Map.GetNodeCount(); ++I) {
    const TMindMapNode* N = Map.GetNode(I);
    if (!N->IsVisible()) continue;
    const TFloatRect R = N->Bounds();
    C.Rectangle(R.Left, R.Top, R.Width, R.Height);
  }
  // Stroking here empties the path, so the topics stay black and the grey set next applies only to
  // the contained elements.
  C.Stroke();
  C.SetSourceColor(0xFFA0A0A4);
  for (int I = 0; I < Map.GetNodeCount(); ++I) {
    const TMindMapNode* N = Map.GetNode(I);
    if (!N->IsVisible()) continue;
    Contained(*N);
    Contained(N->GetParentRelation());
  }
  for (int I = 0; I < Map.GetCrossLinkCount(); ++I) Contained(*Map.GetCrossLink(I));
  C.Stroke();
}

void TViewerOverviewServices::ScrollByMapDelta(int DX, int DY) {
  // Map units become editor pixels: at scale 0.5 a delta of 40 scrolls by 20.
  FViewer.ScrollBy({Round(DX * FViewer.Transform().Scale()), Round(DY * FViewer.Transform().Scale())},
                   TScrollMotion::smJump);
}

void TViewerOverviewServices::CenterOnMapPoint(int X, int Y) {
  FViewer.CenterOnMapPoint({static_cast<double>(X), static_cast<double>(Y)}, TScrollMotion::smJump);
}

void TViewerOverviewServices::ZoomToMapRect(const TRect& Rect) {
  FViewer.ZoomToRect(Rect, TScrollMotion::smJump, 0);
}

// ---- The overview

TZoomOverView::TZoomOverView(int PixelsPerInch) {
  // One value serves as margin and threshold: at 144 dpi both are 6.
  FMargin = FThreshold = Round(4.0 * PixelsPerInch / 96);
}

void TZoomOverView::Resize(int Width, int Height) noexcept {
  FWidth = Width;
  FHeight = Height;
  NeedsRepaint = true;
}

int TZoomOverView::PreferredWidth() const noexcept {
  // The margins stay out of the ratio: height 71 with margin 4 leaves 63, times √2 rounds to 89,
  // plus 8 gives 97.
  return Round((FHeight - 2 * FMargin) * std::sqrt(2.0)) + 2 * FMargin;
}

bool TZoomOverView::Geometry(TGeometry& G) const {
  // PanStep, DoubleClick and Paint use Services only after Geometry has returned true, so this
  // check guards them as well.
  if (!Services) return false;
  G.Info = Services->GetOverviewInfo();
  const int W = G.Info.MapRect.Width(), H = G.Info.MapRect.Height();
  if (W < 1 || H < 1) return false;
  const double AW = FWidth - 2 * FMargin, AH = FHeight - 2 * FMargin;
  // The smaller ratio lets the whole map fit. A 178 by 71 client with margin 4 and a map of 1000
  // by 500 gives min(0.17, 0.126) = 0.126.
  G.Scale = std::min(AW / W, AH / H);
  if (G.Scale <= 0) return false;
  G.Left = FMargin;
  G.Top = FMargin;
  return true;
}

TPoint TZoomOverView::Clamped(TPoint P) const noexcept {
  // The band may reach one pixel into the margin: X runs from 3 to 175 at width 178 and margin 4.
  return {std::clamp(P.X, FMargin - 1, FWidth - FMargin + 1), std::clamp(P.Y, FMargin - 1, FHeight - FMargin + 1)};
}

void TZoomOverView::MouseDown(bool LeftButton, TPoint P) {
  FDoubleClicked = false;
  FDownPoint = FCurrentPoint = P;
  FPanning = LeftButton;
  // A left drag pans from the first move, while a right press must first travel the threshold in
  // MouseMove before it becomes a band.
  FDragState = LeftButton ? TOverviewDrag::odDragging : TOverviewDrag::odPressed;
}

void TZoomOverView::PanStep() {
  if (FCurrentPoint == FDownPoint) return;
  TGeometry G;
  if (!Geometry(G)) return;
  Services->ScrollByMapDelta(Round((FCurrentPoint.X - FDownPoint.X) / G.Scale),
                             Round((FCurrentPoint.Y - FDownPoint.Y) / G.Scale));
  // The next step counts only from here; otherwise earlier movement would be scrolled again. When
  // Geometry fails, the old point stays and the movement is not lost.
  FDownPoint = FCurrentPoint;
}

void TZoomOverView::MouseMove(TPoint P) {
  switch (FDragState) {
    case TOverviewDrag::odPressed:
      if (std::max(std::abs(P.X - FDownPoint.X), std::abs(P.Y - FDownPoint.Y)) < FThreshold) return;
      // The press may have been in the margin, so the band's fixed corner is limited as well as
      // its moving one.
      FDownPoint = Clamped(FDownPoint);
      FCurrentPoint = FPanning ? P : Clamped(P);
      if (FPanning) PanStep();
      FDragState = TOverviewDrag::odDragging;
      NeedsRepaint = true;
      return;
    case TOverviewDrag::odDragging:
      if (FPanning) {
        // Not clamped, so panning goes on when the pointer leaves the drawing area.
        FCurrentPoint = P;
        PanStep();
      } else {
        FCurrentPoint = Clamped(P);
        NeedsRepaint = true;
      }
      return;
    case TOverviewDrag::odNone:
      return;
  }
}

void TZoomOverView::MouseUp(TPoint P) {
  // The state ends before any service is called, and its old value still tells a band from a mere
  // press.
  const TOverviewDrag State = std::exchange(FDragState, TOverviewDrag::odNone);
  NeedsRepaint = true;
  if (FDoubleClicked || !Services) return;
  if (FPanning) {
    // Picks up movement since the last MouseMove. A band ignores P and uses the corners last set
    // there.
    FCurrentPoint = P;
    PanStep();
    return;
  }
  const int L = std::min(FDownPoint.X, FCurrentPoint.X), R = std::max(FDownPoint.X, FCurrentPoint.X);
  const int T = std::min(FDownPoint.Y, FCurrentPoint.Y), B = std::max(FDownPoint.Y, FCurrentPoint.Y);
  // A click, or a band pulled back to less than the drag threshold, names no part of the map:
  // zooming to it would jump to the largest zoom.
  if (State != TOverviewDrag::odDragging || std::max(R - L, B - T) < FThreshold) return;
  TGeometry G;
  if (!Geometry(G)) return;
  const TRect& M = G.Info.MapRect;
  // Undoes the miniature's mapping: with scale 0.126, M.Left -200 and margin 4, an L of 67 gives
  // -200 + 63 / 0.126 = 300.
  Services->ZoomToMapRect({M.Left + Round((L - FMargin) / G.Scale), M.Top + Round((T - FMargin) / G.Scale),
                           M.Left + Round((R - FMargin) / G.Scale), M.Top + Round((B - FMargin) / G.Scale)});
}

void TZoomOverView::DoubleClick(TPoint P) {
  FDragState = TOverviewDrag::odNone;
  NeedsRepaint = true;
  TGeometry G;
  if (Geometry(G))
    Services->CenterOnMapPoint(G.Info.MapRect.Left + Round((P.X - G.Left) / G.Scale),
                               G.Info.MapRect.Top + Round((P.Y - G.Top) / G.Scale));
  // Makes the button release that follows return early, so it neither pans nor zooms after the
  // centring. The next MouseDown clears it.
  FDoubleClicked = true;
}

void TZoomOverView::Paint(TCairoContext& C) {
  // Cleared first, so a request made while painting is kept.
  NeedsRepaint = false;
  // The checkered ground.
  C.SetSourceColor(0xFFFFFFFF);
  C.Paint();
  C.SetSourceColor(0xFFC0C0C0);
  // Every second row starts 8 pixels further right, which staggers the squares.
  for (int Y = 0; Y < FHeight; Y += 8)
    for (int X = (Y / 8) % 2 * 8; X < FWidth; X += 16) C.Rectangle(X, Y, 8, 8);
  C.Fill();
  TGeometry G;
  if (!Geometry(G)) return;
  const TRect& M = G.Info.MapRect;
  const TRect& S = G.Info.ShownRect;
  const double MW = Round(M.Width() * G.Scale), MH = Round(M.Height() * G.Scale);
  if (G.Info.FrameMap) {
    // The half pixel puts the one-pixel line on pixel centres, so it is drawn sharp and not spread
    // over two pixels.
    C.Rectangle(G.Left - 2 + 0.5, G.Top - 2 + 0.5, MW + 3, MH + 3);
    C.SetSourceColor(0xFFC0C0C0);
    C.FillPreserve();
    C.SetSourceColor(0xFF808080);
    C.SetLineWidth(1);
    C.Stroke();
  }
  const double VL = G.Left + Round((S.Left - M.Left) * G.Scale), VT = G.Top + Round((S.Top - M.Top) * G.Scale);
  // The size is rounded apart from the position, so rounding the position cannot change the
  // frame's width or height.
  const double VR = VL + Round(S.Width() * G.Scale), VB = VT + Round(S.Height() * G.Scale);
  C.SetLineWidth(1);
  C.Rectangle(VL - 2 + 0.5, VT - 2 + 0.5, VR - VL + 3, VB - VT + 3);
  C.SetSourceColor(0xFF4245BD);
  C.Stroke();
  // Fills exactly up to the inner edge of the outline, which covers the pixels from VL - 2 to VL -
  // 1.
  C.Rectangle(VL - 1, VT - 1, VR - VL + 2, VB - VT + 2);
  C.SetSourceColor(0xFFFFFFFF);
  C.Fill();
  {
    TCairoSaveGuard Guard(C);
    // Puts the map's corner M.Left, M.Top at G.Left, G.Top. The guard restores the matrix
    // afterwards, since the band is drawn in pixels.
    C.Translate(G.Left - M.Left * G.Scale, G.Top - M.Top * G.Scale);
    C.Scale(G.Scale, G.Scale);
    // Line widths are scaled too, so 1 / Scale comes out as one pixel.
    C.SetLineWidth(1 / G.Scale);
    Services->PaintOverview(C);
  }
  if (BandShown()) {
    const double L = std::min(FDownPoint.X, FCurrentPoint.X), T = std::min(FDownPoint.Y, FCurrentPoint.Y);
    C.Rectangle(L + 0.5, T + 0.5, std::abs(FCurrentPoint.X - FDownPoint.X), std::abs(FCurrentPoint.Y - FDownPoint.Y));
    const double Dash[] = {1, 1};
    C.SetDash(Dash, 2, 0);
    C.SetSourceColor(0xFF000000);
    C.Stroke();
    // Back to solid lines, as the dash would otherwise stay set on the context.
    C.SetDash(nullptr, 0, 0);
  }
}

}  // namespace iw
