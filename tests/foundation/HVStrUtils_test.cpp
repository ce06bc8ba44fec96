// Boolean words, the single-line form of texts, replacement helpers and natural name order.
#include "foundation/HVStrUtils.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/NumUtils.h"
#include "platform/SysUtils.h"

using namespace iw;

TEST(NumUtils, ClampToMagnitude) {
  EXPECT_EQ(ClampToMagnitude(-7, 3), -3);
  // The sign of the limit does not matter: -3 allows the same range as 3, and 2 lies within it.
  EXPECT_EQ(ClampToMagnitude(2, -3), 2);
  EXPECT_EQ(ClampToMagnitude(5, 0), 0);
  // Not-a-number compares false with everything, yet the result must be a usable number: here it
  // is the limit.
  EXPECT_EQ(ClampToMagnitude(std::nan(""), 3), 3);
  EXPECT_EQ(MaxIntegerOf({4}), 4);
  EXPECT_EQ(MaxIntegerOf({-4, 9, 2}), 9);
}

TEST(HVStrUtils, BooleanWords) {
  for (const char* W : {"yes", "NEE", "-1", "t", "Ja", "TRUE", "0", "f"}) EXPECT_NO_THROW(TextToBool(W)) << W;
  EXPECT_TRUE(TextToBool("yes"));
  EXPECT_FALSE(TextToBool("NEE"));
  EXPECT_TRUE(TextToBool("-1"));
  try {
    TextToBool("");
    FAIL();
  } catch (const EConvertError& E) {
    // The message starts with the rejected text, so for an empty text it begins with the space.
    EXPECT_EQ(E.Message, " is not a valid Boolean value");
  }
  EXPECT_THROW(TextToBool("maybe"), EConvertError);
  EXPECT_EQ(BoolToText(true), "True");
}

TEST(HVStrUtils, LineBreakEscapes) {
  // A CR LF pair becomes one \N, the same as a lone LF, and a backslash is doubled so that it
  // cannot be taken for an escape on the way back.
  EXPECT_EQ(EscapeLineBreaks("a\r\nb\nc\\"), "a\\Nb\\Nc\\\\");
  // The round trip does not restore the kind of break: \N comes back as a single CR.
  EXPECT_EQ(UnescapeLineBreaks("a\\Nb\\Nc\\\\"), "a\rb\rc\\");
  struct {
    const char* In;
    const char* Out;
  } Unescape[] = {{"a\\Lb", "a\nb"}, {"a\\qb", "aqb"}, {"ab\\", "ab\\"}, {"a\vb", "ab"}, {"plain", "plain"}};
  // \L gives a line feed, an unknown escape loses its backslash, a backslash at the very end
  // stays, and a raw vertical tab is dropped.
  for (auto& C : Unescape) EXPECT_EQ(UnescapeLineBreaks(C.In), C.Out) << C.In;
  EXPECT_EQ(EscapeLineBreaks(std::string("a\0b", 3)), "a");  // stops at NUL
  EXPECT_EQ(UnescapeLineBreaks(std::string("a\0b", 3)), "a");
  // Texts without a line break come back as they are, also one with another character whose UTF-8
  // begins like U+2028's.
  EXPECT_EQ(ReplaceLineBreaks("a\xE2\x82\xAC b", "/"), "a\xE2\x82\xAC b");
  // The last bytes before the "e" are U+2028. The literal is split there because a hex escape
  // would otherwise take the letter as one more digit.
  EXPECT_EQ(ReplaceLineBreaks("a\r\nb\rc\nd\xE2\x80\xA8"
                              "e",
                              " "),
            "a b c d e");
}

TEST(HVStrUtils, WhiteSpaceTrimAndSearch) {
  // C2 A0 is the no-break space and E3 80 80 the ideographic space; each multi-byte character
  // gives one replacement, not one per byte.
  EXPECT_EQ(ReplaceWhiteSpace("a\tb\xC2\xA0"
                              "c\xE3\x80\x80"
                              "d",
                              "_"),
            "a_b_c_d");
  EXPECT_EQ(TrimCharSet("xxaxx", MakeCharSet("x")), "a");
  EXPECT_EQ(TrimCharSet("xxx", MakeCharSet("x")), "");
  EXPECT_EQ(TrimCharSet("\xC3\xA4x", MakeCharSet("\xC3")), "\xC3\xA4x");  // never a byte of a character
  EXPECT_EQ(CountLeadingTabs("\t\tx\t"), 2);
  // Positions count from 1, which leaves 0 free to mean not found.
  EXPECT_EQ(CharPos('=', "a=b=c"), 2u);
  EXPECT_EQ(LastCharPos('=', "a=b=c"), 4u);
  EXPECT_EQ(CharPos('q', "abc"), 0u);
  EXPECT_EQ(LastCharPos('q', ""), 0u);
}

TEST(HVStrUtils, NaturalOrder) {
  // Runs of digits compare by value, so 2 comes before 10 although the character '2' sorts after
  // '1'.
  EXPECT_LT(NaturalCompareText("a2", "a10"), 0);
  EXPECT_GT(NaturalCompareText("file10", "file9"), 0);
  EXPECT_EQ(NaturalCompareText("ABC", "abc"), 0);
  EXPECT_LT(NaturalCompareText("Apple", "banana"), 0);
  EXPECT_EQ(NaturalCompareText("", ""), 0);
  EXPECT_LT(NaturalCompareText("", "a"), 0);
}
