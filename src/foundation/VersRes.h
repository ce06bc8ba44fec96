// The program's version numbers and product texts. The Windows version resource becomes constants
// that the build generates from the project version.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/SysUtils.h"

namespace iw {

// The file has no version information ("No version info available").
class ENoVersionResource : public Exception {
 public:
  ENoVersionResource() : Exception("No version info available") {}
};

class TVersionRes {
 public:
  // Reads the program's own version (LoadFromModule).
  TVersionRes();

  std::string FileName;
  uint16_t Language = 0;
  uint16_t CodePage = 0;
  double FileDate = 0;  // none is recorded
  uint32_t FileFlags = 0;
  uint32_t FileOS = 0;
  uint32_t FileSubtype = 0;
  uint32_t FileType = 0;
  uint16_t Build = 0;
  uint16_t Major = 0;
  uint16_t Minor = 0;
  uint16_t Release = 0;
  uint16_t ProductBuild = 0;
  uint16_t ProductMajor = 0;
  uint16_t ProductMinor = 0;
  uint16_t ProductRelease = 0;

  void LoadFromModule();
  // Only the program itself carries version information here: any other file raises
  // ENoVersionResource and leaves the fields as they were.
  void SetFileName(const std::string& Name);
  void ReadVersionInfo();
  // The string "\StringFileInfo\<language><code page>\<Key>" (4 upper-case hexadecimal digits each),
  // "" when missing.
  std::string GetStringValue(std::string_view Key) const;
  std::string GetFileDescription() const { return GetStringValue("FileDescription"); }
  // "Version %d.%d.%d build %d".
  std::string GetVersionText() const;
};

// The shared instance, made on first use.
TVersionRes& VersionRes();

}  // namespace iw
