#include "platform/SharedLibraries.h"

#include <dlfcn.h>

namespace iw {

TSharedLibrary::TSharedLibrary(const char* SoName)
    // The functions the library calls are bound at their first call: the loader's lock, which every
    // other thread's loading waits for, is held for less time, and the functions of the libraries it
    // needs that the program never reaches (most of the crypto library under libzip) are never
    // looked up.
    : FSoName(SoName), FHandle(dlopen(SoName, RTLD_LAZY | RTLD_LOCAL)) {
  if (!FHandle) {
    const char* Reason = dlerror();
    throw ESharedLibraryError(std::string("The library ") + SoName +
                              " cannot be loaded: " + (Reason ? Reason : "unknown reason"));
  }
}

void* TSharedLibrary::Address(const char* Name) const {
  dlerror();
  void* Address = dlsym(FHandle, Name);
  if (!Address) throw ESharedLibraryError(std::string("The library ") + FSoName + " has no function " + Name);
  return Address;
}

}  // namespace iw
