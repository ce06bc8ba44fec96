// The one way to hold memory GLib (or a library over it) hands to the caller: a single owner that
// frees it with g_free, or with g_strfreev for a NULL-terminated string vector. Counted objects
// use the reference handles of the graphics binding instead.
#pragma once

#include <glib.h>

#include <memory>
#include <string>

namespace iw {

struct TGFree {
  void operator()(void* P) const noexcept { g_free(P); }
};
struct TGStrvFree {
  void operator()(gchar** P) const noexcept { g_strfreev(P); }
};

// A block from g_malloc: TGMemory<gchar> for a string, TGMemory<int> for an array of ints.
template <class T>
using TGMemory = std::unique_ptr<T, TGFree>;
// A NULL-terminated vector of strings, freed with its strings.
using TGStrv = std::unique_ptr<gchar*, TGStrvFree>;

// The text of a string handed over by GLib (empty for null); the string is freed.
inline std::string TakeGString(gchar* S) {
  const TGMemory<gchar> Held(S);
  return Held ? std::string(Held.get()) : std::string();
}

}  // namespace iw
