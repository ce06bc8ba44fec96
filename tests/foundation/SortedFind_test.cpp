// The binary search the sorted lists share: matches among duplicates and insertion points.
#include "foundation/SortedFind.h"

#include <gtest/gtest.h>

#include <vector>

using namespace iw;

// Runs FindSorted over small sorted lists and checks both whether the key was found and the index.
// Without a match the index is where the key would be inserted: 5 in {2, 4, 6} gives 2, just
// before the 6.
TEST(SortedFind, MatchesAndInsertionPoints) {
  struct TCase {
    const char* Name;
    std::vector<int> Items;
    int Key;
    TSortedMatch Match;
    bool Found;
    int Index;
  };
  const TCase Cases[] = {
      {"empty", {}, 5, TSortedMatch::smFirst, false, 0},
      {"before all", {2, 4, 6}, 1, TSortedMatch::smAny, false, 0},
      {"between", {2, 4, 6}, 5, TSortedMatch::smAny, false, 2},
      {"after all", {2, 4, 6}, 7, TSortedMatch::smFirst, false, 3},
      {"single match", {2, 4, 6}, 6, TSortedMatch::smAny, true, 2},
      {"first of a run", {1, 3, 3, 3, 3, 3, 3, 9}, 3, TSortedMatch::smFirst, true, 1},
      {"run at the start", {3, 3, 3, 3, 4}, 3, TSortedMatch::smFirst, true, 0},
      // The search meets the middle of the run first and stops there.
      {"any of a run", {1, 3, 3, 3, 3, 3, 3, 9}, 3, TSortedMatch::smAny, true, 3},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // The search sees only a count and this callback, which must return the sign of the item
    // against the key, not the reverse; a swapped sign would send it the wrong way.
    const TSortedPosition At = FindSorted(static_cast<int>(Case.Items.size()), Case.Match, [&](int I) {
      const int Item = Case.Items[static_cast<size_t>(I)];
      return Item < Case.Key ? -1 : Item > Case.Key ? 1 : 0;
    });
    EXPECT_EQ(At.Found, Case.Found);
    EXPECT_EQ(At.Index, Case.Index);
  }
}
