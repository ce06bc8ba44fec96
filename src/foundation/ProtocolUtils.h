// Storage addresses: a scheme, "://" and a path ("dropbox://Maps/a.iwdx"). The scheme names the
// kind of storage provider, or "cloud" for a link relative to the folder of the map that holds it.
// Paths inside addresses use "/".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace iw {

class TMindMapProvider;  // the storage layer's provider

// The scheme table; the position is the provider kind.
inline constexpr std::string_view ProviderSchemes[] = {
    "local", "dropbox", "googledrive", "onedrive", "nextcloud", "nutstore", "external-directory", "document",
};
inline constexpr std::string_view CloudScheme = "cloud";

// The program-wide registry of storage providers, which the storage layer implements and installs
// when it starts (and removes when it ends).
class IProviderRegistry {
 public:
  virtual ~IProviderRegistry() = default;
  // The first registered provider of that kind in registration order; nullptr when none.
  virtual TMindMapProvider* FindByKind(uint8_t Kind) const = 0;
};
void SetProviderRegistry(IProviderRegistry* Registry);
IProviderRegistry* ProviderRegistry();

// Path when Scheme or Path is empty; otherwise Scheme + "://" + Path, a Path beginning with "/"
// joined with ":/", so that scheme and path are always separated by exactly "://".
std::string MakeProtocolUrl(std::string_view Scheme, std::string_view Path);
std::string MakeCloudUrl(std::string_view Path);
// True with the table position when Scheme is in the table (ASCII case ignored).
bool SchemeToProviderKind(std::string_view Scheme, uint8_t& Kind);
// The first registered provider of the scheme's kind; nullptr when the scheme is not in the table,
// no registry is installed or no provider of that kind is registered.
TMindMapProvider* FindProviderOfScheme(std::string_view Scheme);
// Splits at the first "://": the text before and after it, true; false and both empty without one.
// The scheme is not checked against the table.
bool SplitUrl(std::string_view Url, std::string& Scheme, std::string& Rest);

}  // namespace iw
