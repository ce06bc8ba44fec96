// The group border panel's values (track bar grids, list indexes, the margin's range) and the map
// style dialog's Apply (one undo step only when the document changed, no label font kept).
#include "styles/StyleDialogRules.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "ModelTestKit.h"
#include "foundation/IWUndoManagers.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/filers/IWFilers.h"
#include "model/styles/MindMapStyling.h"

namespace iw {
namespace {

TEST(NodeGroupFrameValues, WidthAndMarginGoThroughTheTrackBarGrids) {
  struct TCase {
    const char* Name;
    double Width;
    int WidthPosition;
    double SavedWidth;
  };
  const TCase Cases[] = {
      {"on the grid", 4.0, 8, 4.0},
      {"a quarter off the grid rounds half to even", 4.25, 8, 4.0},
      {"three quarters round up", 4.75, 10, 5.0},
      {"an odd half rounds half to even", 1.25, 2, 1.0},
      {"no border", 0.0, 0, 0.0},
      {"wider than the scale", 15.0, 24, 12.0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TNodeGroupStyle Style;
    Style.SetBorderWidth(C.Width);
    const TNodeGroupFrameValues V = TNodeGroupFrameValues::FromStyle(Style);
    EXPECT_EQ(V.BorderWidthPosition, C.WidthPosition);
    // Saving into a fresh style shows what is written back, apart from the width the source still
    // holds.
    TNodeGroupStyle Saved;
    V.SaveToStyle(Saved);
    EXPECT_EQ(Saved.GetBorderWidth(), C.SavedWidth);
  }

  // The margin is the position itself, kept within -4 to 20.
  for (const auto& [Position, Padding] : {std::pair{-4, -4}, {20, 20}, {-9, -4}, {31, 20}, {7, 7}}) {
    TNodeGroupFrameValues V = TNodeGroupFrameValues::FromStyle(TNodeGroupStyle());
    // The position is set directly, past FromStyle, so that values outside the range reach
    // SaveToStyle: -9 has to arrive as -4 and 31 as 20.
    V.PaddingPosition = Position;
    TNodeGroupStyle Saved;
    V.SaveToStyle(Saved);
    EXPECT_EQ(Saved.GetPadding(), Padding) << Position;
  }
}

// The width 2.5 lies on the half grid and the margin -3 within its range, so nothing is rounded or
// limited and the values must return exactly.
TEST(NodeGroupFrameValues, EveryValueGoesThereAndBackInOneChange) {
  TNodeGroupStyle Source;
  Source.SetBorderStyle(ngbCloudHull);
  Source.SetStrokeStyle(bssDashL);
  Source.SetBorderWidth(2.5);
  Source.SetFillColor(clNone);
  Source.SetStrokeColor(0x123456);
  Source.SetPadding(-3);
  const TNodeGroupFrameValues V = TNodeGroupFrameValues::FromStyle(Source);
  // These are positions in the panel's lists, which the panel and the style must translate in the
  // same way in both directions.
  EXPECT_EQ(V.BorderStyleIndex, 7);
  EXPECT_EQ(V.StrokeStyleIndex, 3);
  EXPECT_EQ(V.FillColor, clNone);
  EXPECT_EQ(V.PaddingPosition, -3);

  TNodeGroupStyle Target;  // the group defaults
  int Changes = 0;
  // The handler is attached before saving, so the count covers the whole of SaveToStyle. Six
  // values are written, but listeners may hear of it only once.
  Target.OnChange = [&](TElementStyle&) { ++Changes; };
  V.SaveToStyle(Target);
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(Target.GetBorderStyle(), ngbCloudHull);
  EXPECT_EQ(Target.GetStrokeStyle(), bssDashL);
  EXPECT_EQ(Target.GetBorderWidth(), 2.5);
  EXPECT_EQ(Target.GetFillColor(), clNone);
  EXPECT_EQ(Target.GetStrokeColor(), 0x123456u);
  EXPECT_EQ(Target.GetPadding(), -3);

  // A list without a choice keeps the style's value.
  TNodeGroupFrameValues Unchosen = V;
  // Both -1 and 4 stand for no choice: the stroke list ends at index 3, where bssDashL sits.
  // Target values differ from the group defaults, so a value written by mistake would show below.
  Unchosen.BorderStyleIndex = -1;
  Unchosen.StrokeStyleIndex = 4;
  TNodeGroupStyle Kept;
  Unchosen.SaveToStyle(Kept);
  EXPECT_EQ(Kept.GetBorderStyle(), ngbRoundRect);
  EXPECT_EQ(Kept.GetStrokeStyle(), bssSolid);
}

// Starts each test with a new map that has one central theme, no undo steps and no modified mark,
// so whatever the tests find afterwards comes from ApplyMapStyle.
class MapStyleApply : public testing::Test {
 protected:
  void SetUp() override {
    InstallNativeFormat();
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    // Creating the content may leave undo steps and the modified mark behind, so both are reset
    // after InitNew, not before.
    Map.GetUndoManager().Clear();
    Map.SetModified(false);
  }
  // Declared before the map, hence built first and destroyed last: the styles are there for the
  // map's whole life.
  iwtest::TTestStyles Styles;
  TMindMap Map;
};

TEST_F(MapStyleApply, AnApplyThatChangesNothingRecordsNothing) {
  // Writing the values the map style already holds, as OK without any change does.
  EXPECT_FALSE(
      ApplyMapStyle(Map, [](TMindMapStyle& S) { S.GetNodeStyle().SetFillColor(S.GetNodeStyle().RawFillColor()); }));
  EXPECT_FALSE(Map.CanUndo());
  EXPECT_FALSE(Map.IsModified());
  // Besides recording no step, the call must not leave one open, or later edits would fall into
  // it.
  EXPECT_EQ(Map.GetPendingUndo(), nullptr);
}

TEST_F(MapStyleApply, AChangeIsOneUndoStepThatGivesTheOldLookBack) {
  // The topic's colour is read after a layout update here and after both later changes, so the
  // three readings are comparable.
  Map.UpdateLayout();
  const TColor Before = Map.GetCentralTheme(0)->GetFillColor();
  // Pins the starting colour; if it were already red, the change below would prove nothing.
  ASSERT_EQ(Before, iwtest::TestFill);
  EXPECT_TRUE(ApplyMapStyle(Map, [](TMindMapStyle& S) {
    // The colour takes effect only as an assigned attribute, so the flag is set along with the
    // value.
    S.GetNodeStyle().SetAssigned(TNodeStyleAttr::nsaFillColor, true);
    S.GetNodeStyle().SetFillColor(0x0000FF);
  }));
  Map.UpdateLayout();
  EXPECT_EQ(Map.GetCentralTheme(0)->GetFillColor(), 0x0000FFu);
  EXPECT_TRUE(Map.IsModified());
  EXPECT_EQ(Map.GetUndoCount(), 1);
  EXPECT_EQ(Map.GetUndoCaption(), "Mind Map Style");

  Map.Undo();
  Map.UpdateLayout();
  EXPECT_EQ(Map.GetCentralTheme(0)->GetFillColor(), Before);
  // Undo has to take back the assignment too. A restored colour with the flag still set would cut
  // the style off from its defaults.
  EXPECT_FALSE(Map.GetMapStyle().GetNodeStyle().IsAssigned(TNodeStyleAttr::nsaFillColor));
}

TEST_F(MapStyleApply, AFailingPageLeavesTheMapAsItWas) {
  Map.GetCentralTheme(0)->SetGuid("root");  // so that the snapshot adds none
  const std::string Before = Map.SaveToText(TMindMapFormatKind::mfkNative);
  EXPECT_THROW(ApplyMapStyle(Map,
                             [](TMindMapStyle& S) {
                               // Both changes are made before the exception, so there is really
                               // something to roll back.
                               S.GetNodeStyle().SetAssigned(TNodeStyleAttr::nsaFillColor, true);
                               S.GetNodeStyle().SetFillColor(0x0000FF);
                               throw std::runtime_error("page failed");
                             }),
               std::runtime_error);
  // Comparing the complete saved text catches any remainder of the half-finished change, not only
  // the fill colour. The exception itself still reaches the caller.
  EXPECT_EQ(Map.SaveToText(TMindMapFormatKind::mfkNative), Before);
  EXPECT_FALSE(Map.CanUndo());
  EXPECT_EQ(Map.GetPendingUndo(), nullptr);
}

TEST_F(MapStyleApply, ALabelFontOfTheMapStyleIsRemovedByAnyApply) {
  TTextStyle& Labels = Map.GetMapStyle().GetTextStyle();
  Labels.SetAssigned(TTextStyleAttr::tsaFont, true);
  Labels.SetFontSize(18);
  Labels.SetAssigned(TTextStyleAttr::tsaFillColor, true);
  Labels.SetFillColor(0x00FF00);
  // The preparation above edits the map's style directly, so the mark is cleared again to make
  // IsModified reflect the apply alone.
  Map.SetModified(false);

  // The callback does nothing, so the font can only be removed by ApplyMapStyle itself.
  const bool Recorded = ApplyMapStyle(Map, [](TMindMapStyle&) {});
  EXPECT_FALSE(Map.GetMapStyle().GetTextStyle().IsAssigned(TTextStyleAttr::tsaFont));
  // What else the labels assign stays.
  EXPECT_TRUE(Map.GetMapStyle().GetTextStyle().IsAssigned(TTextStyleAttr::tsaFillColor));
  // A step only when the stored document differs.
  EXPECT_EQ(Map.CanUndo(), Recorded);
  // The test leaves open whether a step is recorded, but the return value, the undo step and the
  // modified mark must agree.
  EXPECT_EQ(Map.IsModified(), Recorded);
}

}  // namespace
}  // namespace iw
