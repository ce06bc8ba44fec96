// The undo history of whole-document snapshots.
#include "foundation/IWUndoManagers.h"

#include <gtest/gtest.h>

#include "foundation/ClassEx.h"

using namespace iw;

namespace {
std::vector<std::string> Captions(const std::vector<std::unique_ptr<TIWUndoState>>& States) {
  std::vector<std::string> Out;
  for (auto& S : States) Out.push_back(S->Caption);
  return Out;
}
}  // namespace

TEST(IWUndoManager, TheHundredAndFirstStateDropsTheOldest) {
  TIWUndoManager M;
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
  M.SaveState("Add Topic", "S0");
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
  EXPECT_THROW(M.Undo("S2"), ZADIzuzaVevudurov);
  EXPECT_EQ(Captions(M.UndoStates()), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(M.UndoStates().back()->Snapshot, "S1");
  EXPECT_FALSE(M.CanRedo());

  Fail = false;
  M.Undo("S2");
  Fail = true;
  EXPECT_THROW(M.Redo("S1'"), ZADIzuzaVevudurov);
  EXPECT_EQ(M.GetRedoCaption(), "two");
  EXPECT_EQ(M.RedoStates().back()->Snapshot, "S2");
  EXPECT_EQ(Captions(M.UndoStates()), std::vector<std::string>{"one"});
}
