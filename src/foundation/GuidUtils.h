// Unique ids of documents (long) and elements (short), made from the kernel's random source.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/SysUtils.h"

namespace iw {

// No random bytes could be had from the system; nothing weaker stands in, since an id that
// collides would merge two documents or elements.
class EUniqueIdError : public Exception {
 public:
  using Exception::Exception;
};

// 16 random bytes shaped as a version-4 GUID (RFC 4122 version and variant bits), in the memory
// order of a Windows GUID. Raises EUniqueIdError when the kernel gives no random bytes.
std::array<uint8_t, 16> NewGuidBytes();

// 32 upper-case hexadecimal digits: a GUID's standard text without braces and hyphens.
std::string CreateUniqueId();
// The 16 GUID bytes in memory order as URL-safe base64 without padding: always 22 characters.
std::string CreateShortUniqueId();
// The text form of CreateUniqueId and CreateShortUniqueId for given bytes.
std::string GuidBytesToUniqueId(const std::array<uint8_t, 16>& Bytes);
std::string GuidBytesToShortUniqueId(const std::array<uint8_t, 16>& Bytes);

// S without every character that is not an ASCII letter or digit.
std::string StripNonAlphaNum(std::string_view S);

}  // namespace iw
