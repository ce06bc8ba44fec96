// Paragraphs, words and greedy line breaking of topic texts.
#include "model/basics/TextWrappers.h"

#include <cmath>

#include "foundation/ClassEx.h"
#include "platform/SysUtils.h"
#include "platform/Utf8.h"

namespace iw {

namespace {

constexpr char32_t IdeographicSpace = 0x3000;

// The full-width break characters: a line break after one of them joins without a space.
bool IsWideBreakChar(char32_t C) noexcept {
  return (C >= 0x3000 && C <= 0x3002) || C == 0xFF01 || C == 0xFF0C || C == 0xFF1A || C == 0xFF1B || C == 0xFF1F;
}

bool IsItemWhiteSpace(char32_t C) noexcept {
  return C <= 0x20 || C == 0x85 || C == 0xA0;
}

// True when the rest of Line after byte I is empty or starts with white space.
bool EndsItemMark(std::string_view Line, size_t I) noexcept {
  if (I >= Line.size()) return true;
  return IsItemWhiteSpace(DecodeUtf8(Line, I));
}

// A space that may follow a break character inside the same word.
bool IsSpaceAt(std::string_view S, size_t I, size_t& Next) noexcept {
  Next = I;
  if (I >= S.size()) return false;
  char32_t C = DecodeUtf8(S, Next);
  return C == U' ' || C == IdeographicSpace;
}

bool IsBlankWord(std::string_view W) noexcept {
  size_t I = 0;
  while (I < W.size()) {
    char32_t C = DecodeUtf8(W, I);
    if (C > 0x20 && C != IdeographicSpace) return false;
  }
  return true;
}

std::string_view TrimTrailingSpaces(std::string_view W) noexcept {
  for (;;) {
    if (!W.empty() && W.back() == ' ') {
      W.remove_suffix(1);
    } else if (W.size() >= 3 && W.substr(W.size() - 3) == "\xE3\x80\x80") {
      W.remove_suffix(3);
    } else {
      return W;
    }
  }
}

// The paragraph's lines as one line.
std::string JoinParagraphLines(std::string_view Text) {
  std::string Out;
  Out.reserve(Text.size());
  char32_t Prev = 0;
  size_t I = 0;
  while (I < Text.size()) {
    size_t Start = I;
    char32_t C = DecodeUtf8(Text, I);
    if (C == U'\r' || C == U'\n') {
      if (C == U'\r' && I < Text.size() && Text[I] == '\n') ++I;
      if (!IsWideBreakChar(Prev)) Out += ' ';
    } else {
      Out.append(Text.substr(Start, I - Start));
    }
    Prev = C;
  }
  return Trim(Out);
}

}  // namespace

bool IsWordBreakChar(char32_t C) noexcept {
  return C == U' ' || C == U',' || C == U'.' || C == U':' || C == U';' || IsWideBreakChar(C);
}

bool TextHasBreakChar(std::string_view Text) noexcept {
  size_t I = 0;
  while (I < Text.size()) {
    char32_t C = DecodeUtf8(Text, I);
    if (C == U'\r' || C == U'\n' || IsWordBreakChar(C)) return true;
  }
  return false;
}

TLineClass ClassifyLine(std::string_view Line) noexcept {
  bool Blank = true;
  for (char C : Line)
    if (static_cast<unsigned char>(C) > 0x20) {
      Blank = false;
      break;
    }
  if (Blank) return TLineClass::lcBlank;
  char First = Line[0];
  if ((First == '*' || First == '+' || First == '-') && EndsItemMark(Line, 1)) return TLineClass::lcBulletedItem;
  size_t I = 0;
  while (I < Line.size() && Line[I] >= '0' && Line[I] <= '9') ++I;
  if (I > 0 && I < Line.size() && Line[I] == '.' && EndsItemMark(Line, I + 1)) return TLineClass::lcNumberedItem;
  return TLineClass::lcText;
}

bool IsNumberedItem(std::string_view Line) noexcept {
  return ClassifyLine(Line) == TLineClass::lcNumberedItem;
}

bool IsBulletItem(std::string_view Line) noexcept {
  return ClassifyLine(Line) == TLineClass::lcBulletedItem;
}

TParagraphWordScanner::TParagraphWordScanner(std::string_view Text) : FText(JoinParagraphLines(Text)) {
  const std::string_view S = FText;
  // A blank stretch (control characters before a space, a leading ideographic space) is no word of
  // its own; it stays with the word before it, or the first word when none is before it, so that
  // words remain consecutive stretches of the text and wrapping drops no character.
  size_t FirstStart = 0;
  auto AddWord = [&](size_t Start, size_t End) {
    if (End <= Start) return;
    if (IsBlankWord(S.substr(Start, End - Start))) {
      if (!FWords.empty()) FWords.back().Length = End - FWords.back().Start;
    } else if (FWords.empty()) {
      FWords.push_back({FirstStart, End - FirstStart});
    } else {
      FWords.push_back({Start, End - Start});
    }
  };
  size_t Start = 0;
  size_t I = 0;
  while (I < S.size()) {
    char32_t C = DecodeUtf8(S, I);
    if (!IsWordBreakChar(C)) continue;
    size_t Next = I;
    while (IsSpaceAt(S, I, Next)) I = Next;
    AddWord(Start, I);
    Start = I;
  }
  AddWord(Start, S.size());
}

std::string_view TParagraphWordScanner::GetWord(int Index) const {
  if (Index < 0 || Index >= GetWordCount()) RaiseListIndexError(Index);
  const TWordRange& W = FWords[static_cast<size_t>(Index)];
  return std::string_view(FText).substr(W.Start, W.Length);
}

std::string_view TParagraphWordScanner::JoinWords(int First, int Last) const noexcept {
  if (First < 0) First = 0;
  if (Last >= GetWordCount()) Last = GetWordCount() - 1;
  if (First > Last) return {};
  // Words are consecutive stretches of the text: the joined words are one stretch.
  const TWordRange& A = FWords[static_cast<size_t>(First)];
  const TWordRange& B = FWords[static_cast<size_t>(Last)];
  return TrimTrailingSpaces(std::string_view(FText).substr(A.Start, B.Start + B.Length - A.Start));
}

TTextParagraph::TTextParagraph(std::string_view Text) : FWords(Text) {}

double TTextParagraph::Measure(std::string_view Text) const {
  return OnMeasure ? OnMeasure(Text) : 0.0;
}

const TShapedText* TTextParagraph::Shaped() const {
  if (!FShapeTried) {
    FShapeTried = true;
    if (OnShape) FShaped = OnShape(FWords.GetText());
  }
  return FShaped.get();
}

double TTextParagraph::MeasureWords(int First, int Last) const {
  const std::string_view Line = FWords.JoinWords(First, Last);
  const TShapedText* S = Shaped();
  if (!S) return Measure(Line);
  // The words are a stretch of the paragraph's text.
  const size_t Start = Line.empty() ? 0 : static_cast<size_t>(Line.data() - FWords.GetText().data());
  return S->Width(Start, Start + Line.size());
}

void TTextParagraph::UpdateWidth() {
  if (IsEmpty()) return;
  Width = Round(MeasureWords(0, FWords.GetWordCount() - 1));
}

void TTextParagraph::Wrap(double MaxWidth, std::string& Text) const {
  Text.clear();
  const int N = FWords.GetWordCount();
  if (N == 0) return;
  // A blank line before the paragraph is kept, one-word paragraphs included.
  if (AfterBlankLine) Text += '\r';
  if (N == 1) {
    Text.append(FWords.JoinWords(0, 0));
    return;
  }
  // NaN never fits, so a failing measure still ends every line after its minimum.
  auto Fits = [&](int First, int Last) { return MeasureWords(First, Last) <= MaxWidth; };
  int First = 0;
  bool FirstLine = true;
  while (First < N) {
    int Good = First;
    if (FirstLine && IsListItem) Good = First + 1;  // N > 1 here
    // Widening a line never makes it narrower, so the longest line that fits is found by doubling
    // the step and then halving it: a long paragraph costs O(log n) measures per line, not O(n).
    int Bad = N;
    int Step = 1;
    while (Good < N - 1) {
      int Probe = Good + Step < N - 1 ? Good + Step : N - 1;
      if (!Fits(First, Probe)) {
        Bad = Probe;
        break;
      }
      Good = Probe;
      Step *= 2;
    }
    while (Bad - Good > 1) {
      int Mid = Good + (Bad - Good) / 2;
      if (Fits(First, Mid))
        Good = Mid;
      else
        Bad = Mid;
    }
    if (!FirstLine) Text += '\r';
    Text.append(FWords.JoinWords(First, Good));
    First = Good + 1;
    FirstLine = false;
  }
}

std::string TTextParagraph::Wrap(double MaxWidth) const {
  std::string Text;
  Wrap(MaxWidth, Text);
  return Text;
}

void SplitParagraphs(std::string_view Text, TTextParagraphs& Paragraphs) {
  std::string Pending;
  bool HasPending = false;
  bool AfterBlank = false;
  bool ListItem = false;
  // Flags are reset only when a paragraph is made, so a blank line before a list item still marks
  // that item as following a blank line.
  auto Flush = [&] {
    if (!HasPending) return;
    auto P = std::make_unique<TTextParagraph>(Pending);
    P->IsListItem = ListItem;
    P->AfterBlankLine = AfterBlank;
    Paragraphs.push_back(std::move(P));
    Pending.clear();
    HasPending = false;
    AfterBlank = false;
    ListItem = false;
  };
  for (const std::string& Line : SplitLines(Text)) {
    switch (ClassifyLine(Line)) {
      case TLineClass::lcBlank:
        Flush();
        AfterBlank = true;
        break;
      case TLineClass::lcText:
        if (HasPending) Pending += "\r\n";
        Pending += Line;
        HasPending = true;
        break;
      case TLineClass::lcNumberedItem:
      case TLineClass::lcBulletedItem:
        Flush();
        Pending = Line;
        HasPending = true;
        ListItem = true;
        break;
    }
  }
  Flush();
}

}  // namespace iw
