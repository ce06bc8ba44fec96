// The undo and redo history of one map document as whole-document snapshots, each with the
// caption of the command that made it. Restoring a snapshot is the owner's business (OnRestore,
// OnSwap).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace iw {

// A document kept whole for a step in place of its text: the owner can put it back as it is, and
// it writes its text when someone asks for that.
// What else belongs to a document and goes back with it (a map's slides, which are stored beside the
// map): taken whole at each step and never changed afterwards, so that states may share it.
class TIWUndoCompanion {
 public:
  virtual ~TIWUndoCompanion() = default;
};

class TIWUndoDocument {
 public:
  virtual ~TIWUndoDocument() = default;
  virtual std::string WriteSnapshot() = 0;
  // What goes with the text WriteSnapshot wrote, once the document is let go, in place of Kept,
  // which went with the document: what the text cannot tell of the document that the document
  // itself still knows. Kept by default.
  virtual std::shared_ptr<const TIWUndoCompanion> CompanionOfText(std::shared_ptr<const TIWUndoCompanion> Kept) {
    return Kept;
  }
};

// The document a step goes back to: a text, or a kept document that writes its text on first use
// (and keeps the text). Giving it a text lets a kept document go.
class TIWUndoSnapshot {
 public:
  TIWUndoSnapshot() = default;
  TIWUndoSnapshot(std::string Text) : FText(std::move(Text)) {}  // NOLINT: a text is a snapshot
  TIWUndoSnapshot(const char* Text) : FText(Text) {}             // NOLINT
  explicit TIWUndoSnapshot(std::unique_ptr<TIWUndoDocument> Document) : FDocument(std::move(Document)) {
    FWritten = !FDocument;
  }
  // A kept document with the text it was read from.
  TIWUndoSnapshot(std::unique_ptr<TIWUndoDocument> Document, std::string Text)
      : FDocument(std::move(Document)), FText(std::move(Text)) {}
  // The text Head followed by Rest from From on, joined when the text is first read: a step whose
  // text differs from one written before only in its head costs the head.
  TIWUndoSnapshot(std::string Head, std::shared_ptr<const std::string> Rest, size_t From)
      : FText(std::move(Head)), FRest(std::move(Rest)), FRestFrom(From) {}
  TIWUndoSnapshot& operator=(const char* Text) { return *this = std::string(Text); }
  TIWUndoSnapshot& operator=(std::string Text) {
    FText = std::move(Text);
    FRest.reset();
    FDocument.reset();
    FWritten = true;
    FCompanion.reset();
    return *this;
  }

  const std::string& Text() const;
  operator const std::string&() const { return Text(); }  // NOLINT
  // Hands the text over; the snapshot is empty afterwards.
  std::string TakeText();
  size_t size() const { return Text().size(); }
  bool empty() const { return FRest ? FText.empty() && FRest->size() <= FRestFrom : Text().empty(); }
  // The kept document; nil for a text.
  TIWUndoDocument* Document() const noexcept { return FDocument.get(); }
  // Hands the kept document over; the snapshot is empty afterwards.
  std::unique_ptr<TIWUndoDocument> TakeDocument() noexcept;
  // Writes the kept document's text and lets the document go.
  void KeepTextOnly();
  // The rest of the document, which stays with the snapshot whatever form its text takes; nil when
  // the document has nothing beside its text.
  const std::shared_ptr<const TIWUndoCompanion>& Companion() const noexcept { return FCompanion; }
  void SetCompanion(std::shared_ptr<const TIWUndoCompanion> Companion) noexcept { FCompanion = std::move(Companion); }

  friend bool operator==(const TIWUndoSnapshot& A, std::string_view B) { return A.Text() == B; }

 private:
  std::unique_ptr<TIWUndoDocument> FDocument;
  mutable std::string FText;
  // The rest of the text while it is not joined yet.
  mutable std::shared_ptr<const std::string> FRest;
  size_t FRestFrom = 0;
  mutable bool FWritten = true;
  // Replaced as a kept document's text is written (TIWUndoDocument::CompanionOfText).
  mutable std::shared_ptr<const TIWUndoCompanion> FCompanion;
};

class TIWUndoState {
 public:
  TIWUndoState(std::string ACaption, TIWUndoSnapshot ASnapshot)
      : Snapshot(std::move(ASnapshot)), Caption(std::move(ACaption)) {}

  TIWUndoSnapshot Snapshot;  // the document to go back to
  std::string Caption;       // the localized name of the command
};

class TIWUndoManager {
 public:
  static constexpr int DefaultLimit = 100;

  TIWUndoManager() = default;
  TIWUndoManager(const TIWUndoManager&) = delete;
  TIWUndoManager& operator=(const TIWUndoManager&) = delete;

  // Loads the state's Snapshot into the document.
  std::function<void(TIWUndoState& State)> OnRestore;
  // Loads the state's Snapshot into the document and gives the document it replaced, which the
  // state holds from then on (Undo and Redo without an argument).
  std::function<TIWUndoSnapshot(TIWUndoState& State)> OnSwap;

  // A new step: the redo states go, the state is pushed, the oldest beyond Limit are dropped.
  void SaveState(std::string Caption, TIWUndoSnapshot Snapshot);
  // CurrentSnapshot is the document as it is now. The top undo state is restored and moves to the
  // redo stack holding CurrentSnapshot under its caption. On an empty stack EListError is raised.
  // When OnRestore raises, the state goes back to the top of its stack unchanged and the exception
  // passes on, so no step of the history is lost.
  // CurrentSnapshot is taken by value: the restore may change the very text it was read from.
  void Undo(TIWUndoSnapshot CurrentSnapshot);
  // The mirror image (the undo stack is not trimmed here).
  void Redo(TIWUndoSnapshot CurrentSnapshot);
  // The same with OnSwap, which gives the current document as it restores the state's.
  void Undo();
  void Redo();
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
  // Restores the top state of From with Restore, which gives the current document for it, and
  // moves it to To.
  void Move(TStack& From, TStack& To, const std::function<TIWUndoSnapshot(TIWUndoState&)>& Restore);

  TStack FRedoStates;
  int FLimit = DefaultLimit;
  TStack FUndoStates;
};

}  // namespace iw
