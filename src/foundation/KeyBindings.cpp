// The stored form of shortcuts and the shortcut sets of action lists.
#include "foundation/KeyBindings.h"

#include <charconv>
#include <utility>

#include "foundation/Localization.h"
#include "platform/Actions.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

// Text(ShortCut), except that the key codes $2F and $3D give "/" and "=".
std::string WithProgramKeyCodes(TShortCut ShortCut, std::string (*Text)(TShortCut)) {
  const uint8_t Key = ShortCutKey(ShortCut);
  if (Key != 0x2F && Key != 0x3D) return Text(ShortCut);
  // Formats the shortcut with the key 1 in place of the special code, keeping the modifiers in the
  // high byte, then puts the real character over the digit: $402F becomes $4031, "Ctrl+1", and
  // finally "Ctrl+/".
  std::string R = Text(TShortCut((ShortCut & 0xFF00) | '1'));
  // Searched from the end because the key name follows the modifiers; a text without the digit is
  // returned unchanged.
  const size_t One = R.rfind('1');
  if (One != std::string::npos) R[One] = char(Key);
  return R;
}

}  // namespace

std::string ShortCutToStoredText(TShortCut ShortCut) {
  return WithProgramKeyCodes(ShortCut, ShortCutToText);
}

std::string ShortCutToShownText(TShortCut ShortCut) {
  return WithProgramKeyCodes(ShortCut, ShortCutToDisplayText);
}

std::string FormatStoredShortCut(TShortCut ShortCut) {
  if (ShortCut == scNone) return {};
  // Ctrl+/ is $402F, so it is stored as "#16431;Ctrl+/".
  return Format("%s%d;%s", "#", ShortCut, ShortCutToStoredText(ShortCut));
}

TShortCut ParseStoredShortCut(std::string_view Text) {
  if (Text.empty() || Text.front() != '#') return TextToShortCut(Text);
  // The count is the position of ";" less one, since the "#" is skipped: in "#16467;Ctrl+S" the
  // ";" is at 6, which leaves the five digits. Without a ";" the whole rest is taken as the
  // number.
  std::string_view Number =
      Text.substr(1, Text.find(';') == std::string_view::npos ? std::string_view::npos : Text.find(';') - 1);
  unsigned Value = 0;
  const auto [End, Error] = std::from_chars(Number.data(), Number.data() + Number.size(), Value);
  // The number must fill the whole range: "#12x" stops early and "#" has no digits. "#70000"
  // parses but exceeds 16 bits, and is refused here rather than cut to another shortcut by the
  // cast.
  if (Error != std::errc() || End != Number.data() + Number.size() || Number.empty() || Value > 0xFFFF) return scNone;
  return TShortCut(Value);
}

// Counts values whatever their names, so entries that match no current action count as well. The
// type test comes first, so ReadString is reached only for string values.
int CountStoredShortCuts(const TRegistry& Registry) {
  int Count = 0;
  for (const std::string& Name : Registry.GetValueNames())
    if (Registry.GetDataType(Name) == TRegDataType::rdString &&
        ParseStoredShortCut(Registry.ReadString(Name)) != scNone)
      ++Count;
  return Count;
}

bool HasEnoughShortCuts(const TActionList& ActionList) {
  int With = 0;
  for (int I = 0; I < ActionList.ActionCount(); ++I)
    if (ActionList.Action(I).ShortCut() != scNone) ++With;
  // Multiplying avoids rounding: of 50 actions, 10 with shortcuts pass (50 >= 50) and 9 do not
  // (45). The first test rejects an empty list, for which 0 >= 0 would hold.
  return With > 0 && With * 5 >= ActionList.ActionCount();
}

// Works on the key already open in Registry. With 200 actions, 14 stored shortcuts are enough
// (1400 against 1400), while 13 leave every action untouched.
void LoadActionShortCuts(TActionList& ActionList, TRegistry& Registry) {
  const int Actions = ActionList.ActionCount();
  if (Actions == 0) return;
  // Below 7 of every 100 actions the stored set is taken as damaged.
  if (CountStoredShortCuts(Registry) * 100 < 7 * Actions) return;
  for (int I = 0; I < Actions; ++I) {
    TAction& A = ActionList.Action(I);
    try {
      // A missing value keeps the action's built-in shortcut, whereas a stored empty text means no
      // shortcut and removes it.
      if (!Registry.ValueExists(A.Name())) continue;
      const TShortCut Stored = ParseStoredShortCut(Registry.ReadString(A.Name()));
      if (Stored != A.ShortCut()) A.SetShortCut(Stored);
    } catch (const ERegistryException&) {
    }
  }
}

void SaveActionShortCuts(const TActionList& ActionList, TRegistry& Registry) {
  // Returning here leaves the set stored earlier as it was.
  if (!HasEnoughShortCuts(ActionList)) return;
  for (int I = 0; I < ActionList.ActionCount(); ++I) {
    const TAction& A = ActionList.Action(I);
    try {
      // Actions without a shortcut are written too, as empty text; otherwise the next load would
      // leave them their built-in shortcut.
      Registry.WriteString(A.Name(), FormatStoredShortCut(A.ShortCut()));
    } catch (const ERegistryException&) {
    }
  }
}

std::string TranslatedKeyName(std::string_view EnglishName) {
  using TName = std::string (*)();
  // The table is built once, so it holds functions instead of finished words; each call then
  // translates into the language current at that moment.
  static const std::pair<std::string_view, TName> Names[] = {
      {"Shift", [] { return Translate("key_name_shift", "Shift"); }},
      {"Ctrl", [] { return Translate("key_name_ctrl", "Ctrl"); }},
      {"Alt", [] { return Translate("key_name_alt", "Alt"); }},
      {"BkSp", [] { return Translate("key_name_backspace", "BkSp"); }},
      {"Tab", [] { return Translate("key_name_tab", "Tab"); }},
      {"Enter", [] { return Translate("key_name_enter", "Enter"); }},
      {"Esc", [] { return Translate("key_name_escape", "Esc"); }},
      {"Space", [] { return Translate("key_name_space", "Space"); }},
      {"PgUp", [] { return Translate("key_name_page_up", "PgUp"); }},
      {"PgDn", [] { return Translate("key_name_page_down", "PgDn"); }},
      {"Home", [] { return Translate("key_name_home", "Home"); }},
      {"End", [] { return Translate("key_name_end", "End"); }},
      {"Left", [] { return Translate("key_name_left", "Left"); }},
      {"Up", [] { return Translate("key_name_up", "Up"); }},
      {"Right", [] { return Translate("key_name_right", "Right"); }},
      {"Down", [] { return Translate("key_name_down", "Down"); }},
      {"Ins", [] { return Translate("key_name_insert", "Ins"); }},
      {"Del", [] { return Translate("key_name_delete", "Del"); }},
  };
  for (const auto& [English, Name] : Names)
    if (English == EnglishName) return Name();
  return {};
}

void InstallKeyNameTranslator() {
  SetKeyNameTranslator(TranslatedKeyName);
}

}  // namespace iw
