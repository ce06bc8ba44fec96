#include "platform/SharedLibraries.h"

#include <dlfcn.h>

namespace iw {

void* OpenSharedLibrary(const char* SoName) {
  // Not unloaded: the functions taken from it are kept in statics. The functions the library calls
  // are bound at their first call: the loader's lock, which every other thread's loading waits for,
  // is held for less time, and the functions of the libraries it needs that the program never
  // reaches (most of the crypto library under libzip) are never looked up.
  void* Library = dlopen(SoName, RTLD_LAZY | RTLD_LOCAL);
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
