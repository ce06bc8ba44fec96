// The map view's coordinates and zoom: client = map × Scale − scroll origin, where Scale is the
// zoom times the base scale (screen resolution times the program-wide editor scale factor), and
// the zoom steps the view moves through.
#pragma once

#include <vector>

#include "foundation/Float2D.h"
#include "platform/Screen.h"

namespace iw {

class TInfiniteScrollWindow;

// Smallest and largest zoom, and the editor scale factor's range.
inline constexpr double MinZoom = 0.01;
inline constexpr double MaxZoom = 5.0;
inline constexpr double MinEditorScale = 0.25;
inline constexpr double MaxEditorScale = 4.0;

// The 47 zoom steps from 0.01 to 5, accumulated in double precision as the stored values are.
const std::vector<double>& ZoomSteps();
// The first step above Zoom (with a 1e-8 tolerance), else 5; the last step below it, else 0.01.
double NextZoomUp(double Zoom);
double NextZoomDown(double Zoom);

class TViewTransform {
 public:
  // Window gives the scroll origin and the client size.
  TViewTransform(const TInfiniteScrollWindow& Window, double DpiFactor, double EditorScale) noexcept;

  double Zoom() const noexcept { return FZoom; }
  double Scale() const noexcept { return FScale; }
  double BaseScale() const noexcept { return FBaseScale; }
  double DpiFactor() const noexcept { return FDpiFactor; }
  // Takes Z limited to MinZoom .. MaxZoom; false when that is the zoom already.
  bool SetZoom(double Z) noexcept;
  // The base scale for a new editor scale factor; the zoom stays.
  void SetEditorScale(double EditorScale) noexcept;

  TFloatPoint MapToClient(const TFloatPoint& P) const noexcept;
  TFloatPoint ClientToMap(const TFloatPoint& P) const noexcept;
  TFloatRect MapRectToClient(const TFloatRect& R) const noexcept;
  TFloatRect VisibleMapRect() const noexcept;
  TFloatPoint ClientCenter() const noexcept;

  // The zoom at which the map rectangle B fills the client area, 10% smaller unless that is
  // beyond the largest zoom.
  double FitZoom(const TFloatRect& B) const noexcept;
  // The scroll origin that centres B at the current scale.
  TPoint CenteringOrigin(const TFloatRect& B) const noexcept;
  // The zoom at which the integer map rectangle R fills the client area; MaxZoomLimit > 0.1 limits
  // it.
  double RectZoom(const TRect& R, double MaxZoomLimit) const noexcept;

 private:
  const TInfiniteScrollWindow& FWindow;
  double FDpiFactor;
  double FBaseScale;
  double FZoom = 1;
  double FScale;
};

}  // namespace iw
