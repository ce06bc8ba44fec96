// The spelling run over a map: the order of the texts, the selection and auto focus following the
// word asked about, cancelling in the middle, and one undo step for what changed.
#include "shell/SpellingRuns.h"

#include <gtest/gtest.h>

#include "EditorTestKit.h"
#include "TestKit.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsSelection.h"
#include "platform/Components.h"

namespace iw {
namespace {

class SpellingRun : public testing::Test, public iwtest::TViewerFixture {
 protected:
  SpellingRun() {
    iwtest::WriteFile(Dir.File("xx_XX.aff"), "SET UTF-8\n");
    iwtest::WriteFile(Dir.File("xx_XX.dic"), "9\nthis\nis\na\ntest\nthe\nwords\nsmall\nand\nroot\n");
    TSpellCheckerConfig C;
    C.DictionaryFolders = {Dir.Path()};
    C.MainDictionary = "xx_XX";
    Checker = std::make_unique<TIWSpellChecker>(C);
    Root->SetText("root", tfPlain);
  }
  // Answers the questions in order; records the word asked, the selected element's text and the
  // auto-focus mode at each question.
  void Answer(std::vector<TSpellReply> Replies) {
    Run.OnAsk = [this, Replies = std::move(Replies)](const TSpellQuestion& Q) {
      TMindMapElement* E = Map().Selection().GetSelectedElement();
      std::string Shown =
          E ? (AsMindMapNode(E) ? AsMindMapNode(E)->GetText() : static_cast<TMindMapText*>(E)->GetText()) : "-";
      Asked.push_back(Q.Word() + "@" + Shown);
      FocusModes.push_back(Viewer->AutoFocuser().Mode());
      return Asked.size() <= Replies.size() ? Replies[Asked.size() - 1] : TSpellReply{TSpellAnswer::saCancel, ""};
    };
  }

  iwtest::TTempDir Dir;
  std::unique_ptr<TIWSpellChecker> Checker;
  TComponent Owner;
  TMapSpellingRun Run;
  std::vector<std::string> Asked;
  std::vector<TAutoFocusMode> FocusModes;
};

TEST_F(SpellingRun, CorrectTextsAskNothingAndLeaveNoStep) {
  Add(Root, 100, 0, "this is a test");
  Answer({});
  EXPECT_FALSE(Run.Run(*Viewer, *Checker, &Owner));
  EXPECT_TRUE(Asked.empty());
  EXPECT_EQ(Map().GetUndoCount(), 0);
  EXPECT_EQ(Checker->CheckOwner(), nullptr) << "the run ended";
}

TEST_F(SpellingRun, CancelKeepsTheEarlierCorrectionsAsOneStep) {
  TMindMapNode* A = Add(Root, 100, 0, "a tset");
  A->AddText()->SetText("the wrods", tfPlain);
  Add(A, 200, 0, "smal and teh");
  Add(Root, 100, 100, "later unchecked");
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

}  // namespace
}  // namespace iw
