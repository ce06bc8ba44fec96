// The zoom overview without its window: the whole map in miniature with the shown part framed;
// a left drag pans the editor, a right drag zooms it to the band (a click or a band under the drag
// threshold leaves the zoom alone), a double click centres it.
// What it knows of the map comes through IZoomOverviewServices.
#pragma once

#include <cstdint>

#include "platform/Screen.h"

namespace iw {

class TCairoContext;
class TMindMapViewer;

struct TOverviewInfo {
  TRect MapRect;
  TRect ShownRect;
  // Asks for a frame around the map area.
  bool FrameMap = true;
};

class IZoomOverviewServices {
 public:
  virtual ~IZoomOverviewServices() = default;
  virtual TOverviewInfo GetOverviewInfo() = 0;
  // Draws the map's elements in map units; the context's matrix maps them into the overview.
  virtual void PaintOverview(TCairoContext& Context) = 0;
  virtual void ScrollByMapDelta(int DX, int DY) = 0;
  virtual void CenterOnMapPoint(int X, int Y) = 0;
  virtual void ZoomToMapRect(const TRect& Rect) = 0;
};

// The services of a viewer: the visible map bounds with a 100-pixel margin, the shown corners,
// topics and their contained elements as rectangles.
class TViewerOverviewServices : public IZoomOverviewServices {
 public:
  explicit TViewerOverviewServices(TMindMapViewer& Viewer) : FViewer(Viewer) {}
  TOverviewInfo GetOverviewInfo() override;
  void PaintOverview(TCairoContext& Context) override;
  void ScrollByMapDelta(int DX, int DY) override;
  void CenterOnMapPoint(int X, int Y) override;
  void ZoomToMapRect(const TRect& Rect) override;

 private:
  TMindMapViewer& FViewer;
};

enum class TOverviewDrag : uint8_t { odNone, odPressed, odDragging };

class TZoomOverView {
 public:
  // Margin and drag threshold: 4 pixels at 96 dpi.
  explicit TZoomOverView(int PixelsPerInch = 96);

  IZoomOverviewServices* Services = nullptr;
  // The client area's size; the drawing area keeps a margin on every side.
  void Resize(int Width, int Height) noexcept;
  int ClientWidth() const noexcept { return FWidth; }
  int ClientHeight() const noexcept { return FHeight; }
  // The client width that gives the drawing area the aspect √2 at the current height.
  int PreferredWidth() const noexcept;

  void MouseDown(bool LeftButton, TPoint P);
  void MouseMove(TPoint P);
  void MouseUp(TPoint P);
  void DoubleClick(TPoint P);
  // Escape or deactivation: the drag state ends.
  void EndDrag() noexcept { FDragState = TOverviewDrag::odNone; }

  void Paint(TCairoContext& Context);

  TOverviewDrag DragState() const noexcept { return FDragState; }
  // The zoom band while a right drag runs (spanned by these two points).
  bool BandShown() const noexcept { return FDragState == TOverviewDrag::odDragging && !FPanning; }
  TPoint DownPoint() const noexcept { return FDownPoint; }
  TPoint CurrentPoint() const noexcept { return FCurrentPoint; }
  int Margin() const noexcept { return FMargin; }

  // Set whenever a repaint is due.
  bool NeedsRepaint = false;

 private:
  struct TGeometry {
    TOverviewInfo Info;
    double Scale = 0;
    int Left = 0, Top = 0;
  };
  bool Geometry(TGeometry& G) const;
  TPoint Clamped(TPoint P) const noexcept;
  void PanStep();

  int FMargin = 4;
  int FThreshold = 4;
  int FWidth = 178;
  int FHeight = 71;
  TOverviewDrag FDragState = TOverviewDrag::odNone;
  TPoint FDownPoint;
  TPoint FCurrentPoint;
  bool FPanning = false;
  bool FDoubleClicked = false;
};

}  // namespace iw
