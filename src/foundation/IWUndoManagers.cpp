// The undo and redo history of whole-document snapshots.
#include "foundation/IWUndoManagers.h"

#include <utility>

#include "foundation/ClassEx.h"

namespace iw {

// Const for callers, yet the first read joins or writes the text into mutable fields; later reads
// return the stored string.
const std::string& TIWUndoSnapshot::Text() const {
  if (FRest) {
    // Head "ab" with Rest "xyz" and From 1 gives "abyz"; a From at or past the end adds nothing.
    if (FRestFrom < FRest->size()) FText.append(*FRest, FRestFrom);
    FRest.reset();
  }
  if (!FWritten && FDocument) {
    // The companion is asked for only after the text is written, as it has to match that text.
    // FWritten is set last, so a write that throws is tried again at the next read.
    FText = FDocument->WriteSnapshot();
    FCompanion = FDocument->CompanionOfText(FCompanion);
    FWritten = true;
  }
  return FText;
}

std::string TIWUndoSnapshot::TakeText() {
  // Has to come before the document is let go, which may be the only source of the text.
  Text();
  FDocument.reset();
  return std::exchange(FText, std::string());
}

std::unique_ptr<TIWUndoDocument> TIWUndoSnapshot::TakeDocument() noexcept {
  FText.clear();
  FRest.reset();
  FWritten = true;
  return std::move(FDocument);
}

void TIWUndoSnapshot::KeepTextOnly() {
  Text();
  FDocument.reset();
}

void TIWUndoManager::SaveState(std::string Caption, TIWUndoSnapshot Snapshot) {
  FRedoStates.clear();
  FUndoStates.push_back(std::make_unique<TIWUndoState>(std::move(Caption), std::move(Snapshot)));
  // Trimming follows the push, so the newest state survives: with a limit of 100, the 101st push
  // drops the first state.
  if (static_cast<int>(FUndoStates.size()) > FLimit) FUndoStates.erase(FUndoStates.begin(), FUndoStates.end() - FLimit);
}

void TIWUndoManager::Move(TStack& From, TStack& To, const std::function<TIWUndoSnapshot(TIWUndoState&)>& Restore) {
  if (From.empty()) RaiseListIndexError(-1);
  // While Restore runs the state is on neither stack, so a callback that asks for counts or
  // captions sees the history without it.
  std::unique_ptr<TIWUndoState> State = std::move(From.back());
  From.pop_back();
  TIWUndoSnapshot Current;
  try {
    Current = Restore(*State);
  } catch (...) {
    From.push_back(std::move(State));
    throw;
  }
  State->Snapshot = std::move(Current);
  To.push_back(std::move(State));
}

namespace {
// The restore of Undo and Redo with a snapshot given beforehand.
std::function<TIWUndoSnapshot(TIWUndoState&)> RestoreGiving(TIWUndoManager& M, TIWUndoSnapshot& Current) {
  // Capturing by reference is enough because Move calls this before Undo or Redo returns. Current
  // is moved out only once RestoreState has succeeded.
  return [&M, &Current](TIWUndoState& State) {
    M.RestoreState(State);
    return std::move(Current);
  };
}
// The restore of Undo and Redo through OnSwap.
std::function<TIWUndoSnapshot(TIWUndoState&)> Swapping(const TIWUndoManager& M) {
  return [&M](TIWUndoState& State) { return M.OnSwap ? M.OnSwap(State) : TIWUndoSnapshot(); };
}
}  // namespace

void TIWUndoManager::Undo(TIWUndoSnapshot CurrentSnapshot) {
  Move(FUndoStates, FRedoStates, RestoreGiving(*this, CurrentSnapshot));
}

void TIWUndoManager::Redo(TIWUndoSnapshot CurrentSnapshot) {
  Move(FRedoStates, FUndoStates, RestoreGiving(*this, CurrentSnapshot));
}

void TIWUndoManager::Undo() {
  Move(FUndoStates, FRedoStates, Swapping(*this));
}

void TIWUndoManager::Redo() {
  Move(FRedoStates, FUndoStates, Swapping(*this));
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
