// Inline completion.
#include "foundation/AutoCompletion.h"

#include <glib.h>

#include <algorithm>

#include "platform/Utf8.h"

namespace iw {

namespace {

// Works out the text and selection of an edit after a key. Text is decoded to code points first,
// because selections count characters and not bytes, and encoded again at the end. AutoCompleteKey
// builds the new prefix and leaves the match to AutoCompleteText, which changes State only on
// success.
std::u32string Chars(std::string_view S) {
  std::u32string R;
  for (size_t P = 0; P < S.size();) R += DecodeUtf8(S, P);
  return R;
}

std::string Utf8(std::u32string_view S) {
  std::string R;
  for (char32_t C : S) AppendUtf8(R, C);
  return R;
}

bool SameIgnoringCase(char32_t A, char32_t B) {
  return A == B || g_unichar_tolower(gunichar(A)) == g_unichar_tolower(gunichar(B));
}

}  // namespace

bool AutoCompleteText(const std::vector<std::string>& Candidates, std::string_view Prefix,
                      TCompletionEditState& State) {
  const std::u32string P = Chars(Prefix);
  if (P.empty()) return false;
  for (const std::string& Candidate : Candidates) {
    const std::u32string C = Chars(Candidate);
    // The length test comes first because std::equal reads as many characters from the candidate
    // as the prefix has.
    if (C.size() < P.size() || !std::equal(P.begin(), P.end(), C.begin(), SameIgnoringCase)) continue;
    // Typing "Be" with the candidate "berlin" gives "Berlin" with 2 to 6 selected.
    State.Text = std::string(Prefix) + Utf8(std::u32string_view(C).substr(P.size()));
    State.SelStart = int(P.size());
    State.SelEnd = int(C.size());
    return true;
  }
  return false;
}

bool AutoCompleteKey(const std::vector<std::string>& Candidates, char32_t C, TCompletionEditState& State) {
  const std::u32string Text = Chars(State.Text);
  // Keeps a negative or too large start inside the text, since substr throws beyond the end.
  const size_t Start = std::min(size_t(std::max(0, State.SelStart)), Text.size());
  std::u32string P = State.SelStart < State.SelEnd ? Text.substr(0, Start) : Text;
  P += C;
  return AutoCompleteText(Candidates, Utf8(P), State);
}

bool AutoCompleteBackspace(TCompletionEditState& State) {
  std::u32string Text = Chars(State.Text);
  const int Len = int(Text.size());
  // Taking the smaller and larger end accepts a selection made in either direction.
  const int Start = std::clamp(std::min(State.SelStart, State.SelEnd), 0, Len);
  const int End = std::clamp(std::max(State.SelStart, State.SelEnd), 0, Len);
  if (Start < End) {
    Text.erase(size_t(Start), size_t(End - Start));
    State.SelStart = State.SelEnd = Start;
  } else if (Start > 0) {
    Text.erase(size_t(Start - 1), 1);
    State.SelStart = State.SelEnd = Start - 1;
  } else {
    return false;
  }
  State.Text = Utf8(Text);
  return true;
}

}  // namespace iw
