// Date formatting through GLib's calendar and the user's locale.
#include "foundation/DateTimes.h"

#include <glib.h>

#include <cmath>

#include "platform/GLibMemory.h"

namespace iw {

std::string FormatShortDate(double Date) {
  if (!std::isfinite(Date) || std::abs(Date) > 2958465.0) return "";
  // Day 0 is 30 December 1899; day 1 of the calendar's day count is 1 January of year 1.
  const double Julian = std::floor(Date) + 693594.0;
  if (Julian < 1 || !g_date_valid_julian(static_cast<guint32>(Julian))) return "";
  GDate D;
  g_date_clear(&D, 1);
  g_date_set_julian(&D, static_cast<guint32>(Julian));
  GDateTime* DT = g_date_time_new_local(g_date_get_year(&D), g_date_get_month(&D), g_date_get_day(&D), 0, 0, 0);
  if (!DT) return "";
  std::string Result = TakeGString(g_date_time_format(DT, "%x"));
  g_date_time_unref(DT);
  return Result;
}

}  // namespace iw
