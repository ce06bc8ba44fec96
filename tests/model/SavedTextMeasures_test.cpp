// The table of text measures kept between runs: what it finds, and what a damaged or foreign file
// finds (nothing).
#include "model/styles/SavedTextMeasures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestKit.h"

namespace iw {
namespace {

TEST(SavedTextMeasures, KeysTellFontAndTextApart) {
  const TTextMeasureKey Base = MakeTextMeasureKey("Sans 10", "Topic");
  EXPECT_EQ(MakeTextMeasureKey("Sans 10", "Topic"), Base);
  // The first and the last pair give the same characters as the base when font and text are simply
  // joined, "Sans 10Topic", so the key has to hold the border between the two.
  const std::pair<const char*, const char*> Others[] = {
      {"Sans 1", "0Topic"}, {"Sans 10", "Topic "}, {"Sans 10", "topic"}, {"Sans 11", "Topic"}, {"", "Sans 10Topic"}};
  for (const auto& [Font, Text] : Others) EXPECT_NE(MakeTextMeasureKey(Font, Text), Base) << Font << "|" << Text;
  // A tail of zero bytes is part of the text.
  EXPECT_NE(MakeTextMeasureKey("F", std::string("ab\0", 3)), MakeTextMeasureKey("F", "ab"));
}

TEST(SavedTextMeasures, AWrittenTableFindsItsMeasuresUnderItsStampOnly) {
  iwtest::TTempDir Dir;
  const std::string File = Dir.File("measures");
  std::vector<TSavedTextMeasures::TEntry> Entries;
  for (int I = 0; I < 1000; ++I)
    Entries.push_back({MakeTextMeasureKey("Sans 10", "Topic " + std::to_string(I)), {10.0 + I, 17}});
  // These are copies of the keys, as the insertions below may move the vector's elements.
  const TTextMeasureKey Repeated = Entries[5].Key, Fraction = MakeTextMeasureKey("Sans 10", "odd"),
                        Negative = MakeTextMeasureKey("Sans 10", "negative");
  Entries.push_back({Repeated, {1, 1}});  // the first of a key holds
  Entries.push_back({Fraction, {10.5, 17}});
  Entries.push_back({Negative, {-1, 17}});
  TSavedTextMeasures::Write(File, 42, Entries);

  const auto Table = TSavedTextMeasures::Open(File, 42);
  ASSERT_NE(Table, nullptr);
  // Of the 1003 entries written, the repeated key, the fractional width and the negative width are
  // left out.
  EXPECT_EQ(Table->Size(), 1000u);
  // Entry 5 must still have the width 15 it was first given, not the 1 of its repetition.
  for (int I = 0; I < 1000; ++I)
    ASSERT_EQ(Table->Find(Entries[static_cast<size_t>(I)].Key), (TFloatPoint{10.0 + I, 17})) << I;
  EXPECT_FALSE(Table->Find(Fraction)) << "only whole pixels are kept";
  EXPECT_FALSE(Table->Find(Negative));
  EXPECT_FALSE(Table->Find(MakeTextMeasureKey("Sans 10", "never measured")));
  EXPECT_EQ(Table->Entries().size(), 1000u);

  // A wrong stamp and a missing file both give a null table rather than an exception, so a caller
  // has to test the pointer before searching.
  EXPECT_EQ(TSavedTextMeasures::Open(File, 43), nullptr) << "another font environment";
  EXPECT_EQ(TSavedTextMeasures::Open(Dir.File("missing"), 42), nullptr);
  // An empty table is a table.
  TSavedTextMeasures::Write(Dir.File("empty"), 42, {});
  const auto Empty = TSavedTextMeasures::Open(Dir.File("empty"), 42);
  ASSERT_NE(Empty, nullptr);
  // The search has to end with no result even though the table holds no entries.
  EXPECT_FALSE(Empty->Find(Repeated));
}

TEST(SavedTextMeasures, ADamagedFileFindsNothingItCannotTrust) {
  iwtest::TTempDir Dir;
  const std::string File = Dir.File("measures");
  std::vector<TSavedTextMeasures::TEntry> Entries;
  for (int I = 0; I < 50; ++I) Entries.push_back({MakeTextMeasureKey("Sans 10", std::to_string(I)), {20, 17}});
  TSavedTextMeasures::Write(File, 1, Entries);
  const std::string Good = iwtest::ReadFile(File);
  // The header is 40 bytes, each slot 16: an 8-byte tag, then the width and the height.
  auto Damaged = [&](size_t Byte) {
    std::string Bytes = Good;
    // Flipping one bit changes the byte whatever its value was and leaves the file's length as it
    // is, so the length cannot give this damage away.
    Bytes[Byte] = static_cast<char>(Bytes[Byte] ^ 0x10);
    return Bytes;
  };
  const struct {
    const char* Name;
    std::string Bytes;
  } Cases[] = {
      {"cut short", Good.substr(0, Good.size() - 16)},
      {"longer", Good + std::string(16, '\0')},
      {"another file", "IWTMEAS1 but not a table of measures"},
      {"empty", ""},
      {"slot count", Damaged(16)},
      {"entry count", Damaged(24)},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    iwtest::WriteFile(File, C.Bytes);
    EXPECT_EQ(TSavedTextMeasures::Open(File, 1), nullptr);
  }
  // A slot whose size changed is not found; the others are.
  size_t Slot = 0;
  while (Good.substr(40 + Slot * 16, 8) == std::string(8, '\0')) ++Slot;
  // The offset skips the header, the slots before this one and its tag. For slot 3 that is 40 + 48
  // + 8 = 96, the first byte of the width.
  iwtest::WriteFile(File, Damaged(40 + Slot * 16 + 8));
  const auto Table = TSavedTextMeasures::Open(File, 1);
  ASSERT_NE(Table, nullptr);
  int Found = 0;
  // This adds 1 only for a key that gives exactly 20 x 17, so a missing measure and a wrong one
  // both lower the sum. A result of 49 means that one damaged slot costs one entry and the table
  // still opens.
  for (const auto& E : Entries) Found += Table->Find(E.Key) == TFloatPoint{20, 17};
  EXPECT_EQ(Found, 49);
}

}  // namespace
}  // namespace iw
