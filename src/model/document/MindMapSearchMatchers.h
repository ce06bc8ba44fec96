// The match rules of a search over map content: which topic and which free text meets a set of
// criteria (text, check-box state, icon, date). They see plain values only, so that a search of
// an open map and a search over stored documents judge alike.
#pragma once

#include <optional>
#include <string_view>

#include "model/document/IWMindMapsSearch.h"

namespace iw {

// What the criteria look at in one topic.
struct TSearchTopicFacts {
  // The topic's text without markup.
  std::string_view Text;
  // The note without markup; empty when the topic has none or notes are not searched.
  std::optional<std::string_view> Note;
  // The check box's state (checked: progress above 99); empty without a check box.
  std::optional<bool> Checked;
  bool HasIcon = false;
  std::string_view IconName;
  // The date-time value (days since 30 December 1899, the time of day as fraction); empty
  // without a date.
  std::optional<double> Date;
};

struct TSearchTopicMatch {
  bool Match = false;
  // The text criterion was met by the note (tested before the topic's text).
  bool NoteMatches = false;
};

class TMindMapSearchMatcher {
 public:
  // Data is referred to, not copied; it must outlive the matcher.
  explicit TMindMapSearchMatcher(const TMindMapSearchData& Data) noexcept : FData(Data) {}

  // Whether Text contains Lower (already lower-cased) without regard to case; an empty Lower is
  // contained in every text.
  static bool ContainsText(std::string_view Text, std::string_view Lower);
  // The calendar day of a date-time value, as the whole-day value of its midnight.
  static double DayOf(double DateTime) noexcept;

  // The criteria are empty: nothing is searched.
  bool IsEmpty() const noexcept { return FData.IsEmpty(); }
  // Whether the topic meets every criterion that is set (all topics without criteria).
  TSearchTopicMatch MatchTopic(const TSearchTopicFacts& Topic) const;
  // A free text matches only a search by text alone.
  bool MatchFreeText(std::string_view Text) const;
  // The date criterion: "on or before" and "on or after" compare calendar days, so a topic dated
  // on the chosen day matches both whatever its time of day.
  bool MatchDate(std::optional<double> Date) const noexcept;

 private:
  const TMindMapSearchData& FData;
};

}  // namespace iw
