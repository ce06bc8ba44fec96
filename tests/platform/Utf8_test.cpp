// UTF-8 decoding, UTF-16 counting and the Windows-1252 code page.
#include "platform/Utf8.h"

#include <gtest/gtest.h>

using namespace iw;

TEST(Utf8, CountsAndCutsInUtf16Units) {
  const std::string S = "a\xC3\xA4\xF0\x9F\x98\x80z";  // a, U+00E4, U+1F600, z
  EXPECT_EQ(Utf16Length(S), 5u);
  EXPECT_EQ(CodePointCount(S), 4u);
  EXPECT_EQ(Utf16Left(S, 2), "a\xC3\xA4");
  EXPECT_EQ(Utf16Left(S, 3), "a\xC3\xA4");  // never half a surrogate pair
  EXPECT_EQ(Utf16Left(S, 4), "a\xC3\xA4\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf16ToByteIndex(S, 4), 7u);
  EXPECT_EQ(ByteToUtf16Index(S, 7), 4u);
  EXPECT_EQ(Utf8PrefixBytes(S, 5), "a\xC3\xA4");
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(S)), S);
}

TEST(Utf8, InvalidSequencesAreReplaced) {
  // Each byte that starts no valid sequence becomes one U+FFFD; the characters around stay.
  const std::string R = "\xEF\xBF\xBD";
  struct {
    std::string Bad, Expected;
  } Cases[] = {
      {"a\xC0\xAF"
       "b",
       "a" + R + R + "b"},                  // overlong
      {"\xED\xA0\x80", R + R + R},          // surrogate
      {"\xF5\x80\x80\x80", R + R + R + R},  // beyond U+10FFFF
      {"x\xE2\x82", "x" + R + R},           // cut short
      {"\x80\xC3\xA4", R + "\xC3\xA4"},     // stray continuation byte
      {"Gr\xC3\xBC\xDF"
       "e",
       "Gr\xC3\xBC" + R + "e"},  // a Windows-1252 byte among UTF-8
  };
  for (auto& C : Cases) {
    EXPECT_FALSE(IsValidUtf8(C.Bad));
    EXPECT_EQ(SanitizeUtf8(C.Bad), C.Expected);
  }
  EXPECT_EQ(Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
}

TEST(Utf8, Windows1252) {
  EXPECT_EQ(Cp1252ToUtf8("\x80\xE4\x9F"), "\xE2\x82\xAC\xC3\xA4\xC5\xB8");
  EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC\xC3\xA4\xE4\xB8\xAD"), "\x80\xE4?");
  // Among UTF-8, each byte that starts no valid sequence is a Windows-1252 character: a lone lead
  // byte, a lone continuation byte, a lead byte cut off at the end.
  EXPECT_EQ(DecodeUtf8WithCp1252Strays("Gr\xC3\xBC\xDF"
                                       "e \x80\xEF\xBF\xBD\xC3"),
            "Gr\xC3\xBC\xC3\x9F"
            "e \xE2\x82\xAC\xEF\xBF\xBD\xC3\x83");
}
