// The rich edit's content: the style commands and what they read of a selection, and the web
// addresses it shows as links.
#include "foundation/RichEditContents.h"

#include <gtest/gtest.h>

using namespace iw;

namespace {

// Styled text is kept as characters plus runs of equal format, and these tests pin how commands
// change the runs and how a selection reads them. Positions count characters, and a range runs
// from its start up to, but not including, its end. Toggling and setting formats rewrite the runs;
// the insertion format and the selection word are then derived from them. The last tests cover
// plain text functions that need no content object: finding addresses and normalising line ends.
constexpr TCharFormat Plain{};
constexpr TCharFormat Bold{TFontStyle::fsBold, okNormal};

// "text|runs" with a run as start+length:styles[^ or ,] for a compact comparison.
std::string Dump(const TRichEditContent& C) {
  // Comparing the runs as text also checks how they are divided, which comparing the format of
  // each character would miss.
  std::string S = C.Text() + "|";
  for (const TFormatRun& R : C.Runs()) {
    S += std::to_string(R.Start) + "+" + std::to_string(R.Length) + ":" + std::to_string(R.Format.Styles.Bits());
    if (R.Format.OffsetKind == okRaised) S += "^";
    if (R.Format.OffsetKind == okLowered) S += ",";
    S += " ";
  }
  return S;
}

TEST(RichEditContent, ToggleAddsUnlessTheWholeRangeHasTheStyle) {
  TRichEditContent C("abcd", Plain);
  // The second number is an end, not a length, so 1, 2 is the single character "b".
  C.ToggleStyle(1, 2, TFontStyle::fsBold);
  EXPECT_TRUE(C.RangeHasStyle(1, 2, TFontStyle::fsBold));
  EXPECT_FALSE(C.RangeHasStyle(0, 2, TFontStyle::fsBold));
  C.ToggleStyle(0, 3, TFontStyle::fsBold);  // mixed: all become bold
  EXPECT_EQ(Dump(C), "abcd|0+3:1 3+1:0 ");
  C.ToggleStyle(0, 3, TFontStyle::fsBold);  // uniform: removed
  // Removing bold leaves both runs with the same format, so they must merge into one run of four.
  EXPECT_EQ(Dump(C), "abcd|0+4:0 ");
  C.ToggleStyle(2, 2, TFontStyle::fsBold);  // an empty range changes nothing
  // An end beyond the text is cut to its length: 3 to 99 becomes 3 to 4, and only "d" turns
  // italic.
  C.ToggleStyle(3, 99, TFontStyle::fsItalic);
  EXPECT_EQ(Dump(C), "abcd|0+3:0 3+1:2 ");
}

TEST(RichEditContent, TypedTextTakesTheFormatBeforeIt) {
  TRichEditContent C("ab", Plain);
  // Only "a" is bold now. Position 1 therefore takes the format of "a" and position 2 that of "b".
  C.SetFormat(0, 1, Bold);
  EXPECT_EQ(InsertionFormat(C, 1, Plain), Bold);
  EXPECT_EQ(InsertionFormat(C, 2, Plain), Plain);
  EXPECT_EQ(InsertionFormat(C, 0, Plain), Bold);  // at the start: the first character's
  // Empty content has no character to read, so the format passed in is returned.
  EXPECT_EQ(InsertionFormat(TRichEditContent(), 0, Bold), Bold);
}

TEST(RichEditContent, SelectionStyleIsWhatTheWholeSelectionHas) {
  TRichEditContent C("abcd", Plain);
  // After these two calls "ab" is raised bold italic, "c" is bold and "d" is plain. The range 1 to
  // 3 covers "b" and "c": only bold is common (1), and the script is that of "b" (0x100), giving
  // 0x101.
  C.SetFormat(0, 2, {TFontStyle::fsBold | TFontStyle::fsItalic, okRaised});
  C.SetFormat(2, 3, {TFontStyle::fsBold, okNormal});
  struct TCase {
    const char* Name;
    int Start, End;
    TSelectionStyle Expected;
  };
  // The word as the rich edit stores it: bold 1, italic 2, underline 4 in the low byte, the script
  // in the high byte.
  const TCase Cases[] = {
      {"uniform raised bold italic", 0, 2, 0x103},
      {"mixed: only the common styles, the first character's script", 1, 3, 0x101},
      {"plain character", 3, 4, 0},
      {"empty selection after bold text reads the format typed there", 3, 3, 0x001},
      {"empty selection at the start reads the first character", 0, 0, 0x103},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(SelectionFontStyle(C, Case.Start, Case.End, Plain), Case.Expected);
  }
  // With no text the fallback format is encoded: underline is 4 and lowered is 2 in the high byte,
  // so 0x204.
  EXPECT_EQ(SelectionFontStyle(TRichEditContent(), 0, 0, {TFontStyle::fsUnderline, okLowered}), 0x204);
  EXPECT_EQ(SelectionStyleFormat(0x201), (TCharFormat{TFontStyle::fsBold, okLowered}));
}

TEST(RichEditContent, ScriptMovesByAQuarterOfTheFontHeight) {
  // A point is 20 twips, so a quarter of the height is five twips per point: 10 gives 50, and 9.9
  // gives 49.5, cut to 49.
  EXPECT_EQ(ScriptOffsetTwips(10), 50);
  EXPECT_EQ(ScriptOffsetTwips(9), 45);
  EXPECT_EQ(ScriptOffsetTwips(9.9), 49);  // truncated
}

TEST(RichEditContent, WebAddressesInText) {
  struct TCase {
    const char* Name;
    std::string Text;
    std::vector<TUrlRange> Expected;
  };
  const TCase Cases[] = {
      {"two addresses", "see http://a.example/x and www.b.example.", {{4, 18}, {27, 13}}},
      {"sentence punctuation is not part of it", "(https://a.example/p?q=1).", {{1, 23}}},
      {"mail", "mailto:me@a.example", {{0, 19}}},
      {"characters, not bytes", "\xC3\xA4\xC3\xB6 https://x.example", {{3, 17}}},
      {"a scheme alone is no address", "http:// www. ftp://", {}},
      {"other schemes are text", "javascript:alert(1) data:text/html,x", {}},
      {"inside a word is no address", "xhttp://a.example", {}},
      {"a line separator ends it", "http://a.example\u2028Next", {{0, 16}}},
      {"a paragraph separator ends it", "www.a.example\u2029http://b.example", {{0, 13}, {14, 16}}},
      {"a next-line character ends it", "http://a.example\u0085\u00e4 www.b.example.", {{0, 16}, {19, 13}}},
      {"after punctuation before a line separator", "(http://a.example).\u2028x", {{1, 16}}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(FindUrls(Case.Text), Case.Expected);
  }
}

TEST(RichEditContent, InsertedTextEndsEveryLineWithOneLineFeed) {
  struct TCase {
    const char* Name;
    std::string Text;
    std::string Expected;
  };
  // A CR directly before an LF belongs to it, so CR CR LF is a lone CR and then a pair: two ends.
  // LF CR is no pair and also gives two.
  const TCase Cases[] = {
      {"CR LF", "one\r\ntwo\r\n", "one\ntwo\n"},
      {"lone CR", "one\rtwo", "one\ntwo"},
      {"LF stays", "one\ntwo", "one\ntwo"},
      {"CR CR LF is two ends", "one\r\r\ntwo", "one\n\ntwo"},
      {"LF CR is two ends", "one\n\rtwo", "one\n\ntwo"},
      {"a line separator stays", "one\u2028two", "one\u2028two"},
      {"invalid UTF-8 becomes U+FFFD", "a\xFF\r\nb", "a\uFFFD\nb"},
      {"empty", "", ""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(RichEditInsertionText(Case.Text), Case.Expected);
  }
}

}  // namespace
