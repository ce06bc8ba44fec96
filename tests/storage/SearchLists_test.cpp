// The rows of the favourites and search windows: their order, the favourites' dates and the
// stored folder list.
#include "storage/SearchLists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestKit.h"

namespace iw {
namespace {

// Checks the rows of the search lists as plain data, without a window: sorting, the line about
// skipped documents, favourites whose files are missing, and the stored folder list. Names reduces
// the rows to their names, so one comparison shows the whole order.
std::vector<std::string> Names(const std::vector<TSearchListItem>& Items) {
  std::vector<std::string> Out;
  for (const TSearchListItem& I : Items) Out.push_back(I.Name);
  return Out;
}

TEST(SearchLists, RowsSortByNameIgnoringCaseOrNewestFirst) {
  std::vector<TSearchListItem> Items{{.Path = "/b/beta.iwdx", .Name = "beta.iwdx", .Timestamp = 5},
                                     {.Path = "/a/Alpha.iwdx", .Name = "Alpha.iwdx", .Timestamp = 0},
                                     {.Path = "/a/beta.iwdx", .Name = "beta.iwdx", .Timestamp = 9},
                                     {.Path = "/c/Gamma.iwdx", .Name = "Gamma.iwdx", .Timestamp = 9}};
  SortSearchListItems(Items, TSearchListOrder::sloName);
  EXPECT_EQ(Names(Items), (std::vector<std::string>{"Alpha.iwdx", "beta.iwdx", "beta.iwdx", "Gamma.iwdx"}));
  EXPECT_EQ(Items[1].Path, "/a/beta.iwdx") << "equal names by path";
  // Newest first gives 9, 9, 5, 0. The two rows at 9 fall back to the name, so beta comes before
  // Gamma.
  SortSearchListItems(Items, TSearchListOrder::sloDate);
  EXPECT_EQ(Names(Items), (std::vector<std::string>{"beta.iwdx", "Gamma.iwdx", "beta.iwdx", "Alpha.iwdx"}));
  EXPECT_EQ(Items[2].Timestamp, 5);
}

// A favourite whose folder is missing too lies on a drive that is away: it is marked unavailable.
TEST(SearchLists, TheSkippedDocumentsLineCountsThemAndIsEmptyForNone) {
  // One document takes the singular, and none gives an empty text rather than a count of 0.
  const std::pair<int, std::string> Cases[] = {
      {0, ""}, {1, "1 document could not be searched"}, {12, "12 documents could not be searched"}};
  for (const auto& [Count, Text] : Cases) EXPECT_EQ(SkippedDocumentsText(Count), Text) << Count;
}

TEST(SearchLists, AFavouriteWhoseFileIsGoneIsListedWithoutADate) {
  iwtest::TTempDir Dir;
  const std::string Here = Dir.File("Here.iwdx");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the favourites are listed.
  std::ofstream(Here) << "x";
  const std::vector<TSearchListItem> Items =
      FavoriteListItems({Dir.File("Gone.iwdx"), Here, Dir.File("Stick/Away.iwdx")});
  ASSERT_EQ(Items.size(), 3u);
  // The folder of Gone.iwdx still exists, so its name stays unmarked. The folder Stick was never
  // made, which earns Away.iwdx its suffix.
  EXPECT_EQ(Items[0].Name, "Gone.iwdx");
  EXPECT_EQ(Items[0].Timestamp, 0);
  EXPECT_EQ(Items[1].Path, Here);
  EXPECT_NE(Items[1].Timestamp, 0);
  EXPECT_EQ(Items[2].Name, "Away.iwdx (unavailable)");
  EXPECT_EQ(Items[2].Timestamp, 0);
}

TEST(SearchLists, TheStoredFolderListKeepsBlanksCommasAndQuotes) {
  // An empty list is stored as a marker and not as an empty text. Both read back as no folders.
  EXPECT_EQ(SearchPathText({}), "\x01\x02\x03");
  EXPECT_TRUE(SearchPathDirectories("\x01\x02\x03").empty());
  EXPECT_TRUE(SearchPathDirectories("").empty());
  // One path each with a blank, a comma and double quotes, the characters that could break a
  // separated list. Only the round trip is checked, not the stored form.
  const std::vector<std::string> Folders{"/home/u/My Maps", "/data/a,b", "/data/say \"hi\"", "/plain"};
  const std::string Text = SearchPathText(Folders);
  EXPECT_EQ(SearchPathDirectories(Text), Folders);
}

}  // namespace
}  // namespace iw
