// The style sheet editor's decisions: the palette it edits, its level captions and the names a
// sheet can be saved under.
#include "styles/CustomStyleEditorRules.h"

#include <gtest/gtest.h>

#include <fstream>

#include "TestKit.h"
#include "model/filers/IWCustomStyles.h"

namespace iw {
namespace {

TEST(PaletteEntries, APaletteKeepsTwoEntriesAndTheSelectionFollowsEdits) {
  TCustomStyleSheet Sheet;
  // One entry is given, below the least of two, so Load has to add the second.
  Sheet.GetCustomColorScheme().AddPaletteColors(0x0000FF, 0x000080);
  TPaletteEntries P;
  P.Load(Sheet);
  ASSERT_EQ(P.Count(), 2) << "a short palette is filled up with default entries";
  EXPECT_EQ(P.Entries()[0], (TColorSchemeEntry{0x0000FF, 0x000080}));
  EXPECT_EQ(P.Entries()[1], (TColorSchemeEntry{clWhite, clBlack}));
  EXPECT_EQ(P.Selected(), 0);
  EXPECT_FALSE(P.CanDelete());
  // With two entries left the deletion is refused and reports false, leaving the palette as it is.
  EXPECT_FALSE(P.DeleteSelected());

  // Add appends an entry and selects it, which makes three and allows deletion again.
  P.Add();
  EXPECT_EQ(P.Selected(), 2);
  EXPECT_TRUE(P.CanDelete());
  P.At(2).Fill = 0x00FF00;
  // The moved entry takes the selection along from row 2 to row 0; the order is now green,
  // 0x0000FF, white.
  EXPECT_TRUE(P.Move(2, 0));
  EXPECT_EQ(P.Selected(), 0);
  EXPECT_EQ(P.Entries()[0].Fill, 0x00FF00u);
  EXPECT_FALSE(P.Move(1, 1)) << "a drop on its own row does nothing";
  P.Select(2);
  EXPECT_TRUE(P.DeleteSelected());
  EXPECT_EQ(P.Selected(), 1) << "the new last entry when the last one went";

  // White was deleted, so green and 0x0000FF are written. The stroke 0x000080 is found at index 1
  // because its entry moved down one row.
  P.Commit(Sheet);
  ASSERT_EQ(Sheet.GetFillPalette().Count(), 2);
  EXPECT_EQ(static_cast<TColor>(Sheet.GetFillPalette()[0]), 0x00FF00u);
  EXPECT_EQ(static_cast<TColor>(Sheet.GetStrokePalette()[1]), 0x000080u);
}

TEST(StyleEditorNavigator, LevelCaptions) {
  using R = TStyleEditorRoot;
  // The caption depends on the count as well as the index, since the last level is Default: index
  // 0 of one level is Default, while index 0 of two is Central Themes.
  auto Captions = [](R Root, int Count) {
    std::vector<std::string> C;
    for (int I = 0; I < Count; ++I) C.push_back(StyleEditorLevelCaption(Root, I, Count));
    return C;
  };
  EXPECT_EQ(Captions(R::serTopics, 1), (std::vector<std::string>{"Default"}));
  EXPECT_EQ(Captions(R::serTopics, 2), (std::vector<std::string>{"Central Themes", "Default"}));
  EXPECT_EQ(Captions(R::serTopics, 4),
            (std::vector<std::string>{"Central Themes", "Main Branches", "Level 3", "Default"}));
  EXPECT_EQ(Captions(R::serRelations, 3), (std::vector<std::string>{"Level 1", "Level 2", "Default"}));
}

TEST(StyleSheetNames, NamesAreTrimmedCheckedAndNeverClashInAnyLetterCase) {
  iwtest::TTempDir Dir;
  const std::string Folder = Dir.Path() + "/";
  // The content does not matter; the file only has to occupy the name.
  std::ofstream(Folder + "My style.iwdstyle") << "x";
  std::string File;
  EXPECT_EQ(CheckStyleSheetName("   ", Folder, File), "File names should not be empty.");
  EXPECT_EQ(CheckStyleSheetName("a/b", Folder, File), "File names cannot contain > < : | / \\ \" * ?");
  // A tab inside the name is refused with the same message as the listed characters, while blanks
  // and line ends around a name are trimmed, as the last case shows.
  EXPECT_EQ(CheckStyleSheetName("a\tb", Folder, File), "File names cannot contain > < : | / \\ \" * ?");
  EXPECT_EQ(CheckStyleSheetName("my style", Folder, File), "Custom Style my style already exists")
      << "another letter case names the same sheet";
  // The refusals above left the output path untouched. An accepted name returns an empty message
  // and fills in the path with folder and extension.
  EXPECT_TRUE(File.empty());
  EXPECT_EQ(CheckStyleSheetName("  Ocean \n", Folder, File), "");
  EXPECT_EQ(File, Folder + "Ocean.iwdstyle");
}

}  // namespace
}  // namespace iw
