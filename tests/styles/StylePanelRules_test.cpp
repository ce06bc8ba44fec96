// The style panel's decisions: sections per element kind, the width and padding lists and the item
// a value selects, the recent-value segments, alignment segments, Default masks, the minimum-size
// step and text, and when a fill colour derives a stroke colour.
#include "styles/StylePanelRules.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/document/IWMindMaps.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/MindMapStyling.h"

namespace {

using namespace iw;

// Checks what is hidden as well as what is shown, since a row left visible would offer a property
// the selected kind does not have.
TEST(StylePanelLayout, EachKindShowsItsSectionsAndRows) {
  const TStylePanelLayout Topic = StylePanelLayout(etNode);
  EXPECT_TRUE(Topic.Font && Topic.Shape && Topic.ShapeDefaults && Topic.Color && Topic.MinSize && Topic.Image);
  EXPECT_TRUE(Topic.StrokeRow && Topic.TextRow && Topic.StrokeDefault && Topic.PaletteButton);
  EXPECT_FALSE(Topic.Label || Topic.NodeGroup || Topic.Relation);

  const TStylePanelLayout Group = StylePanelLayout(etNodeGroup);
  EXPECT_TRUE(Group.Shape && Group.NodeGroup && Group.Color && Group.StrokeRow);
  // A group has its border and fill rows but none of the Default buttons, and neither text colour
  // nor palette.
  EXPECT_FALSE(Group.ShapeDefaults || Group.TextRow || Group.FillDefault || Group.TextDefault || Group.StrokeDefault ||
               Group.PaletteButton || Group.Font);

  const TStylePanelLayout Text = StylePanelLayout(etText);
  EXPECT_TRUE(Text.Font && Text.Label && Text.Color && Text.TextRow && Text.FillDefault && Text.TextDefault);
  // A free text has no border, so both the shape section and the stroke row are missing.
  EXPECT_FALSE(Text.StrokeRow || Text.Shape || Text.PaletteButton);

  EXPECT_TRUE(StylePanelLayout(etImage).Image);
  EXPECT_FALSE(StylePanelLayout(etImage).Color);
  for (TMindMapElementType T : {etCrossLink, etParentRelation}) {
    TStylePanelLayout Relation;
    Relation.Relation = true;
    // Compares the complete layout, so a relation must show its own section and nothing else.
    // Cross links and parent relations are treated alike.
    EXPECT_EQ(StylePanelLayout(T), Relation);
  }
  // With nothing selected all element sections are hidden, which leaves the room to the map's own
  // section.
  EXPECT_EQ(StylePanelLayout(etNone), TStylePanelLayout());
}

// Both conditions are needed: no element is selected and the map has finished loading.
TEST(StylePanelLayout, MindMapSectionOnlyWithNothingSelectedOnALoadedMap) {
  EXPECT_TRUE(MindMapSectionShown(etNone, true));
  EXPECT_FALSE(MindMapSectionShown(etNone, false)) << "a map still loading shows no section";
  EXPECT_FALSE(MindMapSectionShown(etNode, true));
}

// The width lists hold half units as integers, so the first relation item, 2, is a line width of
// 1. The text divides by two and leaves out a zero fraction: 3 reads "1.5" and 4 reads "2".
TEST(StylePanelWidths, ListsAndTheirTexts) {
  EXPECT_EQ(TopicBorderWidthItems().size(), 11u);
  EXPECT_EQ(GroupBorderWidthItems().size(), 15u);
  EXPECT_EQ(RelationLineWidthItems().size(), 14u);
  EXPECT_EQ(PaddingItems().size(), 17u);
  EXPECT_EQ(RelationLineWidthItems().front(), 2);
  EXPECT_EQ(WidthItemText(3), "1.5");
  EXPECT_EQ(WidthItemText(4), "2");
  EXPECT_EQ(WidthItemText(0), "0");
}

TEST(StylePanelWidths, AValueSelectsTheFirstItemAtLeastAsLarge) {
  struct TCase {
    const char* Name;
    // A span does not own its items, so the lists must outlive the table of cases.
    std::span<const int> Items;
    double Value;
    // 2 for the widths, which are listed in halves, and 1 for the padding, which is listed as it
    // is. The width slightly above 1.5 must still find item 3, so the comparison needs a small
    // tolerance.
    int Divisor;
    int Expected;
  };
  const TCase Cases[] = {
      {"width 1.2 shows 1.5", TopicBorderWidthItems(), 1.2, 2, 3},
      {"width 9 shows the last, 7", TopicBorderWidthItems(), 9, 2, 10},
      {"exact width", TopicBorderWidthItems(), 4, 2, 7},
      {"width read back a hair above 1.5", TopicBorderWidthItems(), 1.5000000001, 2, 3},
      {"padding 5 shows 6", PaddingItems(), 5, 1, 9},
      {"padding below the list", PaddingItems(), -9, 1, 0},
      {"line width 0.5 shows 1", RelationLineWidthItems(), 0.5, 2, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(ItemIndexForValue(C.Items, C.Value, C.Divisor), C.Expected);
  }
}

// Writing a value returns the segment to press. A value without a segment replaces the one in the
// last slot, 3, and stays there until another unlisted value comes. Repeating the previous value
// returns -1, which tells the caller that there is nothing to update.
TEST(StylePanelSegments, AnAbsentValueTakesTheLastSlotAndStaysThere) {
  TRecentSegments Shapes(TopicShapeSegmentValues());
  EXPECT_EQ(Shapes.Value(3), sbsRoundRect);
  EXPECT_EQ(Shapes.Write(sbsCircle), 3);
  EXPECT_EQ(Shapes.Value(3), sbsCircle);
  EXPECT_EQ(Shapes.Write(sbsCircle), -1) << "the value written last writes nothing";
  EXPECT_EQ(Shapes.Write(sbsHalfRound), 0);
  EXPECT_EQ(Shapes.Value(3), sbsCircle) << "a listed value leaves the slot alone";
  EXPECT_EQ(Shapes.Write(sbsCloud), 3);
  EXPECT_EQ(Shapes.Value(3), sbsCloud);

  // Reset exchanges the whole list, so the cloud put into slot 3 for topics must not survive among
  // the group shapes.
  Shapes.Reset(GroupShapeSegmentValues());
  EXPECT_EQ(Shapes.Value(3), ngbCloudHull);
  EXPECT_EQ(Shapes.Write(ngbHull), 2) << "relabelling forgets the last value";
  // After Forget the same value counts as new, so the second write gives segment 2 again instead
  // of -1.
  Shapes.Forget();
  EXPECT_EQ(Shapes.Write(ngbHull), 2);
}

// Segment and alignment must convert both ways without loss. With no segment down, index -1, the
// alignment is centred.
TEST(StylePanelSegments, AlignmentSegmentsAndNoneDown) {
  const TStyleTextAlign Expected[] = {staAuto, staLeft, staCenter, staRight};
  for (int S = 0; S < 4; ++S) {
    EXPECT_EQ(AlignOfSegment(S), Expected[S]);
    EXPECT_EQ(SegmentOfAlign(Expected[S]), S);
  }
  EXPECT_EQ(AlignOfSegment(-1), staCenter);
}

TEST(StylePanelDefaults, MasksAreTheAssignedBitsOfTheirValues) {
  EXPECT_EQ(StyleDefaultButtons().size(), 21u);
  // One mask per element kind. An empty mask means that the button leaves that kind alone.
  struct TCase {
    const char* Name;
    TNodeStyleAttrs Node;
    TTextStyleAttrs Text;
    TRelationStyleAttrs Relation;
  };
  // Each kind names its own property and nothing of the others': a mixed selection must not lose a
  // relation's arrow to the font button because both sit on bit 3 of their kinds.
  const TCase Element[] = {
      {"DefaultFontBtn", TNodeStyleAttr::nsaFont, TTextStyleAttr::tsaFont, {}},
      {"DefaultFillColorBtn", TNodeStyleAttr::nsaFillColor, TTextStyleAttr::tsaFillColor, {}},
      {"DefaultBorderWidthBtn", TNodeStyleAttr::nsaBorderWidth, {}, {}},
      {"DefaultMinHeightBtn", TNodeStyleAttr::nsaMinHeight, {}, {}},
      {"DefaultCallOutBtn", {}, TTextStyleAttr::tsaCallout, {}},
      {"DefaultPathStyleBtn", {}, {}, TRelationStyleAttr::rsaPathStyle},
      {"DefaultLineColorBtn", {}, {}, TRelationStyleAttr::rsaColor},
  };
  for (const TCase& C : Element) {
    SCOPED_TRACE(C.Name);
    const TStyleDefaultButton* B = FindStyleDefaultButton(C.Name);
    // A wrong name gives a null pointer, so the test stops here before using it.
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(B->Element.Node, C.Node);
    EXPECT_EQ(B->Element.Text, C.Text);
    EXPECT_EQ(B->Element.Relation, C.Relation);
    // An element button carries no map attributes, and its target says that the masks apply to the
    // selected elements' styles.
    EXPECT_TRUE(B->Map.Empty());
    EXPECT_EQ(B->Target, TStyleDefaultTarget::dtElementStyle);
  }
  const TStyleDefaultButton* Bk = FindStyleDefaultButton("DefaultBkGndColorBtn");
  ASSERT_NE(Bk, nullptr);
  // The background belongs to the map, so this button has another target and uses the Map mask.
  EXPECT_EQ(Bk->Target, TStyleDefaultTarget::dtMapStyleOptions);
  EXPECT_EQ(Bk->Map, TMapStyleAttrs(TMapStyleAttr::msaBackgroundColor));
  EXPECT_EQ(FindStyleDefaultButton("NoSuchBtn"), nullptr);
}

// The step goes to the next multiple of ten strictly above the natural size: 57 gives 60, but 60
// already gives 70. The result is limited to MaxMinSize.
TEST(StylePanelMinSize, StepAboveTheNaturalSizeAndTexts) {
  EXPECT_EQ(MinSizeAbove(57), 60);
  EXPECT_EQ(MinSizeAbove(60), 70);
  EXPECT_EQ(MinSizeAbove(0), 10);
  EXPECT_EQ(MinSizeAbove(5000), MaxMinSize);
  EXPECT_EQ(ParseMinSize("120"), 120);
  // Zero is a valid entry and differs from the empty result that marks unusable text.
  EXPECT_EQ(ParseMinSize("0"), 0);
  // Only plain digits are accepted, so signs, spaces, fractions and trailing letters are refused,
  // and so is a number of five digits.
  for (const char* Bad : {"", "-5", "12a", " 12", "12345", "1.5"}) {
    SCOPED_TRACE(Bad);
    EXPECT_EQ(ParseMinSize(Bad), std::nullopt);
  }
}

// A palette scheme the test fills itself.
class TTestPalette : public TPalettizedColorScheme {
 public:
  std::string GetKey() const override { return "test"; }
  void Add(TColor Fill, TColor Stroke) { AddColors(Fill, Stroke); }

 protected:
  // Left empty so that the palette starts without entries, which the first check below relies on.
  void InitPalette() override {}
};

// A chosen fill brings a matching stroke only for topics and groups, and only when the second
// argument allows it.
TEST(StylePanelColors, DerivedStrokeAndPalette) {
  EXPECT_TRUE(DerivesStrokeColor(etNode, true));
  EXPECT_TRUE(DerivesStrokeColor(etNodeGroup, true));
  EXPECT_FALSE(DerivesStrokeColor(etText, true)) << "a free text changes only its fill";
  EXPECT_FALSE(DerivesStrokeColor(etNode, false));

  TTestPalette Palette;
  EXPECT_FALSE(PaletteUsable(&Palette)) << "no entries";
  Palette.Add(0x112233, 0x445566);
  EXPECT_TRUE(PaletteUsable(&Palette));
  // The entries are still there, so this shows that a level-based scheme is refused for its kind
  // and not for lack of colours.
  Palette.LevelBased = true;
  EXPECT_FALSE(PaletteUsable(&Palette));
  // The function accepts a null pointer, so callers need not check for a missing scheme first.
  EXPECT_FALSE(PaletteUsable(nullptr));
  // Captions count from one while indexes count from zero.
  EXPECT_EQ(PaletteItemCaption(2), "Palette color 3");
}

}  // namespace
