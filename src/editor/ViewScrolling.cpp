// Scrolling the map view and its limits.
#include "editor/ViewScrolling.h"

#include <algorithm>
#include <utility>

#include "platform/SysUtils.h"

namespace iw {

// Computes how far the map view may or should scroll, one axis at a time, and carries scrolls out.
// The free functions only calculate; the class applies movement to its window, whose origin
// validation goes through the limit callback given at construction.
TPoint LimitScrollOrigin(TPoint Proposed, const TFloatRect& B, double S, int ClientWidth, int ClientHeight) noexcept {
  const double CW = ClientWidth, CH = ClientHeight;
  const double MX = CW * 0.85, MY = CH * 0.85;
  int X = std::min(Proposed.X, Round(MX + B.Right() * S - CW));
  if (const int Lower = Round(B.Left * S - MX); Lower >= X) X = Lower;
  int Y = std::min(Proposed.Y, Round(MY + B.Bottom() * S - CH));
  if (const int Lower = Round(B.Top * S - MY); Lower >= Y) Y = Lower;
  return {X, Y};
}

TFloatPoint RevealDelta(const TFloatRect& V, const TFloatRect& N) noexcept {
  auto Axis = [](double VStart, double VSize, double NStart, double NSize) {
    if (VSize > NSize + 60) {
      // View 0 to 200, element 180 to 220: the start gives 150, so the end decides and D becomes
      // 50. A positive D that turns negative means both margins already fit.
      double D = NStart - 30 - VStart;
      if (D > 0) {
        D = NStart + NSize + 30 - (VStart + VSize);
        if (D < 0) D = 0;
      }
      return D;
    }
    return NStart + NSize / 2 - (VStart + VSize / 2);
  };
  return {Axis(V.Left, V.Width, N.Left, N.Width), Axis(V.Top, V.Height, N.Top, N.Height)};
}

TPoint AutoScrollDelta(int X, int Y, int ClientWidth, int ClientHeight) noexcept {
  auto Step = [](int V, int Size) {
    // In a 400-wide client, 10 gives -20 and 400 gives 40.
    if (V < 20) return V <= 0 ? -40 : -20;
    if (V > Size - 20) return V < Size ? 20 : 40;
    return 0;
  };
  return {Step(X, ClientWidth), Step(Y, ClientHeight)};
}

TViewScrolling::TViewScrolling(std::function<void()> Repaint, std::function<TPoint(TPoint)> Limit)
    : FRepaint(std::move(Repaint)), FLimit(std::move(Limit)) {}

void TViewScrolling::ScrollBy(TPoint D, TScrollMotion Motion) {
  if (D.X == 0 && D.Y == 0) return;
  // Stopped first, so an older animation cannot compete with this scroll; a zero delta leaves it
  // running.
  StopAnimation();
  if (Motion == TScrollMotion::smAnimated)
    FAnimator.Start(D);
  else
    FWindow.OffsetOrigin(D);
}

}  // namespace iw
