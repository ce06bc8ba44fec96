// The match rules of a map search on plain topic facts: text and note, check boxes, icons and
// calendar days.
#include "model/document/MindMapSearchMatchers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/document/IWMindMapsSearch.h"

namespace iw {
namespace {

// A day at midnight, and times of that day.
constexpr double Day = 46369;
// The whole part of a date is the day and the fraction the time, so 0.25 is six in the morning and
// 0.999 is about a minute and a half before midnight.
constexpr double Morning = Day + 0.25;
constexpr double LateEvening = Day + 0.999;

// Date is the only criterion set, so the result of MatchTopic depends on the topic's date alone.
TMindMapSearchData DateSearch(TSearchDateMode Mode, double Date) {
  TMindMapSearchData D;
  D.Criteria = scDate;
  D.DateMode = Mode;
  D.Date = Date;
  return D;
}

TEST(MindMapSearchMatcher, DatesCompareCalendarDays) {
  using enum TSearchDateMode;
  // Both sides are reduced to their day before they are compared. For negative dates the fraction
  // still counts forward from midnight, so the day is found by cutting the fraction off, not by
  // rounding down: -2.75 is 18:00 on day -2, and -3.9 lies on day -3. Rounding down would put
  // -2.75 on day -3 and fail the "after" case with reference -2.
  struct TCase {
    const char* Name;
    TSearchDateMode Mode;
    double Reference;
    // An empty value means the topic has no date. It fails in sdmAny as well, so that mode asks
    // for some date, not for no condition.
    std::optional<double> TopicDate;
    bool Match;
  };
  const std::vector<TCase> Cases = {
      {"before: the same day at midnight", sdmOnOrBefore, Day, Day, true},
      {"before: the same day with a time", sdmOnOrBefore, Day, Morning, true},
      {"before: the same day just before midnight", sdmOnOrBefore, Day, LateEvening, true},
      {"before: the next day", sdmOnOrBefore, Day, Day + 1, false},
      {"before: the day before late", sdmOnOrBefore, Day, Day - 0.001, true},
      {"after: the same day with a time", sdmOnOrAfter, Day, Morning, true},
      {"after: the same day at midnight", sdmOnOrAfter, Day, Day, true},
      {"after: the day before late", sdmOnOrAfter, Day, Day - 0.001, false},
      {"after: a reference with a time still means its whole day", sdmOnOrAfter, Morning, Day, true},
      {"before: a day before 1899 with a time", sdmOnOrBefore, -2, -2.75, true},
      {"after: a day before 1899 with a time", sdmOnOrAfter, -2, -2.75, true},
      {"after: the day before that, late", sdmOnOrAfter, -2, -3.9, false},
      {"any date", sdmAny, Day, 1.5, true},
      {"no date never matches", sdmAny, Day, std::nullopt, false},
      {"no date never matches before", sdmOnOrBefore, Day, std::nullopt, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TMindMapSearchData D = DateSearch(Case.Mode, Case.Reference);
    const TMindMapSearchMatcher M(D);
    EXPECT_EQ(M.MatchDate(Case.TopicDate), Case.Match);
    TSearchTopicFacts Topic;
    Topic.Text = "anything";
    Topic.Date = Case.TopicDate;
    // The full topic match must agree with the bare date rule; the text is there only to show that
    // it plays no part.
    EXPECT_EQ(M.MatchTopic(Topic).Match, Case.Match);
  }
}

TEST(MindMapSearchMatcher, CriteriaFilterTopicsInTurn) {
  struct TCase {
    const char* Name;
    TSearchCriteria Criteria;
    const char* Text;
    TCheckboxStates States;
    bool Specific;
    const char* Icon;
    TSearchTopicFacts Topic;
    bool Match;
    // Tells whether the hit was found in the note. When text and note both contain the search text
    // it is true, because the note is tested first.
    bool NoteMatches;
  };
  // Builds a topic from the parts a case needs. An empty Checked means the topic has no check box,
  // which differs from an unchecked one: with both states wanted, false matches and empty does
  // not. HasIcon follows from the icon name, so an empty name stands for no icon.
  auto Facts = [](std::string_view Text, std::optional<std::string_view> Note = std::nullopt,
                  std::optional<bool> Checked = std::nullopt, std::string_view Icon = {}) {
    TSearchTopicFacts F;
    F.Text = Text;
    F.Note = Note;
    F.Checked = Checked;
    F.HasIcon = !Icon.empty();
    F.IconName = Icon;
    return F;
  };
  const std::vector<TCase> Cases = {
      {"no criteria pass every topic", 0, "", 0, false, "", Facts("x"), true, false},
      {"text in any case, inside a word", scText, "ABC", 0, false, "", Facts("xxAbCyy"), true, false},
      {"text elsewhere", scText, "abc", 0, false, "", Facts("ab c"), false, false},
      {"non-ASCII text in any case", scText, "ÄPFEL", 0, false, "", Facts("grüne äpfel"), true, false},
      {"the note is tested first", scText, "abc", 0, false, "", Facts("abc", "ABC note"), true, true},
      {"a note alone finds the topic", scText, "abc", 0, false, "", Facts("x", "an abc"), true, true},
      {"checked only: a checked box", scCheckbox, "", cbsChecked, false, "", Facts("x", {}, true), true, false},
      {"checked only: an unchecked box", scCheckbox, "", cbsChecked, false, "", Facts("x", {}, false), false, false},
      {"both states: any box", scCheckbox, "", cbsChecked | cbsUnchecked, false, "", Facts("x", {}, false), true,
       false},
      {"both states: no box", scCheckbox, "", cbsChecked | cbsUnchecked, false, "", Facts("x"), false, false},
      {"any icon", scIcon, "", 0, false, "", Facts("x", {}, {}, "flag"), true, false},
      {"any icon: none", scIcon, "", 0, false, "", Facts("x"), false, false},
      {"a specific icon ignores case", scIcon, "", 0, true, "Flag", Facts("x", {}, {}, "fLAG"), true, false},
      {"another icon", scIcon, "", 0, true, "flag", Facts("x", {}, {}, "star"), false, false},
      {"text and check box both needed", scText | scCheckbox, "abc", cbsUnchecked, false, "", Facts("abc", {}, true),
       false, false},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // A fresh search for each case, so no criterion leaks into the next one. The criteria set must
    // all hold: a topic with the right text but a checked box fails when an unchecked one is
    // wanted.
    TMindMapSearchData D;
    D.Criteria = Case.Criteria;
    D.SetText(Case.Text);
    D.CheckboxStates = Case.States;
    D.SpecificIcon = Case.Specific;
    D.IconName = Case.Icon;
    const TSearchTopicMatch R = TMindMapSearchMatcher(D).MatchTopic(Case.Topic);
    EXPECT_EQ(R.Match, Case.Match);
    EXPECT_EQ(R.NoteMatches, Case.NoteMatches);
  }
}

TEST(MindMapSearchMatcher, FreeTextsMatchTheTextAlone) {
  TMindMapSearchData D;
  D.SetText("Abc");
  D.Criteria = scText;
  EXPECT_TRUE(TMindMapSearchMatcher(D).MatchFreeText("xABCx"));
  EXPECT_FALSE(TMindMapSearchMatcher(D).MatchFreeText("xyz"));
  // A free text is matched by its text only, so adding a date condition rules it out even though
  // the text still fits. A search for icons alone finds no free text either.
  D.Criteria = scText | scDate;
  EXPECT_FALSE(TMindMapSearchMatcher(D).MatchFreeText("xABCx"));
  D.Criteria = scIcon;
  EXPECT_FALSE(TMindMapSearchMatcher(D).MatchFreeText("xABCx"));
}

}  // namespace
}  // namespace iw
