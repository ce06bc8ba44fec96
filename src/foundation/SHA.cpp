// SHA-1 and the derived content key.
#include "foundation/SHA.h"

#include <algorithm>
#include <cstring>
#include <istream>

namespace iw {

namespace {

// This size decides which bytes UpdateStream picks, so another value would change the content keys
// of longer streams.
constexpr size_t ContentBlock = 2048;

// N must be 1 to 31, since a shift by 32 is undefined for a 32-bit value.
uint32_t Rol(uint32_t V, int N) noexcept {
  return (V << N) | (V >> (32 - N));
}

// Zeroing that the optimiser may not drop.
void SecureZero(void* P, size_t N) noexcept {
  volatile uint8_t* B = static_cast<volatile uint8_t*>(P);
  while (N--) *B++ = 0;
}

}  // namespace

TSHA::~TSHA() {
  Wipe();
}

// Wiping first drops the pending bytes and length of an unfinished message. The last digest and
// Sha0Mode are left as they are.
void TSHA::Init() {
  Wipe();
  FH[0] = 0x67452301;
  FH[1] = 0xEFCDAB89;
  FH[2] = 0x98BADCFE;
  FH[3] = 0x10325476;
  FH[4] = 0xC3D2E1F0;
}

// Leaves the chaining values at zero rather than at their starting constants, so after Final
// another message needs Init first.
void TSHA::Wipe() noexcept {
  SecureZero(FH, sizeof FH);
  SecureZero(FW, sizeof FW);
  SecureZero(FPending, sizeof FPending);
  FLengthBits = 0;
  FPendingCount = 0;
}

void TSHA::Transform(const uint8_t* Block) {
  // Built by shifts as big-endian words, so the result does not depend on the host's byte order or
  // the alignment of Block.
  for (int I = 0; I < 16; ++I)
    FW[I] = uint32_t(Block[4 * I]) << 24 | uint32_t(Block[4 * I + 1]) << 16 | uint32_t(Block[4 * I + 2]) << 8 |
            uint32_t(Block[4 * I + 3]);
  uint32_t A = FH[0], B = FH[1], C = FH[2], D = FH[3], E = FH[4];
  for (int T = 0; T < 80; ++T) {
    uint32_t& W = FW[T & 15];
    if (T >= 16) {
      // Sixteen words serve all 80 rounds as a ring: the offsets 13, 8 and 2 reach back 3, 8 and
      // 14 rounds, and W still holds the word of 16 rounds ago. Round 16 reads slots 13, 8, 2 and
      // 0, then overwrites slot 0.
      uint32_t X = FW[(T + 13) & 15] ^ FW[(T + 8) & 15] ^ FW[(T + 2) & 15] ^ W;
      W = Sha0Mode ? X : Rol(X, 1);
    }
    uint32_t F, K;
    if (T < 20) {
      F = (B & C) | (~B & D);
      K = 0x5A827999;
    } else if (T < 40) {
      F = B ^ C ^ D;
      K = 0x6ED9EBA1;
    } else if (T < 60) {
      F = (B & C) | (B & D) | (C & D);
      K = 0x8F1BBCDC;
    } else {
      F = B ^ C ^ D;
      K = 0xCA62C1D6;
    }
    uint32_t Tmp = Rol(A, 5) + F + E + K + W;
    E = D;
    D = C;
    C = Rol(B, 30);
    B = A;
    A = Tmp;
  }
  FH[0] += A;
  FH[1] += B;
  FH[2] += C;
  FH[3] += D;
  FH[4] += E;
}

void TSHA::Update(const void* Buffer, size_t Count) {
  const uint8_t* P = static_cast<const uint8_t*>(Buffer);
  FLengthBits += uint64_t(Count) * 8;
  if (FPendingCount > 0) {
    // Tops up the partial block first. With 60 bytes pending and 100 arriving, 4 complete it, 64
    // are hashed straight from the caller's buffer and 32 stay pending.
    size_t Take = std::min(Count, 64 - FPendingCount);
    std::memcpy(FPending + FPendingCount, P, Take);
    FPendingCount += Take;
    P += Take;
    Count -= Take;
    // Must return here: falling through with Count at 0 would reset FPendingCount and lose the
    // bytes just stored.
    if (FPendingCount < 64) return;
    Transform(FPending);
    FPendingCount = 0;
  }
  while (Count >= 64) {
    Transform(P);
    P += 64;
    Count -= 64;
  }
  if (Count > 0) std::memcpy(FPending, P, Count);
  FPendingCount = Count;
}

void TSHA::UpdateByte(uint8_t Value) {
  Update(&Value, 1);
}

void TSHA::UpdateStream(const std::function<size_t(char*, size_t)>& Read) {
  // The buffer is twice the block so that the even offsets of a block of n bytes (up to 2n - 2)
  // stay inside it; bytes above the last read keep what an earlier read left there.
  std::string Buf(2 * ContentBlock, '\0');
  std::string Fed(ContentBlock, '\0');
  size_t N = Read(Buf.data(), ContentBlock);
  while (N > 0) {
    // Noted before the next Read replaces N. A short block ends the sequence whatever that Read
    // returns, so Read may give a short count only at the end.
    bool Last = N < ContentBlock;
    // The bytes "abc" feed "a", "c" and a zero. Of 3000 bytes the second block has 952, read from
    // offsets 0 to 1902; those from 952 on still hold bytes of the first block.
    for (size_t I = 0; I < N; ++I) Fed[I] = Buf[2 * I];
    Update(Fed.data(), N);
    N = Read(Buf.data(), ContentBlock);
    if (Last) break;
  }
  SecureZero(Buf.data(), Buf.size());
  SecureZero(Fed.data(), Fed.size());
}

void TSHA::UpdateStream(std::istream& Stream) {
  UpdateStream([&Stream](char* Buffer, size_t Count) -> size_t {
    // Fill the whole block like a file read would: a short count means the end.
    size_t Got = 0;
    while (Got < Count && Stream) {
      Stream.read(Buffer + Got, std::streamsize(Count - Got));
      Got += size_t(Stream.gcount());
    }
    return Got;
  });
}

void TSHA::Final() {
  // Saved first, because feeding the padding through Update adds to FLengthBits.
  uint64_t Bits = FLengthBits;
  uint8_t Pad[72] = {0x80};
  // Pads to 56 bytes modulo 64, leaving 8 for the length: 3 pending bytes need 53, while 56 no
  // longer fit and need 64, which with the length fills all 72 bytes of Pad.
  size_t PadLen = (FPendingCount < 56 ? 56 : 120) - FPendingCount;
  for (int I = 0; I < 8; ++I) Pad[PadLen + I] = uint8_t(Bits >> (56 - 8 * I));
  // This ends exactly on a block boundary, so FH is complete when the digest is read from it.
  Update(Pad, PadLen + 8);
  for (int I = 0; I < 5; ++I)
    for (int J = 0; J < 4; ++J) FDigest[size_t(4 * I + J)] = uint8_t(FH[I] >> (24 - 8 * J));
  Wipe();
}

std::string TSHA::GetDigestHex() const {
  static const char Hex[] = "0123456789ABCDEF";
  std::string S;
  S.reserve(40);
  for (uint8_t B : FDigest) {
    S += Hex[B >> 4];
    S += Hex[B & 15];
  }
  return S;
}

std::string StringHashHex(std::string_view S) {
  TSHA Sha;
  Sha.Init();
  Sha.UpdateString(S);
  Sha.Final();
  return Sha.GetDigestHex();
}

std::string StreamHashHex(std::istream& Stream) {
  TSHA Sha;
  Sha.Init();
  Sha.UpdateStream(Stream);
  Sha.Final();
  return Sha.GetDigestHex();
}

std::string StreamHashHex(std::string_view Bytes) {
  TSHA Sha;
  Sha.Init();
  size_t Pos = 0;
  // Delivers full blocks until the bytes run out, as the istream reader does, so both overloads
  // give the same key for the same content.
  Sha.UpdateStream([&](char* Buffer, size_t Count) -> size_t {
    size_t N = std::min(Count, Bytes.size() - Pos);
    if (N > 0) std::memcpy(Buffer, Bytes.data() + Pos, N);
    Pos += N;
    return N;
  });
  Sha.Final();
  return Sha.GetDigestHex();
}

}  // namespace iw
