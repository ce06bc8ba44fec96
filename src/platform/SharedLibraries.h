// Libraries the program opens when it first needs them. A library linked to the program is mapped
// and relocated, with every library it needs, before main runs, on the main thread of every start;
// opened by its first use, it is loaded by the thread that needs it (the start document's reader,
// the image loaders' warm-up) while the toolkit starts, or never in a run that does not use it.
#pragma once

#include <stdexcept>
#include <string>

namespace iw {

// A library that cannot be opened, or that lacks a function the program calls.
class ESharedLibraryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Opens the library of SoName (its file name with the major version, "libzip.so.4") for the rest of
// the process; raises ESharedLibraryError with the loader's reason when it cannot.
void* OpenSharedLibrary(const char* SoName);

// The address of Library's function Name; raises ESharedLibraryError naming SoName when it has none.
void* SharedLibraryFunction(void* Library, const char* SoName, const char* Name);

// Sets Function to Library's function Name, typed as the library's header declares it.
template <class F>
void ResolveFunction(void* Library, const char* SoName, const char* Name, F& Function) {
  Function = reinterpret_cast<F>(SharedLibraryFunction(Library, SoName, Name));
}

}  // namespace iw
