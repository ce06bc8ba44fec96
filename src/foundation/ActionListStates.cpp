// Saved shortcut sets and history lists.
#include "foundation/ActionListStates.h"

#include "foundation/ClassEx.h"
#include "platform/Actions.h"

namespace iw {

// Saves an action list's shortcuts by position so that they can be cleared and put back, and keeps
// history lists newest first within a bound. A saved set belongs to the list it came from:
// changing or losing that list drops it.
TActionListState::TActionListState(TComponent* AOwner) : TComponent(AOwner) {}

TActionListState::~TActionListState() {
  // Withdraws the free notification, so the list does not keep a reference to a destroyed
  // component.
  SetActionList(nullptr);
}

void TActionListState::SetActionList(TActionList* List) {
  if (List == FList) return;
  ClearState();
  if (FList) RemoveFreeNotification(FList);
  FList = List;
  if (FList) FreeNotification(FList);
}

void TActionListState::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == FList) {
    FList = nullptr;
    ClearState();
  }
}

void TActionListState::SaveShortCuts(TShortCutSaving Saving) {
  ClearState();
  if (!FList) return;
  FShortCuts.reserve(size_t(FList->ActionCount()));
  for (int I = 0; I < FList->ActionCount(); ++I) {
    TAction& A = FList->Action(I);
    FShortCuts.push_back(A.ShortCut());
    if (Saving == TShortCutSaving::ssClearShortCuts) A.SetShortCut(scNone);
  }
  FSaved = true;
}

void TActionListState::RestoreShortCuts() {
  // Shortcuts are matched by position only, so a changed action count makes the whole set
  // unusable.
  if (!FList || !FSaved || FShortCuts.size() != size_t(FList->ActionCount())) return;
  for (int I = 0; I < FList->ActionCount(); ++I) FList->Action(I).SetShortCut(FShortCuts[size_t(I)]);
}

void TActionListState::ClearState() {
  FSaved = false;
  FShortCuts.clear();
}

void AddToHistoryList(std::string_view Text, IStringList& List, int Max) {
  if (Text.empty()) return;
  const int I = List.IndexOf(Text);
  // Index 0 needs no move, as the text is already in front.
  if (I > 0) {
    List.Delete(I);
    List.Insert(0, Text);
  } else if (I < 0) {
    List.Insert(0, Text);
  }
  TrimHistoryList(List, Max);
}

void TrimHistoryList(IStringList& List, int Max) {
  // The order of the tests matters: -1 must be caught before the other negatives, so -1 gives 60
  // but -5 gives 1.
  const int Bound = Max == -1 ? 60 : Max == 0 ? 30 : Max < 0 ? 1 : Max;
  while (List.GetCount() > Bound) List.Delete(List.GetCount() - 1);
}

}  // namespace iw
