// The rich edit's content: filled from stored texts, edited, and written as backslash markup.
#include "editor/RichEditContents.h"

#include <algorithm>
#include <array>

#include "model/basics/RichTextSpanParsers.h"
#include "platform/Utf8.h"

namespace iw {

namespace {

// The four font styles in the order the markup closes them, with their marks.
struct TStyleMark {
  TFontStyles Style;
  char Mark;
};
// ToMarkup walks this table forwards to close styles and backwards to open them, so marks written
// at the same place nest: bold italic "ab" over a plain base becomes \/\*ab\*\/. Reordering the
// entries changes the markup.
constexpr std::array<TStyleMark, 4> StyleMarks{
    {{fsBold, '*'}, {fsItalic, '/'}, {fsUnderline, '_'}, {fsStrikeOut, '~'}}};

// Every kind except okRaised yields the lowered mark, so callers must rule out okNormal first.
char OffsetMark(uint8_t OffsetKind) noexcept {
  return OffsetKind == okRaised ? '^' : '`';
}

// Doubles each backslash so that a typed one is not read as the start of a mark. Going byte by
// byte is enough, as no byte of a multi-byte UTF-8 character equals a backslash.
void AppendEscaped(std::string& Out, std::string_view Text) {
  for (char C : Text) {
    if (C == '\\') Out += '\\';
    Out += C;
  }
}

// Formats per character from runs that count UTF-16 code units of Text.
std::vector<TCharFormat> FormatsFromUtf16Runs(std::string_view Text, const std::vector<TSpanStyleRun>& Runs,
                                              TCharFormat Default) {
  std::vector<TCharFormat> Out;
  // Run only moves forward, so the runs must come in ascending order. Characters in a gap between
  // runs, or after the last one, get Default.
  size_t Run = 0;
  int32_t Unit = 0;
  for (size_t Pos = 0; Pos < Text.size();) {
    const char32_t C = DecodeUtf8(Text, Pos);
    while (Run < Runs.size() && Unit >= Runs[Run].Start + Runs[Run].Length) ++Run;
    if (Run < Runs.size() && Unit >= Runs[Run].Start)
      Out.push_back({Runs[Run].Styles, Runs[Run].OffsetKind});
    else
      Out.push_back(Default);
    // A character above U+FFFF takes a surrogate pair in UTF-16. With such a character followed by
    // "b", a run starting at 2 covers "b", although "b" is character 1 here.
    Unit += C > 0xFFFF ? 2 : 1;
  }
  return Out;
}

}  // namespace

// The formats are counted from the sanitized FText, not from the argument, which relies on FText
// being declared before FFormats.
TRichEditContent::TRichEditContent(std::string_view Text, TCharFormat Format)
    : FText(SanitizeUtf8(Text)), FFormats(CodePointCount(FText), Format) {}

TRichEditContent::TRichEditContent(std::string_view Text, std::vector<TCharFormat> Formats)
    : FText(SanitizeUtf8(Text)), FFormats(std::move(Formats)) {
  // Length() reads the size of FFormats, so there must be exactly one format per character.
  FFormats.resize(CodePointCount(FText));
}

TRichEditContent TRichEditContent::FromText(std::string_view Text, TTextFormat Format, TFontStyles BaseStyles) {
  const TCharFormat Base{BaseStyles, okNormal};
  TRichEditContent C;
  switch (Format) {
    case tfMarkdown: {
      if (!MarkDownProperties().GetMarkDownFilteringEnabled()) return TRichEditContent(Text, Base);
      TMarkdownSpanParser P(Text, BaseStyles);
      P.Parse();
      C.FText = P.GetFilteredText();
      // The runs count units of the filtered text, so FText has to be set before they are
      // converted.
      C.FFormats = FormatsFromUtf16Runs(C.FText, P.GetStyleRuns(), Base);
      return C;
    }
    case tfRichText: {
      TRichTextSpanParser P(Text, BaseStyles);
      P.Parse();
      C.FText = P.GetPlainText();
      C.FFormats = FormatsFromUtf16Runs(C.FText, P.GetStyleRuns(), Base);
      return C;
    }
    case tfPlain:
      break;
  }
  return TRichEditContent(Text, Base);
}

std::vector<TFormatRun> TRichEditContent::Runs() const {
  std::vector<TFormatRun> Out;
  for (int I = 0; I < Length(); ++I) {
    const TCharFormat& F = FFormats[static_cast<size_t>(I)];
    if (!Out.empty() && Out.back().Format == F)
      ++Out.back().Length;
    else
      Out.push_back({I, 1, F});
  }
  return Out;
}

void TRichEditContent::SetFormat(int Start, int End, TCharFormat Format) {
  Start = std::clamp(Start, 0, Length());
  // The lower bound is the clamped Start, so a reversed range becomes empty.
  End = std::clamp(End, Start, Length());
  std::fill(FFormats.begin() + Start, FFormats.begin() + End, Format);
}

bool TRichEditContent::RangeHasStyle(int Start, int End, TFontStyles Style) const {
  Start = std::clamp(Start, 0, Length());
  End = std::clamp(End, Start, Length());
  // all_of is true for an empty range, hence the separate answer.
  if (Start == End) return false;
  return std::all_of(FFormats.begin() + Start, FFormats.begin() + End,
                     [Style](const TCharFormat& F) { return (F.Styles & Style) == Style; });
}

void TRichEditContent::ToggleStyle(int Start, int End, TFontStyles Style) {
  // Decided once, before the loop changes any format. With only "a" of "ab" bold, the first toggle
  // makes both bold and the second clears both.
  const bool Remove = RangeHasStyle(Start, End, Style);
  Start = std::clamp(Start, 0, Length());
  End = std::clamp(End, Start, Length());
  for (int I = Start; I < End; ++I) {
    TFontStyles& S = FFormats[static_cast<size_t>(I)].Styles;
    S = Remove ? TFontStyles(S & ~Style) : TFontStyles(S | Style);
  }
}

void TRichEditContent::SetScript(int Start, int End, uint8_t OffsetKind) {
  Start = std::clamp(Start, 0, Length());
  End = std::clamp(End, Start, Length());
  for (int I = Start; I < End; ++I) FFormats[static_cast<size_t>(I)].OffsetKind = OffsetKind;
}

TRichEditMarkup TRichEditContent::ToMarkup(TFontStyles BaseStyles) const {
  // The code below reads front(), which needs at least one character.
  if (FFormats.empty()) return {};
  TFontStyles Varying = 0;
  for (const TStyleMark& M : StyleMarks) {
    const bool First = FFormats.front().Styles & M.Style;
    const bool Mixed = std::any_of(FFormats.begin(), FFormats.end(),
                                   [&](const TCharFormat& F) { return bool(F.Styles & M.Style) != First; });
    // A uniform style missing from the text but present in BaseStyles also varies. Plain "ab" over
    // a bold base gets no marks, yet is returned with IsPlain false, which tells it from text that
    // follows the base.
    if (Mixed || First != bool(BaseStyles & M.Style)) Varying |= M.Style;
  }
  const bool OffsetUsed =
      std::any_of(FFormats.begin(), FFormats.end(), [](const TCharFormat& F) { return F.OffsetKind != okNormal; });
  // Plain text goes out unescaped; backslashes are doubled only in markup.
  if (!Varying && !OffsetUsed) return {FText, true};

  // A mark stands for "on" between its pair, so the walk starts from nothing switched on: a style
  // that is on from the first character opens there.
  std::string Out;
  TCharFormat Prev;
  // Both are byte offsets into FText: Pending is where the text not yet written starts, Pos is the
  // current character.
  size_t Pending = 0, Pos = 0;
  for (const TCharFormat& F : FFormats) {
    const TFontStyles Was = Prev.Styles & Varying, Now = F.Styles & Varying;
    if (Was != Now || Prev.OffsetKind != F.OffsetKind) {
      AppendEscaped(Out, std::string_view(FText).substr(Pending, Pos - Pending));
      Pending = Pos;
      for (const TStyleMark& M : StyleMarks)
        if ((Was & M.Style) && !(Now & M.Style)) Out += {'\\', M.Mark};
      // The old offset is closed before the new one opens, so going from raised to lowered writes
      // both marks.
      if (Prev.OffsetKind != F.OffsetKind) {
        if (Prev.OffsetKind != okNormal) Out += {'\\', OffsetMark(Prev.OffsetKind)};
        if (F.OffsetKind != okNormal) Out += {'\\', OffsetMark(F.OffsetKind)};
      }
      for (auto M = StyleMarks.rbegin(); M != StyleMarks.rend(); ++M)
        if (!(Was & M->Style) && (Now & M->Style)) Out += {'\\', M->Mark};
    }
    Prev = F;
    // Called only to move Pos on by one character, in step with FFormats.
    DecodeUtf8(FText, Pos);
  }
  AppendEscaped(Out, std::string_view(FText).substr(Pending));
  // Closes what is still on at the end: "ab" with only "b" bold gives a\*b\*.
  for (const TStyleMark& M : StyleMarks)
    if (Prev.Styles & Varying & M.Style) Out += {'\\', M.Mark};
  if (Prev.OffsetKind != okNormal) Out += {'\\', OffsetMark(Prev.OffsetKind)};
  return {Out, false};
}

TCharFormat InsertionFormat(const TRichEditContent& Content, int Position, TCharFormat Default) {
  // Must come before FormatAt, which throws when there are no characters.
  if (Content.Length() == 0) return Default;
  Position = std::clamp(Position, 0, Content.Length());
  return Content.FormatAt(Position > 0 ? Position - 1 : 0);
}

}  // namespace iw
