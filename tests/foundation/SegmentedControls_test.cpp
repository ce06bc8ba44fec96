// The segmented control's rules: the row's geometry and hit-testing, the group rule of each
// selection mode, and the selection over real button states.
#include "foundation/SegmentedControls.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundation/ImageButtons.h"

using namespace iw;

// The rules of a segmented row are tested here without a display: pure arithmetic for its
// geometry, and real button states for its selection. The layout turns resolution, image size and
// segment count into rectangles, and hit-testing reverses that. A selection mode is translated
// into a group number and a permission to be all up for each button; the buttons then enforce the
// choice among their siblings, and the selected index is read back from their states.
TEST(SegmentLayout, SizesAndPlacesTheRow) {
  const TSegmentLayout L = SegmentLayout(96, 16, 4);
  EXPECT_EQ(L.Margin, 3);
  EXPECT_EQ(L.SegmentWidth, 25);
  EXPECT_EQ(L.SegmentHeight, 19);
  EXPECT_EQ(L.PanelWidth, 109);
  EXPECT_EQ(L.PanelHeight, 25);
  // The step is 26, a segment's 25 pixels plus a gap of one, so the left edges are 3, 29, 55 and
  // 81.
  for (int K : {0, 1, 2, 3}) EXPECT_EQ(L.SegmentRect(K), TRect::FromBounds(3 + 26 * K, 3, 25, 19)) << K;
  // 144 dpi: A = round(4.5) = 4 (halves to even).
  const TSegmentLayout H = SegmentLayout(144, 24, 2);
  EXPECT_EQ(H.Margin, 4);
  EXPECT_EQ(H.SegmentWidth, 36);
  EXPECT_EQ(H.PanelWidth, 4 + 2 * 37 + 4 - 1);
  EXPECT_EQ(H.PanelHeight, 36);
  // Without segments the two margins less the dropped gap remain: 3 + 3 - 1 = 5.
  EXPECT_EQ(SegmentLayout(96, 16, 0).PanelWidth, 5);
}

TEST(SegmentLayout, HitTesting) {
  const TSegmentLayout L = SegmentLayout(96, 16, 4);
  // Right and bottom edges are exclusive: segment 0 covers 3 to 27 across and 3 to 21 down, so 28
  // and 22 miss it. Segment 3 starts at 81 and ends at 105.
  const struct {
    TPoint P;
    int Segment;
  } Cases[] = {
      {{3, 3}, 0},    {{27, 21}, 0},  {{28, 10}, -1},   // the gap pixel between segments
      {{29, 10}, 1},  {{105, 10}, 3}, {{106, 10}, -1},  // after the last segment
      {{2, 10}, -1},  {{10, 2}, -1},  {{10, 22}, -1},   // the margins
      {{-5, 10}, -1},
  };
  for (const auto& C : Cases) EXPECT_EQ(L.SegmentAt(C.P), C.Segment) << C.P.X << "," << C.P.Y;
}

TEST(SegmentLayout, ArrowStepsStopAtTheEnds) {
  EXPECT_EQ(StepSegment(0, -1, 3), 0);
  EXPECT_EQ(StepSegment(0, 1, 3), 1);
  EXPECT_EQ(StepSegment(2, 1, 3), 2);
  // An empty row has no index to stop at, so the result is -1.
  EXPECT_EQ(StepSegment(0, 1, 0), -1);
}

namespace {

// Owned keeps the states alive while States lists them as the plain pointers that the selection
// functions take.
struct TRow {
  std::vector<std::unique_ptr<TImageSpeedButtonState>> Owned;
  std::vector<TImageSpeedButtonState*> States;
  explicit TRow(int Count) {
    for (int I = 0; I < Count; ++I) {
      Owned.push_back(std::make_unique<TImageSpeedButtonState>());
      States.push_back(Owned.back().get());
      // Siblings reads the list when called, so early buttons also see those added later. It
      // captures the row's address, so a row must not be moved or copied.
      Owned.back()->Siblings = [this] { return States; };
    }
  }
  void Click(int I) {
    ASSERT_TRUE(States[I]->MouseDown());
    ASSERT_TRUE(States[I]->MouseUp(true));
  }
};

}  // namespace

TEST(SegmentSelection, GroupRulesOfTheModes) {
  // The pair is the group number and whether all buttons may be up. Toggles give each segment its
  // own group, index plus one, so 0 gets 1 and 2 gets 3 and none releases another.
  EXPECT_EQ(SegmentGroupRule(TSegmentSelectionMode::smButtons, 2), (TSegmentGroupRule{0, true}));
  EXPECT_EQ(SegmentGroupRule(TSegmentSelectionMode::smSingle, 2), (TSegmentGroupRule{1, false}));
  EXPECT_EQ(SegmentGroupRule(TSegmentSelectionMode::smToggles, 0), (TSegmentGroupRule{1, true}));
  EXPECT_EQ(SegmentGroupRule(TSegmentSelectionMode::smToggles, 2), (TSegmentGroupRule{3, true}));
}

TEST(SegmentSelection, SingleChoiceKeepsExactlyOneDown) {
  TRow R(3);
  EXPECT_EQ(SelectedSegment(R.States), -1);
  ApplySelectionMode(R.States, TSegmentSelectionMode::smSingle);
  R.States[0]->SetDown(true);
  // Both share group 1, so pressing segment 2 from code releases segment 0 just as a click would.
  R.States[2]->SetDown(true);
  EXPECT_FALSE(R.States[0]->Down());
  EXPECT_EQ(SelectedSegment(R.States), 2);
  R.Click(2);
  EXPECT_TRUE(R.States[2]->Down()) << "clicking the down segment keeps it down";
  R.Click(1);
  EXPECT_EQ(SelectedSegment(R.States), 1);
  EXPECT_FALSE(R.States[2]->Down());
}

TEST(SegmentSelection, TogglesAndPlainButtons) {
  TRow R(3);
  ApplySelectionMode(R.States, TSegmentSelectionMode::smToggles);
  R.Click(0);
  R.Click(2);
  EXPECT_TRUE(R.States[0]->Down() && R.States[2]->Down());
  R.Click(0);
  EXPECT_FALSE(R.States[0]->Down());
  // Segment 2 is in a group of its own and stays down while 0 goes up.
  EXPECT_EQ(SelectedSegment(R.States), 2);
  // Back to plain buttons: nothing stays down.
  ApplySelectionMode(R.States, TSegmentSelectionMode::smButtons);
  EXPECT_EQ(SelectedSegment(R.States), -1);
  R.States[1]->SetDown(true);
  // In group 0 a button does not hold the down state, even when it is set from code.
  EXPECT_EQ(SelectedSegment(R.States), -1);
}
