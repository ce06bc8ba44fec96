// The undo history of whole-document snapshots.
#include "foundation/IWUndoManagers.h"

#include <gtest/gtest.h>

#include "foundation/ClassEx.h"

using namespace iw;

namespace {
// The captions in stack order, the oldest state first.
std::vector<std::string> Captions(const std::vector<std::unique_ptr<TIWUndoState>>& States) {
  std::vector<std::string> Out;
  for (auto& S : States) Out.push_back(S->Caption);
  return Out;
}
}  // namespace

TEST(IWUndoManager, TheHundredAndFirstStateDropsTheOldest) {
  TIWUndoManager M;
  // Counts from 0 to 100, which is 101 saves for a limit of 100, so "step 0" is the one that goes.
  for (int I = 0; I <= 100; ++I) M.SaveState("step " + std::to_string(I), "doc " + std::to_string(I));
  EXPECT_EQ(M.UndoCount(), 100);
  EXPECT_EQ(M.UndoStates().front()->Caption, "step 1");
  int Undone = 0;
  while (M.CanUndo()) {
    M.Undo("current");
    ++Undone;
  }
  EXPECT_EQ(Undone, 100);
  EXPECT_EQ(M.RedoCount(), 100);
}

TEST(IWUndoManager, SnapshotsTravelBetweenTheStacksUnderTheirCaption) {
  TIWUndoManager M;
  std::string Document = "S1";  // the document after "Add Topic"
  M.OnRestore = [&](TIWUndoState& S) { Document = S.Snapshot; };
  // A saved state pairs the name of a step with the document as it was before that step, here S0.
  M.SaveState("Add Topic", "S0");
  // The text passed in is the current document. It goes onto the redo stack under the same
  // caption, while the handler receives the saved S0.
  M.Undo(Document);
  EXPECT_EQ(Document, "S0");
  EXPECT_EQ(M.GetRedoCaption(), "Add Topic");
  EXPECT_EQ(M.RedoStates().back()->Snapshot, "S1");
  EXPECT_EQ(M.GetUndoCaption(), "");
  M.Redo(Document);
  EXPECT_EQ(Document, "S1");
  EXPECT_EQ(M.GetUndoCaption(), "Add Topic");
  EXPECT_EQ(M.UndoStates().back()->Snapshot, "S0");
  EXPECT_FALSE(M.CanRedo());
}

TEST(IWUndoManager, ANewStepDiscardsTheRedoStates) {
  TIWUndoManager M;
  for (const char* C : {"a", "b", "c"}) M.SaveState(C, C);
  M.Undo("x");
  M.Undo("y");
  EXPECT_EQ(M.RedoCount(), 2);
  // Two undos moved c and then b to the redo stack. This brings b back and leaves c there for the
  // next save to discard.
  M.Redo("z");
  EXPECT_EQ(Captions(M.UndoStates()), (std::vector<std::string>{"a", "b"}));
  M.SaveState("d", "d");
  EXPECT_FALSE(M.CanRedo());
  EXPECT_EQ(Captions(M.UndoStates()), (std::vector<std::string>{"a", "b", "d"}));
  M.Clear();
  EXPECT_FALSE(M.CanUndo());
  EXPECT_EQ(M.GetUndoCaption(), "");
  EXPECT_EQ(M.GetRedoCaption(), "");
}

TEST(IWUndoManager, WithoutAHandlerUndoStillMovesTheState) {
  TIWUndoManager M;
  M.SaveState("Delete", "before");
  M.Undo("after");
  // Having no handler means nothing is restored, but the current text is still kept for redo.
  EXPECT_EQ(M.RedoStates().back()->Snapshot, "after");
  EXPECT_EQ(M.GetRedoCaption(), "Delete");
}

TEST(IWUndoManager, AnEmptyStackRaisesAndChangesNothing) {
  TIWUndoManager M;
  EXPECT_THROW(M.Undo("x"), EListError);
  EXPECT_THROW(M.Redo("x"), EListError);
  EXPECT_FALSE(M.CanUndo());
  EXPECT_FALSE(M.CanRedo());
}

TEST(IWUndoManager, ARestoreThatRaisesLosesNoState) {
  TIWUndoManager M;
  M.SaveState("one", "S0");
  M.SaveState("two", "S1");
  bool Fail = true;
  M.OnRestore = [&](TIWUndoState&) {
    if (Fail) throw ZADIzuzaVevudurov("the snapshot does not load");
  };
  // The handler raises in the middle of the undo. The state must still be on its stack with its
  // own snapshot, and no redo state may have been left behind.
  EXPECT_THROW(M.Undo("S2"), ZADIzuzaVevudurov);
  EXPECT_EQ(Captions(M.UndoStates()), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(M.UndoStates().back()->Snapshot, "S1");
  EXPECT_FALSE(M.CanRedo());

  Fail = false;
  M.Undo("S2");
  Fail = true;
  // The same holds the other way: the redo state keeps S2 and does not take over the text passed
  // to the failed call.
  EXPECT_THROW(M.Redo("S1'"), ZADIzuzaVevudurov);
  EXPECT_EQ(M.GetRedoCaption(), "two");
  EXPECT_EQ(M.RedoStates().back()->Snapshot, "S2");
  EXPECT_EQ(Captions(M.UndoStates()), std::vector<std::string>{"one"});
}

namespace {
// A document kept whole: counts how often it writes its text.
class TCountingDocument : public TIWUndoDocument {
 public:
  // The counter is held by reference, so that several documents add to the one count of the test.
  TCountingDocument(std::string Text, int& Writes) : FText(std::move(Text)), FWrites(Writes) {}
  std::string WriteSnapshot() override {
    ++FWrites;
    return FText;
  }
  std::string FText;

 private:
  int& FWrites;
};
}  // namespace

TEST(IWUndoManager, KeptDocumentsSwapBetweenTheStacksAndWriteTheirTextOnlyWhenAsked) {
  TIWUndoManager M;
  int Writes = 0;
  // The document, kept whole: a swap puts the state's in place and gives back the one replaced.
  std::unique_ptr<TIWUndoDocument> Current = std::make_unique<TCountingDocument>("S1", Writes);
  // The cast holds because the documents in this test are all of the counting type. The text is
  // read directly, since WriteSnapshot would raise the count.
  auto CurrentText = [&] { return static_cast<TCountingDocument&>(*Current).FText; };
  bool Fail = false;
  // Takes the kept document out of the state, or builds one from its text if there is none, and
  // returns the document it replaces. It raises before touching the state, so a failed swap leaves
  // it whole.
  M.OnSwap = [&](TIWUndoState& S) {
    if (Fail) throw ZADIzuzaVevudurov("the document does not load");
    std::unique_ptr<TIWUndoDocument> Incoming = S.Snapshot.Document()
                                                    ? S.Snapshot.TakeDocument()
                                                    : std::make_unique<TCountingDocument>(S.Snapshot.Text(), Writes);
    std::swap(Incoming, Current);
    return TIWUndoSnapshot(std::move(Incoming));
  };
  // The first state holds just a text, so the first undo has to build a document. The redo after
  // it finds one that was kept and reuses it.
  M.SaveState("Add Topic", "S0");
  M.Undo();
  EXPECT_EQ(CurrentText(), "S0");
  ASSERT_NE(M.RedoStates().back()->Snapshot.Document(), nullptr);
  // The replaced document moved to the redo stack as an object, with no text written.
  EXPECT_EQ(Writes, 0);
  M.Redo();
  EXPECT_EQ(CurrentText(), "S1");
  EXPECT_EQ(Writes, 0);

  // Asked for, the text is written once and kept; a text given lets the document go.
  TIWUndoSnapshot& Top = M.UndoStates().back()->Snapshot;
  // Comparing with a text is what asks for it. The write happens here, and the size and the later
  // comparisons use the kept result.
  EXPECT_EQ(Top, "S0");
  EXPECT_EQ(Top.size(), 2u);
  EXPECT_EQ(Writes, 1);
  // Lets the document go. The text had been written before, so the count stays at 1.
  Top.KeepTextOnly();
  EXPECT_EQ(Top.Document(), nullptr);
  EXPECT_EQ(Top, "S0");
  EXPECT_EQ(Writes, 1);

  // A swap that fails leaves the state where it was, with what it held.
  Fail = true;
  EXPECT_THROW(M.Undo(), ZADIzuzaVevudurov);
  EXPECT_EQ(M.UndoCount(), 1);
  EXPECT_EQ(M.UndoStates().back()->Snapshot, "S0");
  EXPECT_EQ(M.GetUndoCaption(), "Add Topic");
}

TEST(IWUndoManager, ASnapshotOfAHeadAndAnotherTextsRestIsJoinedOnlyWhenRead) {
  auto Rest = std::make_shared<const std::string>("<old head>\n<body/>\n");
  struct TCase {
    const char* Head;
    size_t From;
    const char* Text;
  } Cases[] = {{"<new head>\n", 11, "<new head>\n<body/>\n"},
               {"", 11, "<body/>\n"},
               {"<only head>", 99, "<only head>"},
               {"", 19, ""}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Text);
    TIWUndoSnapshot Snapshot(C.Head, Rest, C.From);
    EXPECT_EQ(Snapshot.empty(), std::string(C.Text).empty());
    // One reference is the test's own, the other the snapshot's, which shows that the two parts
    // are still apart.
    EXPECT_EQ(Rest.use_count(), 2) << "telling emptiness joins nothing";
    EXPECT_EQ(Snapshot, C.Text);
    // The comparison before this has joined the text, after which the shared rest is no longer
    // needed.
    EXPECT_EQ(Rest.use_count(), 1) << "a joined text lets the rest go";
    // Taking the text moves it out and leaves the snapshot empty.
    EXPECT_EQ(Snapshot.TakeText(), C.Text);
    EXPECT_TRUE(Snapshot.empty());
  }
  // A text given in its place replaces both parts.
  TIWUndoSnapshot Replaced("<new head>\n", Rest, 11);
  Replaced = "S2";
  EXPECT_EQ(Replaced, "S2");
}
