// The program's one spell checker over hunspell: the checking mode the text edits use, the words of
// a text and which of them are misspelled, suggestions, words ignored for the session and the
// user's own dictionary, and the items of the suggestion menu. Edits register for live spelling
// and hear when a word was added or ignored so that they underline again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ShortCuts.h"

struct Hunhandle;

namespace iw {

class TAppPaths;
class TComponent;

enum class TSpellCheckMode : uint8_t {
  smSystem,  // the edits' own proofing, where the platform has one
  smAddict,  // the program's checker: live spelling, suggestions, the "Check Spelling" command
  smNone     // no checking
};

// "system", "addict", "none": the names the settings store keeps.
std::string_view SpellCheckModeName(TSpellCheckMode Mode) noexcept;
// Whether the text edits check spelling themselves. GTK's text views do not.
bool RichEditProofingAvailable() noexcept;

// What the checker reports beside unknown words, and what it lets pass.
struct TSpellOptions {
  bool IgnoreUpperCase = false;    // words in capitals pass
  bool IgnoreWithNumbers = false;  // words holding a digit pass
  bool IgnoreInternet = true;      // web and mail addresses pass
  bool Abbreviations = true;       // a word followed by "." passes when the dictionary knows it with the dot
  bool ReportRepeated = true;      // the second of two equal words in a row is reported
  bool ReportDoubledCaps = true;   // "THe" is reported
  bool AllowConcatenated = true;   // "Allow concatenated WordsLikeThis"
};

enum class TSpellIssue : uint8_t { siMisspelled, siRepeated, siDoubledCaps };

// A stretch of a UTF-8 text in bytes.
struct TTextRange {
  size_t Start = 0;
  size_t Length = 0;
  friend bool operator==(const TTextRange&, const TTextRange&) = default;
};

struct TSpellRange : TTextRange {
  TSpellIssue Issue = TSpellIssue::siMisspelled;
};

// The words of a text: runs of letters and digits, with an apostrophe between two letters kept
// inside the word ("don't"). Runs without a letter (numbers) are no words.
std::vector<TTextRange> SplitSpellWords(std::string_view Text);
// The whitespace-delimited stretches of a text that are web or mail addresses.
std::vector<TTextRange> FindInternetAddresses(std::string_view Text);

// One hunspell dictionary (an .aff and a .dic file).
class THunspellDictionary {
 public:
  // Opens Folder/Name.aff and Folder/Name.dic; Loaded() is false when either is missing.
  THunspellDictionary(const std::string& Folder, std::string_view Name);
  ~THunspellDictionary();
  THunspellDictionary(const THunspellDictionary&) = delete;
  THunspellDictionary& operator=(const THunspellDictionary&) = delete;

  bool Loaded() const noexcept { return FHandle != nullptr; }
  // False for a word the dictionary does not know; true for every word when nothing is loaded.
  bool Spell(std::string_view Word) const;
  std::vector<std::string> Suggest(std::string_view Word) const;
  // Adds a word for the life of this object.
  void Add(std::string_view Word);

 private:
  struct THandleDeleter {
    void operator()(Hunhandle* H) const noexcept;
  };
  std::unique_ptr<Hunhandle, THandleDeleter> FHandle;
  bool FUtf8 = true;
  std::string ToDictionary(std::string_view Word) const;
  std::string FromDictionary(std::string_view Word) const;
};

// An edit that underlines misspelled words; it checks its text again when told.
class TSpellLiveControl {
 public:
  virtual ~TSpellLiveControl() = default;
  // The checker's mode, options or word lists changed.
  virtual void SpellingChanged() = 0;
};

struct TSpellCheckerConfig {
  // Folders searched for the main dictionary, first match wins.
  std::vector<std::string> DictionaryFolders{"/usr/share/hunspell"};
  // The main dictionary: American English.
  std::string MainDictionary = "en_US";
  // The user's own words, one per line (UTF-8); empty for none kept.
  std::string CustomDictionaryFile;
};

// The custom dictionary's file name inside the data folder's "Spelling" folder.
inline constexpr std::string_view CustomDictionaryFileName = "custom_sp.adu";
// The program's configuration: the American dictionary from the system's hunspell folder and the
// user's words in the "Spelling" folder of the layout.
TSpellCheckerConfig SpellCheckerConfigFor(const TAppPaths& Paths);

class TIWSpellChecker {
 public:
  // Sets the global instance. Mode starts as "system" where the edits can proof, else "addict";
  // live spelling starts on unless the machine has full touch support.
  explicit TIWSpellChecker(TSpellCheckerConfig Config = {});
  ~TIWSpellChecker();
  TIWSpellChecker(const TIWSpellChecker&) = delete;
  TIWSpellChecker& operator=(const TIWSpellChecker&) = delete;

  TSpellCheckMode Mode() const noexcept { return FMode; }
  // "system" becomes "addict" where the edits cannot proof.
  void SetMode(TSpellCheckMode Value);
  // The mode whose name equals Name ignoring case; another name changes nothing.
  void SetModeByName(std::string_view Name);
  std::string GetModeName() const { return std::string(SpellCheckModeName(FMode)); }

  const TSpellOptions& Options() const noexcept { return FOptions; }
  void SetOptions(const TSpellOptions& Value);
  bool LiveSpelling() const noexcept { return FLiveSpelling; }
  void SetLiveSpelling(bool Value);
  bool DictionaryLoaded() const { return Main().Loaded(); }

  // The dictionary's verdict with the user's words and the session's ignored words.
  bool WordAcceptable(std::string_view Word) const;
  // The verdict on one word with the options applied (numbers, capitals, concatenation).
  bool CheckWord(std::string_view Word) const;
  // Every reported stretch of Text, in order.
  std::vector<TSpellRange> CheckText(std::string_view Text) const;
  // Replacements for a reported word: for doubled capitals the word with one capital first.
  std::vector<std::string> Suggest(std::string_view Word) const;

  // Lets the word pass until the program ends.
  void IgnoreAll(std::string_view Word);
  // Adds the word to the user's dictionary and saves it (throws when the file cannot be written;
  // the word stays added for the session). Lines of the file that are no words to the checker are
  // written back as they were read; a file that could not be read is first set aside under
  // "<file>.bad" (SetFileAside), and where that fails it is not written over either.
  void AddToDictionary(std::string_view Word);
  const std::set<std::string>& CustomWords() const noexcept { return FCustomWords; }

  // What the edits underline: CheckText while the mode is "addict" with live spelling on, else
  // nothing. Nothing without the global instance.
  static std::vector<TSpellRange> LiveSpellingRanges(std::string_view Text);
  // Register an edit for live spelling, or remove it; nothing without the global instance.
  static void AddLiveControl(TSpellLiveControl& Edit);
  static void RemoveLiveControl(TSpellLiveControl& Edit);

  // A sequence check over a document: starting one stops a running check; only its owner ends it.
  void StopCheck();
  void BeginCheckRun(const TComponent* Owner);
  void EndCheckRun(const TComponent* Owner);
  const TComponent* CheckOwner() const noexcept { return FCheckOwner; }
  // Runs when a running check is to stop (its popup or dialog closes).
  std::function<void()> OnStopCheck;

 private:
  bool CheckConcatenatedWord(std::string_view Word) const;
  void NotifyLiveControls();
  void LoadCustomDictionary();
  TSpellCheckerConfig FConfig;
  // The main dictionary with the user's words, read on first use.
  THunspellDictionary& Main() const;
  mutable std::unique_ptr<THunspellDictionary> FMain;
  TSpellCheckMode FMode = TSpellCheckMode::smAddict;
  TSpellOptions FOptions;
  bool FLiveSpelling = true;
  std::set<std::string> FCustomWords, FIgnoredWords;
  // The user's dictionary could not be read: it is kept aside before the first save replaces it.
  bool FCustomLoadFailed = false;
  // Lines of the user's dictionary that are no words to the checker (not UTF-8, too long), kept
  // byte for byte so that saving the dictionary does not lose them.
  std::vector<std::string> FKeptCustomLines;
  std::vector<TSpellLiveControl*> FLiveControls;
  const TComponent* FCheckOwner = nullptr;
};

// The global instance; nullptr before the start-up made it and after it went.
TIWSpellChecker* SpellChecker() noexcept;

// The suggestion menu of a misspelled word in an edit: the checker's items, then the edit's own
// commands (tags from 256 up), which act on the edit and not on the word.
enum class TSpellMenuCommand : uint16_t {
  smcNone = 0,
  smcIgnoreAll = 1,
  smcAdd = 2,
  smcFirstSuggestion = 16,  // + the suggestion's index
  smcEditUndo = 256,
  smcEditCut = 257,
  smcEditCopy = 258,
  smcEditPaste = 259,
  smcEditSelectAll = 260,
};

struct TSpellEditState {
  bool CanUndo = false;
  bool HasSelection = false;
  bool ClipboardHasText = false;
};

struct TSpellMenuItem {
  std::string Caption;  // "-" for a separator
  TSpellMenuCommand Command = TSpellMenuCommand::smcNone;
  TShortCut ShortCut = scNone;
  bool Enabled = true;
  bool IsSeparator() const noexcept { return Caption == "-"; }
};

std::vector<TSpellMenuItem> SpellMenuItems(const std::vector<std::string>& Suggestions, const TSpellEditState& Edit);
// True for the commands the edit carries out itself.
constexpr bool IsEditCommand(TSpellMenuCommand C) noexcept {
  return static_cast<uint16_t>(C) >= 256;
}

}  // namespace iw
