// Backslash markup: plain text, spans and formatting runs.
#include "model/basics/RichTextSpanParsers.h"

#include <gtest/gtest.h>

using namespace iw;

namespace {
using TSpans = std::vector<TRichTextSpanNode>;
using TRuns = std::vector<TSpanStyleRun>;
}  // namespace

// Spans are listed in the order in which they close, and End is exclusive: in the first case b
// fills position 1, which gives start 1 and end 2. Marks need not nest, so in the overlapping case
// bold ends at 2 while italic runs on from 1 to 3.
TEST(RichTextSpanParser, PlainTextAndSpans) {
  struct {
    const char* Name;
    const char* Text;
    const char* Plain;
    TSpans Spans;  // {End, Kind, Start}, 0-based UTF-16 positions in the plain text
  } Cases[] = {
      {"bold", R"(a\*b\*c)", "abc", {{2, skBold, 1}}},
      {"escaped backslash", R"(a\\b)", R"(a\b)", {}},
      {"empty span", R"(\*\*)", "", {}},
      {"never closed: mark vanishes", R"(\*open)", "open", {}},
      {"other character keeps the backslash", R"(a\qb)", R"(a\qb)", {}},
      {"backslash at the end", "ab\\", "ab\\", {}},
      {"escaped backslash before a mark", R"(\\\*x\*)", R"(\x)", {{2, skBold, 1}}},
      {"every kind",
       R"(\/i\/\_u\_\~s\~\^r\^\`l\`)",
       "iusrl",
       {{1, skItalic, 0}, {2, skUnderline, 1}, {3, skStrikeOut, 2}, {4, skRaised, 3}, {5, skLowered, 4}}},
      {"overlapping", R"(\*a\/b\*c\/)", "abc", {{2, skBold, 0}, {3, skItalic, 1}}},
      {"surrogate pair counts two", R"(😀\*b\*)", "😀b", {{3, skBold, 2}}},
      {"invalid byte becomes one replacement character",
       "\xFF\\*b\\*",
       "\xEF\xBF\xBD"
       "b",
       {{2, skBold, 1}}},
      {"empty", "", "", {}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TRichTextSpanParser P(C.Text);
    // The constructor only takes the text; the plain text and the spans are read after parsing.
    P.Parse();
    EXPECT_EQ(P.GetPlainText(), C.Plain);
    EXPECT_EQ(P.Spans(), C.Spans);
    // The static shortcut must give the same plain text as a full parse.
    EXPECT_EQ(TRichTextSpanParser::FilterText(C.Text), C.Plain);
  }
}

// The expected runs cover the whole plain text without gaps, as start, length, styles and offset.
// Each span border starts a new run even if the format stays the same, so two adjacent bold spans
// give two bold runs. In a bold base, a bold span makes the text around it regular.
TEST(RichTextSpanParser, StyleRuns) {
  struct {
    const char* Name;
    const char* Text;
    TFontStyles Base;
    TRuns Runs;
  } Cases[] = {
      {"bold middle",
       R"(a\*b\*c)",
       {},
       {{0, 1, {}, okNormal}, {1, 1, TFontStyle::fsBold, okNormal}, {2, 1, {}, okNormal}}},
      // An end before a start at the same position: the second span is bold too.
      {"adjacent spans of one kind",
       R"(\*a\*\*b\*)",
       {},
       {{0, 1, TFontStyle::fsBold, okNormal}, {1, 1, TFontStyle::fsBold, okNormal}}},
      {"toggle against the base",
       R"(a\*b\*)",
       TFontStyle::fsBold,
       {{0, 1, {}, okNormal}, {1, 1, TFontStyle::fsBold, okNormal}}},
      // A raised span changes no font style: a struck-out base stays struck out around it.
      {"raised keeps the base",
       R"(\^x\^y)",
       TFontStyle::fsStrikeOut,
       {{0, 1, TFontStyle::fsStrikeOut, okRaised}, {1, 1, TFontStyle::fsStrikeOut, okNormal}}},
      {"lowered inside bold",
       "\\*a\\`b\\`\\*",
       {},
       {{0, 1, TFontStyle::fsBold, okNormal}, {1, 1, TFontStyle::fsBold, okLowered}}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TRichTextSpanParser P(C.Text, C.Base);
    P.Parse();
    EXPECT_EQ(P.GetStyleRuns(), C.Runs);
  }
  TRichTextSpanParser P(R"(\*a\^b\^\*)");
  P.Parse();
  // The raised span inside the bold one adds nothing here, since an offset is not a font style.
  EXPECT_EQ(P.GetUsedFontStyles(), TFontStyle::fsBold);
}
