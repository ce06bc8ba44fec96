// Storage addresses.
#include "foundation/ProtocolUtils.h"

#include "platform/MainLoop.h"
#include "platform/ProgramHooks.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {
// Setter and getter share this one slot through the returned reference, and the check here binds
// both to the main thread, so no lock guards it.
IProviderRegistry*& RegistryRef() {
  AssertMainThread();
  static IProviderRegistry* Registry = nullptr;
  return Registry;
}
}  // namespace

void SetProviderRegistry(IProviderRegistry* Registry) {
  NoteHookInstalled("SetProviderRegistry", static_cast<bool>(Registry));
  RegistryRef() = Registry;
}

IProviderRegistry* ProviderRegistry() {
  return RegistryRef();
}

std::string MakeProtocolUrl(std::string_view Scheme, std::string_view Path) {
  if (Scheme.empty() || Path.empty()) return std::string(Path);
  std::string Url(Scheme);
  Url += Path.front() == '/' ? ":/" : "://";
  Url += Path;
  return Url;
}

std::string MakeCloudUrl(std::string_view Path) {
  return MakeProtocolUrl(CloudScheme, Path);
}

bool SchemeToProviderKind(std::string_view Scheme, uint8_t& Kind) {
  for (size_t I = 0; I < std::size(ProviderSchemes); ++I)
    if (SameTextAscii(ProviderSchemes[I], Scheme)) {
      // The index is the kind, so "dropbox" gives 1 and reordering the table would renumber the
      // kinds. Without a match Kind keeps its value.
      Kind = static_cast<uint8_t>(I);
      return true;
    }
  return false;
}

TMindMapProvider* FindProviderOfScheme(std::string_view Scheme) {
  uint8_t Kind = 0;
  IProviderRegistry* Registry = ProviderRegistry();
  if (!Registry || !SchemeToProviderKind(Scheme, Kind)) return nullptr;
  return Registry->FindByKind(Kind);
}

bool SplitUrl(std::string_view Url, std::string& Scheme, std::string& Rest) {
  // Url must not view Scheme or Rest, because both are emptied before it is searched.
  Scheme.clear();
  Rest.clear();
  size_t P = Url.find("://");
  if (P == std::string_view::npos) return false;
  Scheme = Url.substr(0, P);
  Rest = Url.substr(P + 3);
  return true;
}

}  // namespace iw
