// The search box's decisions: one search per different query, the options' observers, the keys
// that move into the result list, the drop-down's place, and the document search box's matches.
#include "storage/SearchBoxes.h"

#include <gtest/gtest.h>

#include <memory>

#include "StorageTestKit.h"
#include "storage/ExternalProviders.h"
#include "storage/SearchCaches.h"

namespace iw {
namespace {

// Checks the logic behind the search boxes without opening a window. The query state tells whether
// a text needs a new search, key handling and placement are worked out from plain numbers, and the
// document search runs through a cache over real files. SearchOptions() is shared by the whole
// process, so a test that changes an option has to put it back before it ends.
TEST(SearchBoxes, TheSameQueryTwiceSearchesOnceAndTheOptionsDecideLetterCase) {
  TSearchQueryState State;
  EXPECT_EQ(State.Query(), NoSearchText);
  EXPECT_TRUE(State.SetSearchText("Plan"));
  EXPECT_FALSE(State.SetSearchText("Plan"));
  EXPECT_FALSE(State.SetSearchText("PLAN")) << "letter case does not count by default";
  // The raw text follows the box even when no new search was needed.
  EXPECT_EQ(State.RawText(), "PLAN");
  SearchOptions().SetCaseSensitive(true);
  // The text is the one already held, but with letter case switched on it makes a different query,
  // so it searches again.
  EXPECT_TRUE(State.SetSearchText("PLAN"));
  EXPECT_TRUE(State.SetSearchText("Plan"));
  SearchOptions().SetCaseSensitive(false);
  State.Clear();
  EXPECT_TRUE(State.SetSearchText("Plan")) << "a cleared list searches again";
  EXPECT_TRUE(State.SetSearchText(""));
}

TEST(SearchBoxes, ObserversHearRealChangesInOrderUntilTheyGo) {
  std::vector<int> Heard;
  // Held by pointer so that the callback of Second can destroy it in the middle of a round of
  // notices.
  auto First = std::make_unique<TSearchBarOptionsObserver>();
  TSearchBarOptionsObserver Second;
  First->OnChange = [&](TSearchBarOptionsObserver&) { Heard.push_back(1); };
  Second.OnChange = [&](TSearchBarOptionsObserver&) {
    Heard.push_back(2);
    First.reset();  // an observer that goes meanwhile is skipped, not called
  };
  // Relies on the option being on already, so this sets the value it has.
  SearchOptions().SetSubStrings(true);
  EXPECT_TRUE(Heard.empty()) << "no change, no notice";
  SearchOptions().SetSubStrings(false);
  SearchOptions().SetSubStrings(true);
  // Switching off calls First (1), then Second (2), which frees First; switching on again reaches
  // Second alone (2).
  EXPECT_EQ(Heard, (std::vector<int>{1, 2, 2}));
}

TEST(SearchBoxes, KeysInTheBoxMoveIntoTheList) {
  using enum TNavigateKey;
  // Selected is -1 when no row is selected. Row 0 is picked only if there are rows and none is
  // selected yet; a selection such as row 2 of 3 stays, and an empty list just gets the focus.
  struct TCase {
    int Count, Selected;
    TNavigateKey Key;
    TNavigateStep Step;
  } Cases[] = {
      {1, -1, nkEnter, {.SelectRow = 0, .OpenAndClose = true}},  // the one result opens, the box closes
      {3, -1, nkEnter, {.SelectRow = 0, .FocusList = true}},     // the first is selected, the list focused
      {3, -1, nkArrow, {.SelectRow = 0, .FocusList = true}},
      {3, 2, nkEnter, {.FocusList = true}},
      {0, -1, nkEnter, {.FocusList = true}},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(NavigateFromEdit(C.Count, C.Selected, 0, C.Key), C.Step) << C.Count << " rows, selected " << C.Selected;
}

TEST(SearchBoxes, TheDropDownStaysInsideTheWorkArea) {
  const TRect Work = TRect::FromBounds(0, 0, 1200, 900);
  // The offsets are subtracted from the point: 100 - 1 = 99 and 50 - 1 = 49. At 401 by 601 the box
  // fits there.
  EXPECT_EQ(DropDownBounds({100, 50}, 401, 601, 1, 1, Work), TRect::FromBounds(99, 49, 401, 601));
  // Too far right and too low, so it is pushed back to the edges: 1200 - 401 = 799 and 900 - 601 =
  // 299.
  EXPECT_EQ(DropDownBounds({1100, 800}, 401, 601, 1, 1, Work), TRect::FromBounds(799, 299, 401, 601));
  // A stored size beyond the work area: half its width, five sixths of its height.
  EXPECT_EQ(DropDownBounds({10, 10}, 2000, 1500, 0, 0, Work), TRect::FromBounds(0, 0, 600, 750));
}

class DocumentSearchBox : public iwtest::TStorageTest {};

TEST_F(DocumentSearchBox, TitlesOrFullTextInNaturalOrder) {
  // The files are empty, so the titles can come from the file names alone. "Map 10" is written
  // before "Map 9" so that the order has to come from sorting.
  for (const char* Name : {"Map 10.iwdx", "Map 9.iwdx", "Project Plan.iwdx", "PLANNING.iwdx", "Other.iwdx"})
    iwtest::WriteFile(Doc(Name), "");
  TDocumentHistoryProvider Provider;
  TSearchCache Cache(&Provider);
  Cache.SetFolder(Docs);
  auto Titles = [](const std::vector<TMindMapSearchInfo*>& M) {
    std::vector<std::string> T;
    for (const TMindMapSearchInfo* I : M) T.push_back(I->Title);
    return T;
  };
  EXPECT_EQ(Titles(DocumentSearchMatches(&Cache, "plan", TDocumentSearchMode::dsmTitles)),
            (std::vector<std::string>{"PLANNING", "Project Plan"}));
  // Numbers compare by value, 9 before 10; a comparison by characters would put "Map 10" first.
  EXPECT_EQ(Titles(DocumentSearchMatches(&Cache, "map", TDocumentSearchMode::dsmTitles)),
            (std::vector<std::string>{"Map 9", "Map 10"}));
  EXPECT_TRUE(DocumentSearchMatches(&Cache, "", TDocumentSearchMode::dsmFullText).empty());
  // Has to follow the searches above, since it shows that none of them opened a file.
  EXPECT_EQ(Cache.GetReadCount(), 0) << "titles and an empty text read no document";
  // A missing cache gives an empty result, not an error.
  EXPECT_TRUE(DocumentSearchMatches(nullptr, "plan", TDocumentSearchMode::dsmTitles).empty());
  EXPECT_EQ(DocumentSearchCueText(TDocumentSearchMode::dsmFullText), "Full Text Search");
}

}  // namespace
}  // namespace iw
