// The style sheet gallery's decisions: its grid for a width, drops, the kept state and the
// question before deleting a sheet.
#include "styles/StyleSelectorRules.h"

#include <gtest/gtest.h>

#include "foundation/Dictionaries.h"

namespace iw {
namespace {

TEST(StyleGrid, ColumnsFillTheWidthAndEmptyCellsCannotBeTargets) {
  // Seven large thumbnails (192 px) at 96 dpi.
  EXPECT_EQ(StyleGridSize(230, 192, 2, 7), (TIconGridSize{1, 7, 228}));
  // Two columns for seven sheets need four rows, the last one half full. The width works out as
  // (420 - 2) / 2 = 209.
  EXPECT_EQ(StyleGridSize(420, 192, 2, 7), (TIconGridSize{2, 4, 209}));
  EXPECT_EQ(StyleGridSize(10, 192, 2, 7).ColWidth, 196) << "a narrow panel still holds one whole column";
  // Column 1 of row 3 would be index 3 * 2 + 1 = 7, but the last sheet has index 6.
  EXPECT_EQ(GridCellIndex(1, 3, 2, 7), -1) << "the cell after the last sheet";
  // Arguments are source, target and count: a sheet cannot move onto itself, and both indexes must
  // lie in 0 to 6.
  EXPECT_TRUE(CanMoveStyleSheet(0, 2, 7));
  EXPECT_FALSE(CanMoveStyleSheet(2, 2, 7));
  EXPECT_FALSE(CanMoveStyleSheet(0, 7, 7));
  EXPECT_FALSE(CanMoveStyleSheet(-1, 2, 7));
}

TEST(StyleSelectorState, StoredValuesOutsideTheirRangeAreIgnored) {
  TDictionary D;
  WriteStyleSelectorState(D, 1, scmDarkMode, true);
  TStyleSelectorState S = ReadStyleSelectorState(D);
  EXPECT_EQ(S.ImageSize, 1);
  EXPECT_EQ(S.ColorMode, scmDarkMode);
  EXPECT_EQ(S.UseClassicStyles, true);
  // The mode is stored under its enumerator's name, not its number.
  EXPECT_EQ(D.GetValue("StyleColorMode"), "scmDarkMode");

  TDictionary Bad;
  Bad.Add("ImageSize", "5");
  Bad.Add("StyleColorMode", "scmPurple");
  Bad.Add("UseClassicStyles", "maybe");
  S = ReadStyleSelectorState(Bad);
  // Each value is judged by itself and left unset when unusable; "5" is a number but out of range.
  EXPECT_FALSE(S.ImageSize);
  EXPECT_FALSE(S.ColorMode);
  EXPECT_FALSE(S.UseClassicStyles);
}

TEST(StyleSelectorDelete, TheQuestionNamesTheSheetAsItStands) {
  EXPECT_EQ(DeleteStyleSheetQuestion("Ocean"), "Delete style sheet \"Ocean\"?\rDelete cannot be undone.");
  // The name is inserted literally, never interpreted as a format string.
  EXPECT_EQ(DeleteStyleSheetQuestion("100% %s %@"), "Delete style sheet \"100% %s %@\"?\rDelete cannot be undone.");
}

}  // namespace
}  // namespace iw
