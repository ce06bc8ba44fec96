// The undo and redo history of whole-document snapshots.
#include "foundation/IWUndoManagers.h"

#include "foundation/ClassEx.h"

namespace iw {

void TIWUndoManager::SaveState(std::string Caption, std::string Snapshot) {
  FRedoStates.clear();
  FUndoStates.push_back(std::make_unique<TIWUndoState>(std::move(Caption), std::move(Snapshot)));
  if (static_cast<int>(FUndoStates.size()) > FLimit) FUndoStates.erase(FUndoStates.begin(), FUndoStates.end() - FLimit);
}

void TIWUndoManager::Move(TStack& From, TStack& To, std::string CurrentSnapshot) {
  if (From.empty()) RaiseListIndexError(-1);
  std::unique_ptr<TIWUndoState> State = std::move(From.back());
  From.pop_back();
  try {
    RestoreState(*State);
  } catch (...) {
    From.push_back(std::move(State));
    throw;
  }
  State->Snapshot = std::move(CurrentSnapshot);
  To.push_back(std::move(State));
}

void TIWUndoManager::Undo(std::string CurrentSnapshot) {
  Move(FUndoStates, FRedoStates, std::move(CurrentSnapshot));
}

void TIWUndoManager::Redo(std::string CurrentSnapshot) {
  Move(FRedoStates, FUndoStates, std::move(CurrentSnapshot));
}

void TIWUndoManager::RestoreState(TIWUndoState& State) {
  if (OnRestore) OnRestore(State);
}

std::string TIWUndoManager::GetUndoCaption() const {
  return FUndoStates.empty() ? std::string() : FUndoStates.back()->Caption;
}

std::string TIWUndoManager::GetRedoCaption() const {
  return FRedoStates.empty() ? std::string() : FRedoStates.back()->Caption;
}

void TIWUndoManager::Clear() {
  FUndoStates.clear();
  FRedoStates.clear();
}

}  // namespace iw
