// The first-run questions: when each is asked, and what is stored whether or not the user
// confirmed the dialog.
#include "shell/FirstRunQuestions.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "foundation/Localization.h"
#include "platform/Registry.h"
#include "platform/Screen.h"

namespace {

using iw::TUILanguage;

// Runs the two start-up questions against a new registry hive for each table row. A row seeds the
// stored settings, and a callback takes the place of the dialog: it counts its calls, notes the
// preselected value and returns the row's answer. The checks then read the hive back, so they
// cover both whether the user was asked and what remains stored.
constexpr const char* Root = "Software\\Halvorn Tools\\Ideaweave\\2.0";

// Returns nullopt for a missing value, which keeps it distinct from a stored empty text. Values of
// other types come back as decimal text, so the tests compare Booleans with "1" and "0".
std::optional<std::string> StoredString(iw::TRegistryHive& Hive, const std::string& Key, const char* Name) {
  const iw::TRegValue* V = Hive.FindValue(Key, Name);
  if (!V) return std::nullopt;
  return V->Type == iw::TRegDataType::rdString ? V->Data : std::to_string(V->Int);
}

TEST(FirstRunQuestions, LanguageAndAppearanceAreAskedUntilBothAreStored) {
  struct TCase {
    const char* Name;
    const char* StoredLanguage;  // nullptr: none
    std::optional<bool> StoredDark;
    int PixelsPerInch;
    // The user's answer: the language and appearance chosen with OK; nullopt: closed without OK.
    std::optional<std::pair<TUILanguage, bool>> Answer;
    bool Asked;
    // The appearance handed to the callback, compared only in rows where the question is expected.
    bool OfferedDark;
    const char* Language;  // stored afterwards and current
    // The stored DarkMode afterwards. Nullopt demands that no value exists, as in the dense screen
    // row with a stored language, where nothing is asked and nothing is written.
    std::optional<bool> Dark;
  } Cases[] = {
      {"first start, closed without OK", nullptr, std::nullopt, 96, std::nullopt, true, false, "lanFR", false},
      {"first start, German and dark", nullptr, std::nullopt, 96, std::pair{TUILanguage::lanDE, true}, true, false,
       "lanDE", true},
      {"language but no appearance", "lanIT", std::nullopt, 96, std::nullopt, true, false, "lanFR", false},
      {"appearance but no language", nullptr, true, 96, std::nullopt, true, true, "lanFR", true},
      {"both stored", "lanIT", false, 96, std::nullopt, false, false, "lanIT", false},
      {"both stored, spelled otherwise", "LANnl", true, 96, std::nullopt, false, false, "LANnl", true},
      // Above 150 % dark is not offered: light counts as the stored appearance.
      {"language on a dense screen", "lanIT", std::nullopt, 168, std::nullopt, false, false, "lanIT", std::nullopt},
      {"nothing on a dense screen", nullptr, std::nullopt, 168, std::nullopt, true, false, "lanFR", false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // 96 pixels per inch is 100 %, so 168 is 175 % and lies above the 150 % limit.
    iw::TScreenDensityOverride Density(C.PixelsPerInch);
    iw::TRegistryHive Hive;
    iw::TRegistry Reg(Hive);
    if (C.StoredLanguage) {
      ASSERT_TRUE(Reg.OpenKey("\\" + std::string(Root) + "\\UILanguage", true));
      Reg.WriteString("Language", C.StoredLanguage);
    }
    // Tests whether the row has a value, not whether it is true: a stored false is written as
    // well, since light is also an answer.
    if (C.StoredDark) {
      ASSERT_TRUE(Reg.OpenKey("\\" + std::string(Root) + "\\UIStyle", true));
      Reg.WriteBool("DarkMode", *C.StoredDark);
    }
    iw::TTranslationManager Translations;
    // The language store shares the row's hive, so a language saved through the manager appears
    // where the checks look.
    Translations.SetSettingStore(std::make_shared<iw::TRegistryLanguageSettingStore>(Hive));
    // Being current before the call, French tells the outcomes apart: lanIT afterwards means the
    // stored language was loaded, while lanFR means the question was closed and the current
    // language was stored, even over a stored lanIT.
    Translations.SetLanguage(TUILanguage::lanFR);  // the system's language

    int Asked = 0;
    bool Offered = false;
    // The callback switches the language itself and returns only the appearance; nullopt stands
    // for closing without OK.
    iw::SelectLanguageAndAppearance(Translations, Hive, Root, [&](bool Dark) -> std::optional<bool> {
      ++Asked;
      Offered = Dark;
      if (!C.Answer) return std::nullopt;
      Translations.SetLanguage(C.Answer->first);
      return C.Answer->second;
    });

    EXPECT_EQ(Asked, C.Asked ? 1 : 0);
    if (C.Asked) EXPECT_EQ(Offered, C.OfferedDark);
    // The text must keep its spelling: "LANnl" stays as stored, and the name lookup below still
    // has to resolve it.
    EXPECT_EQ(StoredString(Hive, std::string(Root) + "\\UILanguage", "Language"), std::string(C.Language));
    TUILanguage Expected = TUILanguage::lanEN;
    ASSERT_TRUE(iw::TryUILanguageFromEnumName(C.Language, Expected));
    EXPECT_EQ(Translations.Language(), Expected);
    EXPECT_TRUE(Translations.Loaded());
    EXPECT_EQ(StoredString(Hive, std::string(Root) + "\\UIStyle", "DarkMode"),
              C.Dark ? std::optional<std::string>(*C.Dark ? "1" : "0") : std::nullopt);
  }
}

TEST(FirstRunQuestions, TheApplicationFormIsAskedOnceAndStoredEvenWithoutOK) {
  struct TCase {
    const char* Name;
    const char* StoredSingleWindowApp;  // text in EditorOptions; nullptr: none
    bool StoredConfirmed;
    std::optional<bool> Answer;  // multiple windows chosen with OK; nullopt: closed without OK
    bool Asked;
    const char* SingleWindowApp;  // stored afterwards
    // False in the rows where the stored option alone settles the question: the user is not asked,
    // and no confirmation is written.
    bool Confirmed;               // "appStyleConfirmed" stored afterwards
  } Cases[] = {
      {"first start, closed without OK", nullptr, false, std::nullopt, true, "False", true},
      {"first start, single window", nullptr, false, false, true, "True", true},
      {"first start, multiple windows", nullptr, false, true, true, "False", true},
      {"answered before", "True", true, std::nullopt, false, "True", true},
      // The editor option stored as a Boolean text by an earlier version is an answer.
      {"single window option on", "True", false, std::nullopt, false, "True", false},
      {"single window option in other letters", "true", false, std::nullopt, false, "true", false},
      {"not a Boolean", "maybe", false, false, true, "True", true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    iw::TRegistryHive Hive;
    iw::TRegistry Reg(Hive);
    ASSERT_TRUE(Reg.OpenKey(Root, true));
    // Must come before EditorOptions is opened, because Reg writes to the key opened last and the
    // flag belongs directly under Root.
    if (C.StoredConfirmed) Reg.WriteBool("appStyleConfirmed", true);
    if (C.StoredSingleWindowApp) {
      ASSERT_TRUE(Reg.OpenKey("\\" + std::string(Root) + "\\EditorOptions", true));
      Reg.WriteString("SingleWindowApp", C.StoredSingleWindowApp);
    }
    int Asked = 0;
    bool Offered = false;
    // The callback speaks of multiple windows but the setting of a single one, so the answer is
    // stored inverted: false becomes "True", and closing without OK keeps the preselected multiple
    // windows as "False".
    iw::ConfirmApplicationStyle(Hive, Root, [&](bool MultiWindow) {
      ++Asked;
      Offered = MultiWindow;
      return C.Answer;
    });
    EXPECT_EQ(Asked, C.Asked ? 1 : 0);
    if (C.Asked) EXPECT_TRUE(Offered) << "multiple windows preselected";
    // An accepted text is left untouched, so "true" stays in lower case, whereas "maybe" leads to
    // the question and is replaced by "True".
    EXPECT_EQ(StoredString(Hive, std::string(Root) + "\\EditorOptions", "SingleWindowApp"),
              std::string(C.SingleWindowApp));
    EXPECT_EQ(StoredString(Hive, Root, "appStyleConfirmed"),
              C.Confirmed ? std::optional<std::string>("1") : std::nullopt);
  }
}

}  // namespace
