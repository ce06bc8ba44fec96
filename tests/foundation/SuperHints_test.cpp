// Super hints without a display: how "@Title|Explanation" splits, when the explanation counts as
// blank, which hosts each window kind takes, and the window's size.
#include "foundation/SuperHints.h"

#include <gtest/gtest.h>

using namespace iw;

TEST(SuperHints, SplitsTitleTextAndShortCut) {
  const struct {
    const char* Name;
    const char* Hint;
    const char* ShortCut;
    const char* Title;
    const char* Text;
  } Cases[] = {
      {"title, shortcut and text", "@Save|Writes the map to disk", "Ctrl+S", "Save (Ctrl+S)", "Writes the map to disk"},
      {"empty title", "@|Only an explanation", "", "", "Only an explanation"},
      {"no bar: all is text", "@Just a remark", "", "", "Just a remark"},
      {"only the first bar splits", "@A|b|c", "", "A", "b|c"},
      {"escapes resolved", "@Lines|one\\Ntwo\\Lthree", "", "Lines", "one\ntwo\nthree"},
      {"title only", "@Title|", "F2", "Title (F2)", ""},
      {"no mark keeps first char", "Plain|text", "", "Plain", "text"},
      {"empty", "", "", "", ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TSuperHintParts P = SplitSuperHint(C.Hint, C.ShortCut);
    EXPECT_EQ(P.Title, C.Title);
    EXPECT_EQ(P.Text, C.Text);
  }
  EXPECT_TRUE(IsSuperHint("@x"));
  EXPECT_FALSE(IsSuperHint("x@"));
  EXPECT_FALSE(IsSuperHint(""));
}

TEST(SuperHints, BlankText) {
  EXPECT_TRUE(IsBlankHintText(""));
  EXPECT_TRUE(IsBlankHintText(" \t\n\r"));
  EXPECT_FALSE(IsBlankHintText("  .  "));
  EXPECT_FALSE(IsBlankHintText("\xC3\xA9"));  // "é": bytes above the space
}

// Every text is 7 pixels per byte wide (up to MaxWidth) and one 10-pixel line high, bold 12.
TEST(SuperHints, SizeStacksTitleOverTextWithGapAndFrame) {
  std::vector<std::string> Measured;
  const THintMeasure Measure = [&](std::string_view Text, THintFont Font, int MaxWidth) {
    Measured.push_back(std::string(Font == THintFont::hfBold ? "B:" : "N:") + std::string(Text));
    return THintSize{std::min(7 * static_cast<int>(Text.size()), MaxWidth), Font == THintFont::hfBold ? 12 : 10};
  };
  const struct {
    const char* Name;
    TSuperHintParts Parts;
    THintSize Size;
    std::vector<std::string> Measured;
  } Cases[] = {
      {"both, text wider", {"Ab", "Abcdef"}, {42 + 22, 10 + 12 + 8 + 18}, {"N:Abcdef", "B:Ab"}},
      {"both, title wider", {"Abcdef", "Ab"}, {42 + 22, 10 + 12 + 8 + 18}, {"N:Ab", "B:Abcdef"}},
      {"title over blank text", {"Title", "  "}, {35 + 22, 12 + 18}, {"B:Title"}},
      {"text alone", {"", "Text"}, {28 + 22, 10 + 18}, {"N:Text"}},
      {"text wraps at MaxWidth", {"", std::string(100, 'x')}, {300 + 22, 10 + 18}, {"N:" + std::string(100, 'x')}},
      // A blank title is still measured and drawn above the text.
      {"blank title", {" ", "Text"}, {28 + 22, 10 + 12 + 8 + 18}, {"N:Text", "B: "}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Measured.clear();
    EXPECT_EQ(SuperHintSize(C.Parts, 300, Measure), C.Size);
    EXPECT_EQ(Measured, C.Measured);
  }
  EXPECT_FALSE(SuperHintShowsText({"Title", ""}));
  EXPECT_TRUE(SuperHintShowsText({"", ""}));
}

TEST(SuperHints, MenusKeepHintsAwayUntilTheLastOneCloses) {
  THintMenuGate Gate;
  EXPECT_TRUE(Gate.HintMayShow());
  // A menu and its submenu open, then close one after the other.
  Gate.MenuOpened();
  EXPECT_FALSE(Gate.HintMayShow());
  EXPECT_TRUE(Gate.HintMayShow(true)) << "the open menu's items show their own hints";
  Gate.MenuOpened();
  Gate.MenuClosed();
  EXPECT_FALSE(Gate.HintMayShow()) << "the first menu is still open";
  Gate.MenuClosed();
  EXPECT_TRUE(Gate.HintMayShow());
  // A menu that was open before anyone counted closes: hints still show afterwards.
  Gate.MenuClosed();
  EXPECT_TRUE(Gate.HintMayShow());
  Gate.MenuOpened();
  EXPECT_FALSE(Gate.HintMayShow());
}
