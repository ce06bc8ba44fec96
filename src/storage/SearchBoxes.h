// The search-as-you-type box and its drop-down list of results, without widgets: the program-wide
// search options and their observers, the text and query the list last searched, what the keys of
// the box do with the list, where the drop-down goes on the screen, and the documents the document
// search box lists.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Screen.h"

namespace iw {

class TMindMapSearchInfo;
class TSearchCache;

inline constexpr int SearchEditDelayMs = 500;
// How many searched texts the box remembers.
inline constexpr int SearchHistoryMax = 30;
// The raw text and the query of a list that has searched nothing yet.
inline constexpr std::string_view NoSearchText = "\x01\x02\x03";

class TSearchBarOptionsObserver;

// The options every search box follows. Setting a different value tells every observer.
class TSearchBarOptions {
 public:
  bool CaseSensitive() const noexcept { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);
  // Matching is by substring everywhere; the value is kept and told, but selects nothing.
  bool SubStrings() const noexcept { return FSubStrings; }
  void SetSubStrings(bool Value);
  // Fires every observer's OnChange in registration order; an observer removed meanwhile is
  // skipped.
  void NotifyObservers();

 private:
  friend class TSearchBarOptionsObserver;
  bool FCaseSensitive = false;
  bool FSubStrings = true;
  std::vector<TSearchBarOptionsObserver*> FObservers;
};

// The program-wide options.
TSearchBarOptions& SearchOptions();

// Registered with the program-wide options while it exists.
class TSearchBarOptionsObserver {
 public:
  TSearchBarOptionsObserver();
  ~TSearchBarOptionsObserver();
  TSearchBarOptionsObserver(const TSearchBarOptionsObserver&) = delete;
  TSearchBarOptionsObserver& operator=(const TSearchBarOptionsObserver&) = delete;
  std::function<void(TSearchBarOptionsObserver& Sender)> OnChange;
};

// What the drop-down last searched: the raw text and its query (the text folded to one letter case
// unless the options ask for letter case).
class TSearchQueryState {
 public:
  const std::string& RawText() const noexcept { return FRawText; }
  const std::string& Query() const noexcept { return FQuery; }
  // Takes Text; true when its query differs from the last one, that is when the matches are to be
  // searched again. The same text twice searches once.
  bool SetSearchText(std::string_view Text);
  // Back to no search yet.
  void Clear();

 private:
  std::string FRawText{NoSearchText};
  std::string FQuery{NoSearchText};
};

enum class TSearchEditState : uint8_t { sesIdle, sesOpen, sesClosing };

// How a key of the box moves into the list.
enum class TNavigateKey : uint8_t { nkArrow, nkEnter };
// What the list does then: select (and so open) a row, open the selected row and close the
// drop-down with the focus returned, or take the focus.
struct TNavigateStep {
  int SelectRow = -1;  // -1: the selection stays
  bool OpenAndClose = false;
  bool FocusList = false;
  friend bool operator==(const TNavigateStep&, const TNavigateStep&) = default;
};
// Count rows listed, Selected the selected row (-1 none), First the first result's row.
TNavigateStep NavigateFromEdit(int Count, int Selected, int First, TNavigateKey Key);

// The drop-down below the box: its top-left at the box's bottom-left corner moved left and up by
// the border metrics, kept inside the work area, at most half the work area's width and five
// sixths of its height.
TRect DropDownBounds(TPoint EditBottomLeft, int Width, int Height, int BorderWidth, int BorderHeight,
                     const TRect& WorkArea);

// What the document search box looks at.
enum class TDocumentSearchMode : uint8_t { dsmTitles, dsmFullText };
// The box's cue text: "Search Titles" or "Full Text Search".
std::string DocumentSearchCueText(TDocumentSearchMode Mode);
// The documents of Cache whose title (in full-text mode: or one of whose texts) holds Text in any
// letter case, in natural order of their titles (digit runs as numbers, ignoring case). An empty
// text or no cache gives none without touching the cache.
std::vector<TMindMapSearchInfo*> DocumentSearchMatches(TSearchCache* Cache, std::string_view Text,
                                                       TDocumentSearchMode Mode);
// The topic a chosen result opens at: the first in document order whose text or note holds Text in
// any letter case (the document's texts are read through Cache when they are not yet); "" when
// none does, as for a document found by its title alone.
std::string MatchingTopicGuid(TSearchCache& Cache, TMindMapSearchInfo& Document, std::string_view Text);

}  // namespace iw
