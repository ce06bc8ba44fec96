// The colour selector's rules: change and pick events, the swatch look and size, and the custom
// colour list the dialog shows and extends.
#include "foundation/ColorSelectors.h"

#include <gtest/gtest.h>

#include "foundation/ClassEx.h"

using namespace iw;

namespace {

// Checks the colour selector's logic without opening a window. TCounted records the state's three
// callbacks as words in one vector, so a test compares the whole sequence and notices a missing,
// extra or misplaced event. Its lambdas capture this, so an instance must stay where it was
// constructed. The custom colour tests need no state: they pass a string list through free
// functions to a vector of colours and back.
struct TCounted {
  TColorSelectorState State;
  std::vector<std::string> Events;
  TCounted() {
    State.OnColorChange = [this] { Events.push_back("change"); };
    State.OnColorSelected = [this] { Events.push_back("selected"); };
    State.OnRedraw = [this] { Events.push_back("redraw"); };
  }
};

}  // namespace

TEST(ColorSelectorState, ChangesFireOnlyOnNewValues) {
  TCounted C;
  EXPECT_EQ(C.State.SelectedColor(), clWhite);
  EXPECT_EQ(C.State.GlyphWidth(), 16);
  EXPECT_EQ(C.State.GlyphHeight(), 15);
  // These three calls repeat the values the state starts with, so each setter has to compare
  // before it fires anything.
  C.State.SetSelectedColor(clWhite);
  C.State.SetGlyphWidth(16);
  C.State.SetNoneLook(TNoneColorLook::ncCrossed);
  EXPECT_TRUE(C.Events.empty());
  C.State.SetSelectedColor(RGB(1, 2, 3));
  EXPECT_EQ(C.Events, (std::vector<std::string>{"redraw", "change"}));
  C.Events.clear();
  // Size and none look only affect drawing, so each asks for a redraw and neither reports a colour
  // change.
  C.State.SetGlyphHeight(20);
  C.State.SetNoneLook(TNoneColorLook::ncAutoText);
  EXPECT_EQ(C.Events, (std::vector<std::string>{"redraw", "redraw"}));
}

TEST(ColorSelectorState, DialogAnswers) {
  TCounted C;
  C.State.DialogClosed(std::nullopt);
  EXPECT_TRUE(C.Events.empty()) << "cancelled";
  // Picking the colour the button already has selects without a change.
  C.State.DialogClosed(clWhite);
  EXPECT_EQ(C.Events, (std::vector<std::string>{"selected"}));
  C.Events.clear();
  C.State.DialogClosed(RGB(0, 128, 255));
  EXPECT_EQ(C.Events, (std::vector<std::string>{"redraw", "change", "selected"}));
  EXPECT_EQ(C.State.SelectedColor(), RGB(0, 128, 255));
  C.Events.clear();
  // The invalid answer must throw before the state is touched: no event is recorded and the
  // earlier colour remains.
  EXPECT_THROW(C.State.DialogClosed(InvalidDialogColor), ZADIzuzaVevudurov);
  EXPECT_TRUE(C.Events.empty());
  EXPECT_EQ(C.State.SelectedColor(), RGB(0, 128, 255));
}

TEST(ColorSelectorState, SwatchLookAndScaling) {
  EXPECT_EQ(SwatchLook(clNone, TNoneColorLook::ncCrossed), TSwatchLook::slCrossed);
  EXPECT_EQ(SwatchLook(clNone, TNoneColorLook::ncAutoText), TSwatchLook::slAutoText);
  EXPECT_EQ(SwatchLook(clBlack, TNoneColorLook::ncAutoText), TSwatchLook::slColor);
  // The none look matters for clNone alone; clDefault is still drawn as a colour.
  EXPECT_EQ(SwatchLook(clDefault, TNoneColorLook::ncCrossed), TSwatchLook::slColor);
  TColorSelectorState S;
  S.SetGlyphWidth(32);
  S.ScaleBy(144, 96);
  EXPECT_EQ(S.GlyphWidth(), 48);
  EXPECT_EQ(S.GlyphHeight(), 23) << "15 x 3/2 = 22.5 rounds away from zero";
  S.ScaleBy(96, 0);
  EXPECT_EQ(S.GlyphWidth(), 48) << "a zero divisor changes nothing";
}

TEST(CustomColors, NormalizeParseAndStore) {
  auto List = TIStringList::Create();
  List->SetText("ColorA=ffffffff\r\nColorB=FFAA00\r\nColorC=junk\r\nColorD=FFFFFF\r\nColorE=12345\r\n");
  NormalizeCustomColors(*List);
  EXPECT_EQ(List->GetValue("ColorA"), "000000") << "no colour reaches the dialog as black";
  EXPECT_EQ(List->GetValue("ColorD"), "FFFFFF");
  // The hex text is the TColor number itself, with red in the lowest byte. Of five entries three
  // remain: "junk" and the five-digit "12345" give no colour.
  EXPECT_EQ(CustomColorsOf(*List), (std::vector<TColor>{0x000000, 0xFFAA00, 0xFFFFFF}));
  // Storing replaces the whole list and names the entries from ColorA again, so the old ColorC to
  // ColorE disappear.
  StoreCustomColors(*List, {0x0000FF, 0xABCDEF});
  EXPECT_EQ(List->GetText(), "ColorA=0000FF\r\nColorB=ABCDEF\r\n");
  EXPECT_EQ(CustomColorsOf(*List), (std::vector<TColor>{0x0000FF, 0xABCDEF}));
}

TEST(CustomColors, APickOutsideThePalettesIsKeptFirst) {
  const TColor New = RGB(10, 20, 30);
  EXPECT_EQ(CustomColorsAfterPick({RGB(1, 1, 1)}, New), (std::vector<TColor>{New, RGB(1, 1, 1)}));
  // A colour already in the list keeps its place; it is neither moved to the front nor added
  // twice.
  EXPECT_EQ(CustomColorsAfterPick({RGB(1, 1, 1), New}, New), (std::vector<TColor>{RGB(1, 1, 1), New}));
  EXPECT_EQ(CustomColorsAfterPick({}, RGB(255, 0, 0)), std::vector<TColor>{}) << "a standard colour";
  std::vector<TColor> Full;
  // The last component differs from entry to entry, so the check on back() can tell which one was
  // dropped.
  for (int I = 0; I < int(MaxCustomColors); ++I) Full.push_back(RGB(1, 1, uint8_t(I)));
  const auto After = CustomColorsAfterPick(Full, New);
  ASSERT_EQ(After.size(), MaxCustomColors);
  EXPECT_EQ(After.front(), New);
  // The new colour pushes the others down by one and the oldest last entry falls out, leaving the
  // former second to last at the end.
  EXPECT_EQ(After.back(), Full[MaxCustomColors - 2]);
}
