// Touch capabilities from GDK's seat.
#include "foundation/gui/GdkTouchCaps.h"

#include <gdk/gdk.h>

#include "foundation/TouchCaps.h"

namespace iw {

int QueryGdkTouchCapabilities() {
  GdkDisplay* Display = gdk_display_get_default();
  if (!Display) return 0;
  GdkSeat* Seat = gdk_display_get_default_seat(Display);
  // A missing seat and a seat without touch both count as no capability.
  if (!Seat || !(gdk_seat_get_capabilities(Seat) & GDK_SEAT_CAPABILITY_TOUCH)) return 0;
  bool Screen = false;
  // The caller owns the list but not the devices in it, so g_list_free releases just the links.
  GList* Devices = gdk_seat_get_slaves(Seat, GDK_SEAT_CAPABILITY_TOUCH);
  for (GList* L = Devices; L; L = L->next)
    if (gdk_device_get_source(GDK_DEVICE(L->data)) == GDK_SOURCE_TOUCHSCREEN) Screen = true;
  g_list_free(Devices);
  // A touch device that is not a screen leaves both later arguments false.
  return MakeTouchCapabilities(true, Screen, Screen);
}

void InstallGdkTouchCapabilities() {
  SetTouchCapabilitiesQuery(&QueryGdkTouchCapabilities);
}

}  // namespace iw
