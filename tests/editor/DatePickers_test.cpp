// The date picker's rules without a display: where it opens next to its anchor, the day it starts
// with, days and date-times, that it answers once at most, and what an answer does to the map.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "EditorTestKit.h"
#include "editor/DatePickers.h"
#include "editor/IWMindMapViewer.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"

using namespace iw;
using namespace iwtest;

namespace {

TEST(DatePickerPlacement, OpensBelowTheAnchorAndStaysInsideTheWorkArea) {
  const TRect Work{0, 0, 1280, 1000};
  const TPoint Size{200, 250};
  struct TCase {
    const char* Name;
    TRect Anchor;
    TPoint Expected;
  };
  // The picker sits 6 pixels from the anchor and is centred on it. For the first case that gives
  // 550 - 100 = 450 and 130 + 6 = 136. Below an anchor ending at 930 it would reach 1186, so it
  // goes above: 900 - 6 - 250 = 644. If neither side has room, it ends at the bottom edge: 1000 -
  // 250 = 750. At the sides it is pushed inwards, from 1140 to 1080 and from -80 to 0.
  const TCase Cases[] = {
      {"below, centred", {500, 100, 600, 130}, {450, 136}},
      {"near the bottom: above", {500, 900, 600, 930}, {450, 644}},
      {"no room above either: at the bottom", {500, 100, 600, 800}, {450, 750}},
      {"at the right edge", {1200, 100, 1280, 130}, {1080, 136}},
      {"at the left edge", {0, 100, 40, 130}, {0, 136}},
      {"wider than the anchor on both sides stays centred", {400, 100, 410, 110}, {305, 116}},
  };
  for (const TCase& Case : Cases) EXPECT_EQ(PlaceDatePicker(Case.Anchor, Size, Work), Case.Expected) << Case.Name;
  // A work area that does not start at the origin (a second monitor, a panel on top).
  EXPECT_EQ(PlaceDatePicker({1300, 40, 1340, 60}, Size, {1280, 30, 2560, 1000}), (TPoint{1280, 66}));
}

TEST(DatePickerDays, DaysAndDateTimes) {
  // Dates are day counts from 30 December 1899, with the time of day as the fraction.
  EXPECT_EQ(CalendarDayOf(45000), (TCalendarDay{2023, 3, 15}));
  EXPECT_EQ(CalendarDayOf(45000.75), (TCalendarDay{2023, 3, 15})) << "the time of day is not a day";
  EXPECT_EQ(CalendarDayOf(0), (TCalendarDay{1899, 12, 30}));
  EXPECT_EQ(DateOfCalendarDay({2023, 3, 15}), std::optional<double>(45000));
  EXPECT_EQ(DateOfCalendarDay({2024, 2, 29}), std::optional<double>(45351));
  // An impossible day gives no value and is not rolled over, so 29 February 2023 doesn't become 1
  // March.
  for (const TCalendarDay Bad : {TCalendarDay{2023, 2, 29}, TCalendarDay{2023, 13, 1}, TCalendarDay{0, 0, 0}})
    EXPECT_EQ(DateOfCalendarDay(Bad), std::nullopt) << Bad.Year << "-" << Bad.Month << "-" << Bad.Day;
  // Values outside the calendar's range, and NaN, must give no day instead of being converted to a
  // meaningless one.
  for (const double Bad : {1e12, -1e12, std::numeric_limits<double>::quiet_NaN()})
    EXPECT_EQ(CalendarDayOf(Bad), std::nullopt) << Bad;
}

TEST(DatePickerAnswers, AnswersOnceAndOnlyToAnAssignedCallback) {
  struct TAnswer {
    TDatePickKind Kind;
    double Date;
  };
  std::vector<TAnswer> Answers;
  // Shared by several pickers below, so Answers grows across them and the expected sizes are
  // running totals.
  auto Record = [&Answers](TDatePickKind Kind, double Date) { Answers.push_back({Kind, Date}); };

  TDatePickerAnswers Ok(Record);
  Ok.Choose({2023, 3, 15});
  Ok.Clear();
  Ok.Choose({2023, 3, 16});
  ASSERT_EQ(Answers.size(), 1u) << "the first answer closes the picker";
  EXPECT_EQ(Answers[0].Kind, TDatePickKind::dpkSet);
  EXPECT_EQ(Answers[0].Date, 45000);

  TDatePickerAnswers Clear(Record);
  Clear.Clear();
  ASSERT_EQ(Answers.size(), 2u);
  EXPECT_EQ(Answers[1].Kind, TDatePickKind::dpkClear);
  EXPECT_EQ(Answers[1].Date, 0);

  TDatePickerAnswers Escaped(Record);
  // Cancelling uses up the one answer without calling the callback. Answered() is therefore true
  // although nothing was recorded.
  Escaped.Cancel();
  Escaped.Choose({2023, 3, 15});
  Escaped.Clear();
  EXPECT_EQ(Answers.size(), 2u) << "Esc or leaving the picker answers nothing";
  EXPECT_TRUE(Escaped.Answered());

  TDatePickerAnswers Unassigned(nullptr);
  // With no callback the choice is still counted as the answer and must not call an empty
  // function.
  Unassigned.Choose({2023, 3, 15});
  EXPECT_TRUE(Unassigned.Answered());
}

class DatePickerMap : public testing::Test, public TViewerFixture {
 protected:
  void SetUp() override {
    Dated = Add(Root, 100, 0, "Dated");
    Plain = Add(Root, 100, 100, "Plain");
    Dated->SetDate(45000);
    Map().UpdateLayout();
    // Drops the steps made while building the map, so the tests can count undo steps from zero.
    Map().ResetHistory("");
  }
  TMindMapNode* Dated = nullptr;
  TMindMapNode* Plain = nullptr;
};

TEST_F(DatePickerMap, StartsWithTheTopicsDateElseNow) {
  // The half is noon. It shows that the fallback returns the given moment unchanged, while a day
  // taken from it has no time.
  constexpr double Now = 46000.5;
  EXPECT_EQ(DatePickerStartDate(Dated, Now), 45000);
  EXPECT_EQ(DatePickerStartDate(Plain, Now), Now);
  EXPECT_EQ(DatePickerStartDate(nullptr, Now), Now);
  EXPECT_EQ(DatePickerStartDay(Dated, Now), (TCalendarDay{2023, 3, 15}));
  // A date no calendar shows (from a damaged document) opens at today's day instead.
  Plain->SetDate(1e15);
  // The topic does have a date here, so having one is not enough: it must also convert to a
  // calendar day before it is used.
  EXPECT_EQ(DatePickerStartDate(Plain, Now), Now);
  EXPECT_EQ(DatePickerStartDay(Plain, Now), CalendarDayOf(Now));
}

TEST_F(DatePickerMap, AnAnswerIsOneUndoStepOnTheSelectedTopic) {
  Map().Selection().SelectElement(Plain);
  ApplyDatePick(Map(), TDatePickKind::dpkSet, 45010);
  EXPECT_TRUE(Plain->HasDate());
  EXPECT_EQ(Plain->GetDate(), 45010);
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Set Date");
  EXPECT_TRUE(Dated->HasDate()) << "only the selection changes";

  Map().Selection().SelectElement(Dated);
  ApplyDatePick(Map(), TDatePickKind::dpkClear, 0);
  // The topic is looked up by its text from here on, so the checks don't depend on the node object
  // surviving the change and the undo.
  EXPECT_FALSE(Find("Dated")->HasDate());
  EXPECT_EQ(Map().GetUndoCount(), 2);
  Map().Undo();
  ASSERT_TRUE(Find("Dated")->HasDate());
  EXPECT_EQ(Find("Dated")->GetDate(), 45000);
}

TEST_F(DatePickerMap, TheTopicAnchorIsInSightOfTheView) {
  // Spreads the topics out so that the selected one can lie outside the visible part. The
  // rectangle must still be inside the 800 x 600 view, because the picker is placed next to it.
  SpreadMap();
  TMindMapNode* Far = Find("SE");
  Map().Selection().SelectElement(Far);
  const TRect R = TopicAnchorRect(*Viewer, *Far);
  EXPECT_FALSE(R.IsEmpty());
  EXPECT_GE(R.Left, 0);
  EXPECT_GE(R.Top, 0);
  EXPECT_LE(R.Right, 800);
  EXPECT_LE(R.Bottom, 600);
}

}  // namespace
