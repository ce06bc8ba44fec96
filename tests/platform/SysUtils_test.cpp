// The formatter, rounding and number conversions that every layer relies on.
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TestKit.h"

using namespace iw;

TEST(Format, DelphiSpecifiers) {
  // For integers the precision is a minimum number of digits, without the sign: "%.3d" makes -5
  // "-005". An index also moves the position for the specifiers after it: in "%1:s %0:s %s" the
  // last one follows argument 0 and so takes argument 1, "b". A negative width given through "*"
  // aligns left.
  struct {
    std::string Got, Want;
  } Cases[] = {
      {Format("%s(%d)%s", "map", 2, ".iwdx"), "map(2).iwdx"},
      {Format("%.2d", 5), "05"},
      {Format("%.3d", -5), "-005"},
      {Format("@%5.5d:%s", 1031, "x.txt"), "@01031:x.txt"},
      {Format("%5d|%-5d|", 42, 42), "   42|42   |"},
      {Format("%x %.4x", 255, 10), "FF 000A"},
      {Format("%x", -1), "FFFFFFFF"},
      {Format("%1:s %0:s %s", "a", "b"), "b a b"},
      {Format("%u", -1), "4294967295"},
      {Format("%f %.3f %.0f", 1.5, 2.0, 2.5), "1.50 2.000 2"},
      {Format("%g", 0.1), "0.1"},
      {Format("%g", 1e20), "1E20"},
      {Format("%n", 1234567.5), "1,234,567.50"},
      {Format("%e", 1234.5), "1.23450000000000E+003"},
      {Format("%.2s", "abc"), "ab"},
      {Format("%s", 'x'), "x"},
      {Format("100%%"), "100%"},
      {Format("%*d", 4, 7), "   7"},
      {Format("%s|", ""), "|"},
      {Format("%*d|", -3, 7), "7  |"},
      {Format("%d", uint64_t(18446744073709551615u)), "18446744073709551615"},
  };
  for (auto& C : Cases) EXPECT_EQ(C.Got, C.Want);
}

TEST(Format, MismatchRaisesInsteadOfReadingGarbage) {
  // Arguments are not converted to suit the specifier: even an integer for "%f" is refused.
  EXPECT_THROW(Format("%d", "text"), EConvertError);
  EXPECT_THROW(Format("%s", 3), EConvertError);
  EXPECT_THROW(Format("%f", 3), EConvertError);
  EXPECT_THROW(Format("%s %s", "one"), EConvertError);
  EXPECT_THROW(Format("%2:s", "a"), EConvertError);
  EXPECT_THROW(Format("%q", 1), EConvertError);
  EXPECT_THROW(Format("trailing %"), EConvertError);
  try {
    Format("%d", "x");
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message, "Format '%d' invalid or incompatible with argument");
  }
}

TEST(Format, CutsTextAtCharacterBoundary) {
  // The precision counts bytes, not characters: 2 covers just the first of these two-byte letters.
  EXPECT_EQ(Format("%.2s", "\xC3\xA4\xC3\xB6"), "\xC3\xA4");
}

TEST(Rounding, HalvesGoToEven) {
  // Values beyond the range of int end at its nearest limit, and NaN gives 0.
  struct {
    double In;
    int Want;
  } Cases[] = {{12.5, 12},  {13.5, 14},  {-12.5, -12},     {-13.5, -14},      {0.5, 0},         {1.5, 2},
               {2.4999, 2}, {2.5001, 3}, {1e300, INT_MAX}, {-1e300, INT_MIN}, {std::nan(""), 0}};
  for (auto& C : Cases) EXPECT_EQ(Round(C.In), C.Want) << C.In;
  // The half is exact in a double here, so this is a true tie, and it lies beyond 32 bits.
  EXPECT_EQ(Round64(5e9 + 0.5), 5000000000);
}

TEST(MulDiv, RoundsHalfAwayFromZeroAndRefusesOverflow) {
  EXPECT_EQ(MulDiv(10, 3, 4), 8);    // 7.5
  EXPECT_EQ(MulDiv(-10, 3, 4), -8);  // -7.5
  EXPECT_EQ(MulDiv(10, 1, 4), 3);    // 2.5
  EXPECT_EQ(MulDiv(96, 120, 96), 120);
  // A zero divisor and a result too large for int both give -1.
  EXPECT_EQ(MulDiv(1, 2, 0), -1);
  EXPECT_EQ(MulDiv(INT_MAX, INT_MAX, 1), -1);
  // The product exceeds 32 bits but the quotient fits, so only the final result may be tested for
  // overflow.
  EXPECT_EQ(MulDiv(INT_MAX, INT_MAX, INT_MAX), INT_MAX);
}

TEST(Numbers, IntegerTexts) {
  int V = 0;
  EXPECT_TRUE(TryStrToInt("-12", V));
  EXPECT_EQ(V, -12);
  EXPECT_TRUE(TryStrToInt("$12", V));
  EXPECT_EQ(V, 18);
  // Hexadecimal digits may fill all 32 bits and are taken as the bit pattern, hence -1; a decimal
  // text that is too large is refused below.
  EXPECT_TRUE(TryStrToInt("$FFFFFFFF", V));
  EXPECT_EQ(V, -1);
  EXPECT_TRUE(TryStrToInt("0x1f", V));
  EXPECT_EQ(V, 31);
  // Blanks around the number are refused here, while TryStrToFloat accepts them.
  for (const char* Bad : {"", "12a", " 1", "1 ", "-", "$", "99999999999", "1.0"})
    EXPECT_FALSE(TryStrToInt(Bad, V)) << Bad;
  EXPECT_EQ(StrToIntDef("x", 7), 7);
  EXPECT_THROW(StrToInt("x"), EConvertError);
}

TEST(Numbers, FloatTextsIgnoreTheProcessLocale) {
  // German writes a decimal comma, so conversions that followed the process locale would fail
  // below.
  iwtest::TScopedLocale German("de_DE.UTF-8");
  if (!German.Ok()) GTEST_SKIP() << "de_DE.UTF-8 not installed";
  EXPECT_EQ(FloatToStr(0.1), "0.1");
  EXPECT_EQ(FloatToStr(-2.5), "-2.5");
  EXPECT_EQ(FloatToStr(1.0 / 3.0), "0.333333333333333");
  EXPECT_EQ(FloatToStr(0.0001), "0.0001");
  // Fifteen significant digits are kept, and the last one is rounded: ...345678 ends in 346.
  EXPECT_EQ(FloatToStr(123456789012345678.0), "1.23456789012346E17");
  EXPECT_EQ(FloatToStrFixed(3.14159, 2), "3.14");
  // A value that rounds to zero loses its minus sign.
  EXPECT_EQ(FloatToStrFixed(-0.001, 2), "0.00");
  double D = 0;
  EXPECT_TRUE(TryStrToFloat("1.25", D));
  EXPECT_DOUBLE_EQ(D, 1.25);
  EXPECT_TRUE(TryStrToFloat(" -3e2 ", D));
  EXPECT_DOUBLE_EQ(D, -300);
  EXPECT_TRUE(TryStrToFloat("+.5", D));
  EXPECT_DOUBLE_EQ(D, 0.5);
  // The C library's strtod would accept "nan", "inf" and "0x10"; these must fail here.
  for (const char* Bad : {"", "1,25", "nan", "inf", "1e999", "0x10", "abc", "."})
    EXPECT_FALSE(TryStrToFloat(Bad, D)) << Bad;
}

TEST(Text, AsciiCaseAndTrim) {
  EXPECT_TRUE(SameTextAscii("Doc-Version", "doc-version"));
  // The second bytes, 0x84 and 0xA4, differ by 0x20 just as ASCII cases do, so folding must check
  // for letters first.
  EXPECT_FALSE(SameTextAscii("\xC3\x84", "\xC3\xA4"));  // only ASCII letters fold
  // By plain byte values "a" (0x61) would come after "B" (0x42).
  EXPECT_LT(CompareTextAscii("a", "B"), 0);
  EXPECT_EQ(Trim(" \t x y \r\n"), "x y");
  EXPECT_TRUE(EndsText(".IWDX", "map.iwdx"));
}
