// Word scanning and integer lists.
#include "foundation/WordScanners.h"

#include <gtest/gtest.h>

#include "foundation/ClassEx.h"
#include "foundation/IntLists32.h"

using namespace iw;

namespace {
// Takes the scanner by reference, so delimiters and the empty words setting made by the caller
// apply. Each call replaces the previous text.
std::vector<std::string> Words(TWordScanner& S, std::string_view Text) {
  S.SetText(Text);
  std::vector<std::string> W;
  for (int I = 0; I < S.GetCount(); ++I) W.push_back(S.GetWord(I));
  return W;
}
using TWords = std::vector<std::string>;
}  // namespace

TEST(WordScanner, DefaultDelimitersAndQuotes) {
  TWordScanner S;
  // By default a run of blanks and tabs separates only once, and leading blanks give no empty
  // word.
  EXPECT_EQ(Words(S, "  a   b\tc"), (TWords{"a", "b", "c"}));
  EXPECT_EQ(Words(S, "\"New York\" x"), (TWords{"New York", "x"}));
  EXPECT_EQ(Words(S, "\"open to end"), (TWords{"open to end"}));
  EXPECT_EQ(Words(S, "ab\"c d\""), (TWords{"ab\"c", "d\""}));  // quotes only matter at a word start
  EXPECT_EQ(Words(S, "\xC3\xA4 \xE4\xB8\xAD"), (TWords{"\xC3\xA4", "\xE4\xB8\xAD"}));
}

TEST(WordScanner, CommaFields) {
  // With empty words on, each comma separates two fields, so "," gives two, but an empty text
  // gives none. A quoted empty field follows the same switch: kept when on, dropped when off.
  struct {
    const char* Text;
    bool Empty;
    TWords Want;
  } Cases[] = {
      {"a,,b", true, {"a", "", "b"}}, {",a", true, {"", "a"}},  {"a,", true, {"a", ""}},
      {",", true, {"", ""}},          {"", true, {}},           {"a,,b", false, {"a", "b"}},
      {"\"\",b", true, {"", "b"}},    {"\"\",b", false, {"b"}},
  };
  for (auto& C : Cases) {
    SCOPED_TRACE(C.Text);
    TWordScanner S;
    S.SetDelimiters(MakeCharSet(","));
    S.SetEmptyWords(C.Empty);
    EXPECT_EQ(Words(S, C.Text), C.Want);
  }
  TWordScanner Q;
  EXPECT_EQ(Words(Q, "x \""), (TWords{"x", ""}));  // a quote as the last character: one empty word
}

TEST(WordScanner, RangeWithTrim) {
  TWordScanner S;
  S.SetDelimiters(MakeCharSet(","));
  S.SetText(" a , b,c ");
  // Both ends are included, and each word is trimmed before joining. A first index above the last
  // gives an empty text. GetLast does not trim.
  EXPECT_EQ(S.GetRange(0, 2, true, ", "), "a, b, c");
  EXPECT_EQ(S.GetRange(2, 1, true, ", "), "");
  EXPECT_EQ(S.GetLast(), "c ");
}

TEST(IntList, UnsortedAndSorted) {
  TIntList L;
  L.Add(4);
  L.Add(4);
  EXPECT_EQ(L.IndexOf(4), 0);
  TIntList S;
  S.SetSorted(true);
  S.Add(5);
  S.Add(3);
  // The duplicate is not stored; Add answers the index of the 5 already there.
  EXPECT_EQ(S.Add(5), 1);
  EXPECT_EQ(S.Values(), (std::vector<int>{3, 5}));
  // A sorted list refuses a chosen position, which could break its order.
  EXPECT_THROW(S.Insert(0, 1), EListError);
  S.SetDuplicates(TIntList::TDuplicates::dupError);
  EXPECT_THROW(S.Add(3), EListError);
}

TEST(IntList, CountCapacityMoveInsert) {
  TIntList L;
  L.SetCount(3);
  EXPECT_EQ(L.Values(), (std::vector<int>{0, 0, 0}));
  EXPECT_THROW(L.SetCapacity(1), EListError);
  TIntList M;
  for (int V : {1, 2, 3}) M.Add(V);
  // The target index counts after the removal: 1 leaves {2, 3} and goes in at index 2.
  M.Move(0, 2);
  EXPECT_EQ(M.Values(), (std::vector<int>{2, 3, 1}));
  // Inserting at the count appends; with four items, 5 is beyond the end.
  M.Insert(3, 9);
  EXPECT_EQ(M[3], 9);
  try {
    M.Insert(5, 1);
    FAIL();
  } catch (const EListError& E) {
    EXPECT_EQ(E.Message, "List index out of bounds (5)");
  }
  std::vector<int> Caps;
  TIntList G;
  for (int I = 0; I < 70; ++I) {
    G.Add(I);
    // Records a capacity only when it changes. Growth is by 4 up to 12, then by 16, so 70 items
    // end at 76.
    if (Caps.empty() || Caps.back() != G.Capacity()) Caps.push_back(G.Capacity());
  }
  EXPECT_EQ(Caps, (std::vector<int>{4, 8, 12, 28, 44, 60, 76}));
}
