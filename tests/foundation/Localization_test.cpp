// Texts by key: table loading, lookups with escapes and placeholders, the language choice and its
// stored setting, and the consistency of the English table with the Translate calls in the sources.
#include "foundation/Localization.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "TestKit.h"
#include "platform/Registry.h"

using namespace iw;

namespace {

const std::string Bom = "\xEF\xBB\xBF";

TTranslationManager& Loaded(TTranslationManager& M, const std::string& Lines) {
  M.LoadTranslationsFromText(Bom + Lines);
  return M;
}

// A fake of the settings registry: Key -> (Name -> Value).
class TFakeStore : public ILanguageSettingStore {
 public:
  std::map<std::string, std::map<std::string, std::string>> Keys;
  bool CanCreate = true;
  int Writes = 0;
  TReadResult ReadString(const std::string& Key, const std::string& Name, bool CreateKey, std::string& Value) override {
    auto K = Keys.find(Key);
    if (K == Keys.end()) {
      if (!CreateKey || !CanCreate) return TReadResult::KeyUnavailable;
      K = Keys.emplace(Key, std::map<std::string, std::string>{}).first;
    }
    auto V = K->second.find(Name);
    if (V == K->second.end()) return TReadResult::ValueMissing;
    Value = V->second;
    return TReadResult::Found;
  }
  bool WriteString(const std::string& Key, const std::string& Name, const std::string& Value) override {
    ++Writes;
    Keys[Key][Name] = Value;
    return true;
  }
};

}  // namespace

TEST(Localization, LookupAndTableLines) {
  TTranslationManager M;
  Loaded(M,
         "zeta=Z\r\n"
         "empty=\r\n"
         "no equals sign\r\n"
         "=starts with equals\r\n"
         "eq=a=b\r\n"
         "dup=first\r\n"
         "alpha=A\r\n"
         "dup=second\r\n"
         "Case=upper\r\n");
  EXPECT_EQ(M.Count(), 5);
  EXPECT_EQ(M.Translate("zeta", "x"), "Z");
  EXPECT_EQ(M.Translate("alpha", "x"), "A");
  EXPECT_EQ(M.Translate("empty", "default"), "default");
  EXPECT_EQ(M.Translate("eq", "x"), "a=b");
  EXPECT_EQ(M.Translate("dup", "x"), "first");
  EXPECT_EQ(M.Translate("case", "lower default"), "lower default");  // keys are case-sensitive
  EXPECT_EQ(M.Translate("Case", "x"), "upper");
  EXPECT_EQ(M.Translate("missing", "Line 1\\nLine 2"), "Line 1\rLine 2");
}

TEST(Localization, EscapesAndPlaceholders) {
  struct TCase {
    const char* In;
    std::string Out;
  } Cases[] = {
      {"plain", "plain"},
      {"a\\xb", "ab"},
      {"ends\\", "ends"},
      {"\\\"q\\' \\\\", "\"q' \\"},
      {"n\\nr\\rt\\tv\\v", "n\rr\rt\tv\t"},
      {"nul\\0!", std::string("nul\0!", 5)},
      {"\\N", ""},  // escapes are case-sensitive
  };
  for (const TCase& C : Cases) EXPECT_EQ(UnescapeTranslation(C.In), C.Out) << C.In;

  EXPECT_EQ(ConvertPlaceholders("%2$s before %1$s"), "%1:s before %0:s");
  EXPECT_EQ(ConvertPlaceholders("%1$d %1$d %5$s %6$s"), "%0:d %0:d %4:s %6$s");
  TTranslationManager M;
  Loaded(M, "fmt=%2$s of %1$s\\n\r\n");
  EXPECT_EQ(M.Translate("fmt", ""), "%1:s of %0:s\r");
  EXPECT_EQ(Format(M.Translate("fmt", ""), "a", "b"), "b of a\r");
  EXPECT_EQ(M.Translate("other", "%1$s \\\\%2$d"), "%0:s \\%1:d");
}

TEST(Localization, TextHelpers) {
  EXPECT_EQ(AppendEllipsis("Save As"), "Save As\xE2\x80\xA6");
  EXPECT_EQ(AppendEllipsis(AppendEllipsis("Save As")), "Save As\xE2\x80\xA6");
  EXPECT_EQ(MakeTitledHint("Title", "a\r\nb"), "@Title|a\\Nb");
  EXPECT_EQ(GetUILanguageName(TUILanguage::lanDE), "Deutsch");
  EXPECT_EQ(GetUILanguageName(TUILanguage::lanZH_HANT), "繁體中文");
  EXPECT_EQ(UILanguageEnumName(TUILanguage::lanZH_HANS), "lanZH_HANS");
}

TEST(Localization, LanguageFromLocale) {
  struct TCase {
    const char* Locale;
    TUILanguage Language;
  } Cases[] = {
      {"zh_HK.UTF-8", TUILanguage::lanZH_HANS},
      {"zh_TW.UTF-8", TUILanguage::lanZH_HANT},
      {"zh_TW", TUILanguage::lanZH_HANT},
      {"zh_CN", TUILanguage::lanZH_HANS},
      {"zh", TUILanguage::lanZH_HANS},
      {"pl_PL.UTF-8", TUILanguage::lanEN},
      {"de_AT.UTF-8@euro", TUILanguage::lanDE},
      {"pt_BR", TUILanguage::lanPT},
      {"C", TUILanguage::lanEN},
      {"POSIX", TUILanguage::lanEN},
      {"ja", TUILanguage::lanJA},
      {"tr_TR.UTF-8", TUILanguage::lanTR},
  };
  for (const TCase& C : Cases) EXPECT_EQ(UILanguageFromLocaleName(C.Locale), C.Language) << C.Locale;

  iwtest::TScopedEnv Env("LANGUAGE", "zh_TW");
  EXPECT_EQ(GetDefaultUILanguage(), TUILanguage::lanZH_HANT);
}

TEST(Localization, TablesComeFromTheResources) {
  for (int I = 0; I < UILanguageCount; ++I) {
    TUILanguage L = static_cast<TUILanguage>(I);
    SCOPED_TRACE(std::string(UILanguageTableName(L)));
    TTranslationManager M;
    M.SetLanguage(L);
    EXPECT_TRUE(M.Loaded());
    // Every table has the key: the default given here is never used.
    EXPECT_NE(M.Translate("yes_button_title", "Yes!"), "Yes!");
  }
}

TEST(Localization, SetLanguageLoadsOnlyWhenNeeded) {
  TTranslationManager M;
  EXPECT_FALSE(M.Loaded());
  EXPECT_EQ(M.Translate("yes_button_title", "default"), "default");  // no table yet
  M.SetLanguage(TUILanguage::lanEN);
  ASSERT_TRUE(M.Loaded());
  Loaded(M, "marker=still here\r\n");
  M.SetLanguage(TUILanguage::lanEN);  // same language, table loaded: no reload
  EXPECT_EQ(M.Translate("marker", ""), "still here");
  M.SetLanguage(TUILanguage::lanDE);
  EXPECT_EQ(M.Translate("marker", "gone"), "gone");
}

TEST(Localization, StoredLanguageSetting) {
  const std::string Root = "Software\\Halvorn Tools\\Ideaweave\\2.0";
  const std::string Key = Root + "\\UILanguage";
  auto Store = std::make_shared<TFakeStore>();
  TTranslationManager M;
  EXPECT_FALSE(M.HasLanguageSetting(Root));  // no store wired: nothing stored
  M.SetSettingStore(Store);
  M.SetLanguage(TUILanguage::lanFR);
  EXPECT_FALSE(M.HasLanguageSetting(Root));

  Store->Keys[Key]["Language"] = "lande";  // matched ignoring case
  EXPECT_TRUE(M.HasLanguageSetting(Root));
  M.LoadLanguageSetting(Root);
  EXPECT_EQ(M.Language(), TUILanguage::lanDE);

  Store->Keys[Key]["Language"] = "lanXX";
  M.LoadLanguageSetting(Root);
  EXPECT_EQ(M.Language(), TUILanguage::lanDE);
  EXPECT_EQ(Store->Keys[Key]["Language"], "lanXX");  // unknown value left alone

  Store->Keys.clear();  // nothing stored: the current language is written
  M.LoadLanguageSetting(Root);
  EXPECT_EQ(Store->Keys[Key]["Language"], "lanDE");

  M.SetLanguage(TUILanguage::lanJA);
  M.SaveLanguageSetting(Root);
  EXPECT_EQ(Store->Keys[Key]["Language"], "lanJA");

  Store->Keys.clear();
  Store->CanCreate = false;  // the key cannot be opened: nothing happens
  TTranslationManager Fresh;
  Fresh.SetSettingStore(Store);
  Fresh.LoadLanguageSetting(Root);
  EXPECT_FALSE(Fresh.Loaded());

  TTranslationManager NoStore;  // not wired: the locale's language is loaded
  NoStore.LoadLanguageSetting(Root);
  EXPECT_TRUE(NoStore.Loaded());
  EXPECT_EQ(NoStore.Language(), GetDefaultUILanguage());
}

TEST(Localization, StoredInTheSettingsRegistry) {
  const std::string Root = "Software\\Halvorn Tools\\Ideaweave\\2.0";
  TRegistryHive Hive;  // in memory
  TTranslationManager M;
  M.SetSettingStore(std::make_shared<TRegistryLanguageSettingStore>(Hive));
  M.SetLanguage(TUILanguage::lanIT);
  EXPECT_FALSE(M.HasLanguageSetting(Root));
  M.LoadLanguageSetting(Root);  // nothing stored: the current language is written
  TRegistry Reg(Hive);
  ASSERT_TRUE(Reg.OpenKey(Root + "\\UILanguage", false));
  EXPECT_EQ(Reg.ReadString("Language"), "lanIT");
  EXPECT_TRUE(M.HasLanguageSetting(Root));
  Reg.WriteString("Language", "LANKO");
  M.LoadLanguageSetting(Root);
  EXPECT_EQ(M.Language(), TUILanguage::lanKO);
  Reg.WriteInteger("Language", 3);  // not a string: an unknown name keeps the language
  M.LoadLanguageSetting(Root);
  EXPECT_EQ(M.Language(), TUILanguage::lanKO);
  M.SetLanguage(TUILanguage::lanTR);
  M.SaveLanguageSetting(Root);
  EXPECT_EQ(Reg.ReadString("Language"), "lanTR");
}

namespace {

// The source with comments blanked out (string and character literals kept).
std::string WithoutComments(const std::string& S) {
  std::string R = S;
  for (size_t I = 0; I < R.size(); ++I) {
    if (R[I] == '"' || R[I] == '\'') {
      char Q = R[I];
      for (++I; I < R.size() && R[I] != Q && R[I] != '\n'; ++I)
        if (R[I] == '\\') ++I;
    } else if (R.compare(I, 2, "//") == 0) {
      while (I < R.size() && R[I] != '\n') R[I++] = ' ';
    } else if (R.compare(I, 2, "/*") == 0) {
      size_t E = R.find("*/", I + 2);
      E = E == std::string::npos ? R.size() : E + 2;
      for (; I < E; ++I)
        if (R[I] != '\n') R[I] = ' ';
      --I;
    }
  }
  return R;
}

void SkipBlanks(const std::string& S, size_t& P) {
  while (P < S.size() && std::isspace(static_cast<unsigned char>(S[P]))) ++P;
}

// One or more adjacent plain string literals at P, their C escapes resolved.
bool ParseLiterals(const std::string& S, size_t& P, std::string& Value) {
  SkipBlanks(S, P);
  if (P >= S.size() || S[P] != '"') return false;
  Value.clear();
  while (P < S.size() && S[P] == '"') {
    for (++P; P < S.size() && S[P] != '"'; ++P) {
      if (S[P] == '\n') return false;
      if (S[P] != '\\') {
        Value += S[P];
        continue;
      }
      char E = S[++P];
      switch (E) {
        case 'n':
          Value += '\n';
          break;
        case 't':
          Value += '\t';
          break;
        case 'r':
          Value += '\r';
          break;
        case '\\':
        case '"':
        case '\'':
          Value += E;
          break;
        default:
          return false;  // hexadecimal or octal escapes: not a greppable call
      }
    }
    ++P;
    SkipBlanks(S, P);
  }
  return true;
}

// Whether the name at P is called as a free function: not a member (".", "->"), not qualified
// ("::", a definition such as TCairoContext::Translate) and not declared (a type name before it).
bool IsFreeCall(const std::string& S, size_t P) {
  size_t I = P;
  while (I > 0 && std::isspace(static_cast<unsigned char>(S[I - 1]))) --I;
  if (I == 0) return true;
  char C = S[I - 1];
  if (C == '.' || C == ':' || (C == '>' && I >= 2 && S[I - 2] == '-')) return false;
  if (!std::isalnum(static_cast<unsigned char>(C)) && C != '_') return true;
  size_t E = I;
  while (I > 0 && (std::isalnum(static_cast<unsigned char>(S[I - 1])) || S[I - 1] == '_')) --I;
  std::string Word = S.substr(I, E - I);
  return Word == "return" || Word == "co_return" || Word == "throw";
}

struct TCall {
  std::string Where, Key, Default;
};

}  // namespace

TEST(Localization, EnglishTableHoldsEveryKeyOfTheCode) {
  const std::filesystem::path Src = std::filesystem::path(IW_SOURCE_DIR) / "src";
  // Only the module itself may call the free function Translate with anything but two literals;
  // methods of the same name elsewhere (a cairo context's Translate) are not texts.
  const std::set<std::string> Exempt = {"foundation/Localization.h", "foundation/Localization.cpp"};
  std::vector<TCall> Calls;
  std::vector<std::string> Malformed, OtherHelpers;
  // A second helper that takes a key and a default: a call with a key literal and a text literal,
  // or a declaration with Key and Default parameters.
  const std::regex OtherCall(R"re(\b([A-Za-z_]\w*)\s*\(\s*"[a-z][a-z0-9]*_[a-z0-9_]*"\s*,\s*")re");
  const std::regex OtherDeclaration(R"re(\b([A-Za-z_]\w*)\s*\([^()]*\bKey\s*,[^()]*\bDefault\s*\))re");
  for (const auto& Entry : std::filesystem::recursive_directory_iterator(Src)) {
    std::string Ext = Entry.path().extension().string();
    if (!Entry.is_regular_file() || (Ext != ".cpp" && Ext != ".h")) continue;
    std::string Rel = Entry.path().lexically_relative(Src).generic_string();
    if (Exempt.count(Rel)) continue;
    std::string Code = WithoutComments(iwtest::ReadFile(Entry.path().string()));
    for (const std::regex* R : {&OtherCall, &OtherDeclaration})
      for (std::sregex_iterator M(Code.begin(), Code.end(), *R), End; M != End; ++M)
        if ((*M)[1] != "Translate")
          OtherHelpers.push_back(Rel + ":" +
                                 std::to_string(std::count(Code.begin(), Code.begin() + M->position(), '\n') + 1));
    for (size_t P = Code.find("Translate("); P != std::string::npos; P = Code.find("Translate(", P + 1)) {
      if (P > 0 && (std::isalnum(static_cast<unsigned char>(Code[P - 1])) || Code[P - 1] == '_')) continue;
      std::string Where = Rel + ":" + std::to_string(std::count(Code.begin(), Code.begin() + long(P), '\n') + 1);
      size_t Q = P + 10;
      TCall C{Where, {}, {}};
      bool Ok = ParseLiterals(Code, Q, C.Key) && Q < Code.size() && Code[Q++] == ',' &&
                ParseLiterals(Code, Q, C.Default) && Q < Code.size() && Code[Q] == ')';
      if (Ok)
        Calls.push_back(C);
      else if (IsFreeCall(Code, P))
        Malformed.push_back(Where);
    }
  }
  EXPECT_TRUE(Malformed.empty()) << "Translate calls not of the shape Translate(\"key\", \"default\"): "
                                 << testing::PrintToString(Malformed);
  EXPECT_FALSE(Calls.empty());
  EXPECT_TRUE(OtherHelpers.empty()) << "texts by key go through Translate only: "
                                    << testing::PrintToString(OtherHelpers);

  const std::string Raw = iwtest::ReadFile(std::string(IW_SOURCE_DIR) + "/resources/strings/EN_STRINGS.txt");
  ASSERT_EQ(Raw.compare(0, 3, Bom), 0) << "the table starts with the UTF-8 byte-order mark";
  EXPECT_TRUE(Raw.size() == 3 || Raw.ends_with("\r\n")) << "the last line ends with CR LF";
  std::map<std::string, std::string> Table;
  size_t LineNo = 0;
  for (size_t P = 3; P < Raw.size();) {
    size_t E = Raw.find("\r\n", P);
    ASSERT_NE(E, std::string::npos) << "line " << LineNo + 1 << " does not end with CR LF";
    std::string Line = Raw.substr(P, E - P);
    P = E + 2;
    ++LineNo;
    size_t Eq = Line.find('=');
    ASSERT_TRUE(Eq != std::string::npos && Eq > 0 && Eq + 1 < Line.size()) << "line " << LineNo << ": " << Line;
    std::string Key = Line.substr(0, Eq);
    EXPECT_EQ(Key.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_"), std::string::npos) << Key;
    EXPECT_TRUE(Table.emplace(Key, Line.substr(Eq + 1)).second) << "duplicate key " << Key;
  }

  std::map<std::string, TCall> Seen;
  for (const TCall& C : Calls) {
    SCOPED_TRACE(C.Where);
    EXPECT_EQ(C.Default.find_first_of("\r\n"), std::string::npos) << "write a line break as \\\\n";
    auto [It, New] = Seen.emplace(C.Key, C);
    EXPECT_TRUE(New || It->second.Default == C.Default)
        << "key " << C.Key << " has another default at " << It->second.Where;
    auto T = Table.find(C.Key);
    if (T == Table.end()) {
      ADD_FAILURE() << "EN_STRINGS.txt lacks " << C.Key << "=" << C.Default;
      continue;
    }
    EXPECT_EQ(T->second, C.Default) << "EN_STRINGS.txt text of " << C.Key << " differs from the code's default";
  }
}

namespace {

// The lines of a text table as (key, raw text) in file order; problems of its form go to Problems.
std::vector<std::pair<std::string, std::string>> ReadTable(const std::string& Name,
                                                           std::vector<std::string>& Problems) {
  std::vector<std::pair<std::string, std::string>> Lines;
  const std::string Raw = iwtest::ReadFile(std::string(IW_SOURCE_DIR) + "/resources/strings/" + Name + ".txt");
  if (Raw.compare(0, 3, Bom) != 0) {
    Problems.push_back(Name + ": no UTF-8 byte-order mark");
    return Lines;
  }
  for (size_t P = 3; P < Raw.size();) {
    size_t E = Raw.find("\r\n", P);
    if (E == std::string::npos) {
      Problems.push_back(Name + ": the last line does not end with CR LF");
      E = Raw.size();
    }
    std::string Line = Raw.substr(P, E - P);
    P = E + 2;
    size_t Eq = Line.find('=');
    if (Eq == std::string::npos || Eq == 0 || Eq + 1 == Line.size())
      Problems.push_back(Name + ": not a line key=text: " + Line);
    else
      Lines.emplace_back(Line.substr(0, Eq), Line.substr(Eq + 1));
  }
  return Lines;
}

struct TPlaceholder {
  int Position;            // 1-based for "%1$s" and "%0:s" alike, 0 for a placeholder without a position
  std::string Conversion;  // what follows the position: "s", ".0f", "ld", "%"
  bool operator==(const TPlaceholder&) const = default;
};

std::vector<TPlaceholder> Placeholders(const std::string& Text) {
  static const std::regex Re(R"re(%(?:(\d+)([$:]))?([-+#0]*\d*(?:\.\d+)?(?:l|ll|h)?[diouxXeEfgGsc@p%]))re");
  std::vector<TPlaceholder> R;
  for (std::sregex_iterator M(Text.begin(), Text.end(), Re), End; M != End; ++M) {
    int Position = 0;
    if ((*M)[1].matched) Position = std::stoi((*M)[1]) + ((*M)[2] == ":" ? 1 : 0);
    R.push_back({Position, (*M)[3]});
  }
  return R;
}

// Empty when the translated text's placeholders fit the English text's: the same ones in the same
// order, or all of them numbered and, taken by number, the same as the English ones in order.
std::string PlaceholderProblem(const std::string& English, const std::string& Translated) {
  std::vector<TPlaceholder> Want = Placeholders(English), Got = Placeholders(Translated);
  std::erase_if(Want, [](const TPlaceholder& P) { return P.Conversion == "%"; });
  std::erase_if(Got, [](const TPlaceholder& P) { return P.Conversion == "%"; });
  auto Numbered = [](const TPlaceholder& P) { return P.Position > 0; };
  if (!Got.empty() && std::all_of(Got.begin(), Got.end(), Numbered) &&
      !std::any_of(Want.begin(), Want.end(), Numbered)) {
    std::stable_sort(Got.begin(), Got.end(), [](auto& A, auto& B) { return A.Position < B.Position; });
    for (size_t I = 0; I < Got.size(); ++I) {
      if (Got[I].Position != int(I) + 1) return "placeholder numbers are not 1.." + std::to_string(Got.size());
      Got[I].Position = 0;
    }
  }
  if (Got == Want) return {};
  auto Show = [](const std::vector<TPlaceholder>& V) {
    std::string S;
    for (const TPlaceholder& P : V) S += " %" + (P.Position ? std::to_string(P.Position) + "$" : "") + P.Conversion;
    return S.empty() ? std::string(" (none)") : S;
  };
  return "placeholders" + Show(Got) + " where English has" + Show(Want);
}

}  // namespace

TEST(Localization, PlaceholderRules) {
  struct TCase {
    const char *English, *Translated;
    bool Fits;
  } Cases[] = {
      {"Unable to open %s", "%s kann nicht geöffnet werden", true},
      {"Topics: %d  Cross Links: %d", "Themen: %d  Querverbindungen: %d", true},
      {"Progress: %d%%", "Fortschritt: %d %%", true},
      {"Progress: %d%%", "Fortschritt: %d", true},  // a literal percent sign is no placeholder
      {"Zoom 100%", "Zoom 100 %", true},
      {"more than %s topics or %s elements", "%2$s Elemente oder %1$s Themen", true},
      {"size %.0f x %.0f", "%2$.0f × %1$.0f", true},
      {"%s is %d MB", "%2$d MB: %1$s", true},
      {"%s is %d MB", "%d MB: %s", false},      // swapped without numbers
      {"%s is %d MB", "%1$d MB: %2$s", false},  // numbered, but the kinds do not fit
      {"%s and %s", "%1$s and %1$s", false},    // a number repeated, another missing
      {"%s and %s", "%1$s and %s", false},      // numbered and unnumbered mixed
      {"Unable to open %s", "Kann nicht geöffnet werden", false},
      {"Palette color %ld", "Palettenfarbe %d", false},
      {"Scale: %@", "Maßstab: %@", true},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(PlaceholderProblem(C.English, C.Translated).empty(), C.Fits) << C.English << " / " << C.Translated;
}

// Every table holds exactly the English keys, in the English order, each with a text whose
// placeholders fit the English ones. All problems of all tables are reported at once.
TEST(Localization, EveryTableHasTheEnglishKeysAndPlaceholders) {
  std::vector<std::string> Problems;
  const auto English = ReadTable("EN_STRINGS", Problems);
  ASSERT_TRUE(Problems.empty()) << testing::PrintToString(Problems);
  ASSERT_FALSE(English.empty());
  std::vector<std::string> EnglishKeys;
  std::map<std::string, std::string> EnglishText;
  for (const auto& [Key, Text] : English) {
    EnglishKeys.push_back(Key);
    EnglishText[Key] = Text;
  }
  for (int I = 1; I < UILanguageCount; ++I) {
    const std::string Name(UILanguageTableName(static_cast<TUILanguage>(I)));
    const auto Table = ReadTable(Name, Problems);
    if (Table.empty()) {
      Problems.push_back(Name + ": empty");
      continue;
    }
    std::vector<std::string> Keys;
    std::set<std::string> Seen;
    for (const auto& [Key, Text] : Table) {
      Keys.push_back(Key);
      if (!Seen.insert(Key).second) Problems.push_back(Name + ": " + Key + " appears twice");
      auto E = EnglishText.find(Key);
      if (E == EnglishText.end()) {
        Problems.push_back(Name + ": " + Key + " is no key of the English table");
        continue;
      }
      std::string P = PlaceholderProblem(E->second, Text);
      if (!P.empty()) Problems.push_back(Name + ": " + Key + ": " + P);
    }
    for (const std::string& Key : EnglishKeys)
      if (!Seen.count(Key)) Problems.push_back(Name + ": lacks " + Key);
    if (Problems.empty() && Keys != EnglishKeys) Problems.push_back(Name + ": keys not in the English table's order");
  }
  EXPECT_TRUE(Problems.empty()) << Problems.size() << " problems:\n" << testing::PrintToString(Problems);
}

// Looked up the way the program does, a menu caption, dialog captions and notices of every
// language are its own, not the English texts.
TEST(Localization, EveryLanguageShowsItsOwnTexts) {
  const std::pair<const char*, const char*> Texts[] = {
      {"menu_title_view", "View"},           // a main menu
      {"editor_menu_undo", "Undo"},          // a menu item
      {"action_paste", "Paste"},             // an action
      {"cancel_button_title", "Cancel"},     // a dialog button
      {"preferences_title", "Preferences"},  // a dialog title
      {"warning_caption", "Warning"},        // a message box title
      {"file_not_found", "File not found"},  // a notice
      {"export_complete_message", "Export complete"},
  };
  for (int I = 1; I < UILanguageCount; ++I) {
    const TUILanguage L = static_cast<TUILanguage>(I);
    SCOPED_TRACE(GetUILanguageName(L));
    TTranslationManager M;
    M.SetLanguage(L);
    for (const auto& [Key, English] : Texts) {
      const std::string Text = M.Translate(Key, English);
      EXPECT_FALSE(Text.empty()) << Key;
      EXPECT_NE(Text, English) << Key;
    }
  }
}
