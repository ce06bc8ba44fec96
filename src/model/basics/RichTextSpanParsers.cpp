// Backslash markup of "rtf1" texts: plain text, spans and formatting runs.
#include "model/basics/RichTextSpanParsers.h"

#include <algorithm>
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
  TFontStyles Used = 0;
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

}  // namespace iw
