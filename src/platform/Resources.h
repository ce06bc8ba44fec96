// What the program carries: the files below resources/ compiled into a GResource bundle under the
// prefix /ideaweave (resources/strings/EN_STRINGS.txt is "strings/EN_STRINGS.txt").
#pragma once

#include <string>
#include <string_view>

#include "platform/SysUtils.h"

namespace iw {

// "Resource %s not found"
class EResNotFound : public Exception {
 public:
  using Exception::Exception;
};

// The bytes of the resource at Name (relative to the bundle's prefix). Raises EResNotFound.
std::string LoadResourceBytes(std::string_view Name);
bool ResourceExists(std::string_view Name);

}  // namespace iw
