// Word scanning by delimiters and quotes.
#include "foundation/WordScanners.h"

#include "foundation/ClassEx.h"
#include "platform/SysUtils.h"
#include "platform/Utf8.h"

namespace iw {

// Splits a UTF-8 text into words at delimiters, which start out as characters 0 to 32, and lets a
// quoted word contain delimiters. SetText copies the text and Scan records each word as a byte
// position and length in that copy; the getters cut the words out on demand. FQuoteChar and
// FEmptyWords also steer the scan.
TWordScanner::TWordScanner() : FDelimiters(CharRange(0, 32)) {}

std::string TWordScanner::GetWord(int Index) const {
  const TWordIndex& W = GetWordIndex(Index);
  return FText.substr(W.Start, W.Length);
}

// The reference points into FWords, which the next Scan clears, so it must not be kept across
// SetText.
const TWordIndex& TWordScanner::GetWordIndex(int Index) const {
  if (Index < 0 || Index >= GetCount()) RaiseListIndexError(Index);
  return FWords[static_cast<size_t>(Index)];
}

// Empty when From is above To; the separator is added even around empty words.
std::string TWordScanner::GetRange(int From, int To, bool DoTrim, std::string_view Separator) const {
  std::string Out;
  for (int I = From; I <= To; ++I) {
    if (I > From) Out += Separator;
    std::string W = GetWord(I);
    Out += DoTrim ? Trim(W) : W;
  }
  return Out;
}

int TWordScanner::SetText(std::string_view Text) {
  FText.assign(Text);
  Scan();
  return GetCount();
}

void TWordScanner::Scan() {
  FWords.clear();
  const std::string_view T = FText;
  const size_t N = T.size();
  // Character at P and the position after it.
  auto At = [&](size_t P, size_t& Next) -> char32_t {
    Next = P;
    return DecodeUtf8(T, Next);
  };
  // The range check comes first because the set is only asked about codes up to 255; higher
  // characters never delimit.
  auto IsDelimiter = [&](char32_t C) { return C <= 255 && FDelimiters.test(C); };
  // Skips one character at P (if any).
  auto Skip = [&](size_t P) -> size_t {
    if (P >= N) return P;
    size_t Next;
    At(P, Next);
    return Next;
  };

  size_t P = 0;
  while (P < N) {
    size_t Next;
    char32_t C = At(P, Next);
    if (IsDelimiter(C)) {
      // A word consumes the one delimiter after it, so a delimiter met here marks an empty word:
      // with "," as delimiter, "a,,b" gives "a", "" and "b".
      if (FEmptyWords) FWords.push_back({P, 0});
      P = Next;
      continue;
    }
    if (C == FQuoteChar) {
      size_t After;
      if (Next < N && At(Next, After) == FQuoteChar) {  // an empty quoted word
        if (FEmptyWords) {
          FWords.push_back({Next, 0});
          P = Skip(After);
        } else {
          P = After;
        }
        continue;
      }
      size_t Start = Next, E = Start;
      // Without a closing quote the word runs to the end of the text, where Skip does nothing.
      while (E < N) {
        size_t En;
        if (At(E, En) == FQuoteChar) break;
        E = En;
      }
      FWords.push_back({Start, E - Start});
      P = Skip(Skip(E));  // past the closing quote and the delimiter after it
      continue;
    }
    // A quote inside an unquoted word is an ordinary character, since quotes are tested only at a
    // word's start.
    size_t Start = P, E = P;
    while (E < N) {
      size_t En;
      if (IsDelimiter(At(E, En))) break;
      E = En;
    }
    FWords.push_back({Start, E - Start});
    P = Skip(E);
  }
  if (FEmptyWords && N > 0) {
    // A final delimiter adds one more empty word, so "a," gives "a" and "". Stepping back over
    // continuation bytes finds where the last character starts.
    size_t Last = N - 1;
    while (Last > 0 && (static_cast<unsigned char>(T[Last]) & 0xC0) == 0x80) --Last;
    size_t Next;
    if (IsDelimiter(At(Last, Next))) FWords.push_back({Last, 0});
  }
}

}  // namespace iw
