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
  for (std::string Bad : {"\xC0\xAF", "\xED\xA0\x80", "\xF5\x80\x80\x80", "\xE2\x82", "\x80"}) {
    EXPECT_FALSE(IsValidUtf8(Bad));
    EXPECT_TRUE(IsValidUtf8(SanitizeUtf8(Bad)));
  }
  EXPECT_EQ(Utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
}

TEST(Utf8, Windows1252) {
  EXPECT_EQ(Cp1252ToUtf8("\x80\xE4\x9F"), "\xE2\x82\xAC\xC3\xA4\xC5\xB8");
  EXPECT_EQ(Utf8ToCp1252("\xE2\x82\xAC\xC3\xA4\xE4\xB8\xAD"), "\x80\xE4?");
}
