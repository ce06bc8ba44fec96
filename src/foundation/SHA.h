// SHA-1 digests (FIPS 180-1) as hexadecimal text, and the content key that names stored pictures.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace iw {

class TSHA {
 public:
  TSHA() { Init(); }
  ~TSHA();
  TSHA(const TSHA&) = delete;
  TSHA& operator=(const TSHA&) = delete;

  // When set, the message schedule omits the one-bit rotation (the older SHA-0). Nobody sets it.
  bool Sha0Mode = false;

  void Init();
  void Update(const void* Buffer, size_t Count);
  void UpdateByte(uint8_t Value);
  void UpdateString(std::string_view S) { Update(S.data(), S.size()); }
  // Feeds the content-key sequence derived from the stream, read from its current position (see
  // StreamHashHex). Read fills up to Count bytes and returns how many it read, 0 at the end.
  void UpdateStream(const std::function<size_t(char* Buffer, size_t Count)>& Read);
  void UpdateStream(std::istream& Stream);
  // Pads, stores the digest and wipes the working state (not the digest).
  void Final();
  const std::array<uint8_t, 20>& Digest() const noexcept { return FDigest; }
  // The 20 digest bytes as 40 upper-case hexadecimal characters.
  std::string GetDigestHex() const;

 private:
  void Transform(const uint8_t* Block);
  void Wipe() noexcept;

  uint32_t FH[5] = {};
  uint64_t FLengthBits = 0;
  uint32_t FW[16] = {};
  uint8_t FPending[64] = {};
  size_t FPendingCount = 0;
  std::array<uint8_t, 20> FDigest = {};
};

// SHA-1 of the bytes of S, 40 upper-case hexadecimal characters.
std::string StringHashHex(std::string_view S);

// The content key of a picture, 40 upper-case hexadecimal characters (the image stores lower-case
// it). It is NOT the SHA-1 of the bytes and must never change: pictures already stored in users'
// folders and documents are named by it. It digests a sequence derived block by block: the stream
// is read in blocks of up to 2048 bytes into the start of a 4096-byte buffer that is zeroed once and
// never cleared; each block of n bytes feeds the n bytes at the buffer's even offsets 0..2n-2. So a
// full block feeds its even bytes and then 1024 zeros, and a short last block also feeds even bytes
// left over from the previous full block. An empty stream gives the SHA-1 of the empty message.
std::string StreamHashHex(std::istream& Stream);
std::string StreamHashHex(std::string_view Bytes);

}  // namespace iw
