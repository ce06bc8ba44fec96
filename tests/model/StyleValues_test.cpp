// The value parts of styles: one property's own, inherited and cleared value, and the typed sets
// of assigned properties.
#include "model/styles/StyleValues.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/styles/MindMapStyling.h"

namespace iw {
namespace {

// Stands for a level style: its answer depends on the level asked for.
struct TLevelParent {
  int ValueForLevel(int L) const { return 100 + L; }
};

TEST(StyleValue, OwnInheritedAndClearedValues) {
  using TValue = TStyleValue<int>;
  struct TCase {
    const char* Name;
    bool (*Change)(TValue&);  // the last step's answer: did anything change
    bool Changed;
    bool Assigned;
    int Own;
    int WithParent;  // the effective value under a parent asked for level 3
  };
  const TCase Cases[] = {
      {"a new value inherits", [](TValue&) { return false; }, false, false, 7, 103},
      {"set assigns and stores", [](TValue& V) { return V.Set(5); }, true, true, 5, 5},
      {"set of the value it has only assigns", [](TValue& V) { return V.Set(7); }, true, true, 7, 7},
      {"set again changes nothing",
       [](TValue& V) {
         V.Set(5);
         return V.Set(5);
       },
       false, true, 5, 5},
      {"the own value alone still inherits", [](TValue& V) { return V.SetOwn(5); }, true, false, 5, 103},
      {"clear returns to the parent and keeps the own value",
       [](TValue& V) {
         V.Set(5);
         return V.Clear();
       },
       true, false, 5, 103},
      {"clear of an inherited value changes nothing", [](TValue& V) { return V.Clear(); }, false, false, 7, 103},
      {"assigned again brings the kept value back",
       [](TValue& V) {
         V.Set(5);
         V.Clear();
         return V.SetAssigned(true);
       },
       true, true, 5, 5},
  };
  const TLevelParent Parent;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TValue Value(7);
    EXPECT_EQ(C.Change(Value), C.Changed);
    EXPECT_EQ(Value.IsAssigned(), C.Assigned);
    EXPECT_EQ(Value.Own(), C.Own);
    EXPECT_EQ(Value.Effective(&Parent, &TLevelParent::ValueForLevel, 3), C.WithParent);
    const TLevelParent* NoParent = nullptr;
    EXPECT_EQ(Value.Effective(NoParent, &TLevelParent::ValueForLevel, 3), C.Own) << "without parent, the own value";
  }
}

// The sets number each property as the documents' style dumps and the developer's driver show them.
TEST(StyleAttrs, BitsOfThePropertiesAndSetOperations) {
  using enum TNodeStyleAttr;
  const struct {
    TNodeStyleAttrs Attrs;
    uint32_t Bits;
  } Cases[] = {
      {nsaFillColor, 0x01},   {nsaTextColor, 0x02},  {nsaAlign, 0x04},           {nsaFont, 0x08},
      {nsaStrokeColor, 0x20}, {nsaShape, 0x40},      {nsaBorderWidth, 0x80},     {nsaStrokeStyle, 0x100},
      {nsaMinWidth, 0x200},   {nsaMinHeight, 0x400}, {nsaFont | nsaShape, 0x48},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Bits);
    EXPECT_EQ(C.Attrs.Bits(), C.Bits);
    EXPECT_EQ(TNodeStyleAttrs::FromBits(C.Bits), C.Attrs);
    TNodeStyle Style;
    Style.SetAssignedFlags(C.Attrs);
    EXPECT_EQ(Style.GetAssignedFlags().Bits(), C.Bits);
  }
  EXPECT_EQ(TRelationStyleAttrs(TRelationStyleAttr::rsaColor).Bits(), 0x20u);
  EXPECT_EQ(TMapStyleAttrs(TMapStyleAttr::msaNoteIndicatorColor).Bits(), 0x08u);
  EXPECT_EQ(TTextStyleAttrs(TTextStyleAttr::tsaCallout).Bits(), 0x10u);

  const TNodeStyleAttrs Colours = nsaFillColor | nsaTextColor | nsaStrokeColor;
  EXPECT_TRUE(Colours.Contains(nsaTextColor));
  EXPECT_FALSE(Colours.Contains(nsaFont));
  EXPECT_EQ(Colours - nsaTextColor, nsaFillColor | nsaStrokeColor);
  EXPECT_EQ(Colours & (nsaTextColor | nsaFont), TNodeStyleAttrs(nsaTextColor));
  EXPECT_TRUE(Colours.Overlaps(nsaFont | nsaFillColor));
  EXPECT_FALSE(Colours.Overlaps(nsaFont));
  EXPECT_TRUE(TNodeStyleAttrs().Empty());
}

// Every property is listed once with its own value and assigned state, so that a panel can read
// each the same way.
TEST(StyleAttrs, EachValueListedOnceWithItsAssignedState) {
  using enum TNodeStyleAttr;
  TNodeStyle Style;
  Style.SetFillColor(0x123456);
  Style.SetAssigned(nsaFillColor | nsaMinHeight, true);
  std::vector<TNodeStyleAttr> Listed;
  TNodeStyleAttrs Assigned;
  Style.ForEachValue([&](TNodeStyleAttr Attr, const auto& Value) {
    Listed.push_back(Attr);
    if (Value.IsAssigned()) Assigned = Assigned | Attr;
  });
  EXPECT_EQ(Listed.size(), 10u);
  EXPECT_EQ(Assigned, nsaFillColor | nsaMinHeight);
  EXPECT_EQ(Style.RawFillColor(), 0x123456u);
}

// Copies, merges and clears go through each kind's values table: a property missing from it would
// silently stay behind in every one of them.
TEST(StyleAttrs, EveryPropertyOfEachKindIsInItsTable) {
  const auto Count = [](const auto& Style) {
    int N = 0;
    Style.ForEachValue([&N](auto, const auto&) { ++N; });
    return N;
  };
  TNodeStyle Node;
  TTextStyle Text;
  TRelationStyle Relation;
  TMindMapStyle Map;
  EXPECT_EQ(Count(Node), 10);
  EXPECT_EQ(Count(Text), 5);
  EXPECT_EQ(Count(Relation), 6);
  EXPECT_EQ(Count(Map), 4);

  // The generic surface and a named accessor read the same member, and an assigned copy carries it.
  TNodeStyle Source;
  Source.Change<TNodeStyle::nsaFillColor>(TColor{0x102030});
  Source.Change<TNodeStyle::nsaMinHeight>(12.0);
  Node.Assign(Source);
  EXPECT_EQ(Node.Value<TNodeStyle::nsaFillColor>(), 0x102030u);
  EXPECT_EQ(Node.GetFillColor(), 0x102030u);
  EXPECT_EQ(Node.GetMinHeight(), 12.0);
  TRelationStyle Dashed;
  Dashed.Change<TRelationStyle::rsaLineStyle>(penDashedThin);
  Relation.Merge(Dashed);
  EXPECT_EQ(Relation.Own<TRelationStyle::rsaLineStyle>(), penDashedThin);
  EXPECT_FLOAT_EQ(Relation.GetLineWidth(), DefaultRelationLineWidth(penDashedThin));
}

}  // namespace
}  // namespace iw
