// Shortcut codes and their texts in both directions, and captions with access keys.
#include "platform/ShortCuts.h"

#include <gtest/gtest.h>

using namespace iw;

TEST(ShortCuts, CodesAndTextsBothWays) {
  // A code holds the key in its low byte and the modifiers in bits above it: 0x4053 is 0x4000 for
  // Ctrl plus 0x53, the letter S. Modifiers are written in the fixed order Shift, Ctrl, Alt,
  // whatever order the code was put together in.
  struct TCase {
    TShortCut Code;
    const char* Text;
  } Cases[] = {
      {0x4053, "Ctrl+S"},
      {ShortCut('S', {TShiftStateItem::ssCtrl}), "Ctrl+S"},
      {scShift | scCtrl | scAlt | 'K', "Shift+Ctrl+Alt+K"},
      {scCtrl | scShift | vkBack, "Shift+Ctrl+BkSp"},
      {vkTab, "Tab"},
      {vkReturn, "Enter"},
      {vkEscape, "Esc"},
      {vkSpace, "Space"},
      {vkPrior, "PgUp"},
      {vkNext, "PgDn"},
      {vkEnd, "End"},
      {vkHome, "Home"},
      {scCtrl | vkLeft, "Ctrl+Left"},
      {scCtrl | vkUp, "Ctrl+Up"},
      {vkRight, "Right"},
      {scCtrl | vkDown, "Ctrl+Down"},
      {vkInsert, "Ins"},
      {vkDelete, "Del"},
      {'0', "0"},
      {scCtrl | '9', "Ctrl+9"},
      {vkF1 + 1, "F2"},
      {scCtrl | (vkF1 + 10), "Ctrl+F11"},
      {vkF24, "F24"},
      {scCtrl | vkAdd, "Ctrl+Num +"},
      {scCtrl | vkSubtract, "Ctrl+Num -"},
      {vkMultiply, "Num *"},
      {vkDivide, "Num /"},
      {scCtrl | vkSlash, "Ctrl+/"},
      {scCtrl | vkEqual, "Ctrl+="},
      {vkBackslash, "\\"},
      {scAlt | vkApps, "Alt+Application"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Text);
    EXPECT_EQ(ShortCutToText(C.Code), C.Text);
    // Each row is also read back, so only texts that lead to exactly one code belong in this
    // table.
    EXPECT_EQ(TextToShortCut(C.Text), C.Code);
  }
}

TEST(ShortCuts, TextsReadInAnyOrderAndCase) {
  // These texts are only read, since writing the code again would give the fixed order and
  // spelling. One unknown part makes the whole text scNone: "Hyper+S" does not fall back to a
  // plain S, nor "Ctrl+" to a bare modifier.
  struct TCase {
    const char* Text;
    TShortCut Code;
  } Cases[] = {
      {"Ctrl+Shift+K", scShift | scCtrl | 'K'},
      {"ctrl+shift+backspace", scNone},  // "Backspace" is no key name
      {"Ctrl+Shift+BkSp", scShift | scCtrl | vkBack},
      {"alt+ctrl+f5", scCtrl | scAlt | (vkF1 + 4)},
      {"Ctrl+s", scCtrl | 'S'},
      {"Ctrl+Num +", scCtrl | vkAdd},
      {"Ctrl+1", scCtrl | '1'},  // the digit key, not the keypad's
      {"", scNone},
      {"Ctrl+", scNone},
      {"Ctrl+Unknown", scNone},
      {"Hyper+S", scNone},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Text);
    EXPECT_EQ(TextToShortCut(C.Text), C.Code);
  }
  // Keys without a name have no text, and the keypad's digits read as digits.
  EXPECT_EQ(ShortCutToText(scCtrl | 0x07), "");
  EXPECT_EQ(ShortCutToText(scNone), "");
  // This holds one way only: "5" reads back as the digit key, so the pair would fail in the table
  // of the first test.
  EXPECT_EQ(ShortCutToText(vkNumpad0 + 5), "5");
  // A key above 0xFF does not fit the low byte; the result is scNone, not Ctrl with a truncated
  // key.
  EXPECT_EQ(ShortCut(0x100, {TShiftStateItem::ssCtrl}), scNone);
  EXPECT_EQ(ShortCutShiftState(scShift | scAlt | 'A'), (TShiftState{TShiftStateItem::ssShift, TShiftStateItem::ssAlt}));
  EXPECT_EQ(ShortCutKey(scShift | scAlt | 'A'), 'A');
}

TEST(ShortCuts, CaptionsWithAccessKeys) {
  // In a mnemonic the underscore marks the access key, so one that belongs to the text is doubled:
  // "snake_case &x" becomes "snake__case _x". A doubled ampersand stands for a literal one, and a
  // single one at the end marks nothing and is dropped.
  struct TCase {
    const char* Caption;
    const char* Mnemonic;
    const char* Stripped;
  } Cases[] = {
      {"&Save", "_Save", "Save"},
      {"Fish && Chips", "Fish & Chips", "Fish & Chips"},
      {"snake_case &x", "snake__case _x", "snake_case x"},
      {"trailing&", "trailing", "trailing"},
      {"", "", ""},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Caption);
    EXPECT_EQ(CaptionToMnemonic(C.Caption), C.Mnemonic);
    EXPECT_EQ(StripHotkey(C.Caption), C.Stripped);
  }
}

// Menus name the keypad's + and - by the main keyboard's keys that reach them; other keys as the
// display text has them.
TEST(ShortCuts, MenusNameTheMainKeyboardsPlusAndMinus) {
  // Only the menu text is checked here, as it differs from what ShortCutToText gives: "Ctrl++"
  // against "Ctrl+Num +" for the same code.
  struct TCase {
    TShortCut Code;
    const char* Menu;
  } Cases[] = {
      {scCtrl | vkAdd, "Ctrl++"}, {scCtrl | vkSubtract, "Ctrl+-"}, {scShift | scCtrl | vkAdd, "Shift+Ctrl++"},
      {scCtrl | 'N', "Ctrl+N"},   {vkMultiply, "Num *"},           {scNone, ""},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Menu);
    EXPECT_EQ(ShortCutToMenuText(C.Code), C.Menu);
  }
}
