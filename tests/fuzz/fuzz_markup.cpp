// Markdown and backslash markup parsing, filtering and formatting runs, and paragraph splitting and
// word wrapping with a fake measure, on arbitrary input; checks the invariants callers rely on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/basics/MarkDownParsers.h"
#include "model/basics/RichTextSpanParsers.h"
#include "model/basics/TextWrappers.h"
#include "platform/Utf8.h"

using namespace iw;

namespace {

// Aborts in every build, whereas assert would vanish under NDEBUG.
void Check(bool Ok) {
  if (!Ok) std::abort();
}

// Runs must cover the text from 0 to Length without gaps, overlaps or empty runs: (0, 2) and (2,
// 3) cover 5 units. An empty text must have no runs.
void CheckRuns(const std::vector<TSpanStyleRun>& Runs, int32_t Length) {
  int32_t At = 0;
  for (const TSpanStyleRun& R : Runs) {
    Check(R.Start == At && R.Length > 0);
    At += R.Length;
  }
  Check(At == Length);
}

void FuzzMarkdown(std::string_view Text, TFontStyles Base) {
  TMarkdownSpanParser P(Text, Base);
  P.Parse();
  // Positions and lengths are counted in UTF-16 units, not bytes.
  auto SourceLength = static_cast<int32_t>(Utf16Length(P.Text()));
  int32_t Removed = 0;
  for (const TMarkdownSpanNode& N : P.Spans()) {
    // Positions count from 1 and refer to the source with its markers. For a marker of length 2
    // with open 1 and close 4 in 5 units, 3 <= 4 and 5 <= 5 hold, and filtering must leave 5 - 4 =
    // 1 unit.
    Check(N.OpenPosition >= 1 && N.OpenPosition + N.MarkerLength() <= N.ClosePosition);
    Check(N.ClosePosition + N.MarkerLength() - 1 <= SourceLength);
    Removed += 2 * N.MarkerLength();
  }
  std::string Filtered = P.GetFilteredText();
  // The input is not sanitized beforehand, so malformed bytes must not survive into the filtered
  // text.
  Check(IsValidUtf8(Filtered));
  auto Length = static_cast<int32_t>(Utf16Length(Filtered));
  Check(Length == SourceLength - Removed);
  for (const TMarkdownSpanToken& T : P.GetTokens()) Check(T.OutputPosition >= 0 && T.OutputPosition <= Length);
  CheckRuns(P.GetStyleRuns(), Length);
  std::string Plain = TMarkdownSpanParser::FilterText(Text);
  if (!P.Spans().empty()) Check(Plain == Filtered);
}

// Unlike the Markdown spans, these count from 0 and refer to the plain text, with the markup
// already gone.
void FuzzRichText(std::string_view Text, TFontStyles Base) {
  TRichTextSpanParser P(Text, Base);
  P.Parse();
  const std::string& Plain = P.GetPlainText();
  Check(IsValidUtf8(Plain));
  auto Length = static_cast<int32_t>(Utf16Length(Plain));
  for (const TRichTextSpanNode& N : P.Spans())
    Check(N.StartPosition >= 0 && N.StartPosition < N.EndPosition && N.EndPosition <= Length);
  CheckRuns(P.GetStyleRuns(), Length);
  Check(TRichTextSpanParser::FilterText(Text) == (Text.empty() ? std::string() : Plain));
  // What a rich edit shows is stored back as markup that shows the same again.
  const TRichEditContent Shown = TRichTextSpanParser::ConvertToRichEdit(Text, Base);
  // The rich edit counts code points while the runs above count UTF-16 units: a character beyond
  // U+FFFF is 1 here and 2 there.
  Check(Shown.Text() == Plain && Shown.Length() == static_cast<int>(CodePointCount(Plain)));
  const TRichEditMarkup Stored = TRichTextSpanParser::ConvertFromRichEdit(Shown, Base);
  // Text stored as plain is taken literally; parsing it as markup could change characters that
  // only look like markup.
  const TRichEditContent Again = Stored.IsPlain ? TRichEditContent(Stored.Text, TCharFormat{Base, okNormal})
                                                : TRichTextSpanParser::ConvertToRichEdit(Stored.Text, Base);
  Check(Again == Shown);
}

// The text without what wrapping may add or drop: spaces, ideographic spaces and CR.
std::string Skeleton(std::string_view S) {
  std::string Out;
  size_t I = 0;
  while (I < S.size()) {
    size_t Start = I;
    char32_t C = DecodeUtf8(S, I);
    if (C != U' ' && C != 0x3000 && C != U'\r') Out.append(S.substr(Start, I - Start));
  }
  return Out;
}

// The cast matters where char is signed: bytes of non-ASCII characters would be negative and pass
// as controls.
bool IsControlsOnly(std::string_view S) {
  for (char C : S)
    if (static_cast<unsigned char>(C) > 0x20) return false;
  return true;
}

// Each code point is one unit wide, which makes wrapping repeatable without fonts.
double Width(std::string_view S) {
  return static_cast<double>(CodePointCount(S));
}

// A simple greedy model to compare Wrap with. Each line takes at least one word, even a too wide
// one, so the loop ends. If the joined words measure 3, 7 and 12 under a limit of 7, two go on the
// first line.
std::string ReferenceWrap(const TTextParagraph& P, double MaxWidth) {
  const TParagraphWordScanner& W = P.Words();
  int N = W.GetWordCount();
  std::string Out = P.AfterBlankLine && N > 0 ? "\r" : "";
  for (int First = 0; First < N;) {
    // The first two words of a list item stay on one line even when they exceed the width.
    int Last = First == 0 && P.IsListItem && N > 1 ? 1 : First;
    while (Last + 1 < N && Width(W.JoinWords(First, Last + 1)) <= MaxWidth) ++Last;
    if (First > 0) Out += '\r';
    Out.append(W.JoinWords(First, Last));
    First = Last + 1;
  }
  return Out;
}

void FuzzWrap(std::string_view Text, double MaxWidth) {
  TTextParagraphs Paragraphs;
  SplitParagraphs(Text, Paragraphs);
  for (const auto& P : Paragraphs) {
    P->OnMeasure = Width;
    P->UpdateWidth();
    std::string Wrapped = P->Wrap(MaxWidth);
    // Wrapping only breaks lines: it drops no character (a paragraph without words is blank).
    if (P->IsEmpty())
      Check(Wrapped.empty() && IsControlsOnly(Skeleton(P->Words().GetText())));
    else
      Check(Skeleton(Wrapped) == Skeleton(P->Words().GetText()));
    // The model measures the whole line again for every word added, so it is kept to short texts.
    if (Text.size() < 1024) Check(Wrapped == ReferenceWrap(*P, MaxWidth));
  }
  (void)TextHasBreakChar(Text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 1) return 0;
  uint8_t Control = Data[0];
  std::string_view Text(reinterpret_cast<const char*>(Data + 1), Size - 1);
  // The control byte serves twice: its low four bits are the base styles, and its remainder by 40
  // is the wrap width. 43 gives style bits 11 and width 3.
  TFontStyles Base = TFontStyles::FromBits(Control & 0x0F);
  FuzzMarkdown(Text, Base);
  FuzzRichText(Text, Base);
  FuzzWrap(Text, static_cast<double>(Control % 40));
  return 0;
}
