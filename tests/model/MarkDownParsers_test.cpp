// Markdown spans: pairing of markers, filtering, formatting runs and the program-wide switch.
#include "model/basics/MarkDownParsers.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/Utf8.h"

using namespace iw;

namespace {

using TSpans = std::vector<TMarkdownSpanNode>;
using TRuns = std::vector<TSpanStyleRun>;

// Restores the program-wide switch after a test changed it.
class TSwitchGuard {
 public:
  TSwitchGuard() : FOld(MarkDownProperties().GetMarkDownFilteringEnabled()) {}
  ~TSwitchGuard() {
    // The handler is dropped before the value is restored. In SwitchOffKeepsMarkers the guard is
    // declared ahead of the locals that the handler captures by reference, so they are already
    // gone when this destructor runs, and a change report would write to dead variables.
    MarkDownProperties().OnChange = nullptr;
    MarkDownProperties().SetMarkDownFilteringEnabled(FOld);
  }

 private:
  bool FOld;
};

// Settings held in memory. For a missing name ReadValue returns false and leaves Value untouched.
// Values is public so that a test can plant raw text and read back what was saved.
class TFakeSection : public ISettingsSection {
 public:
  bool ReadValue(std::string_view Name, std::string& Value) const override {
    auto It = Values.find(std::string(Name));
    if (It == Values.end()) return false;
    Value = It->second;
    return true;
  }
  void WriteValue(std::string_view Name, std::string_view Value) override {
    Values[std::string(Name)] = std::string(Value);
  }
  std::map<std::string, std::string> Values;
};

}  // namespace

TEST(MarkdownSpanParser, SpansAndFilteredText) {
  struct {
    const char* Name;
    const char* Text;
    const char* Filtered;
    // In "a *b* c" the markers are characters 3 and 5, which gives {5, skBold, 3}. Spans are
    // listed in the order they close. A two-character marker counts by its first character, so
    // "~~gone~~" closes at 7. In "~~~x~" the first two tildes are taken together as a strike-out
    // marker that finds no partner and stays text, so the underline opens at 3.
    TSpans Spans;  // {Close, Kind, Open}, 1-based UTF-16 positions
  } Cases[] = {
      {"bold word", "a *b* c", "a b c", {{5, skBold, 3}}},
      {"spaced asterisks are text", "2 * 3 = 6", "2 * 3 = 6", {}},
      {"inside a word", "x*y*z", "xyz", {{4, skBold, 2}}},
      {"never closed", "*open but never closed", "*open but never closed", {}},
      {"strike-out, not two underlines", "~~gone~~", "gone", {{7, skStrikeOut, 1}}},
      {"underline", "~under~", "under", {{7, skUnderline, 1}}},
      {"raised", "^^2^^", "2", {{4, skRaised, 1}}},
      {"lowered", "H,,2,,O", "H2O", {{5, skLowered, 2}}},
      {"single caret and comma are text", "a^b 1,5", "a^b 1,5", {}},
      {"italic", "_it_", "it", {{4, skItalic, 1}}},
      {"overlapping kinds", "*a _b* c_", "a b c", {{6, skBold, 1}, {9, skItalic, 4}}},
      {"unterminated overlap", "*a _b", "*a _b", {}},
      {"later open replaces earlier", "*a *b*", "*a b", {{6, skBold, 4}}},
      {"closing marker before blank without open", "a* b", "a* b", {}},
      {"two spans of one kind", "*a* *b*", "a b", {{3, skBold, 1}, {7, skBold, 5}}},
      {"strike then underline from tildes", "~~~x~", "~~x", {{5, skUnderline, 3}}},
      {"no-break spaces count as blank",
       "a\xC2\xA0*\xC2\xA0"
       "b",
       "a\xC2\xA0*\xC2\xA0"
       "b",
       {}},
      {"surrogate pair counts two", "😀*b*", "😀b", {{5, skBold, 3}}},
      {"two-byte letter counts one", "ä*b*", "äb", {{4, skBold, 2}}},
      {"empty", "", "", {}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMarkdownSpanParser P(C.Text);
    P.Parse();
    EXPECT_EQ(P.Spans(), C.Spans);
    EXPECT_EQ(P.GetFilteredText(), C.Filtered);
    // The static call obeys the program-wide switch, so these cases hold only while it is on. That
    // is why a test that turns it off must restore it.
    EXPECT_EQ(TMarkdownSpanParser::FilterText(C.Text), C.Filtered);
  }
}

TEST(MarkdownSpanParser, InvalidUtf8KeepsPositionsInStep) {
  // An invalid byte is one character, so the span positions agree with Utf16Length of the text.
  TMarkdownSpanParser P("\xFF*b*");
  P.Parse();
  // The invalid byte takes position 1, which puts the asterisks at 2 and 4.
  EXPECT_EQ(P.Spans(), (TSpans{{4, skBold, 2}}));
  // The byte comes out as U+FFFD, three bytes in UTF-8. The literal is split because "b" is a hex
  // digit and would otherwise be read as part of the escape before it.
  EXPECT_EQ(P.GetFilteredText(),
            "\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(P.GetStyleRuns(), (TRuns{{0, 1, {}, okNormal}, {1, 1, TFontStyle::fsBold, okNormal}}));
}

TEST(MarkdownSpanParser, TokensAndStyleRuns) {
  struct {
    const char* Name;
    const char* Text;
    // A style that some span uses is taken out of the base and set only inside the span, so marked
    // text still stands out: with a bold base, "a *b* c" is bold at "b" alone. Base styles that no
    // span uses run through the whole text.
    TFontStyles Base;
    // Start counts from 0, unlike the 1-based span positions. Empty text gives no run at all, even
    // with a base style.
    TRuns Runs;  // {Start, Length, Styles, OffsetKind} in the filtered text
  } Cases[] = {
      {"overlapping bold and italic",
       "*a _b* c_",
       {},
       {{0, 2, TFontStyle::fsBold, okNormal},
        {2, 1, TFontStyle::fsBold | TFontStyle::fsItalic, okNormal},
        {3, 2, TFontStyle::fsItalic, okNormal}}},
      {"marker toggles against a bold base",
       "a *b* c",
       TFontStyle::fsBold,
       {{0, 2, {}, okNormal}, {2, 1, TFontStyle::fsBold, okNormal}, {3, 2, {}, okNormal}}},
      {"base style not used by a span stays",
       "a *b*",
       TFontStyle::fsItalic,
       {{0, 2, TFontStyle::fsItalic, okNormal}, {2, 1, TFontStyle::fsBold | TFontStyle::fsItalic, okNormal}}},
      {"raised", "x^^2^^", {}, {{0, 1, {}, okNormal}, {1, 1, {}, okRaised}}},
      {"no span: one run in the base", "plain", TFontStyle::fsUnderline, {{0, 5, TFontStyle::fsUnderline, okNormal}}},
      {"surrogate pair", "😀*b*", {}, {{0, 2, {}, okNormal}, {2, 1, TFontStyle::fsBold, okNormal}}},
      {"empty text", "", TFontStyle::fsBold, {}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMarkdownSpanParser P(C.Text, C.Base);
    P.Parse();
    EXPECT_EQ(P.GetStyleRuns(), C.Runs);
  }

  TMarkdownSpanParser P("*a _b* c_");
  P.Parse();
  EXPECT_EQ(P.GetUsedFontStyles(), TFontStyle::fsBold | TFontStyle::fsItalic);
  // Output positions count the filtered characters before the marker. In "a b c" bold covers 0 to
  // 3 and italic 2 to 5, and the stretches between neighbouring tokens are the three runs of the
  // first case above.
  std::vector<std::pair<bool, int32_t>> Got;
  for (const TMarkdownSpanToken& T : P.GetTokens()) Got.push_back({T.IsStart, T.OutputPosition});
  EXPECT_EQ(Got, (std::vector<std::pair<bool, int32_t>>{{true, 0}, {true, 2}, {false, 3}, {false, 5}}));
}

TEST(MarkdownSpanParser, SwitchOffKeepsMarkers) {
  TSwitchGuard Guard;
  int Calls = 0;
  bool Seen = true;
  MarkDownProperties().OnChange = [&](TMarkDownProperties&, bool Value) {
    ++Calls;
    Seen = Value;
  };
  MarkDownProperties().SetMarkDownFilteringEnabled(false);
  // Setting the value it already has is not reported, so the count stays at 1.
  MarkDownProperties().SetMarkDownFilteringEnabled(false);
  EXPECT_EQ(Calls, 1);
  EXPECT_FALSE(Seen);
  EXPECT_EQ(TMarkdownSpanParser::FilterText("a *b* c"), "a *b* c");
  MarkDownProperties().SetMarkDownFilteringEnabled(true);
  EXPECT_EQ(Calls, 2);
  EXPECT_EQ(TMarkdownSpanParser::FilterText("a *b* c"), "a b c");
}

TEST(MarkdownSpanParser, SwitchLoadsAndSaves) {
  TSwitchGuard Guard;
  TMarkDownProperties Props;  // any instance shares the program-wide value
  TFakeSection Section;
  EXPECT_FALSE(Props.LoadFrom(Section));  // absent: unchanged
  EXPECT_TRUE(Props.GetMarkDownFilteringEnabled());
  // Text that is not a boolean is refused like a missing value: LoadFrom returns false and the
  // switch keeps its state.
  Section.Values["MarkDownFilteringEnabled"] = "maybe";
  EXPECT_FALSE(Props.LoadFrom(Section));
  EXPECT_TRUE(Props.GetMarkDownFilteringEnabled());
  Section.Values["MarkDownFilteringEnabled"] = "False";
  EXPECT_TRUE(Props.LoadFrom(Section));
  EXPECT_FALSE(MarkDownProperties().GetMarkDownFilteringEnabled());
  // The section still holds "False" here, so the "True" read at the end can only come from SaveTo.
  Props.SetMarkDownFilteringEnabled(true);
  Props.SaveTo(Section);
  EXPECT_EQ(Section.Values["MarkDownFilteringEnabled"], "True");
}
