// Unique ids, folder listing by extension and the touch capability set.
#include "foundation/GuidUtils.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <unordered_set>

#include "TestKit.h"
#include "foundation/DirScan.h"
#include "foundation/TouchCaps.h"
#include "platform/GLibMemory.h"

using namespace iw;

namespace {
// URL-safe base64 back to bytes through GLib's standard decoder.
std::string DecodeShortId(std::string Id) {
  // The URL-safe alphabet differs from the standard one in two characters, so both are mapped back
  // first. A 22-character id then gets two '=' to reach 24, a multiple of four.
  std::replace(Id.begin(), Id.end(), '-', '+');
  std::replace(Id.begin(), Id.end(), '_', '/');
  while (Id.size() % 4) Id += '=';
  // The decoded length has to come from Len and not from a terminator, since an id may contain
  // zero bytes, as the known GUID below does.
  gsize Len = 0;
  const TGMemory<guchar> Raw(g_base64_decode(Id.c_str(), &Len));
  return std::string(reinterpret_cast<const char*>(Raw.get()), Len);
}
}  // namespace

TEST(GuidUtils, Formats) {
  std::string Long = CreateUniqueId();
  ASSERT_EQ(Long.size(), 32u);
  EXPECT_TRUE(std::all_of(Long.begin(), Long.end(), [](char C) { return std::isdigit(C) || (C >= 'A' && C <= 'F'); }));
  EXPECT_EQ(Long[12], '4');  // version 4 in the standard text's third group

  std::string Short = CreateShortUniqueId();
  // 16 bytes are 128 bits, and at 6 bits a character that takes 21 full characters and one partial
  // one, hence 22 without padding.
  ASSERT_EQ(Short.size(), 22u);
  EXPECT_EQ(Short.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos);
  EXPECT_EQ(DecodeShortId(Short).size(), 16u);
}

TEST(GuidUtils, TextFormsOfKnownBytes) {
  // The GUID {00112233-4455-6677-8899-AABBCCDDEEFF} in memory order.
  std::array<uint8_t, 16> B{0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                            0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
  // The first three groups are stored low byte first, so 33 22 11 00 reads 00112233, while the
  // last eight bytes are printed in the order they lie in memory.
  EXPECT_EQ(GuidBytesToUniqueId(B), "00112233445566778899AABBCCDDEEFF");
  std::string Short = GuidBytesToShortUniqueId(B);
  // The short form encodes the bytes as they lie in memory, without the reordering of the long
  // form.
  EXPECT_EQ(DecodeShortId(Short), std::string(reinterpret_cast<char*>(B.data()), 16));
  std::array<uint8_t, 16> Ones;
  Ones.fill(0xFF);
  // 21 characters of six set bits make 126 bits. The two bits left over are filled up with zeros
  // to 110000, which is 48, the place of 'w' in the alphabet.
  EXPECT_EQ(GuidBytesToShortUniqueId(Ones), "_____________________w");
}

TEST(GuidUtils, HundredThousandIdsAreDistinct) {
  std::unordered_set<std::string> Long, Short;
  for (int I = 0; I < 100000; ++I) {
    Long.insert(CreateUniqueId());
    Short.insert(CreateShortUniqueId());
  }
  // A set drops repeated entries, so one duplicate among the ids would leave the size short of the
  // number of rounds.
  EXPECT_EQ(Long.size(), 100000u);
  EXPECT_EQ(Short.size(), 100000u);
}

TEST(GuidUtils, StripNonAlphaNum) {
  EXPECT_EQ(StripNonAlphaNum("{a1-B2}"), "a1B2");
  EXPECT_EQ(StripNonAlphaNum("ä_ z9"), "z9");
}

TEST(DirScan, FindFilesByExt) {
  iwtest::TTempDir Dir;
  for (const char* Name : {"x.png", "Y.PNG", "z.png2", "noext", "a.jpg", "Ä.Png"})
    iwtest::WriteFile(Dir.File(Name), "");
  // A folder whose name ends in the extension is not listed, but a link to a file is.
  std::filesystem::create_directory(Dir.File("f.png"));
  std::filesystem::create_symlink(Dir.File("x.png"), Dir.File("link.png"));
  std::vector<std::string> List{"kept"};
  FindFilesByExt(Dir.Path(), ".png", List);
  // The listing order is not relied upon, so the found names are sorted. The first entry stays out
  // of the sort to show that the search appends to the list it is given.
  std::sort(List.begin() + 1, List.end());
  EXPECT_EQ(List, (std::vector<std::string>{"kept", Dir.File("Y.PNG"), Dir.File("link.png"), Dir.File("x.png"),
                                            Dir.File("Ä.Png")}));
  size_t Before = List.size();
  // A folder that does not exist adds nothing and raises nothing.
  FindFilesByExt(Dir.File("missing"), ".png", List);
  EXPECT_EQ(List.size(), Before);
}

TEST(TouchCaps, CapabilitySet) {
  EXPECT_EQ(MakeTouchCapabilities(false, true, true), 0);
  EXPECT_EQ(MakeTouchCapabilities(true, false, false), 1);
  // The third flag adds 4 to the 1 for touch itself. Without the first flag the result is 0,
  // whatever the others say.
  EXPECT_EQ(MakeTouchCapabilities(true, false, true), 5);
  EXPECT_EQ(GetTouchCapabilities(), 0);  // no query installed: no touch
  // 5 lacks the bit worth 2, so it is not full support; 7 has all three bits.
  SetTouchCapabilitiesQuery([] { return 5; });
  EXPECT_FALSE(HasFullTouchSupport());
  SetTouchCapabilitiesQuery([] { return 7; });
  EXPECT_TRUE(HasFullTouchSupport());
  // The query outlives a single call, so an empty function takes it out again and leaves the
  // no-touch state for whatever runs next.
  SetTouchCapabilitiesQuery({});
  EXPECT_FALSE(HasFullTouchSupport());
}
