#include "platform/SharedLibraries.h"

#include <dlfcn.h>

namespace iw {

void* OpenSharedLibrary(const char* SoName) {
  // Not unloaded: the functions taken from it are kept in statics.
  void* Library = dlopen(SoName, RTLD_NOW | RTLD_LOCAL);
  if (!Library) {
    const char* Reason = dlerror();
    throw ESharedLibraryError(std::string("The library ") + SoName +
                              " cannot be loaded: " + (Reason ? Reason : "unknown reason"));
  }
  return Library;
}

void* SharedLibraryFunction(void* Library, const char* SoName, const char* Name) {
  dlerror();
  void* Address = dlsym(Library, Name);
  if (!Address) throw ESharedLibraryError(std::string("The library ") + SoName + " has no function " + Name);
  return Address;
}

}  // namespace iw
