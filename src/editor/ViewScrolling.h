// The map view's scrolling: the scroll window it owns, the smooth scroll and the pan on it, and the
// rules that keep the map within reach (the scroll limits, bringing an element into view, the
// auto-scroll at the window's edges).
#pragma once

#include <cstdint>
#include <functional>

#include "editor/InfiniteScrollWindow.h"
#include "editor/ViewCompanions.h"
#include "foundation/Float2D.h"
#include "foundation/ScrollMotions.h"
#include "platform/Screen.h"

namespace iw {

// The origin taken for Proposed: the map's bounds (in map units, drawn at Scale) stay reachable,
// with 85% of the client size as the margin beyond them.
TPoint LimitScrollOrigin(TPoint Proposed, const TFloatRect& MapBounds, double Scale, int ClientWidth,
                         int ClientHeight) noexcept;
// How far, in map units, the visible rectangle moves to show Element: 30 units of margin where it
// fits with room to spare, else centred on it.
TFloatPoint RevealDelta(const TFloatRect& Visible, const TFloatRect& Element) noexcept;
// The auto-scroll step for a drag at client point (X, Y); (0, 0) inside the window.
TPoint AutoScrollDelta(int X, int Y, int ClientWidth, int ClientHeight) noexcept;

class TViewScrolling {
 public:
  // Repaint is the view's repaint request; Limit turns a proposed origin into the one taken.
  TViewScrolling(std::function<void()> Repaint, std::function<TPoint(TPoint)> Limit);
  TViewScrolling(const TViewScrolling&) = delete;
  TViewScrolling& operator=(const TViewScrolling&) = delete;

  TInfiniteScrollWindow& Window() noexcept { return FWindow; }
  const TInfiniteScrollWindow& Window() const noexcept { return FWindow; }
  TScrollAnimator& Animator() noexcept { return FAnimator; }
  TMindMapScroller& Panner() noexcept { return FPanner; }
  // Marks the buffer dirty and asks the window for a repaint, bypassing the view.
  void RepaintWindow() { FWindow.Repaint(); }
  TPoint LimitOrigin(TPoint Proposed) { return FLimit(Proposed); }

  void ScrollBy(TPoint Delta, TScrollMotion Motion);
  void StopAnimation() { FAnimator.Stop(); }

 private:
  // The window routes its repaints through the view, and its origins through the limits.
  class TWindow final : public TInfiniteScrollWindow {
   public:
    explicit TWindow(TViewScrolling& Owner) : FOwner(Owner) {}
    void Invalidate() override { FOwner.FRepaint(); }
    void Repaint() { TInfiniteScrollWindow::Invalidate(); }

   protected:
    TPoint ValidateOrigin(TPoint Proposed) override { return FOwner.FLimit(Proposed); }

   private:
    TViewScrolling& FOwner;
  };

  std::function<void()> FRepaint;
  std::function<TPoint(TPoint)> FLimit;
  TWindow FWindow{*this};
  TScrollAnimator FAnimator{FWindow};
  TMindMapScroller FPanner{FWindow};
};

}  // namespace iw
