// What the size of a text drawn with the installed fonts depends on beyond the text and its font,
// for measures kept from one run to the next.
#pragma once

#include <cstdint>
#include <string>

namespace iw {

// What of the process environment the stamp reads: the variables that choose fontconfig's
// configuration and the user's folders.
struct TFontEnvironment {
  std::string Home, ConfigHome, DataHome;  // the XDG folders, fallbacks applied
  std::string FontconfigFile, FontconfigPath, FontconfigSysroot, PangoCairoBackend;
};
// Reads the variables on the calling thread (the environment is not safe to read while another
// thread may change it).
TFontEnvironment ReadFontEnvironment();

// A number that changes when the program, the text libraries it runs with (pango, HarfBuzz,
// FreeType, fontconfig, cairo), fontconfig's configuration or the folders of installed fonts
// change: the folders' modification times, as fontconfig itself checks them. A font replaced in
// place under the same name, leaving its folder's time, goes unnoticed, as it does by fontconfig's
// own caches. Reads the file system (a millisecond or two); any thread.
uint64_t FontEnvironmentStamp(const TFontEnvironment& Environment);

}  // namespace iw
