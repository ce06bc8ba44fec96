// The screen as the program's windows see it: integer points and rectangles, the density that
// sizes given for 96 dpi are scaled by, the device scale of the display, and the work areas of the
// monitors. The GUI installs a provider that asks GDK; without one (tools, unit tests) the screen
// is a 1280 x 1024 monitor at 96 dpi. Tests may fix the density with TScreenDensityOverride.
#pragma once

#include <memory>

namespace iw {

struct TPoint {
  int X = 0;
  int Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Left and Top inclusive, Right and Bottom exclusive (a size, not a last pixel).
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  static constexpr TRect FromBounds(int ALeft, int ATop, int AWidth, int AHeight) noexcept {
    return {ALeft, ATop, ALeft + AWidth, ATop + AHeight};
  }
  constexpr int Width() const noexcept { return Right - Left; }
  constexpr int Height() const noexcept { return Bottom - Top; }
  constexpr bool IsEmpty() const noexcept { return Right <= Left || Bottom <= Top; }
  constexpr bool Contains(TPoint P) const noexcept { return P.X >= Left && P.X < Right && P.Y >= Top && P.Y < Bottom; }
  friend bool operator==(const TRect&, const TRect&) = default;
};

// The common part of A and B; an empty rectangle (all zero) when they do not overlap.
TRect IntersectRect(const TRect& A, const TRect& B) noexcept;

// What the display reports. Work areas leave out panels and docks of the desktop.
class IScreenProvider {
 public:
  virtual ~IScreenProvider() = default;
  // Logical pixels per inch of the user interface (96 at 100 % text scaling).
  virtual int PixelsPerInch() const = 0;
  // Device pixels per logical pixel (2 on a display that GTK doubles).
  virtual int DeviceScale() const = 0;
  virtual TRect PrimaryWorkArea() const = 0;
  // The work area of the monitor nearest to Point.
  virtual TRect MonitorWorkArea(TPoint Point) const = 0;
};

// Installs the provider (nullptr: the built-in 96-dpi monitor).
void SetScreenProvider(std::shared_ptr<IScreenProvider> Provider);

// The density, the override first.
int ScreenPixelsPerInch();
int ScreenDeviceScale();
TRect PrimaryWorkArea();
TRect GetMonitorWorkArea(TPoint Point);

// A size given for 96 dpi on this screen: Round(Pixels × PixelsPerInch / 96), halves to even.
int ScaleToScreen(double Pixels);

// Fixes the reported density (and device scale) for its lifetime; for tests. Guards nest.
class TScreenDensityOverride {
 public:
  explicit TScreenDensityOverride(int PixelsPerInch, int DeviceScale = 1);
  ~TScreenDensityOverride();
  TScreenDensityOverride(const TScreenDensityOverride&) = delete;
  TScreenDensityOverride& operator=(const TScreenDensityOverride&) = delete;

 private:
  int FOldPixelsPerInch, FOldDeviceScale;
};

}  // namespace iw
