// The screen's density and work areas through the installed provider.
#include "platform/Screen.h"

#include <algorithm>

#include "platform/ProgramHooks.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

class TDefaultScreen : public IScreenProvider {
 public:
  int PixelsPerInch() const override { return 96; }
  int DeviceScale() const override { return 1; }
  TRect PrimaryWorkArea() const override { return {0, 0, 1280, 1024}; }
  TRect MonitorWorkArea(TPoint) const override { return PrimaryWorkArea(); }
};

struct TScreenState {
  std::shared_ptr<IScreenProvider> Provider = std::make_shared<TDefaultScreen>();
  int OverridePixelsPerInch = 0;  // 0: none
  int OverrideDeviceScale = 0;
};

// Made on the first call, so the default provider is in place whenever another function here asks
// for it.
TScreenState& State() {
  static TScreenState S;
  return S;
}

}  // namespace

TRect IntersectRect(const TRect& A, const TRect& B) noexcept {
  TRect R{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom)};
  // Rectangles apart or only touching end here: 0..10 and 20..30 across give Left 20 and Right 10,
  // which is returned as all zeros.
  if (R.IsEmpty()) return {};
  return R;
}

void SetScreenProvider(std::shared_ptr<IScreenProvider> Provider) {
  // Must come before the move below, which leaves Provider empty.
  NoteHookInstalled("SetScreenProvider", static_cast<bool>(Provider));
  State().Provider = Provider ? std::move(Provider) : std::make_shared<TDefaultScreen>();
}

int ScreenPixelsPerInch() {
  if (State().OverridePixelsPerInch > 0) return State().OverridePixelsPerInch;
  int Ppi = State().Provider->PixelsPerInch();
  // A provider that reports zero or less counts as 96, so scaling never yields zero or negative
  // factors.
  return Ppi > 0 ? Ppi : 96;
}

int ScreenDeviceScale() {
  if (State().OverrideDeviceScale > 0) return State().OverrideDeviceScale;
  return std::max(1, State().Provider->DeviceScale());
}

TRect PrimaryWorkArea() {
  return State().Provider->PrimaryWorkArea();
}

TRect GetMonitorWorkArea(TPoint Point) {
  return State().Provider->MonitorWorkArea(Point);
}

int ScaleToScreen(double Pixels) {
  // At 144 pixels per inch, 10 gives 15, and 3 gives 4.5, which rounds to 4.
  return Round(Pixels * ScreenPixelsPerInch() / 96.0);
}

// The old values are read before the body replaces them. An argument of zero or less leaves that
// figure to the provider, even inside an outer guard.
TScreenDensityOverride::TScreenDensityOverride(int PixelsPerInch, int DeviceScale)
    : FOldPixelsPerInch(State().OverridePixelsPerInch), FOldDeviceScale(State().OverrideDeviceScale) {
  State().OverridePixelsPerInch = PixelsPerInch;
  State().OverrideDeviceScale = DeviceScale;
}

// Puts back what this guard found, so nested guards must end in the reverse order of their making.
TScreenDensityOverride::~TScreenDensityOverride() {
  State().OverridePixelsPerInch = FOldPixelsPerInch;
  State().OverrideDeviceScale = FOldDeviceScale;
}

}  // namespace iw
