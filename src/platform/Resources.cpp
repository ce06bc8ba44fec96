// Resource access over GResource.
#include "platform/Resources.h"

#include <gio/gio.h>

namespace iw {

namespace {
// The name is appended as it stands, so "strings/EN_STRINGS.txt" gives
// "/ideaweave/strings/EN_STRINGS.txt".
std::string ResourcePath(std::string_view Name) {
  return "/ideaweave/" + std::string(Name);
}
}  // namespace

std::string LoadResourceBytes(std::string_view Name) {
  GBytes* Bytes = g_resources_lookup_data(ResourcePath(Name).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!Bytes) throw EResNotFound(Format("Resource %s not found", Name));
  gsize Size = 0;
  const char* Data = static_cast<const char*>(g_bytes_get_data(Bytes, &Size));
  // Copied before the unref below, since Data points into memory that Bytes owns. An empty
  // resource may give a null Data, which becomes an empty string, not an error.
  std::string S(Data ? Data : "", Data ? Size : 0);
  g_bytes_unref(Bytes);
  return S;
}

bool ResourceExists(std::string_view Name) {
  return g_resources_get_info(ResourcePath(Name).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, nullptr, nullptr);
}

}  // namespace iw
