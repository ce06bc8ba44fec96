// Which tab the preferences dialog opens on: page ids match without case, spaces and control
// characters, and the tab of the last confirmed showing is the fallback.
#include "foundation/OptionsPages.h"

#include <gtest/gtest.h>

namespace {

const std::vector<std::string> Ids{"About", "General", "SnapOptions", "Visual style", "ImageOptions"};

TEST(OptionsPageIds, MatchWithoutCaseSpacesAndControlCharacters) {
  const struct {
    const char* Asked;
    int Page;
  } Cases[] = {{"about", 0},    {"Visual style", 3}, {"visualstyle", 3}, {"VISUAL STYLE", 3}, {"\tSnap Options\n", 2},
               {"General ", 1}, {"Fonts", -1},       {"", -1},           {"   ", -1},         {"Visual_style", -1}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Asked);
    EXPECT_EQ(iw::FindOptionsPage(Ids, C.Asked), C.Page);
  }
  EXPECT_TRUE(iw::SameOptionsPageId("", ""));
  EXPECT_FALSE(iw::SameOptionsPageId(" ", "x"));
}

TEST(OptionsPageIds, AnUnknownIdOpensTheLastConfirmedTab) {
  EXPECT_EQ(iw::OptionsStartPage(Ids, 2, "visual style"), 3) << "a match wins over the last tab";
  EXPECT_EQ(iw::OptionsStartPage(Ids, 2, "nowhere"), 2);
  EXPECT_EQ(iw::OptionsStartPage(Ids, -1, "nowhere"), -1) << "first showing: the page control's own choice";
  EXPECT_EQ(iw::OptionsStartPage(Ids, 9, ""), -1) << "a tab that no longer exists";
}

}  // namespace
