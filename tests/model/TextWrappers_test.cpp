// Paragraph splitting, word scanning and word wrapping with a fake measure.
#include "model/basics/TextWrappers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "foundation/ClassEx.h"
#include "platform/Utf8.h"

using namespace iw;

namespace {

// One unit per code point: wide and narrow characters alike.
double CodePointWidth(std::string_view Text) {
  return static_cast<double>(CodePointCount(Text));
}

// Copies each word out in index order, so the result outlives the scanner, which ends with this
// call.
std::vector<std::string> WordsOf(std::string_view Text) {
  TParagraphWordScanner S(Text);
  std::vector<std::string> W;
  for (int I = 0; I < S.GetWordCount(); ++I) W.emplace_back(S.GetWord(I));
  return W;
}

// The two flags are set by hand here, while SplitParagraphs sets them from the text, so a case can
// pair any text with any flag.
std::string WrapText(std::string_view Text, double Width, bool ListItem = false, bool AfterBlank = false) {
  TTextParagraph P(Text);
  P.IsListItem = ListItem;
  P.AfterBlankLine = AfterBlank;
  P.OnMeasure = CodePointWidth;
  return P.Wrap(Width);
}

// The greedy line breaking asked word by word, to check the searched one against.
std::string ReferenceWrap(const TTextParagraph& P, double Width) {
  const TParagraphWordScanner& W = P.Words();
  int N = W.GetWordCount();
  // The leading CR stands for the blank line before the paragraph. A paragraph without words gets
  // none and gives an empty string, even after a blank line.
  std::string Out = P.AfterBlankLine && N > 0 ? "\r" : "";
  for (int First = 0; First < N;) {
    // A list item's first line starts out with two words, the mark and the word after it, whatever
    // the width: "- item text" at width 2 keeps "- item", 6 units wide, on one line. A mark with
    // nothing after it has N = 1 and stands alone.
    int Last = First == 0 && P.IsListItem && N > 1 ? 1 : First;
    while (Last + 1 < N && P.Measure(W.JoinWords(First, Last + 1)) <= Width) ++Last;
    if (First > 0) Out += '\r';
    Out.append(W.JoinWords(First, Last));
    // Last is at least First, so each round uses up one word or more, and the loop ends even when
    // a single word is wider than the width.
    First = Last + 1;
  }
  return Out;
}

}  // namespace

// A mark counts only at the very start of the line and only when a blank or the end of the line
// follows: "-" and "- item" are items, "-x" and " - indented" are text. Digits with a full stop
// follow the same rule, so "12.5 kg" is text. The no-break space after "1." counts as a blank.
TEST(TextWrappers, ClassifyLine) {
  struct {
    const char* Line;
    TLineClass Want;
  } Cases[] = {
      {"", TLineClass::lcBlank},
      {" \t ", TLineClass::lcBlank},
      {"text", TLineClass::lcText},
      {"- item", TLineClass::lcBulletedItem},
      {"-", TLineClass::lcBulletedItem},
      {"+ a", TLineClass::lcBulletedItem},
      {"* a", TLineClass::lcBulletedItem},
      {"-x", TLineClass::lcText},
      {"*bold*", TLineClass::lcText},
      {" - indented", TLineClass::lcText},
      {"1. one", TLineClass::lcNumberedItem},
      {"3.", TLineClass::lcNumberedItem},
      {"12. x", TLineClass::lcNumberedItem},
      {"1.\xC2\xA0x", TLineClass::lcNumberedItem},
      {"12.5 kg", TLineClass::lcText},
      {". x", TLineClass::lcText},
      {"a1. x", TLineClass::lcText},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Line);
    EXPECT_EQ(ClassifyLine(C.Line), C.Want);
  }
  EXPECT_TRUE(IsNumberedItem("7. x"));
  EXPECT_TRUE(IsBulletItem("- x"));
  EXPECT_FALSE(IsBulletItem("7. x"));
}

// Chinese characters alone offer no place to break, while their full stop and question mark do,
// just like a space or a line break.
TEST(TextWrappers, BreakCharacters) {
  EXPECT_FALSE(TextHasBreakChar("abc"));
  EXPECT_FALSE(TextHasBreakChar("中文"));
  EXPECT_TRUE(TextHasBreakChar("a b"));
  EXPECT_TRUE(TextHasBreakChar("a\nb"));
  EXPECT_TRUE(TextHasBreakChar("中。"));
  EXPECT_TRUE(TextHasBreakChar("a？"));  // full-width question mark
}

// A word ends after a punctuation mark or a blank, and blanks that follow go with it. "a,,b" gives
// three words because the first comma already ended one, which leaves the second comma on its own.
// A line break turns into a space, except after Chinese punctuation, where the next line follows
// directly.
TEST(TextWrappers, Words) {
  using TWords = std::vector<std::string>;
  struct {
    const char* Name;
    const char* Text;
    TWords Want;
  } Cases[] = {
      {"comma keeps its space", "Hello, world", {"Hello, ", "world"}},
      {"spaces stay with the word", "a  b", {"a  ", "b"}},
      {"full stop inside", "x.y", {"x.", "y"}},
      {"lone punctuation is a word", "a,,b", {"a,", ",", "b"}},
      {"line break becomes a space", "first\r\nsecond", {"first ", "second"}},
      {"lone LF too", "first\nsecond", {"first ", "second"}},
      {"text is trimmed", "  padded  ", {"padded"}},
      {"blank stretch stays with the word before", "a,\x01 b", {"a,\x01 ", "b"}},
      {"Chinese punctuation", "这是第一句。这是第二句，还有第三句", {"这是第一句。", "这是第二句，", "还有第三句"}},
      {"ideographic full stop joins lines without a space", "一。\r\n二", {"一。", "二"}},
      {"full-width comma joins lines without a space", "一，\r\n二", {"一，", "二"}},
      // U+3000, the ideographic space, written as an escape because it is invisible.
      {"ideographic space", "一\xE3\x80\x80二", {"一\xE3\x80\x80", "二"}},
      {"leading ideographic space joins the first word", "\xE3\x80\x80x", {"\xE3\x80\x80x"}},
      {"only ideographic space", "\xE3\x80\x80", {}},
      {"empty", "", {}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(WordsOf(C.Text), C.Want);
  }

  TParagraphWordScanner S("Hello, world");
  // JoinWords drops the blanks after its last word but keeps those in between, so a trailing space
  // never counts towards the width of a line in ReferenceWrap.
  EXPECT_EQ(S.JoinWords(0, 0), "Hello,");
  EXPECT_EQ(S.JoinWords(0, 1), "Hello, world");
  // Indexes out of range are cut to the words there are, and a first index after the last gives an
  // empty text. GetWord throws instead, here for index 2 of two words.
  EXPECT_EQ(S.JoinWords(-3, 9), "Hello, world");
  EXPECT_EQ(S.JoinWords(1, 0), "");
  EXPECT_THROW(S.GetWord(2), EListError);
}

TEST(TextWrappers, SplitParagraphs) {
  struct TPara {
    std::string Text;
    bool ListItem;
    bool AfterBlank;
    bool operator==(const TPara&) const = default;
  };
  // An item mark or a blank line starts a new paragraph; any other line continues the one before,
  // even an item. Several blank lines count as one, and blank lines with no text after them leave
  // nothing behind.
  struct {
    const char* Name;
    const char* Text;
    std::vector<TPara> Want;
  } Cases[] = {
      {"lines join", "first line\r\nsecond line", {{"first line second line", false, false}}},
      {"blank line separates", "a\r\n\r\nb", {{"a", false, false}, {"b", false, true}}},
      {"item continues", "- item\r\ncontinued", {{"- item continued", true, false}}},
      {"numbered items", "1. one\r\n2. two", {{"1. one", true, false}, {"2. two", true, false}}},
      {"blank line before an item", "intro\r\n\r\n- item", {{"intro", false, false}, {"- item", true, true}}},
      {"text after items", "- a\r\n\r\nafter", {{"- a", true, false}, {"after", false, true}}},
      {"leading blank lines", "\r\n\r\ntext", {{"text", false, true}}},
      {"decimal number is text", "12.5 kg\r\nmore", {{"12.5 kg more", false, false}}},
      {"LF and CR line ends", "a\n\nb\rc", {{"a", false, false}, {"b c", false, true}}},
      {"only blank", "\r\n  \r\n", {}},
      {"empty", "", {}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TTextParagraphs Paragraphs;
    SplitParagraphs(C.Text, Paragraphs);
    std::vector<TPara> Got;
    // The text is read back from the word scanner, so the expected texts have their line breaks
    // already turned into spaces.
    for (const auto& P : Paragraphs) Got.push_back({P->Words().GetText(), P->IsListItem, P->AfterBlankLine});
    EXPECT_EQ(Got, C.Want);
  }
}

TEST(TextWrappers, Wrap) {
  const char* Chinese = "这是第一句。这是第二句，还有第三句";  // 6 + 6 + 5 characters
  const std::string S1 = "这是第一句。";
  const std::string S2 = "这是第二句，";
  const std::string S3 = "还有第三句";
  // At width 7, "aaa bbb" fits exactly and a third word would make 11. The first two Chinese
  // sentences together are 12 wide: too much for 8, an exact fit for 12, where the third would
  // make 17.
  struct {
    const char* Name;
    std::string Text;
    double Width;
    bool ListItem;
    bool AfterBlank;
    std::string Want;
  } Cases[] = {
      {"two per line", "aaa bbb ccc ddd", 7, false, false, "aaa bbb\rccc ddd"},
      {"one per line", "aaa bbb ccc ddd", 3, false, false, "aaa\rbbb\rccc\rddd"},
      {"all on one line", "aaa bbb ccc ddd", 1000, false, false, "aaa bbb ccc ddd"},
      {"word wider than the width stands alone", "a verylongword b", 5, false, false, "a\rverylongword\rb"},
      {"single word wider than the width", "verylongword", 3, false, false, "verylongword"},
      {"bullet keeps its first word", "- item text", 2, true, false, "- item\rtext"},
      {"numbered item keeps its first word", "1. alpha beta", 3, true, false, "1. alpha\rbeta"},
      {"item mark alone", "-", 0, true, false, "-"},
      {"after a blank line", "aaa bbb", 3, false, true, "\raaa\rbbb"},
      {"one word after a blank line", "word", 3, false, true, "\rword"},
      {"Chinese at punctuation", Chinese, 8, false, false, S1 + "\r" + S2 + "\r" + S3},
      {"Chinese two sentences fit", Chinese, 12, false, false, S1 + S2 + "\r" + S3},
      {"no words", "   ", 10, false, true, ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(WrapText(C.Text, C.Width, C.ListItem, C.AfterBlank), C.Want);
  }
}

TEST(TextWrappers, MeasureAndWidth) {
  TTextParagraph P("ab cd");
  EXPECT_EQ(P.Measure("anything"), 0);  // no callback
  EXPECT_EQ(P.Wrap(0), "ab cd");        // everything measures 0 and fits
  P.UpdateWidth();
  EXPECT_EQ(P.Width, 0);
  P.OnMeasure = [](std::string_view) { return 10.5; };
  P.UpdateWidth();
  EXPECT_EQ(P.Width, 10);  // halves go to the even neighbour
  // Together with 10.5 this tells the rounding apart from plain halves-up, which would have given
  // 11 before.
  P.OnMeasure = [](std::string_view) { return 11.5; };
  P.UpdateWidth();
  EXPECT_EQ(P.Width, 12);

  // Without words the width is left as it was: the measure would give 0, but the 7 stays.
  TTextParagraph Empty("");
  Empty.Width = 7;
  Empty.OnMeasure = CodePointWidth;
  Empty.UpdateWidth();
  EXPECT_EQ(Empty.Width, 7);

  // A measure that fails (NaN) still ends every line after one word.
  TTextParagraph Nan("a b c");
  // A comparison with NaN is false, so no second word ever counts as fitting.
  Nan.OnMeasure = [](std::string_view) { return std::nan(""); };
  EXPECT_EQ(Nan.Wrap(100), "a\rb\rc");
}

TEST(TextWrappers, SearchedLinesMatchWordByWordGreedy) {
  // The fixed seed gives the same texts and widths on each run, so a failure can be repeated.
  std::mt19937 Rng(12345);
  // The space is listed three times to make blanks and runs of blanks more frequent than the other
  // pieces.
  const char* Pieces[] = {"a", "bb", "ccc", "dddd", "longerword", ",", ".", " ", " ", " ", "一", "。", "\r\n"};
  for (int Round = 0; Round < 300; ++Round) {
    std::string Text;
    int Len = static_cast<int>(Rng() % 40);
    for (int K = 0; K < Len; ++K) Text += Pieces[Rng() % std::size(Pieces)];
    TTextParagraph P(Text);
    P.IsListItem = Rng() % 3 == 0;
    P.AfterBlankLine = Rng() % 4 == 0;
    // This width never shrinks when a word is added, so searching for the last fitting word and
    // trying word by word must agree.
    P.OnMeasure = CodePointWidth;
    // Widths run from 0 to 29, so some are too small for even one word.
    double Width = static_cast<double>(Rng() % 30);
    SCOPED_TRACE(Text + " @" + std::to_string(Width));
    ASSERT_EQ(P.Wrap(Width), ReferenceWrap(P, Width));
  }
}

TEST(TextWrappers, LongParagraphNeedsFewMeasures) {
  std::string Text;
  for (int K = 0; K < 20000; ++K) Text += "word ";
  TTextParagraph P(Text);
  int Calls = 0;
  P.OnMeasure = [&](std::string_view S) {
    ++Calls;
    return CodePointWidth(S);
  };
  std::string Out = P.Wrap(1e9);
  EXPECT_EQ(Out.size(), Text.size() - 1);  // one line, the trailing space trimmed
  // Trying word by word, as ReferenceWrap does, would take about 20000 measures here; the limit
  // holds only if the line end is searched for.
  EXPECT_LT(Calls, 100);
  Calls = 0;
  // 10000 words take 10000 * 5 - 1 = 49999 units and one more would make 50004, so each line gets
  // exactly half of the words.
  P.Wrap(50000);  // two lines
  EXPECT_LT(Calls, 100);
}
