// The search box's decisions.
#include "storage/SearchBoxes.h"

#include <algorithm>

#include "foundation/HVStrUtils.h"
#include "foundation/Localization.h"
#include "platform/MainLoop.h"
#include "platform/Utf8.h"
#include "storage/SearchCaches.h"

namespace iw {

// Holds the choices behind a search box, free of widgets: option changes fan out to registered
// observers, typed text becomes a query, and keys and screen space become plain step and rectangle
// values for the caller to carry out. An option setter given the current value does nothing.
// Document matches are pointers into the cache, and their query is folded whatever the case option
// says.
void TSearchBarOptions::SetCaseSensitive(bool Value) {
  if (Value == FCaseSensitive) return;
  FCaseSensitive = Value;
  NotifyObservers();
}

void TSearchBarOptions::SetSubStrings(bool Value) {
  if (Value == FSubStrings) return;
  FSubStrings = Value;
  NotifyObservers();
}

void TSearchBarOptions::NotifyObservers() {
  // A callback may create or destroy observers, which changes FObservers, so the loop runs over a
  // copy and looks each pointer up before using it. One registered during the round is not in the
  // copy.
  const std::vector<TSearchBarOptionsObserver*> Snapshot = FObservers;
  for (TSearchBarOptionsObserver* O : Snapshot)
    if (std::ranges::find(FObservers, O) != FObservers.end() && O->OnChange) O->OnChange(*O);
}

TSearchBarOptions& SearchOptions() {
  AssertMainThread();
  static TSearchBarOptions Options;
  return Options;
}

TSearchBarOptionsObserver::TSearchBarOptionsObserver() {
  SearchOptions().FObservers.push_back(this);
}

TSearchBarOptionsObserver::~TSearchBarOptionsObserver() {
  std::erase(SearchOptions().FObservers, this);
}

bool TSearchQueryState::SetSearchText(std::string_view Text) {
  FRawText = std::string(Text);
  // The query depends on the option too: "Plan" gives "plan" at first, and the same text set again
  // after case sensitivity is turned on gives "Plan" and returns true.
  std::string Query = SearchOptions().CaseSensitive() ? FRawText : Utf8LowerCase(FRawText);
  if (Query == FQuery) return false;
  FQuery = std::move(Query);
  return true;
}

void TSearchQueryState::Clear() {
  FRawText = std::string(NoSearchText);
  FQuery = std::string(NoSearchText);
}

TNavigateStep NavigateFromEdit(int Count, int Selected, int First, TNavigateKey Key) {
  TNavigateStep Step;
  if (Selected < 0) {
    if (First >= 0 && First < Count) {
      Step.SelectRow = First;
      Selected = First;
    }
  } else {
    First = 0;
  }
  // With First 1 and nothing selected, Enter on 2 rows passes 2 <= 1 + 1 and opens the only
  // result; 3 rows give the focus to the list instead.
  if (Key == TNavigateKey::nkEnter && Count >= 1 && Count <= First + 1 && Selected >= 0)
    Step.OpenAndClose = true;
  else
    Step.FocusList = true;
  return Step;
}

TRect DropDownBounds(TPoint EditBottomLeft, int Width, int Height, int BorderWidth, int BorderHeight,
                     const TRect& WorkArea) {
  int Left = EditBottomLeft.X - BorderWidth;
  int Top = EditBottomLeft.Y - BorderHeight;
  // The outer max wins when the drop-down is larger than the work area, so its top and left edges
  // stay inside.
  Top = std::max(std::min(Top, WorkArea.Bottom - Height), WorkArea.Top);
  Left = std::max(std::min(Left, WorkArea.Right - Width), WorkArea.Left);
  Width = std::min(Width, WorkArea.Width() / 2);
  // MulDiv rounds half away from zero.
  const int64_t FiveSixths = (static_cast<int64_t>(WorkArea.Height()) * 5 * 2 + 6) / 12;
  Height = std::min(Height, static_cast<int>(FiveSixths));
  return TRect::FromBounds(Left, Top, Width, Height);
}

std::string DocumentSearchCueText(TDocumentSearchMode Mode) {
  return Mode == TDocumentSearchMode::dsmFullText ? Translate("search_scope_full_text_search", "Full Text Search")
                                                  : Translate("search_scope_search_titles", "Search Titles");
}

std::vector<TMindMapSearchInfo*> DocumentSearchMatches(TSearchCache* Cache, std::string_view Text,
                                                       TDocumentSearchMode Mode) {
  const std::string Query = FoldSearchText(Text);
  if (!Cache || Query.empty()) return {};
  std::vector<TMindMapSearchInfo*> Matches =
      Cache->Search(Query, Mode == TDocumentSearchMode::dsmFullText ? TSearchScope::ssFullText : TSearchScope::ssTitle);
  // The cache returns matches in path order, and the stable sort keeps that order among equal
  // titles.
  std::ranges::stable_sort(Matches, [](const TMindMapSearchInfo* A, const TMindMapSearchInfo* B) {
    return NaturalCompareText(A->Title, B->Title) < 0;
  });
  return Matches;
}

std::string MatchingTopicGuid(TSearchCache& Cache, TMindMapSearchInfo& Document, std::string_view Text) {
  const TTopicQuery Query{.Text = FoldSearchText(Text)};
  if (Query.Text.empty()) return {};
  Cache.EnsureTexts(Document);
  for (const TExtractedTopic& Topic : Document.GetTopics())
    if (Query.MatchesTopic(Topic)) return Topic.Guid;
  return {};
}

}  // namespace iw
