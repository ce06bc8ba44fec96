// Date-times in the form documents store them (days since 1899-12-30, the time of day as the
// fraction), shown in the user's formats.
#pragma once

#include <string>

namespace iw {

// The date in the user's short date format; empty for a value that is no calendar date.
std::string FormatShortDate(double Date);

}  // namespace iw
