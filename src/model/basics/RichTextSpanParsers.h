// The backslash markup of "rtf1" texts: "\*" toggles bold, "\/" italic, "\_" underline, "\~"
// strike-out, "\^" raised and a backslash with a grave accent lowered text, "\\" is one backslash.
// Turns such a text into its plain text, into the formatting runs of that plain text and into a
// rich edit's content, and a rich edit's content back into markup.
//
// Units: every position in this header counts UTF-16 code units of the plain text, never bytes.
// Texts are UTF-8; an invalid byte counts as one character and becomes U+FFFD in the plain text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/basics/MarkDownParsers.h"

namespace iw {

// A span covers StartPosition up to but not including EndPosition (0-based, UTF-16 code units in
// the plain text); Kind as the markdown kinds (1 bold .. 6 lowered).
struct TRichTextSpanNode {
  int32_t EndPosition = 0;
  uint8_t Kind = 0;
  int32_t StartPosition = 0;

  bool IsFontStyleSpan() const noexcept { return IsFontStyleSpanKind(Kind); }
  TFontStyles GetFontStyle() const noexcept { return SpanKindFontStyle(Kind); }
  bool operator==(const TRichTextSpanNode&) const = default;
};

struct TRichTextSpanToken {
  bool IsStart = false;
  TRichTextSpanNode Span;

  // The span's start or end position in the plain text.
  int32_t GetPosition() const noexcept { return IsStart ? Span.StartPosition : Span.EndPosition; }
  uint8_t GetOffsetKind() const noexcept { return SpanKindOffsetKind(Span.Kind); }
};

class TRichTextSpanParser {
 public:
  explicit TRichTextSpanParser(std::string_view Text, TFontStyles BaseStyles = {});

  // The plain text of a markup text; an empty text stays empty. The markup is always interpreted.
  static void FilterText(std::string_view Text, std::string& Plain);
  static std::string FilterText(std::string_view Text);
  // The content a rich edit shows for a markup text: its plain text with the spans' formatting
  // against BaseStyles (the marks toggle a style against the base).
  static TRichEditContent ConvertToRichEdit(std::string_view Text, TFontStyles BaseStyles);
  // The markup of a rich edit's content against BaseStyles. A style counts as varying when it is
  // mixed, or uniform but other than in BaseStyles; only varying styles and a non-normal offset
  // get marks, so that the base stays the element's own. IsPlain when nothing varies: Text is then
  // the plain text.
  static TRichEditMarkup ConvertFromRichEdit(const TRichEditContent& Content, TFontStyles BaseStyles);

  // Finds the spans and builds the plain text (one scan; marks still open at the end are dropped,
  // empty spans are not recorded).
  void Parse();
  // The plain text; call Parse first.
  const std::string& GetPlainText() const noexcept { return FPlainText; }
  // The union of the font styles of the font-style spans.
  TFontStyles GetUsedFontStyles() const noexcept;
  // A start and an end token per span, sorted by position, an end before a start at equal positions.
  std::vector<TRichTextSpanToken> GetTokens() const;
  // The formatting of the plain text against BaseStyles (see BuildSpanStyleRuns).
  std::vector<TSpanStyleRun> GetStyleRuns() const;

  const std::string& Text() const noexcept { return FText; }
  TFontStyles BaseStyles() const noexcept { return FBaseStyles; }
  // In the order they were closed.
  const std::vector<TRichTextSpanNode>& Spans() const noexcept { return FSpans; }

 private:
  TFontStyles FBaseStyles;
  std::vector<TRichTextSpanNode> FSpans;
  std::string FText;
  std::string FPlainText;
  int32_t FPlainLength = 0;  // UTF-16 code units of FPlainText
};

}  // namespace iw
