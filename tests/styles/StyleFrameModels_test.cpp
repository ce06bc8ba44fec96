// The style frames' mapping without a display: what a loaded style shows, what saving writes back,
// the Custom checks a change of value sets, level-only mode and the rounding of the scales.
#include "styles/StyleFrameModels.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace iw {
namespace {

using NA = TNodeStyleAttr;
using TA = TTextStyleAttr;
using RA = TRelationStyleAttr;

// Counts what a model reports.
template <class TModel>
struct TReports {
  // The handlers hold a pointer to this object, so it must not be copied or moved while the model
  // can still report. The generic parameter lets one template serve all three models, whose
  // attribute types differ.
  explicit TReports(TModel& M) {
    M.OnChange = [this] { ++Changes; };
    M.OnCheckChanged = [this](auto) { ++CheckChanges; };
  }
  int Changes = 0;
  int CheckChanges = 0;
};

// For each of the three kinds a child without own values is loaded and saved. The frame must
// display what the parent provides, yet leave the boxes unchecked, because a checked box would
// turn an inherited value into an assigned one.
TEST(StyleFrameModels, AStyleWithoutOwnValuesShowsItsParentAndSavesNothing) {
  {
    TNodeStyle Parent;
    Parent.SetAssignedFlags(NA::nsaShape | NA::nsaFillColor | NA::nsaFont | NA::nsaBorderWidth | NA::nsaAlign);
    Parent.SetBorderStyle(sbsEllipse);
    Parent.SetFillColor(0x123456);
    Parent.SetFontScale(1.5f);
    Parent.SetFontStyles(TFontStyle::fsBold | TFontStyle::fsUnderline);
    Parent.SetBorderWidth(3.0);
    Parent.SetAlign(staRight);
    // The child reaches its values through this pointer, so the parent has to be alive for as long
    // as the child is used.
    TNodeStyle Child(&Parent);
    TNodeStyleFrameModel M;
    M.LoadFromStyle(Child);
    EXPECT_TRUE(M.Checked().Empty());
    EXPECT_EQ(M.Values().Shape, sbsEllipse);
    EXPECT_EQ(M.Values().FillColor, 0x123456u);
    // Font sizes are shown in tenths of the scale: 1.5 is size 15.
    EXPECT_EQ(M.Values().Font, (TFrameFont{TFontStyle::fsBold | TFontStyle::fsUnderline, 15}));
    // A topic's border has four positions per unit, so a width of 3.0 stands at 12.
    EXPECT_EQ(M.Values().BorderWidthPosition, 12);
    EXPECT_EQ(M.Values().Align, staRight);
    M.SaveToStyle(Child);
    // With nothing assigned after saving, the child goes on following later changes of its parent.
    EXPECT_TRUE(Child.GetAssignedFlags().Empty());
  }
  {
    TTextStyle Parent;
    Parent.SetAssignedFlags(TA::tsaCallout | TA::tsaTextColor);
    Parent.SetCallout(tcsTapered);
    Parent.SetTextColor(0x0000FF);
    TTextStyle Child(&Parent);
    TTextStyleFrameModel M;
    M.LoadFromStyle(Child);
    EXPECT_TRUE(M.Checked().Empty());
    EXPECT_EQ(M.Values().Callout, tcsTapered);
    EXPECT_EQ(M.Values().TextColor, 0x0000FFu);
    M.SaveToStyle(Child);
    EXPECT_TRUE(Child.GetAssignedFlags().Empty());
  }
  {
    TRelationStyle Parent;
    Parent.SetAssignedFlags(RA::rsaPathStyle | RA::rsaTargetArrow | RA::rsaColor);
    Parent.SetPathStyle(rpsOrtho);
    Parent.SetTargetArrow(rasFilledDiamond);
    Parent.SetColor(0x00FF00);
    TRelationStyle Child(&Parent);
    TRelationStyleFrameModel M;
    M.LoadFromStyle(Child);
    EXPECT_TRUE(M.Checked().Empty());
    EXPECT_EQ(M.Values().PathStyle, rpsOrtho);
    EXPECT_EQ(M.Values().TargetArrow, rasFilledDiamond);
    EXPECT_EQ(M.Values().Color, 0x00FF00u);
    M.SaveToStyle(Child);
    EXPECT_TRUE(Child.GetAssignedFlags().Empty());
  }
}

TEST(StyleFrameModels, DefaultColoursShowAsWhiteOrBlackAndUnchecked) {
  TNodeStyleFrameModel Node;
  // The style is a temporary that is gone after this statement, so the values read below must be
  // the model's own.
  Node.LoadFromStyle(TNodeStyle());
  EXPECT_EQ(Node.Values().FillColor, clWhite);
  EXPECT_EQ(Node.Values().StrokeColor, clBlack);
  EXPECT_EQ(Node.Values().TextColor, clBlack);
  EXPECT_FALSE(Node.Checked().Overlaps(NA::nsaFillColor | NA::nsaStrokeColor | NA::nsaTextColor));

  TTextStyleFrameModel Text;
  Text.LoadFromStyle(TTextStyle());
  EXPECT_EQ(Text.Values().FillColor, clWhite);
  EXPECT_EQ(Text.Values().TextColor, clBlack);
  EXPECT_TRUE(Text.Checked().Empty());

  TRelationStyleFrameModel Relation;
  Relation.LoadFromStyle(TRelationStyle());
  // A relation's unset line colour appears as white, unlike the black of a topic's border.
  EXPECT_EQ(Relation.Values().Color, clWhite);
  EXPECT_TRUE(Relation.Checked().Empty());

  // A fill of none stays none.
  TNodeStyle NoFill;
  // The flag matters: clNone is a chosen value here, not a missing one, and must not be replaced
  // by white. Loading into the same model again also replaces its earlier values.
  NoFill.SetAssignedFlags(NA::nsaFillColor);
  NoFill.SetFillColor(clNone);
  Node.LoadFromStyle(NoFill);
  EXPECT_EQ(Node.Values().FillColor, clNone);
}

// Follows one box through its life: a first change checks it, a second leaves it checked, and
// clearing it drops the assignment but not the stored value.
TEST(StyleFrameModels, ChangingAValueChecksItAndClearingTheCheckKeepsTheRawValue) {
  TNodeStyle Style;
  TNodeStyleFrameModel M;
  TReports R(M);
  M.LoadFromStyle(Style);
  // Filling the frame is no edit, so loading must stay silent even with handlers attached.
  EXPECT_EQ(R.Changes, 0);

  M.SetShape(sbsCloud);
  EXPECT_TRUE(M.IsChecked(NA::nsaShape));
  // The box went from unchecked to checked, so there is one report for the box and one for the
  // value.
  EXPECT_EQ(R.CheckChanges, 1);
  EXPECT_EQ(R.Changes, 1);
  M.SaveToStyle(Style);
  EXPECT_EQ(Style.GetAssignedFlags(), TNodeStyleAttrs(NA::nsaShape));
  EXPECT_EQ(Style.GetBorderStyle(), sbsCloud);

  // A second change of a checked value only reports.
  M.SetShape(sbsDiamond);
  EXPECT_EQ(R.CheckChanges, 1);
  EXPECT_EQ(R.Changes, 2);

  M.SetChecked(NA::nsaShape, false);
  // Clearing a box changes the resulting look and is therefore reported like a change of value.
  EXPECT_EQ(R.Changes, 3);
  M.SaveToStyle(Style);
  EXPECT_FALSE(Style.IsAssigned(NA::nsaShape));
  EXPECT_EQ(Style.RawBorderStyle(), sbsCloud) << "the stored value stays, unused";

  // Unchecking must not disturb what the frame does not edit.
  TNodeStyle Sized;
  // The frame has no control for the minimum width. Saving may thus touch only the flags it edits;
  // replacing the whole set would lose nsaMinWidth.
  Sized.SetAssignedFlags(NA::nsaMinWidth | NA::nsaFillColor);
  Sized.SetMinWidth(80);
  M.LoadFromStyle(Sized);
  M.SetChecked(NA::nsaFillColor, false);
  M.SaveToStyle(Sized);
  EXPECT_EQ(Sized.GetAssignedFlags(), TNodeStyleAttrs(NA::nsaMinWidth));
  EXPECT_EQ(Sized.RawMinWidth(), 80);
}

// The whole set is compared, so a setter that checks a second box by mistake fails as well. Font
// style and size share the one font box, which is why both cases expect nsaFont.
TEST(StyleFrameModels, EveryValueChangeChecksItsOwnBox) {
  struct TCase {
    const char* Name;
    std::function<void(TNodeStyleFrameModel&)> Change;
    TNodeStyleAttr Attr;
  };
  const std::vector<TCase> Cases = {
      {"align", [](auto& M) { M.SetAlign(staLeft); }, NA::nsaAlign},
      {"dash", [](auto& M) { M.SetDash(bssDashM); }, NA::nsaStrokeStyle},
      {"width", [](auto& M) { M.SetBorderWidthPosition(3); }, NA::nsaBorderWidth},
      {"fill", [](auto& M) { M.SetFillColor(0x10); }, NA::nsaFillColor},
      {"stroke", [](auto& M) { M.SetStrokeColor(0x20); }, NA::nsaStrokeColor},
      {"text", [](auto& M) { M.SetTextColor(0x30); }, NA::nsaTextColor},
      {"bold", [](auto& M) { M.SetFontStyle(TFontStyle::fsBold, true); }, NA::nsaFont},
      {"size", [](auto& M) { M.SetFontSize(20); }, NA::nsaFont},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // A new model per case keeps the boxes checked by earlier cases out of the comparison.
    TNodeStyleFrameModel M;
    M.LoadFromStyle(TNodeStyle());
    C.Change(M);
    EXPECT_EQ(M.Checked(), TNodeStyleAttrs(C.Attr));
  }

  TTextStyleFrameModel Text;
  TTextStyle Label;
  // The same style is loaded and saved, so its flags afterwards are exactly the boxes the change
  // checked.
  Text.LoadFromStyle(Label);
  Text.SetCallout(tcsLine);
  Text.SaveToStyle(Label);
  EXPECT_EQ(Label.GetAssignedFlags(), TTextStyleAttrs(TA::tsaCallout));
  EXPECT_EQ(Label.GetCallout(), tcsLine);

  TRelationStyleFrameModel Relation;
  TRelationStyle Line;
  Relation.LoadFromStyle(Line);
  Relation.SetSourceArrow(rasOpenCircle);
  Relation.SetColor(0x0000FF);
  Relation.SaveToStyle(Line);
  // Two changes must add up: the second setter keeps the box the first one checked.
  EXPECT_EQ(Line.GetAssignedFlags(), RA::rsaSourceArrow | RA::rsaColor);
  EXPECT_EQ(Line.GetSourceArrow(), rasOpenCircle);
  EXPECT_EQ(Line.GetColor(), 0x0000FFu);
}

TEST(StyleFrameModels, WhileLoadingChangesOfValuesAssignNothingAndReportNothing) {
  TNodeStyleFrameModel M;
  TReports R(M);
  M.LoadFromStyle(TNodeStyle());
  {
    // The scope marks the model as loading until the block ends, so the mark is cleared on every
    // way out. Controls that fire their change events while being filled then have no effect on
    // the boxes.
    TNodeStyleFrameModel::TLoadingScope Loading(M);
    EXPECT_TRUE(M.Loading());
    M.SetShape(sbsCircle);
    M.SetChecked(NA::nsaFont, true);
  }
  EXPECT_FALSE(M.Loading());
  EXPECT_FALSE(M.IsChecked(NA::nsaShape));
  EXPECT_EQ(R.Changes, 0);
  EXPECT_EQ(R.CheckChanges, 0);
}

// In this mode certain attributes have no check box and count as checked from the start, so they
// are saved even if the loaded style assigns none of them. The mode is set before loading in all
// three blocks.
TEST(StyleFrameModels, LevelOnlyModeAlwaysAssignsItsValues) {
  {
    TNodeStyleFrameModel M;
    // The result tells whether the mode was switched on by this call; a repeated call returns
    // false.
    EXPECT_TRUE(M.SetLevelOnly());
    EXPECT_FALSE(M.SetLevelOnly());
    EXPECT_FALSE(M.HasCheckBox(NA::nsaShape));
    // Only some boxes disappear: width, for one, stays optional and can still be cleared.
    EXPECT_TRUE(M.HasCheckBox(NA::nsaBorderWidth));
    TNodeStyle Style;
    M.LoadFromStyle(Style);
    EXPECT_EQ(M.Checked(), NA::nsaAlign | NA::nsaShape | NA::nsaStrokeStyle);
    M.SetChecked(NA::nsaShape, false);  // no box to clear, but even so
    M.SetFillColor(0x0000FF);
    M.SaveToStyle(Style);
    // The shape is still assigned although its check was cleared above, and the fill joins the
    // three fixed attributes through its own box.
    EXPECT_EQ(Style.GetAssignedFlags(), NA::nsaAlign | NA::nsaShape | NA::nsaStrokeStyle | NA::nsaFillColor);
  }
  {
    TTextStyleFrameModel M;
    M.SetLevelOnly();
    TTextStyle Style;
    M.LoadFromStyle(Style);
    M.SaveToStyle(Style);
    // For labels the fixed attributes are alignment and callout.
    EXPECT_EQ(Style.GetAssignedFlags(), TA::tsaAlign | TA::tsaCallout);
  }
  {
    TRelationStyleFrameModel M;
    M.SetLevelOnly();
    TRelationStyle Style;
    M.LoadFromStyle(Style);
    M.SaveToStyle(Style);
    // For relations they are line style, path style and both arrows, while colour and width stay
    // optional.
    EXPECT_EQ(Style.GetAssignedFlags(), RA::rsaLineStyle | RA::rsaPathStyle | RA::rsaSourceArrow | RA::rsaTargetArrow);
  }
}

// Loading rounds to a position and saving converts that position back, so an assigned value off
// the grid changes even if nobody touches the control. Border widths are in quarters: 2.6 gives
// 10.4, so 10 and 2.5; 0.125 gives 0.5, so 0; 0.375 gives 1.5, so 2 and 0.5. The scale ends at 28,
// which limits 9.0 to 7.0.
TEST(StyleFrameModels, ScalesRoundToTheNearestPositionWithHalvesToEven) {
  struct TCase {
    double Width;
    int Position;
    double Saved;
  };
  for (const TCase& C :
       std::vector<TCase>{{2.5, 10, 2.5}, {2.6, 10, 2.5}, {0.125, 0, 0.0}, {0.375, 2, 0.5}, {9.0, 28, 7.0}}) {
    SCOPED_TRACE(C.Width);
    TNodeStyle Style;
    // Without the flag the box would be unchecked and saving would not write the width back.
    Style.SetAssignedFlags(NA::nsaBorderWidth);
    Style.SetBorderWidth(C.Width);
    TNodeStyleFrameModel M;
    M.LoadFromStyle(Style);
    EXPECT_EQ(M.Values().BorderWidthPosition, C.Position);
    M.SaveToStyle(Style);
    EXPECT_EQ(Style.GetBorderWidth(), C.Saved);
  }

  // Sizes are the scale times ten, kept within 6 to 30: 1.25 gives 12.5 and rounds to 12, 1.35
  // becomes 14, 0.4 is raised to 6 and 4.0 lowered to 30.
  struct TFontCase {
    float Scale;
    int Size;
    float Saved;
  };
  for (const TFontCase& C :
       std::vector<TFontCase>{{1.25f, 12, 1.2f}, {1.35f, 14, 1.4f}, {0.4f, 6, 0.6f}, {4.0f, 30, 3.0f}}) {
    SCOPED_TRACE(C.Scale);
    TTextStyle Style;
    Style.SetAssignedFlags(TA::tsaFont);
    Style.SetFontScale(C.Scale);
    TTextStyleFrameModel M;
    M.LoadFromStyle(Style);
    EXPECT_EQ(M.Values().Font.Size, C.Size);
    M.SaveToStyle(Style);
    // Tenths such as 1.2 have no exact binary form, so the comparison allows for rounding. The
    // quarters above are exact and can be compared strictly.
    EXPECT_FLOAT_EQ(Style.GetFontScale(), C.Saved);
  }

  // A thin line's default width 1.7 shows as position 3 and comes back as 1.5 once checked; the
  // lowest position is 1, so a width of 0 cannot be entered.
  struct TLineCase {
    TRelationLineStyle LineStyle;
    bool Assigned;
    float Width;
    int Position;
    float Saved;
  };
  // Line widths count in halves: 1.7 gives 3.4 and so position 3, which is 1.5. In the first row
  // the stored 0 is not assigned, so the line style's default is shown instead.
  for (const TLineCase& C : std::vector<TLineCase>{{penSolidThin, false, 0, 3, 1.5f}, {penCable, true, 0, 1, 0.5f}}) {
    SCOPED_TRACE(C.Position);
    TRelationStyle Line;
    Line.SetLineStyle(C.LineStyle);
    Line.SetAssignedFlags(C.Assigned ? TRelationStyleAttrs(RA::rsaLineWidth) : TRelationStyleAttrs());
    Line.SetLineWidth(C.Width);
    TRelationStyleFrameModel R;
    R.LoadFromStyle(Line);
    EXPECT_EQ(R.Values().LineWidthPosition, C.Position);
    R.SaveToStyle(Line);
    // Saving must first leave the assignment as it was loaded; only the check set on the next line
    // turns the displayed position into a stored width.
    EXPECT_EQ(Line.IsAssigned(RA::rsaLineWidth), C.Assigned);
    R.SetChecked(RA::rsaLineWidth, true);
    R.SaveToStyle(Line);
    EXPECT_FLOAT_EQ(Line.GetLineWidth(), C.Saved);
  }
}

// A transparent fill is an own value of the style. It has to check the fill box like a chosen
// colour, otherwise an inherited fill would show through again.
TEST(StyleFrameModels, MakeTransparentAssignsAFillOfNone) {
  TNodeStyleFrameModel Node;
  TReports R(Node);
  TNodeStyle Topic;
  Node.LoadFromStyle(Topic);
  Node.MakeTransparent();
  // One report for the value and one for the box, the same as for picking a colour.
  EXPECT_EQ(R.Changes, 1);
  EXPECT_EQ(R.CheckChanges, 1);
  Node.SaveToStyle(Topic);
  EXPECT_TRUE(Topic.IsAssigned(NA::nsaFillColor));
  EXPECT_EQ(Topic.GetFillColor(), clNone);

  TTextStyleFrameModel Text;
  TTextStyle Label;
  Text.LoadFromStyle(Label);
  Text.MakeTransparent();
  Text.SaveToStyle(Label);
  EXPECT_EQ(Label.GetAssignedFlags(), TTextStyleAttrs(TA::tsaFillColor));
  EXPECT_EQ(Label.GetFillColor(), clNone);
}

// Three attributes change but the style may notify only once, so listeners do not react to a
// half-written style. The handler is attached before loading, so a notification from there would
// be counted too.
TEST(StyleFrameModels, SavingNotifiesTheStyleOnce) {
  TNodeStyle Style;
  int Changes = 0;
  Style.OnChange = [&](TElementStyle&) { ++Changes; };
  TNodeStyleFrameModel M;
  M.LoadFromStyle(Style);
  M.SetShape(sbsCircle);
  M.SetFillColor(0x00FF00);
  M.SetFontStyle(TFontStyle::fsItalic, true);
  M.SaveToStyle(Style);
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Style.GetFontStyles(), TFontStyle::fsItalic);
  // Italic alone checks the font box, and with it the size is saved as well: the untouched 10 must
  // come back as a scale of 1.0.
  EXPECT_FLOAT_EQ(Style.GetFontScale(), 1.0f);
}

}  // namespace
}  // namespace iw
