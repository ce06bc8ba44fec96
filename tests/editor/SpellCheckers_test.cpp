// The spell checker: its modes, the words of a text, what is reported and what passes, the user's
// words, live spelling and the suggestion menu. A small dictionary written by the test keeps the
// verdicts independent of the installed ones; one test checks the installed American dictionary.
#include "editor/SpellCheckers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "EditorTestKit.h"
#include "TestKit.h"
#include "foundation/IWPaths.h"
#include "foundation/TouchCaps.h"
#include "platform/Components.h"
#include "platform/ShortCuts.h"

namespace iw {
namespace {

// Checks the spell checker together with the helpers that split text, find addresses and build the
// menu. The fixture writes a small dictionary into a temporary folder and keeps the user's words
// there too. Creating a checker makes it the one that SpellChecker() and the static live spelling
// functions use, so tests that need a second one close the first in a block of its own. Most tests
// compare a compact text of the reported words, made by Reported.
class Spelling : public testing::Test {
 protected:
  Spelling()
      : FDictionary(iwtest::WriteTestDictionary(Dir.Path(), {"this", "is", "a", "test", "of", "the", "words", "like",
                                                             "see", "and", "later", "etc.", "été", "don't", "small"})) {
  }
  // The missing folder comes first in the list, so each test that loads the dictionary also shows
  // that the search goes on to the next folder. The folder of the user's dictionary does not exist
  // yet either; it is made when a word is first added.
  TSpellCheckerConfig Config() const {
    TSpellCheckerConfig C = FDictionary;
    C.DictionaryFolders.insert(C.DictionaryFolders.begin(), Dir.Path() + "/missing");
    C.CustomDictionaryFile = Dir.File("Spelling/custom_sp.adu");
    return C;
  }
  // The reported words of Text with their issue ('m' misspelled, 'r' repeated, 'c' doubled caps).
  static std::string Reported(const TIWSpellChecker& S, std::string_view Text) {
    std::string Out;
    for (const TSpellRange& R : S.CheckText(Text)) {
      if (!Out.empty()) Out += ' ';
      // Picks the letter by the number of the issue, so it depends on misspelled, repeated and
      // doubled capitals being numbered 0, 1 and 2.
      Out += std::string(Text.substr(R.Start, R.Length)) + ":" + "mrc"[static_cast<int>(R.Issue)];
    }
    return Out;
  }
  // Has to stay declared before FDictionary, which is initialised by writing the dictionary into
  // this folder.
  iwtest::TTempDir Dir;
  TSpellCheckerConfig FDictionary;
};

TEST(SpellWords, SplitsLettersAndKeepsInnerApostrophes) {
  struct TCase {
    const char* Text;
    std::vector<std::string> Words;
  };
  // Apostrophes, straight or curly, belong to a word between letters but not at its ends. A hyphen
  // parts words. A run of digits such as 2024 is no word, while x2 and 4th are, because they hold
  // a letter.
  const TCase Cases[] = {
      {"don't stop", {"don't", "stop"}},
      {"'quoted' and ‘curly’", {"quoted", "and", "curly"}},
      {"l’été, 2024 x2 4th", {"l’été", "x2", "4th"}},
      {"well-known  end.", {"well", "known", "end"}},
      {"", {}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Text);
    const std::string_view T(C.Text);
    std::vector<std::string> Words;
    // The ranges count bytes of the UTF-8 text, so they fit substr directly even with accented
    // letters and curly quotes.
    for (const TTextRange& R : SplitSpellWords(T)) Words.emplace_back(T.substr(R.Start, R.Length));
    EXPECT_EQ(Words, C.Words);
  }
}

TEST(SpellWords, FindsWebAndMailAddresses) {
  const std::string_view T = "see https://x.example/a?b, www.x.example (bob@x.example) a.b plain@ mailto:c";
  std::vector<std::string> Found;
  for (const TTextRange& R : FindInternetAddresses(T)) Found.emplace_back(T.substr(R.Start, R.Length));
  // A found range covers the whole run between spaces, with the comma or the brackets around the
  // address. A dot inside a word or an @ with nothing after it does not make an address.
  EXPECT_EQ(Found,
            (std::vector<std::string>{"https://x.example/a?b,", "www.x.example", "(bob@x.example)", "mailto:c"}));
}

TEST_F(Spelling, ModeStartsAsTheProgramsCheckerAndFollowsNames) {
  TIWSpellChecker S(Config());
  EXPECT_EQ(SpellChecker(), &S);
  EXPECT_EQ(S.Mode(), TSpellCheckMode::smAddict);  // GTK's text views have no proofing of their own
  // There is no system proofing to use, so asking for it leaves the checker's own mode in place.
  S.SetMode(TSpellCheckMode::smSystem);
  EXPECT_EQ(S.GetModeName(), "addict");
  S.SetModeByName("NONE");
  EXPECT_EQ(S.Mode(), TSpellCheckMode::smNone);
  // An unknown name changes nothing. The mode was set to none just before, so a silent return to
  // the default would show. Known names match in either case.
  S.SetModeByName("hunspell");
  EXPECT_EQ(S.Mode(), TSpellCheckMode::smNone);
  S.SetModeByName("Addict");
  EXPECT_EQ(S.GetModeName(), "addict");
}

TEST_F(Spelling, ReportsUnknownRepeatedAndDoubledCapitalWords) {
  TIWSpellChecker S(Config());
  ASSERT_TRUE(S.DictionaryLoaded());
  // Of two equal words in a row the second is reported, and the first passes.
  EXPECT_EQ(Reported(S, "This is a tset of the the words"), "tset:m the:r");
  EXPECT_EQ(Reported(S, "THe test, The test. THIS test"), "THe:c");
  // Both addresses are skipped despite the unknown words in them. The dictionary holds "etc." with
  // its dot and not "etc", so the dot after the word has to be taken into account.
  EXPECT_EQ(Reported(S, "see www.wrods.example and wrods@wrods.example, etc. later"), "");
  EXPECT_EQ(Reported(S, "the\nthe été don't"), "") << "a line break parts repeated words";
  EXPECT_EQ(Reported(S, "Smal wrods"), "Smal:m wrods:m");

  TSpellOptions O = S.Options();
  O.IgnoreInternet = O.ReportRepeated = O.ReportDoubledCaps = false;
  O.IgnoreUpperCase = O.IgnoreWithNumbers = true;
  S.SetOptions(O);
  // With addresses no longer ignored, their parts are checked one by one. THe is now an ordinary
  // unknown word and no longer a case of doubled capitals. WRODS passes as upper case and wrods2
  // because of its digit.
  EXPECT_EQ(Reported(S, "the the THe www.wrods.example WRODS wrods2"), "THe:m www:m wrods:m example:m");
}

TEST_F(Spelling, ConcatenatedWordsPassWhenEveryPartPasses) {
  TIWSpellChecker S(Config());
  // A word is parted at its capitals and every part must be known: WordsLikeThis gives words, like
  // and this. Wordslikethis has no capital to part it at, Thiss is unknown, and a run of capitals
  // as in TestTHIS does not count as a part.
  struct TCase {
    const char* Word;
    bool Accepted;
  } const Cases[] = {
      {"WordsLikeThis", true},   {"testWords", true},      {"Wordslikethis", false},
      {"WordsLikeThiss", false}, {"WrodsLikeThis", false}, {"TestTHIS", false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Word);
    EXPECT_EQ(S.CheckWord(C.Word), C.Accepted);
  }
  TSpellOptions O = S.Options();
  O.AllowConcatenated = false;
  S.SetOptions(O);
  EXPECT_FALSE(S.CheckWord("WordsLikeThis"));
}

TEST_F(Spelling, SuggestsReplacements) {
  TIWSpellChecker S(Config());
  const std::vector<std::string> Tset = S.Suggest("tset");
  EXPECT_NE(std::find(Tset.begin(), Tset.end(), "test"), Tset.end());
  EXPECT_EQ(S.Suggest("THe").front(), "The");
}

TEST_F(Spelling, UserWordsAreKeptAndIgnoredWordsLastTheSession) {
  {
    TIWSpellChecker S(Config());
    S.AddToDictionary("Ideaweave");
    S.AddToDictionary("mindmap");
    // The file holds one word per line, so a text with a line break is not taken; it is absent
    // from the file below.
    S.AddToDictionary("two\nlines");
    S.IgnoreAll("wrods");
    EXPECT_EQ(Reported(S, "Ideaweave mindmap wrods"), "");
  }
  EXPECT_EQ(iwtest::ReadFile(Dir.File("Spelling/custom_sp.adu")), "Ideaweave\nmindmap\n");
  TIWSpellChecker Again(Config());
  // A new checker reads the stored words and also accepts mindmap with a capital. The word ignored
  // before was never written, so it is reported again.
  EXPECT_EQ(Reported(Again, "Ideaweave Mindmap wrods"), "wrods:m");
}

// Adding a word rewrites the user's dictionary: what the checker could not take from it stays.
TEST_F(Spelling, AddingAWordKeepsWhatTheDictionaryFileHeldBeyondItsWords) {
  const std::string File = Dir.File("Spelling/custom_sp.adu");
  std::filesystem::create_directories(Dir.File("Spelling"));
  // Two lines that cannot be used as words: one has a byte that is not valid UTF-8, the other is
  // 250 letters long.
  const std::string Latin1 = "caf\xE9", Long(250, 'w');
  iwtest::WriteFile(File, "known\r\n" + Latin1 + "\n\n" + Long + "\n");
  {
    TIWSpellChecker S(Config());
    EXPECT_EQ(Reported(S, "known"), "");
    S.AddToDictionary("Ideaweave");
  }
  // The words come back sorted, so Ideaweave stands before known although it was added later. The
  // carriage return and the blank line go, and the two unusable lines follow byte for byte.
  EXPECT_EQ(iwtest::ReadFile(File), "Ideaweave\nknown\n" + Latin1 + "\n" + Long + "\n");

  // A file that cannot be read is set aside before the first word added replaces it.
  std::filesystem::remove(File);
  // A FIFO exists under the right name but cannot be read like a file. Finding a FIFO under the
  // .bad name proves that it was renamed, not copied.
  ASSERT_EQ(::mkfifo(File.c_str(), 0600), 0);
  {
    TIWSpellChecker S(Config());
    S.AddToDictionary("mindmap");
  }
  EXPECT_TRUE(std::filesystem::is_fifo(File + ".bad")) << "the unreadable file is kept";
  EXPECT_EQ(iwtest::ReadFile(File), "mindmap\n");
}

TEST_F(Spelling, TheProgramKeepsUserWordsInItsSpellingFolder) {
  // Set before the paths are made, since they are derived from it; this keeps the words out of the
  // real data folder.
  const iwtest::TScopedEnv Data("XDG_DATA_HOME", Dir.Path().c_str());
  const TIW2AppPaths Paths;
  TSpellCheckerConfig C = SpellCheckerConfigFor(Paths);
  EXPECT_EQ(C.MainDictionary, "en_US");
  EXPECT_EQ(C.CustomDictionaryFile, Paths.SpellingFolder + "custom_sp.adu");
  TIWSpellChecker S(C);
  S.AddToDictionary("Ideaweave");  // the folder is made on the first word
  EXPECT_EQ(iwtest::ReadFile(C.CustomDictionaryFile), "Ideaweave\n");
}

// With no dictionary nothing can be judged, and passing each word is better than marking the whole
// text.
TEST_F(Spelling, WithoutADictionaryEveryWordPasses) {
  TSpellCheckerConfig C = Config();
  C.MainDictionary = "none";
  TIWSpellChecker S(C);
  EXPECT_FALSE(S.DictionaryLoaded());
  EXPECT_EQ(Reported(S, "wrods xyzzy"), "");
}

TEST(SpellingInstalled, TheAmericanDictionaryIsFound) {
  TIWSpellChecker S;
  ASSERT_TRUE(S.DictionaryLoaded()) << "scripts/setup installs hunspell-en-us";
  const std::string_view T = "The colour of the color wheel is recieved";
  std::vector<std::string> Words;
  for (const TSpellRange& R : S.CheckText(T)) Words.emplace_back(T.substr(R.Start, R.Length));
  EXPECT_EQ(Words, (std::vector<std::string>{"colour", "recieved"}));
}

// Stands in for a text field and counts how often it is told that the verdicts may have changed.
class TCountingEdit : public TSpellLiveControl {
 public:
  int Changes = 0;
  void SpellingChanged() override { ++Changes; }
};

TEST_F(Spelling, LiveSpellingFollowsModeTouchAndTheRegisteredEdits) {
  const std::string_view Text = "a tset";
  TCountingEdit Edit;
  // Registering while no checker exists is not remembered, so the edit has to be added again once
  // there is one.
  TIWSpellChecker::AddLiveControl(Edit);  // nothing happens without the checker
  EXPECT_TRUE(TIWSpellChecker::LiveSpellingRanges(Text).empty());
  {
    TIWSpellChecker S(Config());
    EXPECT_TRUE(S.LiveSpelling());
    TIWSpellChecker::AddLiveControl(Edit);
    // Added twice but told once: the count is 1 after the next change, not 2.
    TIWSpellChecker::AddLiveControl(Edit);
    ASSERT_EQ(TIWSpellChecker::LiveSpellingRanges(Text).size(), 1u);
    EXPECT_EQ(TIWSpellChecker::LiveSpellingRanges(Text)[0], (TTextRange{2, 4}));
    S.IgnoreAll("tset");
    EXPECT_EQ(Edit.Changes, 1);
    EXPECT_TRUE(TIWSpellChecker::LiveSpellingRanges(Text).empty());
    S.SetMode(TSpellCheckMode::smNone);
    EXPECT_EQ(Edit.Changes, 2);
    EXPECT_TRUE(TIWSpellChecker::LiveSpellingRanges("wrods").empty());
    // After removal the mode changes once more and the count stays at 2. An edit has to be removed
    // before it is destroyed.
    TIWSpellChecker::RemoveLiveControl(Edit);
    S.SetMode(TSpellCheckMode::smAddict);
    EXPECT_EQ(Edit.Changes, 2);
  }
  SetTouchCapabilitiesQuery([] { return MakeTouchCapabilities(true, true, true); });
  TIWSpellChecker Touch(Config());
  // Put back at once, and live spelling is still off below: the checker asked about touch when it
  // was created and keeps that answer.
  SetTouchCapabilitiesQuery({});
  EXPECT_FALSE(Touch.LiveSpelling());
  EXPECT_TRUE(TIWSpellChecker::LiveSpellingRanges(Text).empty());
}

TEST_F(Spelling, OnlyTheOwnerEndsACheckRun) {
  TIWSpellChecker S(Config());
  int Stops = 0;
  S.OnStopCheck = [&] { ++Stops; };
  TComponent A, B;
  // Beginning a run calls OnStopCheck even with no run before it, so that whatever was going on is
  // stopped first. The end asked for by B is ignored because A owns the run, and the end by A
  // stops it a second time.
  S.BeginCheckRun(&A);
  EXPECT_EQ(Stops, 1);
  S.EndCheckRun(&B);
  EXPECT_EQ(S.CheckOwner(), &A);
  EXPECT_EQ(Stops, 1);
  S.EndCheckRun(&A);
  EXPECT_EQ(S.CheckOwner(), nullptr);
  EXPECT_EQ(Stops, 2);
}

TEST(SpellMenu, SuggestionsThenTheEditsCommandsWithTheirEnabling) {
  // The three flags enable Undo, then Cut and Copy together, then Paste.
  const std::vector<TSpellMenuItem> Items = SpellMenuItems({"test", "tест"}, {true, false, true});
  std::vector<std::string> Seen;
  for (const TSpellMenuItem& I : Items)
    Seen.push_back(I.Caption + "/" + std::to_string(static_cast<int>(I.Command)) + (I.Enabled ? "" : "/off"));
  // The commands of the suggestions count up from 16, so the position in the list can be found
  // from the command; those of the edit start at 256, and 0 marks a separator.
  EXPECT_EQ(Seen, (std::vector<std::string>{"test/16", "tест/17", "-/0", "Ignore All/1", "Add to Dictionary/2", "-/0",
                                            "Undo/256", "-/0", "Cut/257/off", "Copy/258/off", "Paste/259", "-/0",
                                            "Select All/260"}));
  EXPECT_EQ(Items[6].ShortCut, TShortCut(scCtrl | 'Z'));
  EXPECT_TRUE(IsEditCommand(Items.back().Command));
  EXPECT_FALSE(IsEditCommand(Items[0].Command));
  // With no suggestions the menu starts at Ignore All, without a separator left over at the top.
  EXPECT_EQ(SpellMenuItems({}, {}).front().Command, TSpellMenuCommand::smcIgnoreAll);
}

}  // namespace
}  // namespace iw
