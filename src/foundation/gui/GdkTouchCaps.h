// The touch capability set of the default display's seat, through GDK.
#pragma once

namespace iw {

// tcReady when the default seat has a touch device, plus tcIntegratedTouch and tcMultiInput when
// one of them is a touch screen (touch screens report several touch sequences at once); 0 without
// a display.
int QueryGdkTouchCapabilities();
// Makes GetTouchCapabilities ask QueryGdkTouchCapabilities.
void InstallGdkTouchCapabilities();

}  // namespace iw
