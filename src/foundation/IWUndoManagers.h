// The undo and redo history of one map document as whole-document snapshots, each with the
// caption of the command that made it. Restoring a snapshot is the owner's business (OnRestore).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace iw {

class TIWUndoState {
 public:
  TIWUndoState(std::string ACaption, std::string ASnapshot)
      : Snapshot(std::move(ASnapshot)), Caption(std::move(ACaption)) {}

  std::string Snapshot;  // the document text to go back to
  std::string Caption;   // the localized name of the command
};

class TIWUndoManager {
 public:
  static constexpr int DefaultLimit = 100;

  TIWUndoManager() = default;
  TIWUndoManager(const TIWUndoManager&) = delete;
  TIWUndoManager& operator=(const TIWUndoManager&) = delete;

  // Loads the state's Snapshot into the document.
  std::function<void(TIWUndoState& State)> OnRestore;

  // A new step: the redo states go, the state is pushed, the oldest beyond Limit are dropped.
  void SaveState(std::string Caption, std::string Snapshot);
  // CurrentSnapshot is the document as it is now. The top undo state is restored and moves to the
  // redo stack holding CurrentSnapshot under its caption. On an empty stack EListError is raised.
  // When OnRestore raises, the state goes back to the top of its stack unchanged and the exception
  // passes on, so no step of the history is lost.
  // CurrentSnapshot is taken by value: the restore may change the very text it was read from.
  void Undo(std::string CurrentSnapshot);
  // The mirror image (the undo stack is not trimmed here).
  void Redo(std::string CurrentSnapshot);
  void RestoreState(TIWUndoState& State);

  bool CanUndo() const noexcept { return !FUndoStates.empty(); }
  bool CanRedo() const noexcept { return !FRedoStates.empty(); }
  // "" when the stack is empty.
  std::string GetUndoCaption() const;
  std::string GetRedoCaption() const;
  void Clear();

  int Limit() const noexcept { return FLimit; }
  int UndoCount() const noexcept { return static_cast<int>(FUndoStates.size()); }
  int RedoCount() const noexcept { return static_cast<int>(FRedoStates.size()); }
  // Oldest first.
  const std::vector<std::unique_ptr<TIWUndoState>>& UndoStates() const noexcept { return FUndoStates; }
  const std::vector<std::unique_ptr<TIWUndoState>>& RedoStates() const noexcept { return FRedoStates; }

 private:
  using TStack = std::vector<std::unique_ptr<TIWUndoState>>;
  void Move(TStack& From, TStack& To, std::string CurrentSnapshot);

  TStack FRedoStates;
  int FLimit = DefaultLimit;
  TStack FUndoStates;
};

}  // namespace iw
