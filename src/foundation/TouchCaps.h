// Whether the machine has an integrated multi-touch screen. The display query is installed by the
// GUI layer (InstallGdkTouchCapabilities); without it the machine counts as having no touch.
#pragma once

#include <functional>

namespace iw {

// Bits of the touch capability set.
inline constexpr int tcReady = 1;
inline constexpr int tcIntegratedTouch = 2;
inline constexpr int tcMultiInput = 4;

// The capability set of a digitizer: 0 when it is not ready, otherwise tcReady plus the other bits.
int MakeTouchCapabilities(bool Ready, bool IntegratedTouch, bool MultiInput) noexcept;

using TTouchCapabilitiesQuery = std::function<int()>;
// Installs the query that GetTouchCapabilities asks (an empty one removes it).
void SetTouchCapabilitiesQuery(TTouchCapabilitiesQuery Query);
int GetTouchCapabilities();
// All three bits set.
bool HasFullTouchSupport();

}  // namespace iw
