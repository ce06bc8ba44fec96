// Element styles, level styles, map styles and the group-border style.
#include "model/styles/MindMapStyling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace iw {
namespace {

// Counts the change reports of a style.
struct TChangeCounter {
  int Count = 0;
  // The handler keeps this counter's address, so the counter must stay in place for as long as the
  // style can report. It also replaces a handler that was set before.
  void Watch(TElementStyle& Style) {
    Style.OnChange = [this](TElementStyle&) { ++Count; };
  }
};

// A sheet copy with three topic levels, the map customisation on it, and an element style: the
// chain every topic resolves through.
struct TStyleChain {
  // The order of these three members matters: each one is built with a pointer into the one before
  // it, so moving Element ahead of Map would read a map style that does not exist yet.
  TLeveledMindMapStyle Sheet;
  TMindMapStyle Map{&Sheet};
  TNodeStyle Element{&Map.GetNodeStyle()};

  TStyleChain() {
    TLeveledNodeStyle& Levels = Sheet.GetNodeStyle();
    // A new leveled style has one level, so the count is raised before levels 1 and 2 are touched.
    Levels.SetLevelCount(3);
    for (int I = 0; I < 3; ++I) {
      Levels.GetLevelStyle(I).SetFillColor(0x100 + static_cast<TColor>(I));
      Levels.GetLevelStyle(I).SetAssigned(TNodeStyleAttr::nsaFillColor, true);
      // The shape gets no assigned bit here, yet the cases below expect it to come through. The
      // sheet is the end of the chain, so its stored value is used even when it is not marked as
      // assigned.
      Levels.GetLevelStyle(I).SetBorderStyle(I == 2 ? sbsEllipse : sbsRoundRect);
    }
  }
};

TEST(StyleResolution, ThreeLayersWithTheLastLevelStandingForDeeperOnes) {
  struct TCase {
    const char* Name;
    int Level;
    bool MapAssigns;
    bool ElementAssigns;
    TColor Fill;
    TNodeBorderStyle Shape;
  };
  // Each attribute is resolved on its own. In the last case the element supplies the fill 0xBB,
  // while the shape still comes from the sheet: level 5 is beyond the three levels, so level 2
  // answers with the ellipse.
  const TCase Cases[] = {
      {"sheet level 0", 0, false, false, 0x100, sbsRoundRect},
      {"sheet level 1", 1, false, false, 0x101, sbsRoundRect},
      {"sheet level 2", 2, false, false, 0x102, sbsEllipse},
      {"level 7 takes the deepest level", 7, false, false, 0x102, sbsEllipse},
      {"map style wins over the sheet", 1, true, false, 0xAA, sbsRoundRect},
      {"element wins over the map", 5, true, true, 0xBB, sbsEllipse},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TStyleChain Chain;
    // The level belongs to the element, and it selects which level style of the sheet is asked at
    // the end of the chain.
    Chain.Element.SetLevel(C.Level);
    if (C.MapAssigns) {
      Chain.Map.GetNodeStyle().SetFillColor(0xAA);
      // Value and assigned bit are set in separate calls. The bit is what lets the map's colour
      // win over the one from the sheet.
      Chain.Map.GetNodeStyle().SetAssigned(TNodeStyleAttr::nsaFillColor, true);
    }
    if (C.ElementAssigns) {
      Chain.Element.SetFillColor(0xBB);
      Chain.Element.SetAssigned(TNodeStyleAttr::nsaFillColor, true);
    }
    EXPECT_EQ(Chain.Element.GetFillColor(), C.Fill);
    EXPECT_EQ(Chain.Element.GetBorderStyle(), C.Shape);
    EXPECT_TRUE(Chain.Element.IsDefined(TNodeStyleAttr::nsaFillColor));
    // IsDefined looks along the whole chain and holds in each case because the sheet assigns a
    // fill. IsAssigned asks about the element's own bit only.
    EXPECT_EQ(Chain.Element.IsAssigned(TNodeStyleAttr::nsaFillColor), C.ElementAssigns);
  }
}

TEST(StyleResolution, BorderWidthDefaultsByLevelAndMinimumSizesAreNeverInherited) {
  TNodeStyle Free;
  const std::pair<int, double> Defaults[] = {{0, 2.5}, {1, 1.5}, {5, 1.0}};
  for (auto [Level, Width] : Defaults) {
    Free.SetLevel(Level);
    EXPECT_EQ(Free.GetBorderWidth(), Width) << Level;
  }
  // An explicit zero is a real width. The style is still at level 5 from the loop, where the
  // default would be 1.0.
  Free.ChangeBorderWidth(0);
  EXPECT_EQ(Free.GetBorderWidth(), 0);

  // Under a one-level sheet a level-7 topic still reads level 0's unassigned default, 2.5.
  TLeveledMindMapStyle Sheet;
  TNodeStyle Element(&Sheet.GetNodeStyle());
  Element.SetLevel(7);
  // The default is picked by the level style that answers, not by the element asking. Going by the
  // element's own level 7 would give 1.0.
  EXPECT_EQ(Element.GetBorderWidth(), 2.5);

  TNodeStyle Parent;
  Parent.ChangeMinWidth(150);
  TNodeStyle Child(&Parent);
  // The parent's 150 does not pass down, yet IsDefined is true for the child, so it cannot be used
  // to tell whether the child has a minimum of its own.
  EXPECT_EQ(Child.GetMinWidth(), 0);
  EXPECT_TRUE(Child.IsDefined(TNodeStyleAttr::nsaMinWidth));
}

TEST(StyleChanges, ValueEqualToTheInheritedOneReturnsToInheritanceOnlyWhenAssigned) {
  TRelationStyle Parent;
  Parent.SetLineStyle(penDouble);
  TRelationStyle Style(&Parent);
  // The first change assigns the value although it equals the parent's, because nothing was
  // assigned yet. The second finds the bit set and the value equal to the inherited one, so it
  // clears the bit.
  Style.ChangeLineStyle(penDouble);
  EXPECT_TRUE(Style.IsAssigned(TRelationStyleAttr::rsaLineStyle));
  Style.ChangeLineStyle(penDouble);
  EXPECT_FALSE(Style.IsAssigned(TRelationStyleAttr::rsaLineStyle));

  TNodeStyle NodeParent;
  TNodeStyle Node(&NodeParent);
  Node.ChangeAlign(staLeft);
  // staAuto is what the untouched parent yields, so choosing it after staLeft takes one step back
  // to inheritance.
  Node.ChangeAlign(staAuto);
  EXPECT_FALSE(Node.IsAssigned(TNodeStyleAttr::nsaAlign));
  EXPECT_EQ(Node.GetAlign(), staAuto);

  // Without a parent there is nothing to return to: the value stays assigned.
  TNodeStyle Orphan;
  Orphan.ChangeBorderStyle(sbsCloud);
  Orphan.ChangeBorderStyle(sbsCloud);
  EXPECT_TRUE(Orphan.IsAssigned(TNodeStyleAttr::nsaShape));
}

TEST(StyleChanges, AssignedBitsAndTheirClearing) {
  struct TCase {
    const char* Name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*Change)(TNodeStyle&);
    TNodeStyleAttrs Assigned;
  };
  const TCase Cases[] = {
      {"border width of a box-less topic brings the box back",
       [](TNodeStyle& S) {
         S.SetBorderStyle(sbsNone);
         // A border width above zero would have no visible effect without a box, so the shape is
         // changed too and both bits are set. The check after the loop shows that the new shape is
         // sbsRoundRect.
         S.ChangeBorderWidth(2);
       },
       TNodeStyleAttr::nsaBorderWidth | TNodeStyleAttr::nsaShape},
      {"zero border width keeps the shape", [](TNodeStyle& S) { S.ChangeBorderWidth(0); },
       TNodeStyleAttr::nsaBorderWidth},
      {"minimum width", [](TNodeStyle& S) { S.ChangeMinWidth(40); }, TNodeStyleAttr::nsaMinWidth},
      {"minimum width 0 clears the bit",
       [](TNodeStyle& S) {
         S.ChangeMinWidth(40);
         // Zero stands for no minimum, so it removes the bit instead of storing an assigned 0.
         // Border width differs: there zero is kept as an assigned value.
         S.ChangeMinWidth(0);
       },
       {}},
      {"minimum height", [](TNodeStyle& S) { S.ChangeMinHeight(30); }, TNodeStyleAttr::nsaMinHeight},
      {"stroke style", [](TNodeStyle& S) { S.ChangeStrokeStyle(bssDashM); }, TNodeStyleAttr::nsaStrokeStyle},
      {"palette change clears the colour bits",
       [](TNodeStyle& S) {
         S.SetAssignedFlags(TNodeStyleAttr::nsaFillColor | TNodeStyleAttr::nsaTextColor |
                            TNodeStyleAttr::nsaStrokeColor | TNodeStyleAttr::nsaStrokeStyle | TNodeStyleAttr::nsaFont);
         // The stroke style bit goes together with the three colour bits; only the font bit is
         // left.
         S.ClearColorValues();
       },
       TNodeStyleAttr::nsaFont},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TNodeStyle Style;
    C.Change(Style);
    EXPECT_EQ(Style.GetAssignedFlags(), C.Assigned);
  }
  TNodeStyle Shape;
  Shape.SetBorderStyle(sbsNone);
  Shape.ChangeBorderWidth(2);
  EXPECT_EQ(Shape.GetBorderStyle(), sbsRoundRect);

  TRelationStyle Relation;
  const auto Bit9 = TRelationStyleAttrs::FromBits(1u << 9);
  EXPECT_FALSE(Relation.IsAssigned(Bit9));
  // Bit 9 is not taken into the flags, so a stray bit cannot make a relation style look
  // customised.
  Relation.SetAssigned(Bit9, true);
  EXPECT_TRUE(Relation.GetAssignedFlags().Empty());
}

TEST(StyleChanges, FontStyleAndSizeAgainstTheInheritedFont) {
  TNodeStyle Style;
  // The last two arguments are the inherited styles and size. Bold differs from the empty
  // inherited set, so the font becomes assigned, and size 10 gives scale 1.0. Switching bold off
  // makes the font equal to the inherited one again, and the bit is cleared.
  Style.ChangeFontStyle(TFontStyle::fsBold, true, {}, 10);
  EXPECT_TRUE(Style.IsAssigned(TNodeStyleAttr::nsaFont));
  EXPECT_EQ(Style.GetFontStyles(), TFontStyle::fsBold);
  EXPECT_FLOAT_EQ(Style.GetFontScale(), 1.0f);
  Style.ChangeFontStyle(TFontStyle::fsBold, false, {}, 10);
  EXPECT_FALSE(Style.IsAssigned(TNodeStyleAttr::nsaFont));

  TTextStyle Text;
  // Styles and size share one bit, so a change of size must also store the inherited styles;
  // otherwise italic would be lost once the font is assigned. Returning to size 10 clears the bit.
  Text.ChangeFontSize(TFontStyle::fsItalic, 14, 10);
  EXPECT_TRUE(Text.IsAssigned(TTextStyleAttr::tsaFont));
  EXPECT_EQ(Text.GetFontStyles(), TFontStyle::fsItalic);
  EXPECT_EQ(Text.GetFontSize(), 14);
  Text.ChangeFontSize(TFontStyle::fsItalic, 10, 10);
  EXPECT_FALSE(Text.IsAssigned(TTextStyleAttr::tsaFont));
}

TEST(StyleFontScale, ClampedAndRoundedHalfToEven) {
  struct TCase {
    double Size;
    float Scale;
    int Shown;
  };
  // The scale is the size divided by 10, held between 0.2 and 5: 70 gives 7, cut to 5 and shown as
  // 50. Halves go to the even number, so 12.5 shows 12 and 13.5 shows 14. 14.5 shows 15 because
  // 1.45 as a single lies just above the half. Multiplying in single precision would lose that
  // difference and give 14.
  const TCase Cases[] = {
      {12, 1.2f, 12},  {70, 5.0f, 50},    {1, 0.2f, 2},      {50, 5.0f, 50},
      {2.5, 0.25f, 2}, {12.5, 1.25f, 12}, {13.5, 1.35f, 14}, {14.5, 1.45f, 15},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Size);
    TNodeStyle Node;
    Node.SetFontSize(C.Size);
    EXPECT_FLOAT_EQ(Node.RawFontScale(), C.Scale);
    EXPECT_EQ(Node.GetFontSize(), C.Shown);
    TTextStyle Text;
    Text.SetFontSize(C.Size);
    EXPECT_EQ(Text.GetFontSize(), C.Shown);
  }
  TNodeStyle Style;
  Style.SetFontScale(7);
  EXPECT_FLOAT_EQ(Style.RawFontScale(), 5.0f);
  Style.SetFontScale(0.1f);
  EXPECT_FLOAT_EQ(Style.RawFontScale(), 0.2f);
  EXPECT_EQ(FontScaleToSize(0.25f), 2);
  EXPECT_EQ(FontScaleToSize(0.75f), 8);
  // A scale is a single: 0.35 is stored just below the half and gives 3.
  EXPECT_EQ(FontScaleToSize(0.35f), 3);
}

TEST(StyleEvents, RawSettersReportOnlyDifferencesAndBracketsReportOnce) {
  TNodeStyle Style;
  TChangeCounter Counter;
  Counter.Watch(Style);
  // clDefault is the fill of a new style, so nothing changes and nothing is reported.
  Style.SetFillColor(clDefault);
  EXPECT_EQ(Counter.Count, 0);
  Style.SetFillColor(0x123456);
  EXPECT_EQ(Counter.Count, 1);
  Style.BeginUpdate();
  Style.SetTextColor(1);
  Style.BeginUpdate();
  Style.SetAlign(staRight);
  // Only the outermost EndUpdate reports. The inner one leaves the count at 1, and the outer one
  // then sends a single report for both changes.
  Style.EndUpdate();
  EXPECT_EQ(Counter.Count, 1);
  Style.EndUpdate();
  EXPECT_EQ(Counter.Count, 2);
  Style.Clear();
  EXPECT_EQ(Counter.Count, 3);

  // A relation style is cleared silently.
  TRelationStyle Relation;
  TChangeCounter RelationCounter;
  RelationCounter.Watch(Relation);
  Relation.SetLineWidth(4);
  Relation.Clear();
  // The one report comes from SetLineWidth; Clear adds none.
  EXPECT_EQ(RelationCounter.Count, 1);
  EXPECT_EQ(Relation.RawLineWidth(), 0);
}

TEST(StyleCopies, AssignTakesEffectiveValuesAndMergeOnlyAssignedOnes) {
  TNodeStyle Parent;
  Parent.SetFillColor(0x111111);
  TNodeStyle Source(&Parent);
  Source.SetLevel(1);
  Source.SetStrokeColor(0x222222);
  Source.SetAssigned(TNodeStyleAttr::nsaStrokeColor, true);

  TNodeStyle Copy;
  // Assign stores the colour that Source shows, here its parent's fill, but copies only Source's
  // own bits. The copy therefore holds 0x111111 as a raw value without counting it as assigned.
  Copy.Assign(Source);
  EXPECT_EQ(Copy.GetAssignedFlags(), TNodeStyleAttr::nsaStrokeColor);
  EXPECT_EQ(Copy.RawFillColor(), 0x111111u);
  EXPECT_EQ(Copy.GetStrokeColor(), 0x222222u);

  TNodeStyle Target;
  Target.SetFillColor(0x333333);
  Target.SetAssigned(TNodeStyleAttr::nsaFillColor, true);
  // Source shows a fill as well, but only through its parent, so Merge leaves the target's
  // 0x333333 alone and adds just the assigned stroke colour.
  Target.Merge(Source);
  EXPECT_EQ(Target.GetAssignedFlags(), TNodeStyleAttr::nsaStrokeColor | TNodeStyleAttr::nsaFillColor);
  EXPECT_EQ(Target.GetFillColor(), 0x333333u);
  EXPECT_EQ(Target.GetStrokeColor(), 0x222222u);
}

TEST(RelationStyles, DefaultWidthsAndCrossLinkDerivation) {
  // With no width set, the line style decides the default width.
  const std::pair<TRelationLineStyle, float> Widths[] = {
      {penDouble, 4.5f},     {penDashedDouble, 4.5f}, {penSolidThin, 1.7f}, {penTapered, 1.7f},
      {penDashedThin, 2.2f}, {penCable, 3.0f},        {penWideCable, 3.0f}, {penAutoTapered, 1.7f},
  };
  for (auto [Line, Width] : Widths) {
    TRelationStyle Style;
    Style.SetLineStyle(Line);
    EXPECT_FLOAT_EQ(Style.GetLineWidth(), Width) << int(Line);
  }
  TRelationStyle Tapered;
  Tapered.InitCrossLinkStyle(penTapered, true);
  EXPECT_EQ(Tapered.GetLineStyle(), penWideCable);
  EXPECT_EQ(Tapered.GetTargetArrow(), rasSingleArrow);
  TRelationStyle Double;
  Double.InitCrossLinkStyle(penDouble, true);
  EXPECT_EQ(Double.GetLineStyle(), penDashedDouble);
  EXPECT_EQ(Double.GetTargetArrow(), rasOpenArrow);
  // The derived look is stored without assigned bits, so it does not count as a customisation.
  EXPECT_TRUE(Double.GetAssignedFlags().Empty());

  TRelationStyle Level;
  // The relation takes the level above the child's, and not less than 0: child level 4 gives 3,
  // while 0 and 1 both give 0.
  const std::pair<int, int> ChildLevels[] = {{0, 0}, {1, 0}, {4, 3}};
  for (auto [Child, Expected] : ChildLevels) {
    Level.SetChildLevel(Child);
    EXPECT_EQ(Level.GetLevel(), Expected);
  }
}

TEST(LevelStyles, CountDeleteAndAssign) {
  TLeveledNodeStyle Levels;
  TChangeCounter Counter;
  Counter.Watch(Levels);
  // A count of 0 is treated as 1, which is already the count of a new style, so neither call
  // reports a change.
  Levels.SetLevelCount(0);
  Levels.SetLevelCount(1);
  EXPECT_EQ(Counter.Count, 0);
  Levels.SetLevelCount(3);
  EXPECT_EQ(Counter.Count, 1);
  // Compares addresses: a level past the end gets the deepest level style itself, not a copy.
  EXPECT_EQ(&Levels.GetStyleForLevel(7), &Levels.GetLevelStyle(2));
  EXPECT_EQ(Levels.GetLevelStyle(2).GetLevel(), 2);

  TLeveledNodeStyle Two;
  Two.SetLevelCount(2);
  Two.GetLevelStyle(1).SetFillColor(0x777777);
  Two.GetLevelStyle(1).SetAssigned(TNodeStyleAttr::nsaFillColor, true);
  // The level behind the deleted one moves up with its values and is renumbered, so the old level
  // 1 now reports level 0. The last remaining level cannot be deleted.
  EXPECT_TRUE(Two.DeleteLevel(0));
  EXPECT_EQ(Two.GetLevelCount(), 1);
  EXPECT_EQ(Two.GetLevelStyle(0).GetFillColor(), 0x777777u);
  EXPECT_EQ(Two.GetLevelStyle(0).GetLevel(), 0);
  EXPECT_FALSE(Two.DeleteLevel(0));

  TLeveledNodeStyle One;
  One.Assign(Levels);
  // Assign takes over the number of levels too, growing this style from one to three.
  EXPECT_EQ(One.GetLevelCount(), 3);
}

TEST(MapStyles, OptionsResolveFromMapToSheetAndNodeChangesArePending) {
  TLeveledMindMapStyle Sheet;
  TMindMapStyle Map(&Sheet);
  Sheet.SetCheckboxColor(clNone);
  Sheet.SetAssigned(TMapStyleAttr::msaCheckboxColor, true);
  // clNone means the default colour even when it is marked as assigned; only a real colour on the
  // sheet ends the default.
  EXPECT_TRUE(Map.UsesDefaultCheckboxColor());
  Sheet.SetCheckboxColor(0x00FF00);
  EXPECT_FALSE(Map.UsesDefaultCheckboxColor());
  EXPECT_EQ(Map.GetCheckboxColor(), 0x00FF00u);
  Map.SetCheckboxColor(0xFF);
  Map.SetAssigned(TMapStyleAttr::msaCheckboxColor, true);
  EXPECT_EQ(Map.GetCheckboxColor(), 0xFFu);
  // The two indicator colours are independent: setting the check box colour leaves the note
  // indicator at its default.
  EXPECT_TRUE(Map.UsesDefaultNoteIndicatorColor());

  // The cross-link look follows the hierarchical line style of level 0.
  TLeveledMindMapStyle Thin;
  Thin.GetRelationStyle().GetLevelStyle(0).SetLineStyle(penSolidThin);
  TMindMapStyle OnThin(&Thin);
  EXPECT_EQ(OnThin.GetCrossLinkStyle().RawLineStyle(), penDashedThin);
  EXPECT_EQ(OnThin.GetCrossLinkStyle().RawTargetArrow(), rasSingleArrow);

  std::vector<std::string> Events;
  Map.OnChange = [&](TElementStyle&) { Events.push_back("change"); };
  Map.OnNodeStyleChange = [&](TNodeStyleBase&) { Events.push_back("node"); };
  // Inside the bracket, changes to the nested node style are held back as well. Both colours
  // together end in one general report followed by one for the node style.
  Map.BeginUpdate();
  Map.GetNodeStyle().SetFillColor(0x1);
  Map.GetNodeStyle().SetTextColor(0x2);
  EXPECT_TRUE(Events.empty());
  Map.EndUpdate();
  EXPECT_EQ(Events, (std::vector<std::string>{"change", "node"}));
}

TEST(GroupStyles, PaddingRangeAndVisibility) {
  TNodeGroupStyle Style;
  EXPECT_EQ(Style.GetPadding(), 4);
  Style.SetPadding(-10);
  // Padding is held between -4 and 20, so -10 becomes -4 and 25 becomes 20.
  EXPECT_EQ(Style.GetPadding(), -4);
  Style.SetPadding(25);
  EXPECT_EQ(Style.GetPadding(), 20);
  Style.SetFillColor(clNone);
  Style.SetStrokeColor(clNone);
  EXPECT_TRUE(Style.IsInvisible());
  Style.SetStrokeColor(0xFF);
  // The fill is still clNone here, so a border of zero width leaves nothing to draw although it
  // has a colour. A width of 4 makes the group visible again.
  Style.SetBorderWidth(0);
  EXPECT_TRUE(Style.IsInvisible());
  Style.SetBorderWidth(4);
  EXPECT_FALSE(Style.IsInvisible());
  // No call marked a value as assigned, so for a group style the plain setters are enough.
  EXPECT_TRUE(Style.HasAssignedValues());
}

}  // namespace
}  // namespace iw
