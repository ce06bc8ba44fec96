// The spelling run over a map: the order of the texts, the selection and auto focus following the
// word asked about, cancelling in the middle, and one undo step for what changed; repeated words,
// a text typed in place when the run starts, and a user's dictionary that cannot be written.
#include "shell/SpellingRuns.h"

#include <gtest/gtest.h>

#include "EditorTestKit.h"
#include "TestKit.h"
#include "editor/IWMindMapEditor.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsSelection.h"
#include "platform/Components.h"
#include "platform/Notices.h"

namespace iw {
namespace {

// Fixture for runs over a viewer's map. The dictionary is written anew for each test and holds
// only a few words, so apart from the intended mistakes a test's texts must be built from them.
// The root's text is one of these words and raises no question of its own.
class SpellingRun : public testing::Test, public iwtest::TViewerFixture {
 protected:
  SpellingRun() {
    iwtest::WriteFile(Dir.File("xx_XX.aff"), "SET UTF-8\n");
    // The first line of a .dic file is its word count: ten words follow.
    iwtest::WriteFile(Dir.File("xx_XX.dic"), "10\nthis\nis\na\ntest\nthe\nhe\nwords\nsmall\nand\nroot\n");
    Config.DictionaryFolders = {Dir.Path()};
    Config.MainDictionary = "xx_XX";
    // Built only once both files exist and Config names them. It is held by pointer so that a test
    // can build it again from a changed Config.
    Checker = std::make_unique<TIWSpellChecker>(Config);
    Root->SetText("root", tfPlain);
  }
  // Answers the questions in order; records the word asked, the selected element's text and the
  // auto-focus mode at each question.
  void Answer(std::vector<TSpellReply> Replies) {
    Run.OnAsk = [this, Replies = std::move(Replies)](const TSpellQuestion& Q) {
      TMindMapElement* E = Map().Selection().GetSelectedElement();
      // The cast relies on these tests having only topics and topic labels to select: what is not
      // a node is taken as a label. "-" stands for no selection.
      std::string Shown =
          E ? (AsMindMapNode(E) ? AsMindMapNode(E)->GetText() : static_cast<TMindMapText*>(E)->GetText()) : "-";
      Asked.push_back(Q.Word() + "@" + Shown);
      FocusModes.push_back(Viewer->AutoFocuser().Mode());
      // The question is already in Asked, so the first one sees size 1 and takes Replies[0]. With
      // three replies a fourth question sees size 4 and cancels, so an unexpected question ends
      // the run but still shows up in Asked.
      return Asked.size() <= Replies.size() ? Replies[Asked.size() - 1] : TSpellReply{TSpellAnswer::saCancel, ""};
    };
  }

  // Declared before the checker and so destroyed after it: the dictionary folder outlives its
  // user.
  iwtest::TTempDir Dir;
  TSpellCheckerConfig Config;
  std::unique_ptr<TIWSpellChecker> Checker;
  TComponent Owner;
  TMapSpellingRun Run;
  std::vector<std::string> Asked;
  std::vector<TAutoFocusMode> FocusModes;
};

// With no replies given, a question would cancel the run but still be recorded, so the empty list
// proves that none was asked.
TEST_F(SpellingRun, CorrectTextsAskNothingAndLeaveNoStep) {
  Add(Root, 100, 0, "this is a test");
  Answer({});
  EXPECT_FALSE(Run.Run(*Viewer, *Checker, &Owner));
  EXPECT_TRUE(Asked.empty());
  EXPECT_EQ(Map().GetUndoCount(), 0);
  EXPECT_EQ(Checker->CheckOwner(), nullptr) << "the run ended";
}

// A text is written back only when all its words are done. "smal" is answered with "small", but
// cancelling at "teh" in the same text drops that answer, while the topic and label finished
// earlier keep theirs. "later unchecked" is never reached, though its words are not in the
// dictionary.
TEST_F(SpellingRun, CancelKeepsTheEarlierCorrectionsAsOneStep) {
  TMindMapNode* A = Add(Root, 100, 0, "a tset");
  A->AddText()->SetText("the wrods", tfPlain);
  Add(A, 200, 0, "smal and teh");
  Add(Root, 100, 100, "later unchecked");
  // A mode other than the run's own afmSelected, so that both the switch and the return to it can
  // be seen.
  Viewer->AutoFocuser().SetMode(TAutoFocusMode::afmBranch);
  Answer({{TSpellAnswer::saChange, "test"},
          {TSpellAnswer::saChange, "words"},
          {TSpellAnswer::saChange, "small"},
          {TSpellAnswer::saCancel, ""}});
  EXPECT_TRUE(Run.Run(*Viewer, *Checker, &Owner));
  EXPECT_EQ(Asked,
            (std::vector<std::string>{"tset@a tset", "wrods@the wrods", "smal@smal and teh", "teh@smal and teh"}))
      << "the topic, its label, then its child; the selection follows";
  for (TAutoFocusMode M : FocusModes) EXPECT_EQ(M, TAutoFocusMode::afmSelected);
  EXPECT_EQ(Viewer->AutoFocuser().Mode(), TAutoFocusMode::afmBranch) << "the user's mode is back";
  EXPECT_NE(Find("a test"), nullptr);
  EXPECT_NE(Find("smal and teh"), nullptr) << "the cancelled text keeps its old words, the first as well";
  EXPECT_EQ(Map().GetUndoCount(), 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Check spelling");
  Map().Undo();
  EXPECT_NE(Find("a tset"), nullptr);
}

// Four unknown words give three questions: ignoring all covers the second "zork", a plain ignore
// covers only the one "blub" asked about. Ignoring changes no text, so the run returns false.
TEST_F(SpellingRun, IgnoredAndAddedWordsAreNotAskedAgain) {
  Add(Root, 100, 0, "zork and zork");
  Add(Root, 100, 100, "blub and blub");
  Answer({{TSpellAnswer::saIgnoreAll, ""}, {TSpellAnswer::saIgnore, ""}, {TSpellAnswer::saIgnore, ""}});
  EXPECT_FALSE(Run.Run(*Viewer, *Checker, &Owner));
  EXPECT_EQ(Asked, (std::vector<std::string>{"zork@zork and zork", "blub@blub and blub", "blub@blub and blub"}));
}

TEST_F(SpellingRun, ARunThatFailsKeepsItsCorrectionsUndoable) {
  Add(Root, 100, 0, "a tset");
  Add(Root, 100, 100, "teh end");
  // The first text is corrected before the second one throws. The exception must reach the caller,
  // yet the undo step has to be closed and the checker released on the way out.
  Run.OnAsk = [](const TSpellQuestion& Q) -> TSpellReply {
    if (Q.Word() == "teh") throw Exception("The dictionary went away");
    return {TSpellAnswer::saChange, "test"};
  };
  EXPECT_THROW(Run.Run(*Viewer, *Checker, &Owner), Exception);
  EXPECT_NE(Find("a test"), nullptr);
  EXPECT_EQ(Map().GetUndoCount(), 1) << "the correction made can be undone";
  EXPECT_EQ(Checker->CheckOwner(), nullptr);
  Map().Undo();
  EXPECT_NE(Find("a tset"), nullptr);
}

TEST_F(SpellingRun, CorrectionsMarkTheMapModifiedWhileTheRunAsks) {
  Add(Root, 100, 0, "a tset");
  Add(Root, 100, 100, "teh end");
  Map().SetModified(false);
  std::vector<bool> Modified;
  Run.OnAsk = [&](const TSpellQuestion& Q) -> TSpellReply {
    // Read before answering: false at "tset", true at "teh", because the first correction is in
    // the map by the time the second text is asked about.
    Modified.push_back(Map().IsModified());
    return Q.Word() == "tset" ? TSpellReply{TSpellAnswer::saChange, "test"} : TSpellReply{};
  };
  EXPECT_TRUE(Run.Run(*Viewer, *Checker, &Owner));
  EXPECT_EQ(Modified, (std::vector<bool>{false, true}))
      << "a reload of the file while the dialog waits must ask, as for any modified map";
  EXPECT_TRUE(Map().IsModified());
}

// What Enter in the dialog does with a repeated word: it takes the replacement offered first.
TEST_F(SpellingRun, ARepeatedWordIsOfferedForDeletionWithoutSuggestions) {
  std::vector<TSpellQuestion> Questions;
  const auto Checked = CheckStringSpelling(
      "this is the the test", *Checker,
      [&](const TSpellQuestion& Q) {
        Questions.push_back(Q);
        // For the second "the" the replacement is empty, so accepting it deletes the word together
        // with one blank.
        return TSpellReply{TSpellAnswer::saChange, Q.InitialReplacement()};
      },
      nullptr);
  ASSERT_EQ(Questions.size(), 1u);
  EXPECT_EQ(Questions[0].Range.Issue, TSpellIssue::siRepeated);
  EXPECT_TRUE(Questions[0].Suggestions.empty()) << testing::PrintToString(Questions[0].Suggestions);
  EXPECT_EQ(Questions[0].InitialReplacement(), "");
  EXPECT_EQ(Questions[0].IssueCaption(), "") << "the word is in the dictionary";
  EXPECT_EQ(Checked, "this is the test");

  // The word starts at index 2 and is 4 characters long, "tset". Of the two suggestions the first
  // is the one offered.
  const TSpellQuestion Misspelled{"a tset", {{2, 4}, TSpellIssue::siMisspelled}, {"test", "set"}};
  EXPECT_EQ(Misspelled.InitialReplacement(), "test");
  EXPECT_EQ(Misspelled.IssueCaption(), "Not in Dictionary:");
}

TEST_F(SpellingRun, ADeletedWordTakesTheBlanksThatKeptItApart) {
  // Blanks before the deleted word go with it, as many as there are: a space and a tab in "the
  // \tthe". At the start of the text or of a line the blank after it goes instead. A line break is
  // kept either way, so lines never join.
  const std::pair<std::string, std::string> Cases[] = {
      {"the the test", "the test"},      {"the \tthe", "the"}, {"tset and", "and"}, {"small tset\nand", "small\nand"},
      {"small\ntset and", "small\nand"},
  };
  for (const auto& [Text, Expected] : Cases) {
    SCOPED_TRACE(Text);
    const auto Checked = CheckStringSpelling(
        Text, *Checker,
        [](const TSpellQuestion&) {
          return TSpellReply{TSpellAnswer::saChange, ""};
        },
        nullptr);
    EXPECT_EQ(Checked, Expected);
  }
}

TEST_F(SpellingRun, AWordTheDictionaryCannotKeepIsReportedAndTheRunGoesOn) {
  // A plain file stands where the custom dictionary's folder would be, so writing below it fails
  // whatever rights the user running the test has.
  iwtest::WriteFile(Dir.File("plain"), "a file, no folder");
  Config.CustomDictionaryFile = Dir.File("plain/custom_sp.adu");
  Checker.reset();
  Checker = std::make_unique<TIWSpellChecker>(Config);
  // Drops notices left from before, so that the single one counted below comes from this run.
  TakePendingNotices();
  Add(Root, 100, 0, "a tset zork");
  Add(Root, 100, 100, "teh test");
  // The failed add leaves "zork" as it is and does not cancel: the run still writes "a test zork"
  // and goes on to "teh".
  Answer({{TSpellAnswer::saChange, "test"}, {TSpellAnswer::saAdd, ""}, {TSpellAnswer::saChange, "the"}});
  EXPECT_TRUE(Run.Run(*Viewer, *Checker, &Owner));
  EXPECT_EQ(Asked, (std::vector<std::string>{"tset@a tset zork", "zork@a tset zork", "teh@teh test"}));
  EXPECT_NE(Find("a test zork"), nullptr) << "the change before the word stays";
  EXPECT_NE(Find("the test"), nullptr);
  const std::vector<TNotice> Notices = TakePendingNotices();
  ASSERT_EQ(Notices.size(), 1u);
  EXPECT_EQ(Notices[0].Kind, TNoticeKind::nkError);
  EXPECT_EQ(Map().GetUndoCount(), 1);
}

// The real editor control with a new topic whose text is being typed when the run starts.
class SpellingRunInPlace : public testing::Test {
 protected:
  SpellingRunInPlace() {
    iwtest::EnsureTestStyles();
    RestartTimerPool(TTimerPoolClock::tpcManual);
    InstallNativeFormat();
    E.ScrollWindow().SetHost(&Host);
    E.ScrollWindow().Resize(800, 600);
    Map().InitNew("root", "", TNewMapContent::nmCentralTheme);
    Map().GetCentralTheme(0)->SetLayoutMode(TLayoutMode::lmFree);
    Map().UpdateLayout();
    // Clears the undo steps and the modified mark left by the setup, so that what the test counts
    // comes from the typed topic alone.
    Map().ResetHistory("");
    Map().SetModified(false);
    // Tab adds the new topic below the selected one, so the central theme has to be selected
    // first.
    Map().Selection().SelectElement(Map().GetCentralTheme(0));
    Checker = std::make_unique<TIWSpellChecker>(iwtest::WriteTestDictionary(Dir.Path(), {"a", "root", "test"}));
  }
  // The body runs before the members are destroyed, so the timer pool is restarted while the
  // editor still exists.
  ~SpellingRunInPlace() override { RestartTimerPool(TTimerPoolClock::tpcManual); }
  TMindMap& Map() { return E.MindMap(); }

  iwtest::TTempDir Dir;
  // The editor's scroll window keeps a pointer to the host, so the host is declared first and
  // outlives it.
  iwtest::TRecordingHost Host;
  TMindMapEditor E;
  std::unique_ptr<TIWSpellChecker> Checker;
  TComponent Owner;
  TMapSpellingRun Run;
};

// Tab creates a topic and opens its text for typing. The run must end that editing first, which
// puts "a tset" into the map, or the text would go unchecked. That change belongs to the topic's
// own step, so the run returns false.
TEST_F(SpellingRunInPlace, TheTypedTextGoesInWithItsStepBeforeTheRun) {
  ASSERT_TRUE(E.KeyDown(vkTab, {}));
  ASSERT_TRUE(E.InplaceEditor().Editing());
  E.InplaceEditor().SetText("a tset");
  std::vector<std::string> Asked;
  Run.OnAsk = [&](const TSpellQuestion& Q) {
    Asked.push_back(Q.Text);
    return TSpellReply{TSpellAnswer::saIgnore, ""};
  };
  EXPECT_FALSE(Run.Run(E, *Checker, &Owner)) << "the run itself changed nothing";
  EXPECT_FALSE(E.InplaceEditor().Editing());
  EXPECT_EQ(Asked, (std::vector<std::string>{"a tset"})) << "the typed text is checked";
  // Enter after the run must not add a second step or lose the topic, as the checks below show.
  E.KeyDown(vkReturn, {});
  EXPECT_TRUE(Map().IsModified());
  ASSERT_EQ(Map().GetUndoCount(), 1) << "the new topic is one step";
  ASSERT_NE(iwtest::FindTopic(Map(), "a tset"), nullptr);
  // Creating the topic and typing its text are one step, so a single undo removes both.
  Map().Undo();
  EXPECT_EQ(iwtest::FindTopic(Map(), "a tset"), nullptr);
  EXPECT_EQ(Map().GetCentralTheme(0)->GetChildCount(), 0);
}

}  // namespace
}  // namespace iw
