// SHA-1 against the standard vectors and sha1sum, and the content key against its derivation.
#include "foundation/SHA.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>

#include "TestKit.h"

using namespace iw;

namespace {

// The content key's byte sequence, written from its description independently of the code: each
// block of n <= 2048 bytes feeds the even offsets 0..2n-2 of a 4096-byte buffer that keeps what
// earlier blocks left in it.
std::string DerivedSequence(const std::string& Data) {
  // The buffer lives across blocks because a short block reads past its own bytes. With 5000 bytes
  // the last block has 904: its even offsets run to 1806, and those from 904 on still hold bytes
  // of the second block.
  std::string Buf(4096, '\0'), Out;
  size_t Pos = 0;
  while (true) {
    size_t N = std::min<size_t>(2048, Data.size() - Pos);
    // Sizes that are multiples of 2048, zero included, end here; the others end at the short block
    // below.
    if (N == 0) break;
    std::copy_n(Data.begin() + long(Pos), N, Buf.begin());
    Pos += N;
    for (size_t I = 0; I < N; ++I) Out += Buf[2 * I];
    if (N < 2048) break;
  }
  return Out;
}

std::string RandomBytes(size_t N, unsigned Seed) {
  // A fixed seed makes the bytes the same on every run, so a failure can be repeated.
  std::mt19937 Rng(Seed);
  std::string S(N, '\0');
  for (char& C : S) C = char(Rng());
  return S;
}

// Returns what the command prints, without trailing newlines and spaces. A command that can't be
// started gives an empty string and the exit status is dropped, so callers have to check the text
// itself.
std::string RunCommand(const std::string& Cmd) {
  std::string Out;
  FILE* P = popen(Cmd.c_str(), "r");
  if (!P) return Out;
  char Buf[256];
  while (size_t N = fread(Buf, 1, sizeof Buf, P)) Out.append(Buf, N);
  pclose(P);
  while (!Out.empty() && (Out.back() == '\n' || Out.back() == ' ')) Out.pop_back();
  return Out;
}

// 55 bytes is the longest message whose SHA-1 padding fits into one 64-byte block, and 56 needs a
// second. 2047 to 2049 surround the content key's block size, and 5000 ends in a short block that
// reads leftovers.
const size_t Sizes[] = {0, 1, 55, 56, 64, 2047, 2048, 2049, 4096, 5000, 1 << 20};

}  // namespace

TEST(SHA, StandardVectors) {
  EXPECT_EQ(StringHashHex("abc"), "A9993E364706816ABA3E25717850C26C9CD0D89D");
  EXPECT_EQ(StringHashHex(""), "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");
  // This message has 56 characters, so its padding spills into a second block.
  EXPECT_EQ(StringHashHex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "84983E441C3BD26EBAAE4AA1F95129E5E54670F1");
  EXPECT_EQ(StringHashHex(std::string(1000000, 'a')), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F");
}

TEST(SHA, FeedingInPiecesEqualsFeedingAtOnce) {
  std::string Data = RandomBytes(1000, 7);
  // The cuts leave the internal 64-byte block empty, one short, just full or one over before
  // single bytes follow. The digest is read only after Final, which adds the padding.
  for (size_t Cut : {0, 1, 63, 64, 65, 500, 999}) {
    TSHA Sha;
    Sha.Update(Data.data(), Cut);
    for (size_t I = Cut; I < Data.size(); ++I) Sha.UpdateByte(uint8_t(Data[I]));
    Sha.Final();
    EXPECT_EQ(Sha.GetDigestHex(), StringHashHex(Data)) << Cut;
  }
}

TEST(SHA, Sha0ModeOmitsTheRotation) {
  TSHA Sha;
  // The mode is set before any data, so that every block is processed with the same message
  // schedule.
  Sha.Sha0Mode = true;
  Sha.UpdateString("abc");
  Sha.Final();
  EXPECT_EQ(Sha.GetDigestHex(), "0164B8A914CD2A5E74C4F7FF082C4D97F1EDF880");  // FIPS 180 SHA-0 vector
}

TEST(ContentKey, IsNotTheDigestOfTheBytes) {
  // For "abc" the offsets 0, 2 and 4 hold "a", "c" and a zero. The explicit length 3 keeps that
  // zero in the string.
  EXPECT_EQ(StreamHashHex(std::string_view("abc")), StringHashHex(std::string("ac\0", 3)));
  EXPECT_EQ(StreamHashHex(std::string_view()), StringHashHex(""));
  // 4096 bytes: each half's even bytes, each followed by 1024 zeros.
  std::string Data = RandomBytes(4096, 3);
  // The zeros are offsets 2048 to 4094, which no block of at most 2048 bytes ever writes.
  std::string Expected;
  for (int Half = 0; Half < 2; ++Half) {
    for (size_t I = 0; I < 1024; ++I) Expected += Data[size_t(Half) * 2048 + 2 * I];
    Expected += std::string(1024, '\0');
  }
  EXPECT_EQ(StreamHashHex(std::string_view(Data)), StringHashHex(Expected));
}

TEST(ContentKey, FollowsTheDerivationOnEverySize) {
  for (size_t N : Sizes) {
    std::string Data = RandomBytes(N, unsigned(N));
    std::string Want = StringHashHex(DerivedSequence(Data));
    EXPECT_EQ(StreamHashHex(std::string_view(Data)), Want) << N;
    // The stream overload has to cut its input into the same blocks as the one for memory, or the
    // keys would differ for equal data.
    std::istringstream In(Data);
    EXPECT_EQ(StreamHashHex(In), Want) << N;
  }
}

TEST(ContentKey, StartsAtTheStreamsPosition) {
  std::string Data = RandomBytes(3000, 11);
  std::istringstream In(Data);
  // Blocks are counted from the read position, not from the start of the data, so the key equals
  // that of the remaining 2900 bytes.
  In.seekg(100);
  EXPECT_EQ(StreamHashHex(In), StreamHashHex(std::string_view(Data).substr(100)));
}

// The developer's driver against the system's sha1sum, and its content key against the derivation.
TEST(IwDevDigest, MatchesSha1sum) {
  const std::string IwDev = std::string(IW_IWDEV_PATH);
  iwtest::TTempDir Dir;
  for (size_t N : Sizes) {
    SCOPED_TRACE(N);
    std::string Data = RandomBytes(N, unsigned(N) + 1);
    std::string File = Dir.File("data.bin"), Derived = Dir.File("derived.bin");
    iwtest::WriteFile(File, Data);
    iwtest::WriteFile(Derived, DerivedSequence(Data));
    std::string Sum = RunCommand("sha1sum '" + File + "'").substr(0, 40);
    // If sha1sum can't run, its output is empty. Stopping here keeps two empty strings from
    // passing as equal below.
    ASSERT_EQ(Sum.size(), 40u);
    EXPECT_EQ(RunCommand("'" + IwDev + "' sha1 '" + File + "'"), Sum);
    // The expected key is sha1sum's digest of the derived bytes, so an error in the project's own
    // SHA-1 can't appear on both sides.
    EXPECT_EQ(RunCommand("'" + IwDev + "' content-key '" + File + "'"),
              RunCommand("sha1sum '" + Derived + "'").substr(0, 40));
  }
}
