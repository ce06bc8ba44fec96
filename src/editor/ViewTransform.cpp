// Zoom steps and the mapping between map units and client pixels.
#include "editor/ViewTransform.h"

#include <algorithm>

#include "editor/InfiniteScrollWindow.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

// Converts points and rectangles between map units and client pixels, steps the zoom through a
// fixed table, and works out the zooms and scroll origins that fit or centre an area. The
// conversions share one cached scale, the zoom times the base scale, which SetZoom and
// SetEditorScale keep up to date. CenteringOrigin uses that current scale, so a new zoom has to be
// set before it is called.
constexpr double ZoomTolerance = 1e-8;

}  // namespace

const std::vector<double>& ZoomSteps() {
  static const std::vector<double> Steps = [] {
    std::vector<double> S;
    double V = 0.01;
    for (; V <= 0.09001; V += 0.01) S.push_back(V);
    for (V = 0.1; V <= 0.35001; V += 0.05) S.push_back(V);
    // V comes in at about 0.4, where the loop before left it, so this adds 0.4 to 1.9. Bounds such
    // as 0.35001 leave room for the rounding error of the sums.
    for (; V < 1.9001; V += 0.1) S.push_back(V);
    for (V = 2.0; V <= 5.001; V += 0.2) S.push_back(V);
    return S;
  }();
  return Steps;
}

double NextZoomUp(double Zoom) {
  // The tolerance keeps a zoom that lies a rounding error below a step from getting that same step
  // back; 0.37 gives 0.4.
  for (double S : ZoomSteps())
    if (S > Zoom + ZoomTolerance) return S;
  return MaxZoom;
}

double NextZoomDown(double Zoom) {
  const std::vector<double>& Steps = ZoomSteps();
  for (auto It = Steps.rbegin(); It != Steps.rend(); ++It)
    if (*It < Zoom - ZoomTolerance) return *It;
  return MinZoom;
}

// FScale reads FZoom's default of 1, so FZoom must stay declared before FScale.
TViewTransform::TViewTransform(const TInfiniteScrollWindow& Window, double DpiFactor, double EditorScale) noexcept
    : FWindow(Window), FDpiFactor(DpiFactor), FBaseScale(DpiFactor * EditorScale), FScale(FZoom * FBaseScale) {}

bool TViewTransform::SetZoom(double Z) noexcept {
  if (Z >= MaxZoom) Z = MaxZoom;
  if (Z < MinZoom) Z = MinZoom;
  // Compared after the limits apply, so asking for 6 at zoom 5 returns false.
  if (Z == FZoom) return false;
  FZoom = Z;
  FScale = Z * FBaseScale;
  return true;
}

void TViewTransform::SetEditorScale(double EditorScale) noexcept {
  FBaseScale = EditorScale * FDpiFactor;
  FScale = FZoom * FBaseScale;
}

TFloatPoint TViewTransform::MapToClient(const TFloatPoint& P) const noexcept {
  const TPoint O = FWindow.ScrollOrigin();
  return {P.X * FScale - O.X, P.Y * FScale - O.Y};
}

TFloatPoint TViewTransform::ClientToMap(const TFloatPoint& P) const noexcept {
  const TPoint O = FWindow.ScrollOrigin();
  return {(O.X + P.X) / FScale, (O.Y + P.Y) / FScale};
}

TFloatRect TViewTransform::MapRectToClient(const TFloatRect& R) const noexcept {
  const TFloatPoint C = MapToClient({R.Left, R.Top});
  return {C.X, C.Y, R.Width * FScale, R.Height * FScale};
}

TFloatRect TViewTransform::VisibleMapRect() const noexcept {
  const TPoint O = FWindow.ScrollOrigin();
  return {O.X / FScale, O.Y / FScale, FWindow.ClientWidth() / FScale, FWindow.ClientHeight() / FScale};
}

TFloatPoint TViewTransform::ClientCenter() const noexcept {
  return {FWindow.ClientWidth() / 2.0, FWindow.ClientHeight() / 2.0};
}

double TViewTransform::FitZoom(const TFloatRect& B) const noexcept {
  const double S = std::min(FWindow.ClientHeight() / B.Height, FWindow.ClientWidth() / B.Width);
  const double Z = S / FBaseScale;
  // From about 5.56 up, 90% still reaches the largest zoom, so the margin is dropped and the
  // result may exceed MaxZoom until SetZoom limits it; 5.2 becomes 4.68.
  return Z >= MaxZoom / 0.9 ? Z : Z * 0.9;
}

TPoint TViewTransform::CenteringOrigin(const TFloatRect& B) const noexcept {
  // At scale 2, a B with Left 100 and Width 200 in a client 1000 wide gives 200 - (1000 - 400) / 2
  // = -100, leaving 300 pixels on either side.
  return {Round(B.Left * FScale - (FWindow.ClientWidth() - B.Width * FScale) / 2),
          Round(B.Top * FScale - (FWindow.ClientHeight() - B.Height * FScale) / 2)};
}

double TViewTransform::RectZoom(const TRect& R, double MaxZoomLimit) const noexcept {
  // A side of zero length gets a huge ratio, so the other side decides and nothing is divided by
  // zero.
  const double SX = R.Right == R.Left ? 100000.0 : FWindow.ClientWidth() / static_cast<double>(R.Right - R.Left);
  const double SY = R.Bottom == R.Top ? 100000.0 : FWindow.ClientHeight() / static_cast<double>(R.Bottom - R.Top);
  double Z = std::min(SX, SY) / FBaseScale;
  if (MaxZoomLimit > 0.1) Z = std::min(Z, MaxZoomLimit);
  return Z;
}

}  // namespace iw
