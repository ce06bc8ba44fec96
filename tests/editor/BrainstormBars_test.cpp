// The brainstorm bar's decisions: the keys of its input, and ideas that become central themes, one
// undo step each, trimmed, and nothing for blank lines or a read-only view.
#include "editor/BrainstormBars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModelTestKit.h"
#include "foundation/IWUndoManagers.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"

namespace iw {
namespace {

// The table shows which input wins. Enter gives bkAddIdea whatever the modifier and the text are,
// and Escape acts only without a modifier. An unmodified Escape then depends on the text: it
// clears a filled line first and hides the bar when the line is empty, so leaving a half-typed
// idea takes two presses.
TEST(BrainstormBar, KeysOfTheInput) {
  const struct {
    const char* Name;
    bool Enter, Escape, Modified, Empty;
    TBrainstormKey Result;
  } Cases[] = {
      {"Enter adds", true, false, false, false, TBrainstormKey::bkAddIdea},
      {"Enter adds also on an empty line (which adds nothing)", true, false, false, true, TBrainstormKey::bkAddIdea},
      {"Shift+Enter adds too", true, false, true, false, TBrainstormKey::bkAddIdea},
      {"Esc on a text clears it", false, true, false, false, TBrainstormKey::bkClearInput},
      {"Esc on an empty line hides the bar", false, true, false, true, TBrainstormKey::bkHideBar},
      {"Ctrl+Esc is left to the input", false, true, true, true, TBrainstormKey::bkNone},
      {"other keys go to the input", false, false, false, false, TBrainstormKey::bkNone},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(BrainstormKeyAction(C.Enter, C.Escape, C.Modified, C.Empty), C.Result) << C.Name;
}

// Styles is declared before Map, so it is constructed first and destroyed last. Keep that order,
// so that the styles outlive the map.
class BrainstormIdeas : public testing::Test {
 protected:
  void SetUp() override {
    Map.InitNew("Main", "", TNewMapContent::nmCentralTheme);
    Map.UpdateLayout();
  }
  // Returns the texts in the order of CentralThemes(), so a comparison checks the order of the
  // ideas as well as their wording.
  std::vector<std::string> Themes() const {
    std::vector<std::string> T;
    for (TMindMapNode* N : Map.CentralThemes()) T.push_back(N->GetText());
    return T;
  }
  iwtest::TTestStyles Styles;
  TMindMap Map;
};

TEST_F(BrainstormIdeas, EachLineBecomesASelectedCentralThemeOfItsOwnUndoStep) {
  // Counted before the first idea and compared by difference, so steps left by SetUp don't matter.
  const int Steps = Map.GetUndoManager().UndoCount();
  // Spaces, tabs and the line end are stripped on both sides, so this becomes "apples".
  TMindMapNode* First = AddBrainstormIdea(Map, "  \tapples \r\n", false);
  ASSERT_TRUE(First);
  TMindMapNode* Second = AddBrainstormIdea(Map, "pears", false);
  ASSERT_TRUE(Second);
  EXPECT_EQ(Themes(), (std::vector<std::string>{"Main", "apples", "pears"}));
  EXPECT_EQ(Map.Selection().GetSelectedNode(), Second);
  EXPECT_FALSE(Map.Selection().HasMultiSelection());
  EXPECT_EQ(Map.GetUndoManager().UndoCount(), Steps + 2);
  EXPECT_NE(First->Position(), Second->Position()) << "placed by the layouter, not on top of each other";

  // Blank lines and a read-only view add nothing.
  for (const char* Blank : {"", "   ", "\t\r\n"}) EXPECT_FALSE(AddBrainstormIdea(Map, Blank, false)) << Blank;
  // The last argument is the read-only flag. The text itself would be accepted, so the flag alone
  // causes the refusal.
  EXPECT_FALSE(AddBrainstormIdea(Map, "plums", true));
  EXPECT_EQ(Themes().size(), 3u);
  EXPECT_EQ(Map.GetUndoManager().UndoCount(), Steps + 2);
}

}  // namespace
}  // namespace iw
