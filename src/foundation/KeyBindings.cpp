// The stored form of shortcuts and the shortcut sets of action lists.
#include "foundation/KeyBindings.h"

#include <charconv>

#include "platform/Actions.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"

namespace iw {

std::string ShortCutToStoredText(TShortCut ShortCut) {
  const uint8_t Key = ShortCutKey(ShortCut);
  if (Key != 0x2F && Key != 0x3D) return ShortCutToText(ShortCut);
  std::string Text = ShortCutToText(TShortCut((ShortCut & 0xFF00) | '1'));
  const size_t One = Text.find('1');
  if (One != std::string::npos) Text[One] = char(Key);
  return Text;
}

std::string FormatStoredShortCut(TShortCut ShortCut) {
  if (ShortCut == scNone) return {};
  return Format("%s%d;%s", "#", ShortCut, ShortCutToStoredText(ShortCut));
}

TShortCut ParseStoredShortCut(std::string_view Text) {
  if (Text.empty() || Text.front() != '#') return TextToShortCut(Text);
  std::string_view Number =
      Text.substr(1, Text.find(';') == std::string_view::npos ? std::string_view::npos : Text.find(';') - 1);
  unsigned Value = 0;
  const auto [End, Error] = std::from_chars(Number.data(), Number.data() + Number.size(), Value);
  if (Error != std::errc() || End != Number.data() + Number.size() || Number.empty() || Value > 0xFFFF) return scNone;
  return TShortCut(Value);
}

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
  return With > 0 && With * 5 >= ActionList.ActionCount();
}

void LoadActionShortCuts(TActionList& ActionList, TRegistry& Registry) {
  const int Actions = ActionList.ActionCount();
  if (Actions == 0) return;
  // Below 7 of every 100 actions the stored set is taken as damaged.
  if (CountStoredShortCuts(Registry) * 100 < 7 * Actions) return;
  for (int I = 0; I < Actions; ++I) {
    TAction& A = ActionList.Action(I);
    try {
      if (!Registry.ValueExists(A.Name())) continue;
      const TShortCut Stored = ParseStoredShortCut(Registry.ReadString(A.Name()));
      if (Stored != A.ShortCut()) A.SetShortCut(Stored);
    } catch (const ERegistryException&) {
    }
  }
}

void SaveActionShortCuts(const TActionList& ActionList, TRegistry& Registry) {
  if (!HasEnoughShortCuts(ActionList)) return;
  for (int I = 0; I < ActionList.ActionCount(); ++I) {
    const TAction& A = ActionList.Action(I);
    try {
      Registry.WriteString(A.Name(), FormatStoredShortCut(A.ShortCut()));
    } catch (const ERegistryException&) {
    }
  }
}

}  // namespace iw
