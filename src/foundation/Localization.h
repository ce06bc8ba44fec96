// Texts by key in 14 languages. Every user-visible text is looked up with
//
//     Translate("lower_case_key", "English default")
//
// written exactly in this shape (two plain string literals, adjacent literals allowed), because a
// test reads these calls from the sources and checks that resources/strings/EN_STRINGS.txt holds
// every key with the same English default. Write a line break in a default as the escape "\\n".
// A key missing from the current language's table gives the default; both pass through
// UnescapeTranslation and ConvertPlaceholders.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/Containr.h"

namespace iw {

class TActionList;

enum class TUILanguage : uint8_t {
  lanEN,
  lanDE,
  lanES,
  lanFR,
  lanIT,
  lanJA,
  lanKO,
  lanNL,
  lanPT,
  lanRU,
  lanTH,
  lanTR,
  lanZH_HANS,
  lanZH_HANT,
};
inline constexpr int UILanguageCount = 14;

// "English", "Deutsch", ... as the language menu shows them.
std::string GetUILanguageName(TUILanguage Language);
// The stored name: "lanEN" ... "lanZH_HANT".
std::string_view UILanguageEnumName(TUILanguage Language);
// The text table: "EN_STRINGS" ... "ZH_HANT_STRINGS".
std::string_view UILanguageTableName(TUILanguage Language);
// The stored name matched ignoring ASCII case.
bool TryUILanguageFromEnumName(std::string_view Name, TUILanguage& Language);
// The language of a POSIX locale name such as "de_DE.UTF-8" or "zh_TW": Chinese is traditional for
// Taiwan and simplified otherwise; languages without a table give lanEN.
TUILanguage UILanguageFromLocaleName(std::string_view LocaleName);
// From the user's locale (g_get_language_names: LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
TUILanguage GetDefaultUILanguage();

// Backslash escapes: \" \' \\ \0 (NUL), \n and \r (CR), \t and \v (TAB); a backslash before any
// other character drops both, a final backslash is dropped. Escapes are case-sensitive.
std::string UnescapeTranslation(std::string_view S);
// "%1$" ... "%5$" become "%0:" ... "%4:" (the positional form of Format); higher numbers stay.
std::string ConvertPlaceholders(std::string_view S);
// "@" + Title + "|" + Text with its line breaks escaped: a hint with a heading.
std::string MakeTitledHint(std::string_view Title, std::string_view Text);
// S with "…" appended unless it already ends with one (captions of commands that open a dialog).
std::string AppendEllipsis(std::string_view S);
// Gives every action of the list the hint MakeTitledHint(its caption, ""); run after the captions
// were translated.
void SetActionHintsFromCaptions(TActionList& ActionList);

struct TTranslationItem {
  std::string Key;
  std::string Text;
};

// Owns its items, kept sorted by key (ordinal, case-sensitive); a repeated key is ignored.
class TTranslationList : public TCollection<TTranslationItem, std::string_view> {
 public:
  TTranslationList();

 protected:
  std::string_view GetKey(TTranslationItem* Item) const override { return Item->Key; }
  int Compare(const std::string_view& A, const std::string_view& B) const override;
};

// Where the chosen language is stored: the string value "Language" under the settings key +
// "\UILanguage". The shell wires it to the settings registry; without one, no language is stored
// and the user's locale decides.
class ILanguageSettingStore {
 public:
  enum class TReadResult { KeyUnavailable, ValueMissing, Found };
  virtual ~ILanguageSettingStore() = default;
  // Reads the string value Name of Key; with CreateKey a missing key is made first.
  // KeyUnavailable: the key is missing (or could not be made).
  virtual TReadResult ReadString(const std::string& Key, const std::string& Name, bool CreateKey,
                                 std::string& Value) = 0;
  // Writes the value, making the key when needed; false when that fails.
  virtual bool WriteString(const std::string& Key, const std::string& Name, const std::string& Value) = 0;
};

class TRegistryHive;

// The stored language in the settings registry; the shell installs it with
// TranslationManager().SetSettingStore(std::make_shared<TRegistryLanguageSettingStore>()).
class TRegistryLanguageSettingStore : public ILanguageSettingStore {
 public:
  // On the program's hive (UserRegistry(), taken at each use) unless another is given.
  TRegistryLanguageSettingStore();
  explicit TRegistryLanguageSettingStore(TRegistryHive& Hive);
  // A value that is not a string reads as an empty (unknown) name.
  TReadResult ReadString(const std::string& Key, const std::string& Name, bool CreateKey, std::string& Value) override;
  bool WriteString(const std::string& Key, const std::string& Name, const std::string& Value) override;

 private:
  TRegistryHive* FHive;
};

class TTranslationManager {
 public:
  // The language of the user's locale, no table loaded.
  TTranslationManager();
  TTranslationManager(const TTranslationManager&) = delete;
  TTranslationManager& operator=(const TTranslationManager&) = delete;

  // The current table's text for Key (or Default), unescaped and with placeholders converted.
  std::string Translate(std::string_view Key, std::string_view Default) const;

  TUILanguage Language() const noexcept { return FLanguage; }
  bool Loaded() const noexcept { return FLoaded; }
  int Count() const noexcept { return FList.Count(); }
  // Loads the language's table unless it is already the loaded one. Raises EResourceNotFound for a
  // missing table and EUnsupportedTextEncoding for a table that cannot be decoded.
  void SetLanguage(TUILanguage Language);
  // Loads the current language's table from the resources.
  void LoadTranslations();
  // Replaces the table by the lines of a table text ("key=text" per line, decoded by its mark):
  // lines without "=", with an empty key or an empty text are skipped; the first line of a key wins.
  void LoadTranslationsFromText(std::string_view Bytes);

  void SetSettingStore(std::shared_ptr<ILanguageSettingStore> Store) { FStore = std::move(Store); }
  // True when the value "Language" is stored under SettingsKey + "\UILanguage".
  bool HasLanguageSetting(const std::string& SettingsKey);
  // Takes the stored language (an unknown name keeps the current one), or stores the current one
  // when none is stored, then loads it. Does nothing when the key cannot be opened.
  void LoadLanguageSetting(const std::string& SettingsKey);
  void SaveLanguageSetting(const std::string& SettingsKey);

 private:
  TTranslationList FList;
  TUILanguage FLanguage;
  bool FLoaded = false;
  std::shared_ptr<ILanguageSettingStore> FStore;
};

// The program-wide manager.
TTranslationManager& TranslationManager();

// TranslationManager().Translate(Key, Default). See the top of this file for the call's shape.
std::string Translate(std::string_view Key, std::string_view Default);

}  // namespace iw
