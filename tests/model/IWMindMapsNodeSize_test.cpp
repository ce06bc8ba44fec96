// Topic sizes for every shape, text alignment with decorations, pictures, dates, nested labels and
// hit testing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "ModelTestKit.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/NodeDecorations.h"

namespace iw {
namespace {

// Text measured 8 units per character and 18 per line, line size (40, 18).
class TopicSize : public testing::Test {
 protected:
  // The cache has to be on the map before a topic asks for a picture. The root goes to the origin,
  // so the topics made at (0, 0) report positions that read directly as offsets from their own
  // centre.
  void SetUp() override {
    iwtest::EnsureTestStyles();
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    Map.SetImageCache(&Cache);
    Root = Map.GetCentralTheme(0);
    Root->SetPosition({0, 0});
  }
  // The preferences are global, so a test that changes them would otherwise pass the change on to
  // the next one. This runs after a failed assertion too.
  void TearDown() override { EditorPreferences() = TModelEditorPreferences{}; }

  // A child at (0, 0) measured with the fixed data. Changes of the own style apply the sheet
  // again, which brings back the level's data: they go in Setup, before the data is set.
  TMindMapNode* Make(const char* Text, const std::function<void(TMindMapNode&)>& Setup = nullptr) {
    // The first Validate settles the new topic and whatever Setup changed. Only then is the fixed
    // data put in, and the second Validate measures with it. With a single Validate the sizes
    // would still be those of the level's own data.
    TMindMapNode* N = Map.NewNode(Root, {0, 0});
    N->SetText(Text, tfPlain);
    if (Setup) Setup(*N);
    N->Validate();
    N->SetStyleData(&Data);
    N->Validate();
    return N;
  }

  // Topics and map hold pointers to Data and Cache. Members are destroyed in reverse order, so
  // declaring these before Map keeps them alive until the map is gone.
  iwtest::TFixedMeasureData Data{8, 18, 40};
  iwtest::TTestStyles Styles;
  TNamedPngSurfaceCache Cache;
  TMindMap Map;
  TMindMapNode* Root = nullptr;
};

// Also used for positions, with X and Y in place of width and height. The tolerance absorbs
// rounding in sums such as 96 + 10.8.
void ExpectSize(const TFloatPoint& Actual, double W, double H) {
  EXPECT_NEAR(Actual.X, W, 1e-9);
  EXPECT_NEAR(Actual.Y, H, 1e-9);
}

TEST_F(TopicSize, EveryShape) {
  // Content 80 x 18 ("abcdefghij"), line height 18.
  const double Base[] = {96 + 10.8, 34 + 0.41 * 18};
  // (25.38 + 16) / 2 = 20.69, which is half of the base height of 41.38. The half-round shape is
  // wider than the base by two thirds of it, about 13.79.
  const double Radius = (18 * 1.41 + 16) / 2;
  const double Tan30 = 0.5773502691896257;
  struct TCase {
    TNodeBorderStyle Shape;
    double W, H;
  };
  // 22 / 0.577 + 88 gives about 126.1. The height then follows from the width: 126.1 x 0.577 + 7.2
  // is about 80.0.
  const double DiamondW = 22 / Tan30 + 88;
  const TCase Cases[] = {
      {sbsRoundRect, Base[0] + 3, Base[1]},
      {sbsHalfRound, Base[0] + 2 * Radius / 3, Base[1]},
      {sbsDropRoundRect, Base[0] + 3, Base[1]},
      {sbsEllipse, Base[0] * 1.3 + 4, 18 * 1.41 + 16 + 7.2},
      {sbsCircle, 98 + 7.2, 98 + 7.2},  // sqrt(80² + 18²) = 82; square at the larger side
      {sbsRectangle, Base[0], Base[1]},
      {sbsDiamond, DiamondW, DiamondW * Tan30 + 7.2},
      {sbsCloud, 96 * 183.0 / 137.0, 34 * 52.0 / 35.0},
      {sbsRightArrow, Base[0] + Base[1] / 2, Base[1]},
      {sbsLeftArrow, Base[0] + Base[1] / 2, Base[1]},
      {sbsParallelogram, Base[0] + Base[1] / 2, Base[1]},
      {sbsNone, 88, 23},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(int(C.Shape));
    TMindMapNode* N = Make("abcdefghij", [&](TMindMapNode& M) { M.GetStyle().ChangeBorderStyle(C.Shape); });
    ExpectSize(N->GetSize(), C.W, C.H);
    // The shape is kept with the measured size, so it must match the style once the topic has been
    // validated.
    EXPECT_EQ(N->GetCachedShape(), C.Shape);
  }
}

TEST_F(TopicSize, EmptyTopicMeasuresItsLineAndMinimumSizesWiden) {
  TMindMapNode* N = Make("", [](TMindMapNode& M) { M.GetStyle().ChangeBorderStyle(sbsDropRoundRect); });
  // Without characters the text takes the line size of the data, (40, 18), so an empty topic keeps
  // a visible body.
  EXPECT_EQ(N->GetTextSize(), (TFloatPoint{40, 18}));
  ExpectSize(N->GetSize(), 40 + 16 + 0.6 * 18 + 3, 18 + 16 + 0.41 * 18);

  // Natural width 96 + 16 + 10.8 + 3 = 125.8.
  TMindMapNode* M = Make("abcdefghijkl", [](TMindMapNode& T) { T.GetStyle().ChangeMinWidth(1); });
  // A minimum below the natural width has no effect: 1 against 125.8 leaves 125.8.
  EXPECT_NEAR(M->GetSize().X, 125.8, 1e-9);
  M = Make("abcdefghijkl", [](TMindMapNode& T) { T.GetStyle().ChangeMinWidth(150); });
  EXPECT_EQ(M->GetSize().X, 150);
  // The natural size leaves the minimum out, so it stays 125.8 while the shown width is 150.
  EXPECT_NEAR(M->GetNaturalSize().X, 125.8, 1e-9);
}

TEST_F(TopicSize, TextPlacementByAlignmentWithDecorations) {
  iwtest::TScopedPictures Pictures;
  Pictures.StockIcons["ic8_48_ok"] = MakeSizedPicture(32, 32);  // drawn 20 x 20
  // The program's link picture is 32 pixels wide: drawn 16 x 16.
  struct TCase {
    const char* Name;
    TStyleTextAlign Align;
    // Expected left edge of the text, measured from the topic's centre.
    double Left;
  };
  // Decorated content 80 + 23 + 25 + 21 + 21 = 170 wide; natural width 199.8 (inset 14.9), widened
  // to 300.
  const TCase Cases[] = {
      {"auto", staAuto, -37},
      {"centre", staCenter, -37},
      {"left", staLeft, -150 + 14.9 + 48},
      {"right", staRight, 150 - 80 - 14.9 - 42},
  };
  // Check box and icon take 23 + 25 = 48 on the left of the text, link and memo 21 + 21 = 42 on
  // its right. Centred, the 170 wide group starts at -85 and the text at -85 + 48 = -37. Aligned
  // left, the text starts at -150 + 14.9 + 48 = -87.1, and aligned right at 13.1. Text and
  // decorations move as one group.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMindMapNode* N = Make("abcdefghij", [&](TMindMapNode& M) {
      M.SetCheckboxMode(cbmCheckbox);
      M.SetIcon("ic8_48_ok");
      M.SetUrlLink("https://example.org");
      M.SetVoiceMemo("memo");
      M.GetStyle().ChangeMinWidth(300);
      M.GetStyle().ChangeAlign(C.Align);
    });
    // The 20 high icon is taller than the 18 high line, so it sets the height of the content.
    ExpectSize(N->GetDecoratedTextSize(), 170, 20);
    // Half of what the natural width adds to the content: (199.8 - 170) / 2 = 14.9. Widening the
    // topic to 300 does not change it.
    EXPECT_NEAR(N->GetHorizontalInset(), 14.9, 1e-9);
    ExpectSize(N->GetSize(), 300, 36 + 0.41 * 18);
    TFloatRect Text = TNodeDecorations(*N).GetTextRect();
    EXPECT_NEAR(Text.Left, C.Left, 1e-9);
    EXPECT_NEAR(Text.Top, -9, 1e-9);
    ExpectSize(TNodeDecorations(*N).GetCheckboxPos(), C.Left - 23, -8);
    ExpectSize(TNodeDecorations(*N).GetIconPos(), C.Left - 23 - 25, -10);
    ExpectSize(TNodeDecorations(*N).GetLinkIconPos(), C.Left + 85, -8);
    ExpectSize(TNodeDecorations(*N).GetVoiceMemoPos(), C.Left + 85 + 21, -8);
    // The probes lie well inside each part: 8 units from the left edge of the check box, link and
    // memo, and 10 from that of the icon.
    EXPECT_EQ(N->HitTestPart({C.Left - 15, 0}), nhpCheckbox);
    EXPECT_EQ(N->HitTestPart({C.Left - 38, 0}), nhpIcon);
    EXPECT_EQ(N->HitTestPart({C.Left + 93, 0}), nhpLinkIcon);
    EXPECT_EQ(N->HitTestPart({C.Left + 114, 0}), nhpVoiceMemo);
    EXPECT_EQ(N->HitTestPart({C.Left + 40, 0}), nhpBody);
  }
}

TEST_F(TopicSize, AutomaticAlignmentFollowsTheLayoutWhenAllowed) {
  TMindMapNode* N = Make("abcdefghij", [](TMindMapNode& M) { M.GetStyle().ChangeMinWidth(300); });
  // Set by hand here in place of a layout run. It counts because the topic's own alignment is
  // automatic.
  N->ComputedAlign = staRight;
  EXPECT_EQ(N->GetEffectiveAlign(), staRight);
  EditorPreferences().AutoTextAlignment = false;
  EXPECT_EQ(N->GetEffectiveAlign(), staCenter);
}

TEST_F(TopicSize, ItalicTextMovesLeftByItsExtraWidth) {
  // The data must be italic before Make, which measures the text with it.
  Data.BeginUpdate();
  Data.SetItalic(true);
  Data.EndUpdate();
  TMindMapNode* N = Make("abcdefghij");
  EXPECT_EQ(N->GetItalicExtraWidth(), 3);
  EXPECT_EQ(N->GetTextSize().X, 83);
  TFloatRect Text = TNodeDecorations(*N).GetTextRect();
  // The text is 83 wide, so centring puts its left edge at -41.5. Half of the 3 extra units moves
  // it on to -43.
  EXPECT_NEAR(Text.Left, -41.5 - 1.5, 1e-9);
}

TEST_F(TopicSize, PictureOnlyTopicsAndDates) {
  Cache.SetSurface("pic", MakeSizedPicture(300, 200));
  TMindMapNode* N = Make("");
  N->SetEmbeddedImage("pic");
  N->Validate();
  ExpectSize(N->GetEmbeddedImage()->GetSize(), 300, 200);
  EXPECT_TRUE(N->IsImageOnly());
  // No 0.41 × line height and no gap above the picture.
  ExpectSize(N->GetSize(), 300 + 16 + 10.8 + 3, 200 + 16);
  // The rectangle holds left, top, width and height. The picture is alone in the topic, so it is
  // centred on the origin.
  TFloatRect Picture = TNodeDecorations(*N).GetEmbeddedImageRect();
  EXPECT_EQ(Picture, (TFloatRect{-150, -100, 300, 200}));

  N->SetDate(45000);
  N->Validate();
  const TFloatPoint Badge = N->GetDateBadgeSize();
  EXPECT_FALSE(N->GetDateText().empty());
  // The height of the badge is part of its width. The expected width is measured with the
  // numbering data, so the test does not depend on how the date is written.
  EXPECT_DOUBLE_EQ(Badge.X, StyleManager().GetNumberingData().MeasureText(N->GetDateText()).X + 4 + Badge.Y);
  // The gap above the picture comes back with the date; the line-height addition does not.
  ExpectSize(N->GetSize(), 300 + 16 + 10.8 + 3, 200 + 4 + Badge.Y + 16);
  TFloatRect Date = TNodeDecorations(*N).GetDateRect();
  // The date ends 8 units above the bottom edge, which is the lower half of the 16 units of
  // vertical padding.
  EXPECT_NEAR(Date.Top + Date.Height, N->GetSize().Y / 2 - 8, 1e-9);
}

TEST_F(TopicSize, NestedLabelsAreStackedBelowAndWidened) {
  TMindMapNode* N = Make("abcdefghij");
  TMindMapText* Label = N->AddText();
  Label->SetText("abc", tfPlain);
  Label->SetNested(true);
  Label->UpdateSize();
  // Free texts measure 7.5 per character and 16 per line: 22.5 + 6 + 4 wide, 24 high at least.
  EXPECT_NEAR(Label->GetNaturalWidth(), 32.5, 1e-9);
  N->Validate();
  // The label's height of 24 and 10 more units.
  EXPECT_EQ(N->GetNestedLabelsHeight(), 34);
  ExpectSize(N->GetSize(), 96 + 10.8 + 3, 18 + 34 + 16 + 0.41 * 18);
  // The label needs only 32.5 but is stretched to the 80 of the text. It is narrower than the
  // text, so it does not widen the topic.
  EXPECT_EQ(Label->GetShownSize().X, 80);
  // Text and label area together are 18 + 34 = 52 high and run from -26 to 26. The text ends at
  // -8, and the 24 high label centred at 14 fills 2 to 26, which leaves the 10 units between them.
  EXPECT_EQ(Label->GetRelativePosition(), (TFloatPoint{0, 14}));
  TFloatRect Text = TNodeDecorations(*N).GetTextRect();
  EXPECT_EQ(Text.Top, -9 - 17);
}

TEST_F(TopicSize, HitTestingFollowsTheShape) {
  TMindMapNode* N = Make("abcdefghij", [](TMindMapNode& M) { M.GetStyle().ChangeBorderStyle(sbsEllipse); });
  const TFloatRect B = N->Bounds();
  // A point exactly on the outline counts as a hit.
  EXPECT_TRUE(N->HitTest({B.Right(), 0}));
  // This point is inside the bounding rectangle but outside the ellipse, so testing the bounds
  // alone would wrongly report a hit.
  EXPECT_FALSE(N->HitTest({B.Right() - 1, B.Top + 1}));
  N->GetStyle().ChangeBorderStyle(sbsRectangle);
  N->Validate();
  // The bounds are read again because the change of shape also changes the size. For a rectangle
  // even the corner belongs to the topic.
  EXPECT_TRUE(N->HitTest({N->Bounds().Right(), N->Bounds().Top}));
  N->SetHidden(true);
  EXPECT_FALSE(N->HitTest({0, 0}));
}

}  // namespace
}  // namespace iw
