// The modal windows that are open now. A modal window runs a nested main loop, so timers, posted
// calls and other programs' requests go on while it waits for the user, and one of them may
// reload, replace or close the document the window edits a part of. Each nested loop registers
// here for as long as it runs, so that whoever changes a document can first end the windows that
// hold parts of it, as the user's Cancel would; the window's caller then sees Cancel and touches
// nothing of the document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace iw {

// What a modal window waits for.
enum class TModalWindowKind : uint8_t {
  mwkDialog,   // edits or chooses something: ended as Cancel when a document changes under it
  mwkMessage,  // a message or a question: it holds nothing of a document and waits for its answer
};

// The registration of one running nested loop, from its start to its end (UI thread only).
class TModalWindowScope {
 public:
  // End asks the window to end its loop with the Cancel result (it must not run the loop's
  // caller's code): true when it agreed, false when the window refused (a running job that cannot
  // stop), which leaves it open.
  TModalWindowScope(TModalWindowKind Kind, std::function<bool()> End);
  ~TModalWindowScope();
  TModalWindowScope(const TModalWindowScope&) = delete;
  TModalWindowScope& operator=(const TModalWindowScope&) = delete;

  TModalWindowKind Kind() const noexcept { return FKind; }
  // True once CancelModalWindows ended the window: its result is Cancel, whatever the window
  // reports when its loop returns (a button pressed before the loop unwound counts for nothing).
  bool Cancelled() const noexcept { return FCancelled; }

 private:
  friend size_t CancelModalWindows();
  TModalWindowKind FKind;
  std::function<bool()> FEnd;
  bool FCancelled = false;
};

// Ends every open modal window of kind mwkDialog as Cancel, the innermost first (a nested loop
// returns only after the loops started inside it), and answers how many agreed. The loops return
// once the caller's work is done and the stack unwinds to them. UI thread only.
size_t CancelModalWindows();
// The number of nested loops running now, of every kind.
size_t OpenModalWindowCount();

}  // namespace iw
