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

// A library opened for the rest of the process: the functions taken from it are kept in statics.
class TSharedLibrary {
 public:
  // Opens the library of SoName (its file name with the major version, "libzip.so.4"); raises
  // ESharedLibraryError with the loader's reason when it cannot.
  explicit TSharedLibrary(const char* SoName);

  void* Handle() const noexcept { return FHandle; }
  // Sets Function to the library's function Name, typed as the library's header declares it;
  // raises ESharedLibraryError naming the library when it has no such function.
  template <class F>
  void Resolve(const char* Name, F& Function) const {
    Function = reinterpret_cast<F>(Address(Name));
  }

 private:
  void* Address(const char* Name) const;
  const char* FSoName;
  void* FHandle;
};

}  // namespace iw
