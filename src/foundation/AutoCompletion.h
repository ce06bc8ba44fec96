// Inline completion of a single-line edit from a list of candidates, as the edit's keys drive it:
// typing completes the text to the first candidate that starts with what was typed (ignoring
// letter case) and selects the completed part, so the next key replaces it; Backspace removes the
// selection or the character before the caret. Positions count characters (code points).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace iw {

// The text of an edit and its selection, as completion reads and changes them.
struct TCompletionEditState {
  std::string Text;
  int SelStart = 0;
  int SelEnd = 0;
  friend bool operator==(const TCompletionEditState&, const TCompletionEditState&) = default;
};

// Completes to the first candidate (in list order) at least as long as Prefix whose first
// characters equal Prefix ignoring case: the text becomes Prefix as typed followed by the rest of
// the candidate, the rest selected. False, changing nothing, when none matches or Prefix is empty.
bool AutoCompleteText(const std::vector<std::string>& Candidates, std::string_view Prefix, TCompletionEditState& State);

// A typed character: the prefix is the text up to the selection's start followed by C when there
// is a selection, else the whole text followed by C (typing happens at the end). True when a
// candidate completed it (the key is used up); false leaves the key to the edit.
bool AutoCompleteKey(const std::vector<std::string>& Candidates, char32_t C, TCompletionEditState& State);

// Backspace: the selection goes, or else the character before the caret. The key is always used
// up; answers whether the text changed.
bool AutoCompleteBackspace(TCompletionEditState& State);

}  // namespace iw
