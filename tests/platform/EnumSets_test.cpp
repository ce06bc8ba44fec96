// Sets of enumeration values: the set operations and the stored word in both directions.
#include "platform/EnumSets.h"

#include <gtest/gtest.h>

using namespace iw;

namespace {

// Gaps in the numbering, as stored flag words have them; the last value sits on the top bit.
enum class TItem : uint8_t { A = 0, B = 1, C = 4, D = 7, Top = 63 };
using TItems = TEnumSet<TItem>;

}  // namespace

TEST(EnumSets, SetOperations) {
  const TItems AB{TItem::A, TItem::B}, BC{TItem::B, TItem::C};
  EXPECT_EQ(AB | BC, (TItems{TItem::A, TItem::B, TItem::C}));
  EXPECT_EQ(AB & BC, TItems{TItem::B});
  EXPECT_EQ(AB - BC, TItems{TItem::A});
  EXPECT_EQ(AB ^ BC, (TItems{TItem::A, TItem::C}));
  EXPECT_TRUE(AB.Overlaps(BC));
  EXPECT_FALSE(AB.Overlaps(TItems{TItem::D}));
  EXPECT_TRUE((AB - AB).Empty());
  // A set tests like the flag word it replaces: true when not empty.
  EXPECT_TRUE(AB & BC);
  EXPECT_FALSE(AB & TItems{TItem::D});

  TItems S;
  EXPECT_TRUE(S.Empty());
  S.Include(TItem::D).Include(TItem::Top).Include(TItem::D);
  EXPECT_TRUE(S.Contains(TItem::D));
  EXPECT_TRUE(S.Contains(TItem::Top));
  EXPECT_FALSE(S.Contains(TItem::A));
  S.Exclude(TItem::D).Exclude(TItem::A);
  EXPECT_EQ(S, TItems{TItem::Top});
}

TEST(EnumSets, StoredWordRoundTrip) {
  EXPECT_EQ((TItems{TItem::A, TItem::C, TItem::D}).Bits(), 0x91u);
  EXPECT_EQ(TItems{TItem::Top}.Bits(), uint64_t(1) << 63);
  EXPECT_EQ(TItems::FromBits(0x12), (TItems{TItem::B, TItem::C}));
  // Bits no value stands for survive the trip, so a word read from a file is written back as read.
  for (uint64_t Word : {uint64_t(0), uint64_t(0x2C), uint64_t(0xFFFF), ~uint64_t(0)}) {
    SCOPED_TRACE(Word);
    EXPECT_EQ(TItems::FromBits(Word).Bits(), Word);
  }
}
