// Saved shortcut sets of action lists, history lists, and inline completion of edits.
#include "foundation/ActionListStates.h"

#include <gtest/gtest.h>

#include "foundation/AutoCompletion.h"
#include "foundation/ClassEx.h"
#include "platform/Actions.h"
#include "platform/SysUtils.h"

using namespace iw;

TEST(ActionListStates, SaveClearAndRestore) {
  TActionList List;
  List.AddAction("A").SetShortCut(scCtrl | 'A');
  List.AddAction("B");
  List.AddAction("C").SetShortCut(vkDelete);
  TActionListState State;
  State.RestoreShortCuts();  // nothing saved: nothing changes
  State.SetActionList(&List);
  State.RestoreShortCuts();
  EXPECT_EQ(List.Action(0).ShortCut(), scCtrl | 'A');

  State.SaveShortCuts(TShortCutSaving::ssClearShortCuts);
  for (int I = 0; I < 3; ++I) EXPECT_EQ(List.Action(I).ShortCut(), scNone);
  List.Action(1).SetShortCut(scCtrl | 'B');  // changed meanwhile: restored to none
  State.RestoreShortCuts();
  State.RestoreShortCuts();  // twice is harmless
  EXPECT_EQ(List.Action(0).ShortCut(), scCtrl | 'A');
  EXPECT_EQ(List.Action(1).ShortCut(), scNone);
  EXPECT_EQ(List.Action(2).ShortCut(), vkDelete);

  // A different number of actions: nothing is restored.
  State.SaveShortCuts(TShortCutSaving::ssClearShortCuts);
  List.AddAction("D").SetShortCut(vkF1);
  State.RestoreShortCuts();
  EXPECT_EQ(List.Action(0).ShortCut(), scNone);
  EXPECT_EQ(List.Action(3).ShortCut(), vkF1);

  // Keeping them, then a freed list drops the set and the reference.
  auto Other = std::make_unique<TActionList>();
  Other->AddAction("X").SetShortCut((vkF1 + 1));
  State.SetActionList(Other.get());
  EXPECT_FALSE(State.HasSavedShortCuts());
  State.SaveShortCuts(TShortCutSaving::ssKeepShortCuts);
  EXPECT_EQ(Other->Action(0).ShortCut(), (vkF1 + 1));
  EXPECT_TRUE(State.HasSavedShortCuts());
  Other.reset();
  EXPECT_EQ(State.ActionList(), nullptr);
  EXPECT_FALSE(State.HasSavedShortCuts());
  State.RestoreShortCuts();
}

TEST(ActionListStates, HistoryLists) {
  auto List = TIStringList::Create();
  for (const char* S : {"London", "paris", "Rome"}) List->Add(S);
  AddToHistoryList("Paris", *List, 0);
  EXPECT_EQ(List->GetList(), (std::vector<std::string>{"Paris", "London", "Rome"}));
  AddToHistoryList("Paris", *List, 0);  // already first
  AddToHistoryList("", *List, 0);
  EXPECT_EQ(List->GetList(), (std::vector<std::string>{"Paris", "London", "Rome"}));

  struct TCase {
    int Max, Bound;
  } Cases[] = {{0, 30}, {-1, 60}, {-2, 1}, {5, 5}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Max);
    auto H = TIStringList::Create();
    for (int I = 0; I < 70; ++I) AddToHistoryList("search " + IntToStr(I), *H, C.Max);
    EXPECT_EQ(H->GetCount(), C.Bound);
    EXPECT_EQ(H->GetString(0), "search 69");
  }
}

TEST(AutoCompletion, TypingCompletesFromTheFirstCandidate) {
  const std::vector<std::string> Candidates = {"Paris", "parliament", "Zürich"};
  TCompletionEditState S;
  EXPECT_TRUE(AutoCompleteKey(Candidates, U'p', S));
  EXPECT_EQ(S, (TCompletionEditState{"paris", 1, 5}));
  EXPECT_TRUE(AutoCompleteKey(Candidates, U'a', S));
  EXPECT_TRUE(AutoCompleteKey(Candidates, U'r', S));
  EXPECT_EQ(S, (TCompletionEditState{"paris", 3, 5}));
  EXPECT_TRUE(AutoCompleteKey(Candidates, U'l', S));
  EXPECT_EQ(S, (TCompletionEditState{"parliament", 4, 10}));
  // Backspace: first the completed part, then the last typed character.
  EXPECT_TRUE(AutoCompleteBackspace(S));
  EXPECT_EQ(S, (TCompletionEditState{"parl", 4, 4}));
  EXPECT_TRUE(AutoCompleteBackspace(S));
  EXPECT_EQ(S, (TCompletionEditState{"par", 3, 3}));
  // No candidate: the key is left to the edit.
  EXPECT_FALSE(AutoCompleteKey(Candidates, U'x', S));
  EXPECT_EQ(S, (TCompletionEditState{"par", 3, 3}));
  // Characters beyond ASCII count as one, and case is ignored beyond ASCII too.
  TCompletionEditState Z{"zü", 2, 2};
  EXPECT_TRUE(AutoCompleteKey(Candidates, U'R', Z));
  EXPECT_EQ(Z, (TCompletionEditState{"züRich", 3, 6}));
  EXPECT_TRUE(AutoCompleteBackspace(Z));
  EXPECT_TRUE(AutoCompleteBackspace(Z));
  EXPECT_EQ(Z, (TCompletionEditState{"zü", 2, 2}));
  TCompletionEditState Empty;
  EXPECT_FALSE(AutoCompleteBackspace(Empty));
  EXPECT_FALSE(AutoCompleteText(Candidates, "", Empty));
}
