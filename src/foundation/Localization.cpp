// The translation manager, the language table and the text helpers.
#include "foundation/Localization.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "foundation/ClassEx.h"
#include "foundation/HVStrUtils.h"
#include "foundation/TextStrm.h"
#include "platform/Actions.h"
#include "platform/Registry.h"

namespace iw {

namespace {

// Turns text keys into words of the chosen interface language. LoadLanguageSetting takes a
// language name from the setting store and passes the result to SetLanguage, which loads that
// language's resource table into a sorted list; Translate searches the list and falls back to the
// caller's default. Constructing the manager only picks the system's language, so defaults are
// returned until a table is loaded. The free Translate function works on one shared manager.
struct TLanguageInfo {
  std::string_view EnumName;
  std::string_view DisplayName;
  std::string_view Table;
  std::string_view LocalePrefix;  // the ISO 639 code of POSIX locale names
};

// Rows must follow the order of TUILanguage, because Info uses the enum value as an index and the
// searches below cast an index back to the enum.
constexpr std::array<TLanguageInfo, UILanguageCount> Languages{{
    {"lanEN", "English", "EN_STRINGS", "en"},
    {"lanDE", "Deutsch", "DE_STRINGS", "de"},
    {"lanES", "Español", "ES_STRINGS", "es"},
    {"lanFR", "Français", "FR_STRINGS", "fr"},
    {"lanIT", "Italiano", "IT_STRINGS", "it"},
    {"lanJA", "Japanese", "JA_STRINGS", "ja"},
    {"lanKO", "Korean", "KO_STRINGS", "ko"},
    {"lanNL", "Nederlands", "NL_STRINGS", "nl"},
    {"lanPT", "Português", "PT_STRINGS", "pt"},
    {"lanRU", "русский", "RU_STRINGS", "ru"},
    {"lanTH", "ไทย", "TH_STRINGS", "th"},
    {"lanTR", "Türkçe", "TR_STRINGS", "tr"},
    {"lanZH_HANS", "简体中文", "ZH_HANS_STRINGS", "zh"},
    {"lanZH_HANT", "繁體中文", "ZH_HANT_STRINGS", "zh"},
}};

const TLanguageInfo& Info(TUILanguage L) {
  size_t I = static_cast<size_t>(L);
  // A value outside the table falls back to row 0, English.
  return Languages[I < Languages.size() ? I : 0];
}

const std::string SettingsSubKey = "\\UILanguage";
const std::string SettingsValue = "Language";

}  // namespace

std::string GetUILanguageName(TUILanguage Language) {
  return std::string(Info(Language).DisplayName);
}
std::string_view UILanguageEnumName(TUILanguage Language) {
  return Info(Language).EnumName;
}
std::string_view UILanguageTableName(TUILanguage Language) {
  return Info(Language).Table;
}

// Language is left alone when no name matches; LoadLanguageSetting relies on that to keep the
// current language.
bool TryUILanguageFromEnumName(std::string_view Name, TUILanguage& Language) {
  for (size_t I = 0; I < Languages.size(); ++I)
    if (SameTextAscii(Name, Languages[I].EnumName)) {
      Language = static_cast<TUILanguage>(I);
      return true;
    }
  return false;
}

TUILanguage UILanguageFromLocaleName(std::string_view LocaleName) {
  // language[_territory][.codeset][@modifier]
  size_t End = LocaleName.find_first_of("_.@-");
  std::string Lang = AsciiLowerCase(LocaleName.substr(0, End));
  // Chinese is settled before the loop because two rows share the prefix "zh", and the loop would
  // always stop at the simplified one.
  if (Lang == "zh") {
    // Rest keeps its separator: "zh_TW.UTF-8" gives "_TW.UTF-8", so the territory is at 1 and 2,
    // and position 3 must end it.
    std::string_view Rest = End == std::string_view::npos ? std::string_view() : LocaleName.substr(End);
    // Only Taiwan is traditional here; Hong Kong and Macau get the simplified table, as on the
    // system this program comes from.
    if (Rest.size() >= 3 && Rest[0] != '.' && Rest[0] != '@' && SameTextAscii(Rest.substr(1, 2), "TW") &&
        (Rest.size() == 3 || Rest[3] == '.' || Rest[3] == '@'))
      return TUILanguage::lanZH_HANT;
    return TUILanguage::lanZH_HANS;
  }
  for (size_t I = 0; I < Languages.size(); ++I)
    if (Lang == Languages[I].LocalePrefix) return static_cast<TUILanguage>(I);
  // Names such as "C" match no prefix and end up here.
  return TUILanguage::lanEN;
}

TUILanguage GetDefaultUILanguage() {
  // GLib owns this list, which is ordered by preference, so it is not freed; only the first name
  // is considered.
  const gchar* const* Names = g_get_language_names();
  if (!Names || !Names[0]) return TUILanguage::lanEN;
  return UILanguageFromLocaleName(Names[0]);
}

std::string UnescapeTranslation(std::string_view S) {
  if (S.find('\\') == std::string_view::npos) return std::string(S);
  std::string R;
  R.reserve(S.size());
  for (size_t I = 0; I < S.size(); ++I) {
    char C = S[I];
    if (C != '\\') {
      R += C;
      continue;
    }
    // Steps onto the escaped character; a lone backslash at the end of the text is dropped.
    if (++I == S.size()) break;
    switch (S[I]) {
      case '"':
      case '\'':
      case '\\':
        R += S[I];
        break;
      case '0':
        R += '\0';
        break;
      // Both line escapes give a carriage return, so a text that writes the two in a row gets two
      // of them.
      case 'n':
      case 'r':
        R += '\r';
        break;
      case 't':
      case 'v':
        R += '\t';
        break;
      // An unknown escape loses both the backslash and the character after it.
      default:
        break;
    }
  }
  return R;
}

std::string ConvertPlaceholders(std::string_view S) {
  std::string R(S);
  if (R.find('$') == std::string::npos) return R;
  // Changes positions counted from one into indexes counted from zero: "%2$s of %1$d" becomes
  // "%1:s of %0:d". Positions above 5 stay as they are.
  for (char N = '1'; N <= '5'; ++N) {
    const std::string From{'%', N, '$'};
    const std::string To{'%', char(N - 1), ':'};
    for (size_t P = R.find(From); P != std::string::npos; P = R.find(From, P + To.size()))
      R.replace(P, From.size(), To);
  }
  return R;
}

std::string MakeTitledHint(std::string_view Title, std::string_view Text) {
  return Format("@%s|%s", Title, EscapeLineBreaks(Text));
}

std::string AppendEllipsis(std::string_view S) {
  static constexpr std::string_view Ellipsis = "\xE2\x80\xA6";
  std::string R(S);
  if (!R.ends_with(Ellipsis)) R += Ellipsis;
  return R;
}

void SetActionHintsFromCaptions(TActionList& ActionList) {
  for (int I = 0; I < ActionList.ActionCount(); ++I) {
    TAction& A = ActionList.Action(I);
    A.SetHint(MakeTitledHint(A.Caption(), ""));
  }
}

TTranslationList::TTranslationList() {
  SetOwnsObjects(true);
  SetSortable(true);
  SetSorted(true);
  SetDuplicates(TCollectionDuplicates::cdIgnore);
}

int TTranslationList::Compare(const std::string_view& A, const std::string_view& B) const {
  if (A.data() == B.data() && A.size() == B.size()) return 0;
  // Plain byte order, the same as the key comparison in LoadTranslationsFromText. The two must
  // agree, since that method fills the list in its own order and then marks it sorted.
  return A.compare(B);
}

TTranslationManager::TTranslationManager() : FLanguage(GetDefaultUILanguage()) {}

std::string TTranslationManager::Translate(std::string_view Key, std::string_view Default) const {
  int Index = 0;
  // The default passes through the same unescaping and placeholder conversion as a table text, so
  // callers write both in one notation.
  std::string_view Text = FList.Find(Key, Index) ? std::string_view(FList[Index]->Text) : Default;
  if (Text.find('\\') == std::string_view::npos && Text.find('$') == std::string_view::npos) return std::string(Text);
  return ConvertPlaceholders(UnescapeTranslation(Text));
}

void TTranslationManager::SetLanguage(TUILanguage Language) {
  // FLoaded matters on the first call: the constructor has already set FLanguage, and without the
  // flag choosing that same language would load nothing.
  if (Language == FLanguage && FLoaded) return;
  FLanguage = Language;
  LoadTranslations();
}

void TTranslationManager::LoadTranslations() {
  FList.Clear();
  // Stays false if reading the table throws, so the next SetLanguage tries again even for the same
  // language.
  FLoaded = false;
  LoadTranslationsFromText(
      ReadResourceBytes("/ideaweave/strings/" + std::string(UILanguageTableName(FLanguage)) + ".txt"));
  FLoaded = true;
}

void TTranslationManager::LoadTranslationsFromText(std::string_view Bytes) {
  std::vector<std::string> Lines = SplitLines(DecodeText(Bytes));
  std::vector<std::unique_ptr<TTranslationItem>> Items;
  Items.reserve(Lines.size());
  for (std::string& Line : Lines) {
    size_t Eq = Line.find('=');
    // The first "=" splits the line, so "a=b=c" gives key "a" and text "b=c". An entry with an
    // empty text is skipped, which lets Translate use the default.
    if (Eq == std::string::npos || Eq == 0 || Eq + 1 == Line.size()) continue;
    Items.push_back(std::make_unique<TTranslationItem>(TTranslationItem{Line.substr(0, Eq), Line.substr(Eq + 1)}));
  }
  // Sorted once rather than inserted in order (a table has several hundred lines); the stable sort
  // keeps file order among equal keys, so the first line of a key wins.
  std::stable_sort(Items.begin(), Items.end(), [](const auto& A, const auto& B) { return A->Key < B->Key; });
  FList.Clear();
  // Appended without searching: the items are already in order and unique.
  FList.SetSorted(false);
  FList.SetDuplicates(TCollectionDuplicates::cdAccept);
  const std::string* LastKey = nullptr;
  for (auto& Item : Items) {
    if (LastKey && *LastKey == Item->Key) continue;
    // Points into the item itself, which stays in place when its unique_ptr is moved into the
    // list.
    LastKey = &Item->Key;
    FList.Add(std::move(Item));
  }
  FList.SetSorted(true);
  FList.SetDuplicates(TCollectionDuplicates::cdIgnore);
}

bool TTranslationManager::HasLanguageSetting(const std::string& SettingsKey) {
  if (!FStore) return false;
  std::string Value;
  // Passes false for CreateKey, so merely asking does not create the settings key.
  return FStore->ReadString(SettingsKey + SettingsSubKey, SettingsValue, false, Value) ==
         ILanguageSettingStore::TReadResult::Found;
}

void TTranslationManager::LoadLanguageSetting(const std::string& SettingsKey) {
  // Starting from the current language means that a missing store, a missing value or an unknown
  // name still ends in SetLanguage with a usable choice.
  TUILanguage Language = FLanguage;
  if (FStore) {
    std::string Value;
    switch (FStore->ReadString(SettingsKey + SettingsSubKey, SettingsValue, true, Value)) {
      case ILanguageSettingStore::TReadResult::KeyUnavailable:
        // Skips SetLanguage as well, so the language and the loaded table stay as they were.
        return;
      case ILanguageSettingStore::TReadResult::Found:
        TryUILanguageFromEnumName(Value, Language);
        break;
      case ILanguageSettingStore::TReadResult::ValueMissing:
        // Records the current language on first use, so a later start reads it instead of
        // following the system's language.
        FStore->WriteString(SettingsKey + SettingsSubKey, SettingsValue, std::string(UILanguageEnumName(FLanguage)));
        break;
    }
  }
  SetLanguage(Language);
}

void TTranslationManager::SaveLanguageSetting(const std::string& SettingsKey) {
  if (FStore)
    FStore->WriteString(SettingsKey + SettingsSubKey, SettingsValue, std::string(UILanguageEnumName(FLanguage)));
}

// The program's hive is looked up at each use: tests and a changed HOME make it anew.
TRegistryLanguageSettingStore::TRegistryLanguageSettingStore() : FHive(nullptr) {}

TRegistryLanguageSettingStore::TRegistryLanguageSettingStore(TRegistryHive& Hive) : FHive(&Hive) {}

ILanguageSettingStore::TReadResult TRegistryLanguageSettingStore::ReadString(const std::string& Key,
                                                                             const std::string& Name, bool CreateKey,
                                                                             std::string& Value) {
  TRegistry Reg(FHive ? *FHive : UserRegistry());
  if (!Reg.OpenKey(Key, CreateKey)) return TReadResult::KeyUnavailable;
  if (!Reg.ValueExists(Name)) return TReadResult::ValueMissing;
  // A value of another type counts as found but empty, so LoadLanguageSetting keeps its language
  // and does not overwrite the value.
  Value = Reg.GetDataType(Name) == TRegDataType::rdString ? Reg.ReadString(Name) : std::string();
  return TReadResult::Found;
}

bool TRegistryLanguageSettingStore::WriteString(const std::string& Key, const std::string& Name,
                                                const std::string& Value) {
  TRegistry Reg(FHive ? *FHive : UserRegistry());
  if (!Reg.OpenKey(Key, true)) return false;
  try {
    Reg.WriteString(Name, Value);
  } catch (const ERegistryException&) {
    return false;
  }
  return true;
}

TTranslationManager& TranslationManager() {
  // Built on the first call, which is when the system's language is read.
  static TTranslationManager Manager;
  return Manager;
}

std::string Translate(std::string_view Key, std::string_view Default) {
  return TranslationManager().Translate(Key, Default);
}

}  // namespace iw
