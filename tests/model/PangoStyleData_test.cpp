// Text style data measured with pango.
#include "model/styles/PangoStyleData.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ModelTestKit.h"
#include "TestFilers.h"
#include "TestKit.h"
#include "model/basics/TextWrappers.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/ModelServiceOwner.h"
#include "model/styles/TextPieces.h"

namespace iw {
namespace {

TEST(PangoStyleData, SizesFollowTheFont) {
  TPangoMindNodeStyleData Small;
  const TFloatPoint Line = Small.GetLineSize();
  EXPECT_GT(Line.Y, 8);
  EXPECT_EQ(Line.X, Line.Y);
  const TFloatPoint Word = Small.MeasureText("Hello world");
  EXPECT_GT(Word.X, 30);
  EXPECT_NEAR(Word.Y, Line.Y, 2);

  TPangoMindNodeStyleData Large;
  Large.BeginUpdate();
  Large.SetFontSize(20);
  Large.EndUpdate();
  EXPECT_GT(Large.MeasureText("Hello world").X, Word.X * 1.6);
  EXPECT_GT(Large.GetLineSize().Y, Line.Y * 1.6);

  TPangoMindNodeStyleData Bold;
  Bold.BeginUpdate();
  Bold.SetBold(true);
  Bold.EndUpdate();
  EXPECT_GE(Bold.MeasureText("Hello world").X, Word.X);

  // Each line break starts another line; an empty text is one line high.
  const TFloatPoint Two = Small.MeasureText("Hello\rworld");
  EXPECT_NEAR(Two.Y, 2 * Word.Y, 3);
  EXPECT_LT(Two.X, Word.X);
  EXPECT_NEAR(Small.MeasureText("").Y, Line.Y, 2);
}

// Measuring and painting shape a long text in the same pieces: bounded in lines and bytes, covering
// the text in order, stretches of a long line cut after a blank or at least between characters.
TEST(TextPieces, LongTextsAreCutIntoBoundedPiecesThatCoverThem) {
  std::string ManyLines;
  for (int I = 0; I < 100; ++I) ManyLines += "line " + std::to_string(I) + (I % 2 ? "\r\n" : "\n");
  std::string Accents;
  for (int I = 0; I < 10000; ++I) Accents += "\xC3\xA9";  // 20000 bytes of two-byte characters
  std::string Words;
  while (Words.size() < 20000) Words += "word ";
  struct TCase {
    const char* Name;
    std::string Text;
    size_t Pieces;
  } Cases[] = {
      {"short", "a\nb", 1},
      {"empty", "", 1},
      {"100 lines", ManyLines, 4},
      {"one long line of accents", Accents, 3},
      {"one long line of words", Words, 3},
      {"a long line between short ones", "top\n" + Accents + "\nbottom", 5},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::vector<TTextPiece> Pieces = SplitTextPieces(C.Text);
    ASSERT_EQ(Pieces.size(), C.Pieces);
    size_t At = 0;
    for (const TTextPiece& P : Pieces) {
      // Only separators lie between the pieces.
      for (size_t I = At; I < P.Start;) {
        const size_t Sep = TextSeparatorAt(C.Text, I);
        ASSERT_GT(Sep, 0u) << "at " << I;
        I += Sep;
      }
      const std::string_view Piece = std::string_view(C.Text).substr(P.Start, P.End - P.Start);
      EXPECT_LE(Piece.size(), TextPieceBytes);
      size_t Lines = 1;
      for (size_t I = 0; I < Piece.size(); ++I)
        if (const size_t Sep = TextSeparatorAt(Piece, I)) {
          ++Lines;
          I += Sep - 1;
        }
      EXPECT_LE(Lines, TextPieceLines);
      EXPECT_TRUE(g_utf8_validate(Piece.data(), static_cast<gssize>(Piece.size()), nullptr));
      if (!P.EndsLine && !Piece.empty() && C.Text.find(' ') != std::string::npos) EXPECT_EQ(Piece.back(), ' ');
      At = P.End;
    }
    EXPECT_EQ(At, C.Text.size());
    EXPECT_TRUE(Pieces.back().EndsLine);
  }
}

TEST(PangoStyleData, LongTextsMeasureAsTheirLines) {
  TPangoMindNodeStyleData Data;
  const double LineHeight = Data.MeasureText("x").Y;
  // Many lines of every separator, a wide one among them, blank ones and a break at the end: as
  // high as its lines and as wide as the widest.
  const std::string Wide = "the widest line of them all, by far";
  std::string Text;
  const char* Breaks[] = {"\r", "\n", "\r\n", "\xE2\x80\xA9"};
  for (int I = 0; I < 300; ++I)
    Text += (I == 150 ? Wide : I % 8 == 3 ? std::string() : "line " + std::to_string(I)) + Breaks[I % 4];
  const TFloatPoint Size = Data.MeasureText(Text);
  EXPECT_EQ(Size.X, Data.MeasureText(Wide).X);
  EXPECT_EQ(Size.Y, 301 * LineHeight);

  // One line wider than pango's units reach (some two million pixels) still measures its width.
  TPangoMindNodeStyleData Large;
  Large.BeginUpdate();
  Large.SetFontSize(200);
  Large.EndUpdate();
  const TFloatPoint Word = Large.MeasureText("word ");
  std::string Line;
  for (int I = 0; I < 4000; ++I) Line += "word ";
  ASSERT_GT(4000 * Word.X, 2.2e6);
  const TFloatPoint LineSize = Large.MeasureText(Line);
  EXPECT_NEAR(LineSize.X, 4000 * Word.X, 4000 * Word.X * 0.01);
  EXPECT_NEAR(LineSize.Y, Word.Y, 1);
}

TEST(PangoStyleData, PassiveCopiesReportNothing) {
  TPangoMindNodeStyleData Source;
  int Reports = 0;
  Source.OnChange = [&](TMindNodeStyleData&) { ++Reports; };
  Source.BeginUpdate();
  Source.SetFontSize(12);
  Source.SetItalic(true);
  Source.EndUpdate();
  EXPECT_EQ(Reports, 1);

  TPangoPassiveStyleData Passive;
  int PassiveReports = 0;
  Passive.OnChange = [&](TMindNodeStyleData&) { ++PassiveReports; };
  Passive.AssignWithStyles(Source, TFontStyle::fsBold, 14);
  EXPECT_EQ(PassiveReports, 0);
  EXPECT_TRUE(Passive.IsBold());
  EXPECT_FALSE(Passive.IsItalic());
  EXPECT_EQ(Passive.GetFontSize(), 14);
  EXPECT_GT(Passive.MeasureText("Hello").X, Source.MeasureText("Hello").X);
}

TEST(PangoStyleData, AStyleManagerMeasuringWithPango) {
  TStyleManager Manager(CreatePangoStyleData);
  EXPECT_NE(dynamic_cast<TPangoMindNodeStyleData*>(&Manager.GetCentralThemeData()), nullptr);
  EXPECT_GT(Manager.GetCentralThemeData().MeasureText("Theme").X, Manager.GetSubBranchData().MeasureText("Theme").X);
  EXPECT_EQ(Manager.GetCentralThemeData().GetDefaultBorderWidth(), 2.5);
}

// Restores the cache's default limits and leaves it empty for the next test.
struct TCacheGuard {
  TCacheGuard() { ClearTextMeasureCache(); }
  ~TCacheGuard() {
    SetTextMeasureCacheLimits(DefaultTextMeasureCacheEntries, DefaultTextMeasureCacheBytes);
    ClearTextMeasureCache();
  }
};

void SetFont(TMindNodeStyleData& Data, const char* Name, double Size, bool Bold, bool Italic) {
  Data.BeginUpdate();
  Data.SetFontName(Name);
  Data.SetFontSize(Size);
  Data.SetBold(Bold);
  Data.SetItalic(Italic);
  Data.EndUpdate();
}

TEST(PangoStyleData, CachedMeasuresEqualFreshOnes) {
  TCacheGuard Guard;
  const char* const Texts[] = {"Hello, world", "", "Two\rlines", "\xE6\x80\x9D\xE7\xBB\xB4\xE5\xAF\xBC\xE5\x9B\xBE",
                               "Wolf f"};
  TPangoPassiveStyleData Data;
  SetFont(Data, "DejaVu Sans", 12, false, false);
  for (const char* Text : Texts) {
    SCOPED_TRACE(Text);
    const TTextMeasureCacheStats Before = TextMeasureCacheStats();
    const TFloatPoint First = Data.MeasureText(Text);
    const TFloatPoint Second = Data.MeasureText(Text);
    EXPECT_EQ(TextMeasureCacheStats().Hits, Before.Hits + 1);
    EXPECT_EQ(Second, First);
    ClearTextMeasureCache();
    EXPECT_EQ(Data.MeasureText(Text), First);
    EXPECT_EQ(TextMeasureCacheStats().Misses, 1u);
  }
  // A text that differs in one character is another text.
  EXPECT_NE(Data.MeasureText("Hello, world!").X, Data.MeasureText("Hello, world").X);
}

TEST(PangoStyleData, ABatchMeasuresOnWorkersWhatEachTextMeasuresAlone) {
  TCacheGuard Guard;
  TPangoMindNodeStyleData Plain, Heading;
  SetFont(Plain, "DejaVu Sans", 10, false, false);
  SetFont(Heading, "DejaVu Serif", 14.5, true, true);
  // Line breaks, marks above capitals, italic overhang, a script of its own, and repeats.
  std::vector<std::string> Texts;
  for (int I = 0; I < 200; ++I) {
    Texts.push_back("Topic number " + std::to_string(I));
    Texts.push_back(I % 2 ? "\xC3\x89t\xC3\xA9 " + std::to_string(I) + "\rsecond line"
                          : "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 " + std::to_string(I));
  }
  Texts.push_back("Topic number 7");
  std::vector<TFloatPoint> Alone;
  for (size_t I = 0; I < Texts.size(); ++I) Alone.push_back((I % 3 ? Plain : Heading).MeasureText(Texts[I]));
  ClearTextMeasureCache();

  std::unique_ptr<TTextMeasureBatch> Batch = Plain.CreateMeasureBatch();
  ASSERT_NE(Batch, nullptr);
  // Until the workers run, the process's first batch too small to pay for starting them is left to
  // the calls that ask for its texts; the next one starts them.
  if (!TextMeasureWorkersStarted()) {
    for (const std::string& Text : Texts) Batch->Add(Plain, Text);
    Batch->Measure();
    if (!TextMeasureWorkersStarted()) {
      EXPECT_EQ(TextMeasureCacheStats().Entries, 0u) << "left to the calls that ask for them";
      for (const std::string& Text : Texts) Batch->Add(Plain, Text);
      Batch->Measure();
    }
    EXPECT_TRUE(TextMeasureWorkersStarted());
  }
  // The second batch runs on the workers the first one left, with the fonts they loaded.
  for (int Round = 0; Round < 2; ++Round) {
    SCOPED_TRACE(Round);
    ClearTextMeasureCache();
    for (size_t I = 0; I < Texts.size(); ++I) Batch->Add(I % 3 ? Plain : Heading, Texts[I]);
    Batch->Measure();
    const uint64_t Measured = TextMeasureCacheStats().Misses;
    EXPECT_EQ(Measured, Texts.size() - 1) << "the repeated text is measured once";
    for (size_t I = 0; I < Texts.size(); ++I) {
      SCOPED_TRACE(Texts[I]);
      EXPECT_EQ((I % 3 ? Plain : Heading).MeasureText(Texts[I]), Alone[I]);
    }
    EXPECT_EQ(TextMeasureCacheStats().Misses, Measured) << "every text was measured ahead";
  }

  // A few texts are left to the calls that ask for them.
  ClearTextMeasureCache();
  Batch->Add(Plain, "Only one");
  Batch->Measure();
  EXPECT_EQ(TextMeasureCacheStats().Entries, 0u);
}

// Wrapping from one shaped layout per paragraph breaks where measuring each candidate line does;
// a width taken from the shaped paragraph differs from the line's own measure by under a pixel
// (kerning across the break is the only difference).
TEST(PangoStyleData, ShapedParagraphsWrapAsLineMeasures) {
  TCacheGuard Guard;
  const char* const Texts[] = {
      "Review the quarterly roadmap, with the team and the customer feedback of Q3.",
      "1. Draft the launch plan for the next market analysis and summary",
      "- Wolf, AVAVA; Typography: office affinity fi fl ffi ... Tokyo LAV",
      "Prototype interview notes: risk goal sales 2024 decision question meeting open new next priority "
      "strategy milestone research design customer budget review idea plan",
      "\xE6\x80\x9D\xE7\xBB\xB4\xE5\xAF\xBC\xE5\x9B\xBE\xEF\xBC\x8C\xE4\xB8\xBB\xE9\xA2\x98 plan "
      "\xE8\xAE\xA1\xE5\x88\x92\xE3\x80\x82\xE4\xBC\x9A\xE8\xAE\xAE\xE8\xAE\xB0\xE5\xBD\x95\xEF\xBC\x9A"
      "\xE5\xB8\x82\xE5\x9C\xBA\xE5\x88\x86\xE6\x9E\x90",
      "Caf\xC3\xA9 na\xC3\xAFve e\xCC\x81t\xC3\xA9, \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D "
      "and more",
  };
  const struct {
    double Size;
    bool Bold, Italic;
  } Fonts[] = {{10, false, false}, {12, true, false}, {16, false, true}};
  for (const auto& F : Fonts) {
    TPangoPassiveStyleData Data;
    SetFont(Data, "DejaVu Sans", F.Size, F.Bold, F.Italic);
    for (const char* Text : Texts) {
      SCOPED_TRACE(Text);
      TTextParagraph Measured(Text), Shaped(Text);
      Measured.IsListItem = Shaped.IsListItem = ClassifyLine(Text) != TLineClass::lcText;
      Measured.OnMeasure = Shaped.OnMeasure = [&](std::string_view T) { return Data.MeasureText(T).X; };
      Shaped.OnShape = [&](std::string_view T) { return Data.ShapeText(T); };
      Measured.UpdateWidth();
      Shaped.UpdateWidth();
      EXPECT_EQ(Shaped.Width, Measured.Width);
      const int N = Measured.Words().GetWordCount();
      for (int First = 0; First < N; ++First)
        for (int Last = First; Last < N; ++Last)
          ASSERT_NEAR(Shaped.MeasureWords(First, Last), Measured.MeasureWords(First, Last), 1.0)
              << First << ".." << Last;
      for (double Width : {60.0, 120.0, 160.0, 250.0, 400.0})
        EXPECT_EQ(Shaped.Wrap(Width), Measured.Wrap(Width)) << Width;
    }
  }
  // Texts of more than one line, and right-to-left ones, are measured line by line.
  TPangoPassiveStyleData Data;
  EXPECT_EQ(Data.ShapeText("two\rlines"), nullptr);
  EXPECT_EQ(Data.ShapeText("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"), nullptr);
  EXPECT_NE(Data.ShapeText("one line"), nullptr);
}

TEST(PangoStyleData, ChangingTheFontMeasuresAgain) {
  TCacheGuard Guard;
  // One data object taken from font to font: size, weight, style and family each name another font,
  // whose measure is taken afresh and equals that of a new object with that font.
  const struct {
    const char* Name;
    double Size;
    bool Bold;
    bool Italic;
  } Fonts[] = {{"DejaVu Sans", 10, false, false},
               {"DejaVu Sans", 14, false, false},
               {"DejaVu Sans", 14, true, false},
               {"DejaVu Sans", 14, true, true},
               {"DejaVu Sans Mono", 14, true, true}};
  const char* const Text = "Mind map topic";
  TPangoPassiveStyleData Data;
  std::vector<TFloatPoint> Measures;
  for (const auto& F : Fonts) {
    SCOPED_TRACE(Measures.size());
    SetFont(Data, F.Name, F.Size, F.Bold, F.Italic);
    const uint64_t Misses = TextMeasureCacheStats().Misses;
    Measures.push_back(Data.MeasureText(Text));
    EXPECT_EQ(TextMeasureCacheStats().Misses, Misses + 1);
  }
  EXPECT_GT(Measures[1].X, Measures[0].X);
  ClearTextMeasureCache();
  for (size_t I = 0; I < std::size(Fonts); ++I) {
    SCOPED_TRACE(I);
    TPangoPassiveStyleData Fresh;
    SetFont(Fresh, Fonts[I].Name, Fonts[I].Size, Fonts[I].Bold, Fonts[I].Italic);
    EXPECT_EQ(Fresh.MeasureText(Text), Measures[I]);
  }

  // The scratch copy through which a topic with a font of its own measures: switching fonts back
  // and forth gives each font's own measure.
  TPangoPassiveStyleData Level;
  SetFont(Level, "DejaVu Sans", 10, false, false);
  TPangoPassiveStyleData Scratch;
  EXPECT_EQ(Scratch.AssignWithStyles(Level, TFontStyle::fsBold, 14).MeasureText(Text), Measures[2]);
  EXPECT_EQ(Scratch.AssignFrom(Level).MeasureText(Text), Measures[0]);
  EXPECT_EQ(Scratch.AssignWithStyles(Level, TFontStyle::fsBold | TFontStyle::fsItalic, 14).MeasureText(Text),
            Measures[3]);
}

TEST(PangoStyleData, CacheKeepsTheRecentlyUsedWithinItsLimits) {
  TCacheGuard Guard;
  TPangoPassiveStyleData Data;
  SetFont(Data, "DejaVu Sans", 10, false, false);
  SetTextMeasureCacheLimits(3, 1000);
  ClearTextMeasureCache();
  auto Misses = [] { return TextMeasureCacheStats().Misses; };
  Data.MeasureText("one");
  Data.MeasureText("two");
  Data.MeasureText("three");
  Data.MeasureText("one");   // now the most recent
  Data.MeasureText("four");  // drops "two"
  EXPECT_EQ(TextMeasureCacheStats().Entries, 3u);
  const uint64_t M = Misses();
  Data.MeasureText("one");
  Data.MeasureText("three");
  EXPECT_EQ(Misses(), M);
  Data.MeasureText("two");
  EXPECT_EQ(Misses(), M + 1);

  // The texts together stay within the byte limit; a longer text is measured but not kept.
  SetTextMeasureCacheLimits(100, 10);
  EXPECT_LE(TextMeasureCacheStats().TextBytes, 10u);
  ClearTextMeasureCache();
  const TFloatPoint Long = Data.MeasureText("eleven byte");
  EXPECT_EQ(TextMeasureCacheStats().Entries, 0u);
  EXPECT_EQ(Data.MeasureText("eleven byte"), Long);
  Data.MeasureText("abcdef");
  Data.MeasureText("ghij");
  EXPECT_EQ(TextMeasureCacheStats().TextBytes, 10u);
  Data.MeasureText("k");
  EXPECT_EQ(TextMeasureCacheStats().Entries, 2u);
  EXPECT_EQ(TextMeasureCacheStats().TextBytes, 5u);

  SetTextMeasureCacheLimits(0, 10);
  EXPECT_EQ(TextMeasureCacheStats().Entries, 0u);
  EXPECT_EQ(Data.MeasureText("k"), Data.MeasureText("k"));
}

// Texts come and go through the same few slots of the cache's index thousands of times: whatever
// the cache holds is still found, and what it dropped is measured anew.
TEST(PangoStyleData, TheCacheFindsWhatItKeepsThroughManyEvictions) {
  TCacheGuard Guard;
  TPangoPassiveStyleData Data;
  SetFont(Data, "DejaVu Sans", 10, false, false);
  auto Text = [](size_t I) { return "Topic " + std::to_string(I); };
  for (const size_t Limit : {1, 7, 100}) {
    SCOPED_TRACE(Limit);
    SetTextMeasureCacheLimits(Limit, size_t{1} << 20);
    ClearTextMeasureCache();
    for (size_t I = 0; I < 3000; ++I) {
      Data.MeasureText(Text(I));
      if (I % 211 != 0 || I + 1 < Limit) continue;
      const uint64_t Misses = TextMeasureCacheStats().Misses;
      // Oldest first, so that the order of use stays as it was.
      for (size_t J = I + 1 - Limit; J <= I; ++J) Data.MeasureText(Text(J));
      EXPECT_EQ(TextMeasureCacheStats().Misses, Misses) << "after " << I + 1 << " texts";
      EXPECT_EQ(TextMeasureCacheStats().Entries, Limit);
    }
    const uint64_t Misses = TextMeasureCacheStats().Misses;
    Data.MeasureText(Text(0));
    EXPECT_EQ(TextMeasureCacheStats().Misses, Misses + 1);
  }
}

// A cycle through more texts than the cache holds would miss every time; the room a map asks for
// keeps every text of the map, however many, and goes with the map.
TEST(PangoStyleData, TheTextsOfAMapAlwaysFitTheCache) {
  TCacheGuard Guard;
  TPangoPassiveStyleData Data;
  SetFont(Data, "DejaVu Sans", 10, false, false);
  SetTextMeasureCacheLimits(4, 1000);
  auto Cycle = [&Data](const std::vector<std::string>& Texts) {
    ClearTextMeasureCache();
    for (int Pass = 0; Pass < 3; ++Pass)
      for (const std::string& T : Texts) Data.MeasureText(T);
    return TextMeasureCacheStats().Misses;
  };
  auto Numbered = [](size_t Count) {
    std::vector<std::string> Texts;
    for (size_t I = 0; I < Count; ++I) Texts.push_back("Topic number " + std::to_string(I));
    return Texts;
  };
  // Requests of their own, on both sides of the limit.
  for (const size_t Count : {3, 4, 5, 40}) {
    SCOPED_TRACE(Count);
    const std::vector<std::string> Texts = Numbered(Count);
    std::ptrdiff_t Bytes = 0;
    for (const std::string& T : Texts) Bytes += static_cast<std::ptrdiff_t>(T.size());
    ChangeTextMeasureCacheDemand(static_cast<std::ptrdiff_t>(Count), Bytes);
    EXPECT_EQ(Cycle(Texts), Count) << "each text is measured once";
    ChangeTextMeasureCacheDemand(-static_cast<std::ptrdiff_t>(Count), -Bytes);
    Data.MeasureText("another");
    EXPECT_LE(TextMeasureCacheStats().Entries, 4u) << "the room goes with the request";
  }
  // A laid-out map asks for room for its topics' texts.
  const std::vector<std::string> Texts = Numbered(40);
  {
    iwtest::TTestStyles Styles;
    iwtest::TScopedTestFilers Filers;
    TMindMap Map;
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    for (size_t I = 1; I < Texts.size(); ++I) Map.NewNode(Map.GetCentralTheme(0), {0, 0})->SetText(Texts[I], tfPlain);
    Map.UpdateLayout();
    EXPECT_EQ(Cycle(Texts), Texts.size());
  }
  EXPECT_GT(Cycle(Texts), Texts.size()) << "the map is gone";
}

// The first layout of a map of several measure slices, on workers started ahead as the start-up
// starts them for a big document: the workers measure one slice while the topics of the slice
// before take their sizes. Every topic gets the size its text measures alone, the texts on both
// sides of a slice's border too.
TEST(PangoStyleData, ALayoutOfManyMeasureSlicesSizesEachTopicAsItsTextAlone) {
  TCacheGuard Guard;
  iwtest::TScopedTestFilers Filers;
  TModelServiceOwner Services(TModelServiceOwner::TOptions{.StyleDataFactory = CreatePangoStyleData});
  StartTextMeasureWorkers();
  TMindMap Map;
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  {
    TMapUpdate Update(Map);
    for (int I = 1; I < 9000; ++I)
      Map.NewNode(Map.GetCentralTheme(0), {0, 0})
          ->SetText(I % 500 == 0 || (I >= 8190 && I <= 8194) ? "Repeated text" : "Topic " + std::to_string(I), tfPlain);
  }
  Map.UpdateLayout();
  ASSERT_EQ(Map.GetNodeCount(), 9000);
  std::vector<TFloatPoint> Laid;
  for (int I = 0; I < Map.GetNodeCount(); ++I) Laid.push_back(Map.GetNode(I)->GetTextSize());
  ClearTextMeasureCache();
  for (int I = 0; I < Map.GetNodeCount(); ++I) {
    TMindMapNode& N = *Map.GetNode(I);
    ASSERT_NE(N.GetStyleData(), nullptr);
    TMindNodeStyleData& Data = *N.GetStyleData();  // the topics keep their style's font
    const TFloatPoint Alone = Data.MeasureText(N.GetPlainText()), Line = Data.GetLineSize();
    ASSERT_EQ(Laid[static_cast<size_t>(I)], (TFloatPoint{std::max(Alone.X, Line.X), std::max(Alone.Y, Line.Y)}))
        << N.GetText();
  }
}

// Measures kept in a file: a map that goes writes them, the next run (an empty cache) finds every
// text of the map there, sized as pango sizes it, and measures none; a file of another font
// environment finds nothing, and a scratch map of a few topics writes nothing.
TEST(PangoStyleData, AMapThatGoesKeepsItsMeasuresForTheNextRun) {
  TCacheGuard Guard;
  iwtest::TTempDir Dir;
  const std::string File = Dir.File("cache/TextMeasures");
  struct TStopKeeping {
    ~TStopKeeping() { KeepTextMeasuresIn({}, 0); }
  } Stop;
  iwtest::TScopedTestFilers Filers;
  TModelServiceOwner Services(TModelServiceOwner::TOptions{.StyleDataFactory = CreatePangoStyleData});
  // 3 000 topics are measured on the measuring threads, 300 by the layout one by one.
  auto Lay = [](const std::string& Prefix, int Count) {
    TMindMap Map;
    Map.InitNew(Prefix + " root", "", TNewMapContent::nmCentralTheme);
    {
      TMapUpdate Update(Map);
      for (int I = 1; I < Count; ++I)
        Map.NewNode(Map.GetCentralTheme(0), {0, 0})->SetText(Prefix + " topic " + std::to_string(I), tfPlain);
    }
    Map.UpdateLayout();
    std::vector<TFloatPoint> Sizes;
    for (int I = 0; I < Map.GetNodeCount(); ++I) Sizes.push_back(Map.GetNode(I)->GetTextSize());
    return Sizes;
  };
  auto NextRun = [&File](uint64_t Stamp) {
    ClearTextMeasureCache();
    KeepTextMeasuresIn(File, Stamp);
  };
  NextRun(7);
  const std::vector<TFloatPoint> Measured = Lay("Kept", 3000);
  ASSERT_TRUE(std::filesystem::exists(File));
  EXPECT_EQ(TextMeasureCacheStats().SavedHits, 0u);

  NextRun(7);
  std::filesystem::remove(File);  // the table read stays readable
  EXPECT_EQ(Lay("Kept", 3000), Measured);
  EXPECT_EQ(TextMeasureCacheStats().SavedHits, 3000u);
  Lay("Scratch", 10);
  EXPECT_FALSE(std::filesystem::exists(File)) << "nothing new measured, or a map of a few topics";

  NextRun(7);
  EXPECT_EQ(Lay("Kept", 300), std::vector<TFloatPoint>(Measured.begin(), Measured.begin() + 300));
  EXPECT_EQ(TextMeasureCacheStats().SavedHits, 0u) << "the file is gone";
  ASSERT_TRUE(std::filesystem::exists(File));
  NextRun(8);
  Lay("Kept", 300);
  EXPECT_EQ(TextMeasureCacheStats().SavedHits, 0u) << "another font environment";
}

}  // namespace
}  // namespace iw
