// Backslash markup of "rtf1" texts: plain text, spans and formatting runs.
#include "model/basics/RichTextSpanParsers.h"

#include <algorithm>
#include <array>
#include <limits>

#include "platform/Utf8.h"

namespace iw {

namespace {

uint8_t MarkKind(char C) noexcept {
  switch (C) {
    case '*':
      return skBold;
    case '/':
      return skItalic;
    case '_':
      return skUnderline;
    case '~':
      return skStrikeOut;
    case '^':
      return skRaised;
    case '`':
      return skLowered;
    default:
      return 0;
  }
}

// The four font styles in the order the markup closes them, with their marks.
struct TStyleMark {
  TFontStyle Style;
  char Mark;
};
constexpr std::array<TStyleMark, 4> StyleMarks{{{TFontStyle::fsBold, '*'},
                                                {TFontStyle::fsItalic, '/'},
                                                {TFontStyle::fsUnderline, '_'},
                                                {TFontStyle::fsStrikeOut, '~'}}};

char OffsetMark(uint8_t OffsetKind) noexcept {
  return OffsetKind == okRaised ? '^' : '`';
}

void AppendEscaped(std::string& Out, std::string_view Text) {
  for (char C : Text) {
    if (C == '\\') Out += '\\';
    Out += C;
  }
}

}  // namespace

TRichTextSpanParser::TRichTextSpanParser(std::string_view Text, TFontStyles BaseStyles)
    : FBaseStyles(BaseStyles), FText(SanitizeUtf8(Text)) {}

void TRichTextSpanParser::FilterText(std::string_view Text, std::string& Plain) {
  if (Text.empty()) {
    Plain.clear();
    return;
  }
  TRichTextSpanParser Parser(Text);
  Parser.Parse();
  Plain = std::move(Parser.FPlainText);
}

std::string TRichTextSpanParser::FilterText(std::string_view Text) {
  std::string Plain;
  FilterText(Text, Plain);
  return Plain;
}

void TRichTextSpanParser::Parse() {
  FSpans.clear();
  FPlainText.clear();
  FPlainText.reserve(FText.size());
  const std::string_view S = FText;
  constexpr int64_t MaxPosition = std::numeric_limits<int32_t>::max();
  int64_t Open[skLowered + 1];
  std::fill(std::begin(Open), std::end(Open), int64_t{-1});
  int64_t U = 0;  // UTF-16 length of the plain text so far
  size_t I = 0;
  while (I < S.size()) {
    size_t Slash = S.find('\\', I);
    if (Slash == std::string_view::npos) Slash = S.size();
    if (Slash > I) {
      // The text contains no backslash here: copied as it is (it is valid UTF-8, and a mark is ASCII,
      // so no character is ever split).
      std::string_view Run = S.substr(I, Slash - I);
      FPlainText.append(Run);
      U += static_cast<int64_t>(Utf16Length(Run));
      I = Slash;
      continue;
    }
    char Mark = I + 1 < S.size() ? S[I + 1] : '\0';
    if (Mark == '\\') {
      FPlainText += '\\';
      ++U;
      I += 2;
      continue;
    }
    uint8_t Kind = MarkKind(Mark);
    if (Kind == 0) {
      // A backslash before any other character, or at the end, is text.
      FPlainText += '\\';
      ++U;
      ++I;
      continue;
    }
    if (Open[Kind] < 0) {
      Open[Kind] = U;
    } else {
      // Positions are stored as 32-bit numbers: a span beyond them is dropped.
      if (U > Open[Kind] && U <= MaxPosition)
        FSpans.push_back({static_cast<int32_t>(U), Kind, static_cast<int32_t>(Open[Kind])});
      Open[Kind] = -1;
    }
    I += 2;
  }
  FPlainLength = static_cast<int32_t>(std::min(U, MaxPosition));
}

TFontStyles TRichTextSpanParser::GetUsedFontStyles() const noexcept {
  // Raised and lowered spans change no font style; counting them (as strike-out) would strip a
  // struck-out base style from the rest of the text.
  TFontStyles Used;
  for (const TRichTextSpanNode& N : FSpans)
    if (N.IsFontStyleSpan()) Used |= N.GetFontStyle();
  return Used;
}

std::vector<TRichTextSpanToken> TRichTextSpanParser::GetTokens() const {
  std::vector<TRichTextSpanToken> Tokens;
  Tokens.reserve(FSpans.size() * 2);
  for (const TRichTextSpanNode& N : FSpans) {
    Tokens.push_back({true, N});
    Tokens.push_back({false, N});
  }
  std::stable_sort(Tokens.begin(), Tokens.end(), [](const TRichTextSpanToken& A, const TRichTextSpanToken& B) {
    if (A.GetPosition() != B.GetPosition()) return A.GetPosition() < B.GetPosition();
    return !A.IsStart && B.IsStart;
  });
  return Tokens;
}

std::vector<TSpanStyleRun> TRichTextSpanParser::GetStyleRuns() const {
  std::vector<TSpanEvent> Events;
  for (const TRichTextSpanToken& T : GetTokens()) Events.push_back({T.GetPosition(), T.IsStart, T.Span.Kind});
  return BuildSpanStyleRuns(Events, FPlainLength, FBaseStyles, GetUsedFontStyles());
}

TRichEditContent TRichTextSpanParser::ConvertToRichEdit(std::string_view Text, TFontStyles BaseStyles) {
  TRichTextSpanParser P(Text, BaseStyles);
  P.Parse();
  return ContentFromStyleRuns(P.GetPlainText(), P.GetStyleRuns(), {BaseStyles, okNormal});
}

TRichEditMarkup TRichTextSpanParser::ConvertFromRichEdit(const TRichEditContent& Content, TFontStyles BaseStyles) {
  const std::vector<TCharFormat>& Formats = Content.Formats();
  const std::string& Plain = Content.Text();
  if (Formats.empty()) return {};
  TFontStyles Varying;
  for (const TStyleMark& M : StyleMarks) {
    const bool First = Formats.front().Styles.Contains(M.Style);
    const bool Mixed = std::any_of(Formats.begin(), Formats.end(),
                                   [&](const TCharFormat& F) { return F.Styles.Contains(M.Style) != First; });
    if (Mixed || First != BaseStyles.Contains(M.Style)) Varying |= M.Style;
  }
  const bool OffsetUsed =
      std::any_of(Formats.begin(), Formats.end(), [](const TCharFormat& F) { return F.OffsetKind != okNormal; });
  if (!Varying && !OffsetUsed) return {Plain, true};

  // A mark stands for "on" between its pair, so the walk starts from nothing switched on: a style
  // that is on from the first character opens there.
  std::string Out;
  TCharFormat Prev;
  size_t Pending = 0, Pos = 0;
  for (const TCharFormat& F : Formats) {
    const TFontStyles Was = Prev.Styles & Varying, Now = F.Styles & Varying;
    if (Was != Now || Prev.OffsetKind != F.OffsetKind) {
      AppendEscaped(Out, std::string_view(Plain).substr(Pending, Pos - Pending));
      Pending = Pos;
      for (const TStyleMark& M : StyleMarks)
        if (Was.Contains(M.Style) && !Now.Contains(M.Style)) Out += {'\\', M.Mark};
      if (Prev.OffsetKind != F.OffsetKind) {
        if (Prev.OffsetKind != okNormal) Out += {'\\', OffsetMark(Prev.OffsetKind)};
        if (F.OffsetKind != okNormal) Out += {'\\', OffsetMark(F.OffsetKind)};
      }
      for (auto M = StyleMarks.rbegin(); M != StyleMarks.rend(); ++M)
        if (!(Was & M->Style) && (Now & M->Style)) Out += {'\\', M->Mark};
    }
    Prev = F;
    DecodeUtf8(Plain, Pos);
  }
  AppendEscaped(Out, std::string_view(Plain).substr(Pending));
  for (const TStyleMark& M : StyleMarks)
    if (Prev.Styles & Varying & M.Style) Out += {'\\', M.Mark};
  if (Prev.OffsetKind != okNormal) Out += {'\\', OffsetMark(Prev.OffsetKind)};
  return {Out, false};
}

}  // namespace iw
