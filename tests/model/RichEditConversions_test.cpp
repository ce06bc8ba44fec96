// The conversion between stored texts and a rich edit's content: texts of each format shown with
// their formatting, and the markup an edited content is stored as.
#include "model/basics/RichTextSpanParsers.h"

#include <gtest/gtest.h>

#include "model/basics/ModelServices.h"

using namespace iw;

namespace {

constexpr TCharFormat Plain{};

// Markdown and backslash markup go through their own parsers, which drop the marks and turn spans
// into runs. Text of any other format is taken as it is in the base style, so "a *b* c" in an
// italic base keeps its asterisks and has one run over all 7 characters.
TRichEditContent FromText(std::string_view Text, TTextFormat Format, TFontStyles Base) {
  if (Format == tfMarkdown) return TMarkdownSpanParser::ConvertToRichEdit(Text, Base);
  if (Format == tfRichText) return TRichTextSpanParser::ConvertToRichEdit(Text, Base);
  return TRichEditContent(Text, TCharFormat{Base, okNormal});
}
constexpr TCharFormat Bold{TFontStyle::fsBold, okNormal};

// "text|runs" with a run as start+length:styles[^ or ,] for a compact comparison.
std::string Dump(const TRichEditContent& C) {
  std::string S = C.Text() + "|";
  for (const TFormatRun& R : C.Runs()) {
    // The styles print as the number of their bits: in the cases below bold alone is 1 and italic
    // alone is 2.
    S += std::to_string(R.Start) + "+" + std::to_string(R.Length) + ":" + std::to_string(R.Format.Styles.Bits());
    if (R.Format.OffsetKind == okRaised) S += "^";
    if (R.Format.OffsetKind == okLowered) S += ",";
    // The last run gets its space too, so an expected dump with runs must end in one.
    S += " ";
  }
  return S;
}

TEST(RichEditContent, StoredTextsShowWithTheirFormatting) {
  struct TCase {
    const char* Name;
    std::string Text;
    TTextFormat Format;
    TFontStyles Base;
    std::string Expected;
  };
  // In the lowered case the shown text has five characters, so the 2 is run 1+1 and the three
  // after it form run 2+3. An empty text has no runs at all, not even one in the bold base.
  const TCase Cases[] = {
      {"markdown span", "a *b* c", tfMarkdown, {}, "a b c|0+2:0 2+1:1 3+2:0 "},
      {"markdown in a bold base turns the rest regular", "a *b* c", tfMarkdown, TFontStyle::fsBold,
       "a b c|0+2:0 2+1:1 3+2:0 "},
      {"markdown raised", "x^^2^^", tfMarkdown, {}, "x2|0+1:0 1+1:0^ "},
      {"plain keeps markers and takes the base", "a *b* c", tfPlain, TFontStyle::fsItalic, "a *b* c|0+7:2 "},
      {"backslash markup", "a\\*b\\*c", tfRichText, {}, "abc|0+1:0 1+1:1 2+1:0 "},
      {"backslash and lowered", "H\\`2\\`O \\\\", tfRichText, {}, "H2O \\|0+1:0 1+1:0, 2+3:0 "},
      // Positions count UTF-16 units in the parsers and characters here: a character outside the
      // basic plane must not shift the bold run.
      {"astral character before a span", "\xF0\x9F\x98\x80 \\*b\\*", tfRichText, {}, "\xF0\x9F\x98\x80 b|0+2:0 2+1:1 "},
      {"empty", "", tfRichText, TFontStyle::fsBold, "|"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(Dump(FromText(C.Text, C.Format, C.Base)), C.Expected);
  }
}

TEST(RichEditContent, MarkdownSwitchedOffShowsTheMarkers) {
  // The switch outlives this test, so it is turned on again right after the conversion and before
  // the comparison; later tests need Markdown on.
  MarkDownProperties().SetMarkDownFilteringEnabled(false);
  const TRichEditContent C = FromText("a *b*", tfMarkdown, {});
  MarkDownProperties().SetMarkDownFilteringEnabled(true);
  EXPECT_EQ(Dump(C), "a *b*|0+5:0 ");
}

TEST(RichEditContent, MarkupOfAnEditedContent) {
  struct TCase {
    const char* Name;
    std::vector<TFormatRun> Runs;
    std::string Text;
    TFontStyles Base;
    // The flag tells how the text must be read. With true it is the bare text and a single
    // backslash stays single; with false it is markup, where a literal backslash is doubled.
    TRichEditMarkup Expected;
  };
  const TCase Cases[] = {
      {"only b bold", {{1, 1, Bold}}, "ab", {}, {"a\\*b\\*", false}},
      {"all bold in a bold base is plain", {{0, 2, Bold}}, "ab", TFontStyle::fsBold, {"ab", true}},
      {"all bold in a regular base", {{0, 2, Bold}}, "ab", {}, {"\\*ab\\*", false}},
      {"empty", {}, "", TFontStyle::fsBold, {"", true}},
      {"no formatting keeps backslashes as they are", {}, "a\\b", {}, {"a\\b", true}},
      {"backslashes doubled in markup", {{0, 1, Bold}}, "\\x", {}, {"\\*\\\\\\*x", false}},
      {"marks close bold first and open bold last",
       {{0, 2, {TFontStyle::fsBold | TFontStyle::fsItalic, okNormal}}},
       "abc",
       {},
       {"\\/\\*ab\\*\\/c", false}},
      {"raised then lowered", {{1, 1, {{}, okRaised}}, {2, 1, {{}, okLowered}}}, "x23", {}, {"x\\^2\\^\\`3\\`", false}},
      {"a regular word in a bold base", {{0, 1, Bold}}, "ab", TFontStyle::fsBold, {"\\*a\\*b", false}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TRichEditContent Content(C.Text, Plain);
    // Characters outside the runs keep the plain format, even when the case has a bold base. With
    // run 0+1 bold in "ab", the b is therefore regular, and marking the a is enough: once a text
    // has a bold span, its unmarked characters read as regular.
    for (const TFormatRun& R : C.Runs) Content.SetRun(R);
    EXPECT_EQ(TRichTextSpanParser::ConvertFromRichEdit(Content, C.Base), C.Expected);
  }
}

TEST(RichEditContent, MarkupReadsBackAsTheSameContent) {
  // Whatever the user formats, the stored markup shows the same formatting when edited again.
  const TFontStyles Base = TFontStyle::fsItalic;
  // The text has 17 characters although ö and the emoji take several bytes in UTF-8: the backslash
  // is at 12, the emoji at 15 and the y at 16. The underline starts inside the bold range, so
  // marks must also survive spans that overlap without nesting.
  TRichEditContent C("Hello wörld \\ x\xF0\x9F\x98\x80y", {Base, okNormal});
  C.ToggleStyle(0, 5, TFontStyle::fsBold);
  C.ToggleStyle(3, 9, TFontStyle::fsUnderline);
  C.ToggleStyle(6, 8, TFontStyle::fsItalic);
  C.ToggleStyle(12, 14, TFontStyle::fsStrikeOut);
  C.SetScript(15, 16, okRaised);
  C.SetScript(16, 17, okLowered);
  const TRichEditMarkup M = TRichTextSpanParser::ConvertFromRichEdit(C, Base);
  // The checks below read the text as markup, which is right only while this flag is false.
  ASSERT_FALSE(M.IsPlain);
  EXPECT_EQ(TRichTextSpanParser::FilterText(M.Text), C.Text());
  // Both directions must use the same base, because marks are relative to it. The dumps also
  // compare where runs begin and end, so equal formatting cut into different runs would fail.
  EXPECT_EQ(Dump(FromText(M.Text, tfRichText, Base)), Dump(C));
}

}  // namespace
