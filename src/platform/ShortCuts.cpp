// Shortcut codes and their English texts.
#include "platform/ShortCuts.h"

#include <utility>

#include "platform/ProgramHooks.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

// The names of the keys that are not letters, digits or function keys.
std::string_view SpecialKeyName(uint8_t Key) noexcept {
  // A code without a case gives an empty view, which KeyName passes on and the text functions take
  // as "this key has no text". TextToShortCut compares with the same names, so once a name here is
  // changed, a text stored with the old one gives scNone.
  switch (Key) {
    case vkBack:
      return "BkSp";
    case vkTab:
      return "Tab";
    case vkReturn:
      return "Enter";
    case vkPause:
      return "Pause";
    case vkCapital:
      return "Caps Lock";
    case vkEscape:
      return "Esc";
    case vkSpace:
      return "Space";
    case vkPrior:
      return "PgUp";
    case vkNext:
      return "PgDn";
    case vkEnd:
      return "End";
    case vkHome:
      return "Home";
    case vkLeft:
      return "Left";
    case vkUp:
      return "Up";
    case vkRight:
      return "Right";
    case vkDown:
      return "Down";
    case vkSnapshot:
      return "Print";
    case vkInsert:
      return "Ins";
    case vkDelete:
      return "Del";
    case vkHelp:
      return "Help";
    case vkApps:
      return "Application";
    case vkMultiply:
      return "Num *";
    case vkAdd:
      return "Num +";
    case vkSubtract:
      return "Num -";
    case vkDecimal:
      return "Num Del";
    case vkDivide:
      return "Num /";
    case vkNumLock:
      return "Num Lock";
    case vkScroll:
      return "Scroll Lock";
    case vkSemicolon:
      return ";";
    case vkEqual:
      return "=";
    case vkComma:
      return ",";
    case vkMinus:
      return "-";
    case vkPeriod:
      return ".";
    case vkSlash:
      return "/";
    case vkTilde:
      return "`";
    case vkLeftBracket:
      return "[";
    case vkBackslash:
      return "\\";
    case vkRightBracket:
      return "]";
    case vkQuote:
      return "'";
    default:
      return {};
  }
}

// Upper-case letters and digits are their own codes, the keypad's digits are moved onto '0' to '9'
// ($65 gives "5") and function keys count from vkF1 ($74 gives "F5"). A lower-case ASCII code is
// not a letter here: 'a' is $61, which gives the keypad's "1".
std::string KeyName(uint8_t Key) {
  if (Key >= '0' && Key <= '9') return std::string(1, char(Key));
  if (Key >= 'A' && Key <= 'Z') return std::string(1, char(Key));
  if (Key >= vkNumpad0 && Key <= vkNumpad0 + 9) return std::string(1, char('0' + Key - vkNumpad0));
  if (Key >= vkF1 && Key <= vkF24) return "F" + IntToStr(Key - vkF1 + 1);
  return std::string(SpecialKeyName(Key));
}

// The "+" is part of each text so that TextToShortCut removes it together with the word;
// DisplayModifiers cuts it off before it asks for a translation.
constexpr std::string_view ShiftText = "Shift+", CtrlText = "Ctrl+", AltText = "Alt+";

// The one translator that SetKeyNameTranslator writes and DisplayName reads, constructed at the
// first call. No lock guards it, so it must not be replaced while another thread is showing
// shortcuts.
TKeyNameTranslator& KeyNameTranslator() {
  static TKeyNameTranslator Translator;
  return Translator;
}

std::string DisplayName(std::string_view EnglishName) {
  const TKeyNameTranslator& Translator = KeyNameTranslator();
  // Calling an empty std::function throws, so the missing translator is handled before the call.
  if (!Translator) return std::string(EnglishName);
  std::string Name = Translator(EnglishName);
  return Name.empty() ? std::string(EnglishName) : Name;
}

// "Shift+Ctrl+" and the like in the user's words.
std::string DisplayModifiers(TShortCut ShortCut) {
  // The order is that of ShortCutToText, so both forms list the modifiers alike. Each word is
  // translated alone and gets its "+" back afterwards.
  std::string R;
  if (ShortCut & scShift) R += DisplayName(ShiftText.substr(0, ShiftText.size() - 1)) + "+";
  if (ShortCut & scCtrl) R += DisplayName(CtrlText.substr(0, CtrlText.size() - 1)) + "+";
  if (ShortCut & scAlt) R += DisplayName(AltText.substr(0, AltText.size() - 1)) + "+";
  return R;
}

}  // namespace

TShortCut ShortCut(uint16_t Key, TShiftState Shift) noexcept {
  // A wider code would run into the modifier bits: $2053 would read back as Shift+S.
  if (Key > 0xFF) return scNone;
  TShortCut R = Key;
  // Only these three items have a bit in the code; mouse buttons and the double-click item in
  // Shift are ignored.
  if (Shift.Contains(TShiftStateItem::ssShift)) R |= scShift;
  if (Shift.Contains(TShiftStateItem::ssCtrl)) R |= scCtrl;
  if (Shift.Contains(TShiftStateItem::ssAlt)) R |= scAlt;
  return R;
}

// The narrowing drops the modifiers: $4053 gives $53, the letter S.
uint8_t ShortCutKey(TShortCut ShortCut) noexcept {
  return uint8_t(ShortCut & 0xFF);
}

// The reverse of the modifier part of ShortCut; the result holds at most the three modifier items.
TShiftState ShortCutShiftState(TShortCut ShortCut) noexcept {
  TShiftState S;
  if (ShortCut & scShift) S.Include(TShiftStateItem::ssShift);
  if (ShortCut & scCtrl) S.Include(TShiftStateItem::ssCtrl);
  if (ShortCut & scAlt) S.Include(TShiftStateItem::ssAlt);
  return S;
}

TShortCut KeypadShortCutOf(TShortCut ShortCut) noexcept {
  // The modifiers are kept apart from the key so that only the key is replaced: Shift+Ctrl and "="
  // ($60BB) becomes $406B, Ctrl and "-" ($40BD) becomes $406D.
  const auto Modifiers = TShortCut(ShortCut & (scShift | scCtrl | scAlt));
  switch (ShortCutKey(ShortCut)) {
    case vkEqual:
    case '=':
      return TShortCut((Modifiers & ~scShift) | vkAdd);
    case vkMinus:
      return TShortCut(Modifiers | vkSubtract);
    default:
      return scNone;
  }
}

std::string ShortCutToText(TShortCut ShortCut) {
  std::string Name = KeyName(ShortCutKey(ShortCut));
  // Without this test a code with modifiers alone, such as $4000, would give "Ctrl+".
  if (Name.empty()) return {};
  std::string R;
  if (ShortCut & scShift) R += ShiftText;
  if (ShortCut & scCtrl) R += CtrlText;
  if (ShortCut & scAlt) R += AltText;
  return R + Name;
}

TShortCut TextToShortCut(std::string_view Text) {
  TShortCut Shift = 0;
  // Each pass removes one prefix from the front, which is why order does not matter; a repeated
  // prefix sets the same bit again. "alt+ctrl+s" leaves "s" with $C000. The "+" of "Num +" is
  // untouched because only whole prefixes are removed.
  for (;;) {
    if (StartsText(ShiftText, Text)) {
      Shift |= scShift;
      Text.remove_prefix(ShiftText.size());
    } else if (StartsText(CtrlText, Text)) {
      Shift |= scCtrl;
      Text.remove_prefix(CtrlText.size());
    } else if (StartsText(AltText, Text)) {
      Shift |= scAlt;
      Text.remove_prefix(AltText.size());
    } else {
      break;
    }
  }
  // A text made of prefixes alone, such as "Ctrl+", names no key.
  if (Text.empty()) return scNone;
  // The search asks KeyName for each code in rising order, so reading accepts exactly the names
  // that writing produces. The counter is wider than a byte because a uint8_t would wrap from $FF
  // to 0 and the loop would not end.
  for (unsigned Key = vkBack; Key <= 0xFF; ++Key) {
    std::string Name = KeyName(uint8_t(Key));
    // Codes without a name are skipped.
    if (!Name.empty() && SameTextAscii(Name, Text)) return TShortCut(Key | Shift);
  }
  return scNone;
}

void SetKeyNameTranslator(TKeyNameTranslator Translator) {
  // The note comes first because the move on the next line may leave the parameter empty, and the
  // flag would then be wrong.
  NoteHookInstalled("SetKeyNameTranslator", static_cast<bool>(Translator));
  KeyNameTranslator() = std::move(Translator);
}

std::string ShortCutToDisplayText(TShortCut ShortCut) {
  std::string Name = KeyName(ShortCutKey(ShortCut));
  if (Name.empty()) return {};
  constexpr std::string_view Keypad = "Num ";
  // The prefix is cut off so that the translator is asked for the rest alone: "Num Del" asks for
  // "Del", the same word as for the main keyboard's key.
  if (StartsText(Keypad, Name))
    Name = std::string(Keypad) + DisplayName(std::string_view(Name).substr(Keypad.size()));
  else
    Name = DisplayName(Name);
  return DisplayModifiers(ShortCut) + Name;
}

std::string ShortCutToMenuText(TShortCut ShortCut) {
  // The keys of the main keyboard that reach the keypad's + and - (KeypadShortCutOf) are the ones
  // desktop menus name: "Ctrl++" rather than the keypad's name.
  switch (ShortCutKey(ShortCut)) {
    // These two cases bypass the key name and its translation; the modifiers are still translated.
    case vkAdd:
      return DisplayModifiers(ShortCut) + "+";
    case vkSubtract:
      return DisplayModifiers(ShortCut) + "-";
    default:
      return ShortCutToDisplayText(ShortCut);
  }
}

std::string CaptionToMnemonic(std::string_view Caption) {
  std::string R;
  R.reserve(Caption.size() + 2);
  for (size_t I = 0; I < Caption.size(); ++I) {
    char C = Caption[I];
    if (C == '&') {
      // A doubled "&" is a literal one. Skipping its second half keeps that from being read as the
      // start of a mark.
      if (I + 1 < Caption.size() && Caption[I + 1] == '&') {
        R += '&';
        ++I;
      } else if (I + 1 < Caption.size()) {
        // The mark goes before the same character as in the caption. A single "&" at the very end
        // has no character to mark and is dropped.
        R += '_';
      }
    } else if (C == '_') {
      // GTK would take a single "_" from the caption as a mnemonic mark.
      R += "__";
    } else {
      R += C;
    }
  }
  return R;
}

std::string StripHotkey(std::string_view Caption) {
  std::string R;
  R.reserve(Caption.size());
  for (size_t I = 0; I < Caption.size(); ++I) {
    if (Caption[I] == '&') {
      // The pair is tested first, so "Fish && Chips" keeps one "&"; a single "&" is left out and
      // the character after it is copied by the next pass.
      if (I + 1 < Caption.size() && Caption[I + 1] == '&') {
        R += '&';
        ++I;
      }
    } else {
      R += Caption[I];
    }
  }
  return R;
}

}  // namespace iw
