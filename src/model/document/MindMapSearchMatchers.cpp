// The match rules of a map search.
#include "model/document/MindMapSearchMatchers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "model/document/IWMindMapsSearch.h"
#include "platform/Utf8.h"

namespace iw {

bool TMindMapSearchMatcher::ContainsText(std::string_view Text, std::string_view Lower) {
  if (Lower.empty()) return true;
  // ASCII texts are compared as they stand, without a lower-cased copy: a search runs over every
  // topic on every change while it is active.
  if (std::any_of(Text.begin(), Text.end(), [](char C) { return static_cast<unsigned char>(C) >= 0x80; }))
    return Utf8LowerCase(Text).find(Lower) != std::string::npos;
  auto Fold = [](char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C + ('a' - 'A')) : C; };
  return std::search(Text.begin(), Text.end(), Lower.begin(), Lower.end(),
                     [&](char A, char B) { return Fold(A) == B; }) != Text.end();
}

double TMindMapSearchMatcher::DayOf(double DateTime) noexcept {
  // The whole part is the day also before 1899: the fraction counts the time of day forward.
  return std::trunc(DateTime);
}

TSearchTopicMatch TMindMapSearchMatcher::MatchTopic(const TSearchTopicFacts& Topic) const {
  const TMindMapSearchData& D = FData;
  TSearchTopicMatch Result;
  Result.Match = true;
  if (D.Criteria & scText) {
    Result.NoteMatches = Topic.Note && ContainsText(*Topic.Note, D.GetText());
    Result.Match = Result.NoteMatches || ContainsText(Topic.Text, D.GetText());
  }
  if (Result.Match && (D.Criteria & scCheckbox))
    Result.Match = Topic.Checked && (D.CheckboxStates & (*Topic.Checked ? cbsChecked : cbsUnchecked)) != 0;
  if (Result.Match && (D.Criteria & scIcon))
    Result.Match = D.SpecificIcon ? Utf8LowerCase(Topic.IconName) == Utf8LowerCase(D.IconName) : Topic.HasIcon;
  if (Result.Match && (D.Criteria & scDate)) Result.Match = MatchDate(Topic.Date);
  return Result;
}

bool TMindMapSearchMatcher::MatchFreeText(std::string_view Text) const {
  return FData.Criteria == scText && ContainsText(Text, FData.GetText());
}

bool TMindMapSearchMatcher::MatchDate(std::optional<double> Date) const noexcept {
  if (!Date || !std::isfinite(*Date)) return false;
  switch (FData.DateMode) {
    case TSearchDateMode::sdmAny:
      return true;
    case TSearchDateMode::sdmOnOrBefore:
      return DayOf(*Date) <= DayOf(FData.Date);
    case TSearchDateMode::sdmOnOrAfter:
      return DayOf(*Date) >= DayOf(FData.Date);
  }
  return false;
}

}  // namespace iw
