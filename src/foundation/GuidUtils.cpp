// Unique ids from getrandom.
#include "foundation/GuidUtils.h"

#include <sys/random.h>

#include <cerrno>

#include "platform/Files.h"

namespace iw {

// Draws 16 random bytes from the kernel, marks them as a version 4 id and spells them as 32
// hexadecimal digits or as 22 characters of a 64-character alphabet. Each Create function draws
// new bytes per call, so a long and a short id are never two spellings of one draw.
std::array<uint8_t, 16> NewGuidBytes() {
  std::array<uint8_t, 16> B{};
  size_t Got = 0;
  while (Got < B.size()) {
    // The call may deliver fewer bytes than asked for, so each round fills only what is left after
    // Got.
    ssize_t N = getrandom(B.data() + Got, B.size() - Got, 0);
    if (N < 0) {
      if (errno == EINTR) continue;
      throw EUniqueIdError("Unable to create a unique id: " + ErrnoText(errno));
    }
    Got += size_t(N);
  }
  // Version 4 in the high nibble of the third field (little-endian, so byte 7), variant 10 in byte 8.
  B[7] = uint8_t((B[7] & 0x0F) | 0x40);
  B[8] = uint8_t((B[8] & 0x3F) | 0x80);
  return B;
}

std::string GuidBytesToUniqueId(const std::array<uint8_t, 16>& B) {
  // The standard text reads the first three fields as little-endian numbers.
  static const int Order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  static const char Hex[] = "0123456789ABCDEF";
  std::string S;
  S.reserve(32);
  for (int I : Order) {
    S += Hex[B[size_t(I)] >> 4];
    S += Hex[B[size_t(I)] & 15];
  }
  return S;
}

std::string GuidBytesToShortUniqueId(const std::array<uint8_t, 16>& B) {
  static const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string S;
  S.reserve(22);
  uint32_t Acc = 0;
  int Bits = 0;
  for (uint8_t Byte : B) {
    Acc = (Acc << 8) | Byte;
    Bits += 8;
    while (Bits >= 6) {
      Bits -= 6;
      // Bits already written stay in Acc above the new ones; the mask removes them.
      S += Alphabet[(Acc >> Bits) & 63];
    }
  }
  // 128 bits make 21 full groups of six and leave 2 bits, which are padded with four zero bits for
  // the 22nd character.
  if (Bits > 0) S += Alphabet[(Acc << (6 - Bits)) & 63];
  return S;
}

std::string CreateUniqueId() {
  return GuidBytesToUniqueId(NewGuidBytes());
}

std::string CreateShortUniqueId() {
  return GuidBytesToShortUniqueId(NewGuidBytes());
}

std::string StripNonAlphaNum(std::string_view S) {
  std::string R;
  for (char C : S)
    if ((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9')) R += C;
  return R;
}

}  // namespace iw
