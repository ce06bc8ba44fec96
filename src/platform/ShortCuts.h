// Keyboard shortcuts as the settings store them: a 16-bit code with the virtual-key code in the
// low byte and the modifier bits Shift $2000, Ctrl $4000 and Alt $8000 above it ("Ctrl+S" is
// $4053), and their English text forms ("Ctrl+S", "Shift+Ctrl+F5", "Ctrl+Num +").
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/EnumSets.h"

namespace iw {

using TShortCut = uint16_t;

inline constexpr TShortCut scNone = 0;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;

// Virtual-key codes (the Windows numbering that stored shortcuts use). Letters and digits are their
// upper-case ASCII codes ('A' = $41, '0' = $30).
inline constexpr uint8_t vkBack = 0x08;
inline constexpr uint8_t vkTab = 0x09;
inline constexpr uint8_t vkReturn = 0x0D;
inline constexpr uint8_t vkShift = 0x10;
inline constexpr uint8_t vkControl = 0x11;
inline constexpr uint8_t vkMenu = 0x12;  // Alt
inline constexpr uint8_t vkPause = 0x13;
inline constexpr uint8_t vkCapital = 0x14;
inline constexpr uint8_t vkEscape = 0x1B;
inline constexpr uint8_t vkSpace = 0x20;
inline constexpr uint8_t vkPrior = 0x21;  // Page Up
inline constexpr uint8_t vkNext = 0x22;   // Page Down
inline constexpr uint8_t vkEnd = 0x23;
inline constexpr uint8_t vkHome = 0x24;
inline constexpr uint8_t vkLeft = 0x25;
inline constexpr uint8_t vkUp = 0x26;
inline constexpr uint8_t vkRight = 0x27;
inline constexpr uint8_t vkDown = 0x28;
inline constexpr uint8_t vkSnapshot = 0x2C;
inline constexpr uint8_t vkInsert = 0x2D;
inline constexpr uint8_t vkDelete = 0x2E;
inline constexpr uint8_t vkHelp = 0x2F;
inline constexpr uint8_t vkApps = 0x5D;
inline constexpr uint8_t vkNumpad0 = 0x60;
inline constexpr uint8_t vkMultiply = 0x6A;
inline constexpr uint8_t vkAdd = 0x6B;
inline constexpr uint8_t vkSubtract = 0x6D;
inline constexpr uint8_t vkDecimal = 0x6E;
inline constexpr uint8_t vkDivide = 0x6F;
inline constexpr uint8_t vkF1 = 0x70;
inline constexpr uint8_t vkF24 = 0x87;
inline constexpr uint8_t vkNumLock = 0x90;
inline constexpr uint8_t vkScroll = 0x91;
inline constexpr uint8_t vkSemicolon = 0xBA;
inline constexpr uint8_t vkEqual = 0xBB;
inline constexpr uint8_t vkComma = 0xBC;
inline constexpr uint8_t vkMinus = 0xBD;
inline constexpr uint8_t vkPeriod = 0xBE;
inline constexpr uint8_t vkSlash = 0xBF;
inline constexpr uint8_t vkTilde = 0xC0;
inline constexpr uint8_t vkLeftBracket = 0xDB;
inline constexpr uint8_t vkBackslash = 0xDC;
inline constexpr uint8_t vkRightBracket = 0xDD;
inline constexpr uint8_t vkQuote = 0xDE;

// The modifier keys and mouse buttons held during an input event.
enum class TShiftStateItem : uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };

using TShiftState = TEnumSet<TShiftStateItem>;

// Key plus the Shift, Ctrl and Alt bits of Shift; scNone for a key code above $FF.
TShortCut ShortCut(uint16_t Key, TShiftState Shift) noexcept;
// The parts of a shortcut.
uint8_t ShortCutKey(TShortCut ShortCut) noexcept;
TShiftState ShortCutShiftState(TShortCut ShortCut) noexcept;

// The keypad's shortcut that a key of the main keyboard also stands for: the "=" key, which types
// "+" with Shift, gives Num + (Shift dropped); the "-" key gives Num -. scNone for other keys. So
// Ctrl+Num + zooms in from Ctrl++ and Ctrl+= as well.
TShortCut KeypadShortCutOf(TShortCut ShortCut) noexcept;

// "Shift+", "Ctrl+", "Alt+" (in this order) followed by the key's name: letters and digits as
// themselves, "BkSp", "Tab", "Esc", "Enter", "Space", "PgUp", "PgDn", "End", "Home", "Left", "Up",
// "Right", "Down", "Ins", "Del", "F1" to "F24", the keypad's digits as digits and its operators as
// "Num *", "Num +", "Num -", "Num Del", "Num /", the punctuation keys of a US keyboard by their
// character. A key without a name gives the empty text (also with modifiers).
std::string ShortCutToText(TShortCut ShortCut);
// The reverse: modifier prefixes in any order and letter case, then a key name compared ignoring
// letter case (the first key code with that name wins, so "1" is the digit key, not the keypad's).
// scNone for a text that names no key.
TShortCut TextToShortCut(std::string_view Text);

// Gives the user's word for a modifier ("Shift", "Ctrl", "Alt", without the "+") or a key name as
// ShortCutToText writes it; the empty text keeps the English name.
using TKeyNameTranslator = std::function<std::string(std::string_view EnglishName)>;
// Installed by the start-up; nullptr shows the English names.
void SetKeyNameTranslator(TKeyNameTranslator Translator);
// The shortcut as menus, hints and the shortcut fields show it: ShortCutToText with the modifier
// and key names in the user's words (the keypad's "Num " stays, its key after it is translated).
// Never stored or read back: ShortCutToText is the stored form.
std::string ShortCutToDisplayText(TShortCut ShortCut);
// The shortcut as a menu item shows it: ShortCutToDisplayText, except that the keypad's + and -
// are named by the main keyboard's keys that reach them too ("Ctrl++", "Ctrl+-").
std::string ShortCutToMenuText(TShortCut ShortCut);

// A caption with "&" marking the access key ("&Save", "Fish && Chips") as GTK writes mnemonics
// ("_Save", "Fish & Chips"; a literal "_" becomes "__").
std::string CaptionToMnemonic(std::string_view Caption);
// The caption without its access-key marks ("&Save" gives "Save", "&&" gives "&").
std::string StripHotkey(std::string_view Caption);

}  // namespace iw
