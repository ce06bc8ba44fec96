// The key table between virtual-key codes and GDK key values.
#include "platform/gui/ShortCutKeys.h"

#include <gdk/gdkkeysyms.h>

namespace iw {

namespace {

// Translates between virtual-key codes and GDK key values, and turns a key press into the shortcut
// codes it can match. Letters, digits, keypad digits and function keys are consecutive runs
// handled by offset; the rest goes through one table that both directions search from the top.
// ShortCutsOfKeyEvent reads the key at the pressed position and adds the modifier bits, while
// ShortCutToAccelerator goes from a stored shortcut back to GDK. No state is kept between calls,
// and 0 means "no key" in both directions.
struct TKeyPair {
  uint8_t Key;
  guint Keyval;
};

// The first pair of a code gives its GDK value; further pairs only read (keypad keys without
// Num Lock, the other Enter and Tab keys).
constexpr TKeyPair KeyTable[] = {
    {vkBack, GDK_KEY_BackSpace},
    {vkTab, GDK_KEY_Tab},
    {vkTab, GDK_KEY_ISO_Left_Tab},
    {vkTab, GDK_KEY_KP_Tab},
    {vkReturn, GDK_KEY_Return},
    {vkReturn, GDK_KEY_KP_Enter},
    {vkReturn, GDK_KEY_ISO_Enter},
    {vkShift, GDK_KEY_Shift_L},
    {vkShift, GDK_KEY_Shift_R},
    {vkControl, GDK_KEY_Control_L},
    {vkControl, GDK_KEY_Control_R},
    {vkMenu, GDK_KEY_Alt_L},
    {vkMenu, GDK_KEY_Alt_R},
    {vkPause, GDK_KEY_Pause},
    {vkCapital, GDK_KEY_Caps_Lock},
    {vkEscape, GDK_KEY_Escape},
    {vkSpace, GDK_KEY_space},
    {vkSpace, GDK_KEY_KP_Space},
    {vkPrior, GDK_KEY_Page_Up},
    {vkPrior, GDK_KEY_KP_Page_Up},
    {vkNext, GDK_KEY_Page_Down},
    {vkNext, GDK_KEY_KP_Page_Down},
    {vkEnd, GDK_KEY_End},
    {vkEnd, GDK_KEY_KP_End},
    {vkHome, GDK_KEY_Home},
    {vkHome, GDK_KEY_KP_Home},
    {vkLeft, GDK_KEY_Left},
    {vkLeft, GDK_KEY_KP_Left},
    {vkUp, GDK_KEY_Up},
    {vkUp, GDK_KEY_KP_Up},
    {vkRight, GDK_KEY_Right},
    {vkRight, GDK_KEY_KP_Right},
    {vkDown, GDK_KEY_Down},
    {vkDown, GDK_KEY_KP_Down},
    {vkSnapshot, GDK_KEY_Print},
    {vkInsert, GDK_KEY_Insert},
    {vkInsert, GDK_KEY_KP_Insert},
    {vkDelete, GDK_KEY_Delete},
    {vkDelete, GDK_KEY_KP_Delete},
    {vkHelp, GDK_KEY_Help},
    {vkApps, GDK_KEY_Menu},
    {vkMultiply, GDK_KEY_KP_Multiply},
    {vkAdd, GDK_KEY_KP_Add},
    {vkAdd, GDK_KEY_plus},  // a key of its own on some layouts (German)
    {vkSubtract, GDK_KEY_KP_Subtract},
    {vkDecimal, GDK_KEY_KP_Decimal},
    {vkDecimal, GDK_KEY_KP_Separator},
    {vkDivide, GDK_KEY_KP_Divide},
    {vkNumLock, GDK_KEY_Num_Lock},
    {vkScroll, GDK_KEY_Scroll_Lock},
    {vkSemicolon, GDK_KEY_semicolon},
    {vkEqual, GDK_KEY_equal},
    {vkComma, GDK_KEY_comma},
    {vkMinus, GDK_KEY_minus},
    {vkPeriod, GDK_KEY_period},
    {vkSlash, GDK_KEY_slash},
    {vkTilde, GDK_KEY_grave},
    {vkLeftBracket, GDK_KEY_bracketleft},
    {vkBackslash, GDK_KEY_backslash},
    {vkRightBracket, GDK_KEY_bracketright},
    {vkQuote, GDK_KEY_apostrophe},
};

// Needed beside the table because the table gives Shift, Ctrl, Alt and Caps Lock codes of their
// own, so pressing one alone would otherwise count as a shortcut. Scroll Lock is not listed and
// does yield one.
bool IsModifierKeyval(guint Keyval) noexcept {
  switch (Keyval) {
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R:
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R:
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R:
    case GDK_KEY_Meta_L:
    case GDK_KEY_Meta_R:
    case GDK_KEY_Super_L:
    case GDK_KEY_Super_R:
    case GDK_KEY_Hyper_L:
    case GDK_KEY_Hyper_R:
    case GDK_KEY_ISO_Level3_Shift:
    case GDK_KEY_ISO_Level5_Shift:
    case GDK_KEY_Caps_Lock:
    case GDK_KEY_Num_Lock:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The runs are tried before the table, so the table holds only keys outside them. 'C' is 2 past
// 'A' and gives GDK_KEY_a + 2, the lower-case c. In the table the first match wins: vkReturn gives
// GDK_KEY_Return, not the keypad's Enter, so the order of pairs with the same code matters.
guint VirtualKeyToKeyval(uint8_t Key) noexcept {
  if (Key >= 'A' && Key <= 'Z') return GDK_KEY_a + (Key - 'A');
  if (Key >= '0' && Key <= '9') return GDK_KEY_0 + (Key - '0');
  if (Key >= vkNumpad0 && Key <= vkNumpad0 + 9) return GDK_KEY_KP_0 + (Key - vkNumpad0);
  if (Key >= vkF1 && Key <= vkF24) return GDK_KEY_F1 + (Key - vkF1);
  for (const TKeyPair& P : KeyTable)
    if (P.Key == Key) return P.Keyval;
  return 0;
}

// Several values share a code, so a round trip may not return the value it began with:
// GDK_KEY_KP_Enter becomes vkReturn, which goes back to GDK_KEY_Return. Both c and C become 'C';
// whether Shift was held must come from the event's state.
uint8_t KeyvalToVirtualKey(guint Keyval) noexcept {
  if (Keyval >= GDK_KEY_a && Keyval <= GDK_KEY_z) return uint8_t('A' + (Keyval - GDK_KEY_a));
  if (Keyval >= GDK_KEY_A && Keyval <= GDK_KEY_Z) return uint8_t('A' + (Keyval - GDK_KEY_A));
  if (Keyval >= GDK_KEY_0 && Keyval <= GDK_KEY_9) return uint8_t('0' + (Keyval - GDK_KEY_0));
  if (Keyval >= GDK_KEY_KP_0 && Keyval <= GDK_KEY_KP_9) return uint8_t(vkNumpad0 + (Keyval - GDK_KEY_KP_0));
  if (Keyval >= GDK_KEY_F1 && Keyval <= GDK_KEY_F24) return uint8_t(vkF1 + (Keyval - GDK_KEY_F1));
  for (const TKeyPair& P : KeyTable)
    if (P.Keyval == Keyval) return P.Key;
  return 0;
}

std::vector<TShortCut> ShortCutsOfKeyEvent(const GdkEventKey& Event) {
  if (IsModifierKeyval(Event.keyval)) return {};
  // The key of the position without Shift (but with Num Lock, which picks the keypad's digits).
  GdkKeymap* Keymap = gdk_keymap_get_for_display(gdk_window_get_display(Event.window));
  // Dropping Shift makes Shift+1 translate to "1" rather than "!", which has no code. Dropping
  // Ctrl and Alt is harmless to the result, as their bits are added from the event below.
  const auto State = GdkModifierType(Event.state & GDK_MOD2_MASK);
  guint Keyval = 0;
  uint8_t Key = 0;
  // The event's own group goes first, so a Latin layout decides by its own letters. With a Russian
  // layout active, the C position gives a Cyrillic value without a code; Key stays 0 and the loop
  // below finds 'C' in a Latin group.
  if (gdk_keymap_translate_keyboard_state(Keymap, Event.hardware_keycode, State, Event.group, &Keyval, nullptr, nullptr,
                                          nullptr))
    Key = KeyvalToVirtualKey(Keyval);
  // Layouts without Latin letters: the first group that gives the position a code.
  for (int Group = 0; !Key && Group < 4; ++Group)
    if (gdk_keymap_translate_keyboard_state(Keymap, Event.hardware_keycode, State, Group, &Keyval, nullptr, nullptr,
                                            nullptr))
      Key = KeyvalToVirtualKey(Keyval);
  // Events made without a hardware code (sent by programs) only carry the key value.
  if (!Key) Key = KeyvalToVirtualKey(gdk_keyval_to_lower(Event.keyval));
  // Without a key there must be no entry at all, or the modifier bits alone would pass for a
  // shortcut.
  if (!Key) return {};
  TShortCut Shift = 0;
  if (Event.state & GDK_SHIFT_MASK) Shift |= scShift;
  if (Event.state & GDK_CONTROL_MASK) Shift |= scCtrl;
  if (Event.state & GDK_MOD1_MASK) Shift |= scAlt;
  // The main code has to be in place first: the keypad lookup below reads it through R.front(),
  // and callers rely on it leading the list.
  std::vector<TShortCut> R{TShortCut(Key | Shift)};
  // Ctrl with the slash key gives vkSlash with scCtrl, then '/' with scCtrl, so a shortcut stored
  // in either form matches.
  if (Key == vkSlash) R.push_back(TShortCut('/' | Shift));
  if (Key == vkEqual) R.push_back(TShortCut('=' | Shift));
  if (const TShortCut Keypad = KeypadShortCutOf(R.front()); Keypad != scNone) R.push_back(Keypad);
  return R;
}

bool ShortCutToAccelerator(TShortCut ShortCut, guint& Keyval, GdkModifierType& Modifiers) noexcept {
  uint8_t Key = ShortCutKey(ShortCut);
  // The reverse of the extra codes above: the character forms are folded into the key codes that
  // the table lists, so both stored forms of a shortcut get the same accelerator.
  if (Key == '/') Key = vkSlash;
  if (Key == '=') Key = vkEqual;
  Keyval = VirtualKeyToKeyval(Key);
  unsigned M = 0;
  if (ShortCut & scShift) M |= GDK_SHIFT_MASK;
  if (ShortCut & scCtrl) M |= GDK_CONTROL_MASK;
  if (ShortCut & scAlt) M |= GDK_MOD1_MASK;
  Modifiers = GdkModifierType(M);
  // Both outputs are written even on failure: Keyval is then 0 while Modifiers still holds the
  // shortcut's bits, so the result must be checked before using them.
  return Keyval != 0;
}

}  // namespace iw
