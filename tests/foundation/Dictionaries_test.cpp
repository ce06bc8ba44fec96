// The ordered name/value bag.
#include "foundation/Dictionaries.h"

#include <gtest/gtest.h>

#include "TestKit.h"
#include "foundation/ClassEx.h"

using namespace iw;

// Pins down the name/value bag: pairs keep their insertion order, names may repeat, and a lookup
// by name takes the first match. Values are held as text; typed adders format them and typed
// getters parse them, returning the caller's default when the text does not fit. The same pairs
// can be written as name=value lines or exchanged with a string list. Positions outside the bag
// raise the list error, while a missing name merely gives an empty value or the default.
TEST(Dictionary, NamesRepeatAndLookupsFindTheFirstIgnoringAsciiCase) {
  TDictionary D;
  D.Add("a", "1");
  D.Add("A", "2");
  EXPECT_EQ(D.GetCount(), 2);
  EXPECT_EQ(D.GetValue("a"), "1");
  EXPECT_EQ(D.SetValue("A", "3"), 0);
  EXPECT_EQ(D.GetValueAt(0), "3");
  EXPECT_EQ(D.GetValueAt(1), "2");
  EXPECT_EQ(D.SetValue("new", "x"), 2);
  EXPECT_EQ(D.GetValue("missing"), "");
  EXPECT_EQ(D.IndexOfName("NEW"), 2);
  // only ASCII letters fold: "É" and "é" are different names
  D.Add("\xC3\x89", "upper");
  EXPECT_FALSE(D.Contains("\xC3\xA9"));
  EXPECT_EQ(D.AddIfNotEmpty("e", ""), -1);
  EXPECT_EQ(D.GetCount(), 4);
}

TEST(Dictionary, TypedGettersFallBackToTheDefault) {
  TDictionary D;
  for (const char* V : {"yes", "T", "-1", "JA"}) {
    // SetValue replaces the one pair named "b" each time. The default passed to GetBool is the
    // opposite of the expected answer, so falling back would fail the check.
    D.SetValue("b", V);
    EXPECT_TRUE(D.GetBool("b", false)) << V;
  }
  for (const char* V : {"no", "f", "0", "Nee"}) {
    D.SetValue("b", V);
    EXPECT_FALSE(D.GetBool("b", true)) << V;
  }
  for (const char* V : {"maybe", ""}) {
    D.SetValue("b", V);
    EXPECT_TRUE(D.GetBool("b", true)) << V;
  }
  struct {
    const char* Value;
    // The whole text must be a number: "12a" gives the default 7 rather than 12. "$12" is
    // hexadecimal, 16 + 2 = 18, and 99999999999 does not fit a 32-bit int, so it gives 7 too.
    int Expected;
  } Ints[] = {{"12a", 7}, {"", 7}, {"$12", 18}, {"-5", -5}, {"99999999999", 7}};
  for (auto& C : Ints) {
    D.SetValue("i", C.Value);
    EXPECT_EQ(D.GetInteger("i", 7), C.Expected) << C.Value;
  }
  EXPECT_EQ(D.GetInteger("missing", 3), 3);
  D.SetValue("f", "1.5");
  EXPECT_DOUBLE_EQ(D.GetFloat("f", 0), 1.5);
  D.SetValue("f", "1,5");
  EXPECT_DOUBLE_EQ(D.GetFloat("f", 9), 9);
}

TEST(Dictionary, NumbersUseADotWhateverTheLocale) {
  // German writes a decimal comma, so number formatting that followed the locale would give 1,875
  // here and break the expected text.
  iwtest::TScopedLocale German("de_DE.UTF-8");
  if (!German.Ok()) GTEST_SKIP() << "de_DE.UTF-8 not installed";
  TDictionary D;
  D.AddFloat("f", 1.875);
  D.AddFloat("g", 0.1);
  D.AddFixed("x", 12.5, 15, 2);
  // The last two arguments are significant digits and decimals: three digits make 1.23, then four
  // decimals pad it to 1.2300.
  D.AddFixed("y", 1.23456, 3, 4);
  D.AddInteger("i", -42);
  D.AddBool("t", true);
  D.AddBool("u", false);
  EXPECT_EQ(D.GetText(), "f=1.875\r\ng=0.1\r\nx=12.50\r\ny=1.2300\r\ni=-42\r\nt=True\r\nu=False\r\n");
  EXPECT_DOUBLE_EQ(D.GetFloat("f", 0), 1.875);
}

TEST(Dictionary, FixedTextRoundsToSignificantDigitsAndStaysFixed) {
  TDictionary D;
  D.AddFixed("a", 123456.0, 3, 1);  // more integer digits than significant ones
  // Leading zeros are not significant: two digits leave -0.0012, and five decimals write it as
  // -0.00120.
  D.AddFixed("b", -0.0012345, 2, 5);
  EXPECT_EQ(D.GetText(), "a=123000.0\r\nb=-0.00120\r\n");
}

TEST(Dictionary, TextAndStringListsRoundTrip) {
  TDictionary D;
  EXPECT_EQ(D.GetText(), "");
  D.Add("k", "v");
  EXPECT_EQ(D.GetText(), "k=v\r\n");
  // Assigning replaces the old pair "k". A line splits at its first equals sign, an empty name is
  // kept, and "plain", having no equals sign, is dropped.
  D.AssignStrings(std::vector<std::string>{"a=b=c", "=x", "plain"});
  ASSERT_EQ(D.GetCount(), 2);
  EXPECT_EQ(D.GetName(0), "a");
  EXPECT_EQ(D.GetValueAt(0), "b=c");
  EXPECT_EQ(D.GetName(1), "");
  EXPECT_EQ(D.GetValueAt(1), "x");
  // A lone CR, a lone LF and CR LF each end a line on reading; writing uses CR LF throughout.
  D.SetText("p=1\rq=2\nr=3\r\n");
  EXPECT_EQ(D.GetText(), "p=1\r\nq=2\r\nr=3\r\n");

  auto L = TIStringList::Create();
  D.AssignTo(*L);
  EXPECT_EQ(L->GetText(), "p=1\r\nq=2\r\nr=3\r\n");
  TDictionary E;
  E.Assign(*L);
  EXPECT_EQ(E.GetText(), D.GetText());
  TDictionary F = E;
  // The copy has its own pairs, so changing it must leave the source as it was.
  F.SetValue("p", "changed");
  EXPECT_EQ(E.GetValue("p"), "1");
}

TEST(Dictionary, IndexOutOfBoundsNamesTheIndexAsEveryListDoes) {
  TDictionary D;
  D.Add("a", "1");
  try {
    // With one pair only index 0 is valid, so an index equal to the count already has to throw.
    D.GetValueAt(1);
    FAIL() << "no exception";
  } catch (const EListError& E) {
    EXPECT_EQ(E.Message, "List index out of bounds (1)");
  }
  EXPECT_THROW(D.GetName(-1), EListError);
  EXPECT_THROW(D.SetValueAt(5, "x"), EListError);
  EXPECT_THROW(D.GetPair(1), EListError);
  // the same error as the string list's
  auto L = TIStringList::Create();
  EXPECT_THROW(L->GetString(0), EListError);
}

TEST(Dictionary, HoldsManyPairsInOrderAndClears) {
  TDictionary D;
  D.Reserve(3);
  for (int I = 0; I < 1000; ++I) D.Add("n" + std::to_string(I), std::to_string(I * 7));
  ASSERT_EQ(D.GetCount(), 1000);
  EXPECT_GE(D.GetCapacity(), D.GetCount());
  // Indexes 3 and 4 lie just past the three reserved places, so they show that growth kept the
  // pairs intact and in order.
  for (int I : {0, 3, 4, 999}) {
    EXPECT_EQ(D.GetName(I), "n" + std::to_string(I));
    EXPECT_EQ(D.GetInteger("N" + std::to_string(I), -1), I * 7);
  }
  D.Clear();
  EXPECT_EQ(D.GetCount(), 0);
  EXPECT_TRUE(D.IsEmpty());
  EXPECT_EQ(D.GetValue("n1"), "");
  // A counted reserve keeps no spare room, and the bag still grows past it.
  TDictionary Counted;
  Counted.ReserveExactly(5);
  EXPECT_EQ(Counted.GetCapacity(), 5);
  for (int I = 0; I < 6; ++I) Counted.Add("n" + std::to_string(I), "v");
  EXPECT_EQ(Counted.GetCount(), 6);
  EXPECT_GE(Counted.GetCapacity(), 6);
}

TEST(Dictionary, AddingAPairOfItsOwnTextSurvivesGrowth) {
  TDictionary D;
  for (int I = 0; I < 4; ++I) D.Add("name" + std::to_string(I), "a long value that does not fit a short string");
  // The text passed in may belong to the bag's own storage, so it has to be copied before the old
  // array is released.
  D.Add(D.GetName(0), D.GetValueAt(0));  // the array moves while the pair is added
  EXPECT_EQ(D.GetValueAt(4), "a long value that does not fit a short string");
}
