// Measuring and word wrapping 10 000 topic texts of mixed length (single words, sentences,
// paragraphs with list items, Chinese) with pango, as the map does when it measures its topics and
// when the user drags a wrap-width handle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/basics/TextWrappers.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsWrap.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/PangoStyleData.h"

namespace {

using namespace iw;

constexpr int TextCount = 10000;

// A fixed sequence, so that every run measures the same texts.
class TRandom {
 public:
  int Below(int N) {
    FState ^= FState << 13;
    FState ^= FState >> 7;
    FState ^= FState << 17;
    return static_cast<int>(FState % static_cast<uint64_t>(N));
  }
  int Between(int Low, int High) { return Low + Below(High - Low + 1); }

 private:
  uint64_t FState = 0x9E3779B97F4A7C15ull;
};

const char* const Words[] = {
    "idea",      "plan",     "budget",   "review",    "market",   "launch",  "team",      "design",
    "research",  "customer", "feedback", "quarterly", "strategy", "roadmap", "milestone", "prototype",
    "interview", "analysis", "summary",  "priority",  "a",        "the",     "of",        "to",
    "and",       "with",     "for",      "new",       "next",     "open",    "question",  "decision",
    "meeting",   "notes",    "risk",     "goal",      "sales",    "2024",    "Q3",        "draft",
};
const char* const CjkWords[] = {
    "思维导图", "想法", "主题", "计划", "会议", "记录", "市场", "分析",
    "团队",     "目标", "风险", "客户", "反馈", "设计", "原型", "总结",
};
const char* const CjkPunctuation[] = {"，", "。", "：", "；", "、"};

template <size_t N>
const char* Pick(TRandom& R, const char* const (&List)[N]) {
  return List[R.Below(static_cast<int>(N))];
}

std::string Capitalized(std::string W) {
  if (!W.empty() && W[0] >= 'a' && W[0] <= 'z') W[0] = static_cast<char>(W[0] - 'a' + 'A');
  return W;
}

std::string Sentence(TRandom& R, int MinWords, int MaxWords) {
  const int N = R.Between(MinWords, MaxWords);
  std::string S = Capitalized(Pick(R, Words));
  for (int I = 1; I < N; ++I) {
    S += R.Below(8) == 0 ? ", " : " ";
    S += Pick(R, Words);
  }
  return S + ".";
}

std::string CjkText(TRandom& R) {
  std::string S;
  const int Clauses = R.Between(1, 4);
  for (int C = 0; C < Clauses; ++C) {
    const int N = R.Between(2, 5);
    for (int I = 0; I < N; ++I) {
      S += Pick(R, CjkWords);
      if (R.Below(6) == 0) S += std::string(" ") + Pick(R, Words) + " ";
    }
    S += Pick(R, CjkPunctuation);
  }
  return S;
}

// Paragraphs separated by blank lines; some hold a bulleted or numbered list.
std::string Paragraphs(TRandom& R) {
  std::string S;
  const int Count = R.Between(1, 3);
  for (int P = 0; P < Count; ++P) {
    if (P > 0) S += "\r\r";
    S += Sentence(R, 4, 14);
    if (R.Below(2) == 0) {
      const bool Numbered = R.Below(2) == 0;
      const int Items = R.Between(2, 5);
      for (int I = 0; I < Items; ++I) {
        S += Numbered ? "\r" + std::to_string(I + 1) + ". " : std::string("\r- ");
        S += Sentence(R, 2, 10);
        // A continued item: a text line that belongs to the item above.
        if (R.Below(4) == 0) S += "\r" + Sentence(R, 3, 8);
      }
    } else {
      S += " " + Sentence(R, 8, 30);
    }
  }
  return S;
}

// 35 % single words, 30 % sentences, 10 % long sentences, 15 % paragraphs, 10 % Chinese.
const std::vector<std::string>& TopicTexts() {
  static const std::vector<std::string> Texts = [] {
    TRandom R;
    std::vector<std::string> T;
    T.reserve(TextCount);
    for (int I = 0; I < TextCount; ++I) {
      const int Kind = R.Below(100);
      if (Kind < 35)
        T.push_back(Capitalized(Pick(R, Words)));
      else if (Kind < 65)
        T.push_back(Sentence(R, 3, 12));
      else if (Kind < 75)
        T.push_back(Sentence(R, 20, 60));
      else if (Kind < 90)
        T.push_back(Paragraphs(R));
      else
        T.push_back(CjkText(R));
    }
    return T;
  }();
  return Texts;
}

// The fonts of a central theme, main topics and sub-branches.
struct TFonts {
  TPangoPassiveStyleData Data[3];
  TFonts() {
    const struct {
      double Size;
      bool Bold;
    } Kinds[] = {{16, true}, {12, true}, {10, false}};
    for (int I = 0; I < 3; ++I) {
      Data[I].BeginUpdate();
      Data[I].SetFontName("DejaVu Sans");
      Data[I].SetFontSize(Kinds[I].Size);
      Data[I].SetBold(Kinds[I].Bold);
      Data[I].EndUpdate();
    }
  }
  TPangoPassiveStyleData& For(size_t Index) { return Data[Index % 10 == 0 ? 0 : Index % 10 < 4 ? 1 : 2]; }
};

// The measure cache: 0 off (every text measured by pango), 1 emptied before each pass (the first
// pass over the texts), 2 kept between passes and filled by a pass before timing starts (measuring
// the same texts again). Reports the share of measures the cache answered in the last pass.
template <class TPass>
void RunPasses(benchmark::State& State, int64_t Mode, TPass&& Pass, int Texts = TextCount) {
  const bool On = Mode != 0;
  SetTextMeasureCacheLimits(On ? DefaultTextMeasureCacheEntries : 0, On ? DefaultTextMeasureCacheBytes : 0);
  ClearTextMeasureCache();
  if (Mode == 2) Pass();
  TTextMeasureCacheStats Before;
  for (auto _ : State) {
    if (Mode == 1) {
      State.PauseTiming();
      ClearTextMeasureCache();
      State.ResumeTiming();
    }
    Before = TextMeasureCacheStats();
    Pass();
  }
  const TTextMeasureCacheStats After = TextMeasureCacheStats();
  const double Hits = static_cast<double>(After.Hits - Before.Hits);
  const double Misses = static_cast<double>(After.Misses - Before.Misses);
  if (Hits + Misses > 0) State.counters["hits%"] = 100 * Hits / (Hits + Misses);
  State.counters["time/text"] = benchmark::Counter(
      static_cast<double>(Texts), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  SetTextMeasureCacheLimits(DefaultTextMeasureCacheEntries, DefaultTextMeasureCacheBytes);
}

// Every text measured once, as a full re-measure of a map of 10 000 topics does.
void BM_MeasureTexts(benchmark::State& State) {
  const std::vector<std::string>& Texts = TopicTexts();
  TFonts Fonts;
  RunPasses(State, State.range(0), [&] {
    double Sum = 0;
    for (size_t I = 0; I < Texts.size(); ++I) Sum += Fonts.For(I).MeasureText(Texts[I]).X;
    benchmark::DoNotOptimize(Sum);
  });
}

// The wrap path of a topic: split into paragraphs, shape each paragraph once on one line, take its
// width and each of its words' (the natural and the smallest wrap width) from the advances, then
// break the paragraphs at a width.
void BM_WrapTexts(benchmark::State& State) {
  const std::vector<std::string>& Texts = TopicTexts();
  const double WrapWidth = static_cast<double>(State.range(0));
  TFonts Fonts;
  RunPasses(State, State.range(1), [&] {
    size_t Length = 0;
    for (size_t I = 0; I < Texts.size(); ++I) {
      TPangoPassiveStyleData& Data = Fonts.For(I);
      TTextParagraphs Paragraphs;
      SplitParagraphs(Texts[I], Paragraphs);
      int Smallest = 0;
      for (auto& P : Paragraphs) {
        P->OnMeasure = [&Data](std::string_view Text) { return Data.MeasureText(Text).X; };
        P->OnShape = [&Data](std::string_view Text) { return Data.ShapeText(Text); };
        P->UpdateWidth();
        const TParagraphWordScanner& W = P->Words();
        for (int K = 0; K < W.GetWordCount(); ++K)
          Smallest = std::max(Smallest, static_cast<int>(P->MeasureWords(K, K)));
        Length += P->Wrap(WrapWidth).size();
      }
      benchmark::DoNotOptimize(Smallest);
    }
    benchmark::DoNotOptimize(Length);
  });
}

// Dragging a wrap-width handle: the 100 longest texts, each split and measured once and then broken
// at 36 widths from 120 to 400 pixels, as one topic's wrap state does while its handle moves.
void BM_DragWrapWidth(benchmark::State& State) {
  std::vector<std::string> Longest = TopicTexts();
  std::partial_sort(Longest.begin(), Longest.begin() + 100, Longest.end(),
                    [](const std::string& A, const std::string& B) { return A.size() > B.size(); });
  Longest.resize(100);
  TFonts Fonts;
  RunPasses(
      State, State.range(0),
      [&] {
        size_t Length = 0;
        for (size_t I = 0; I < Longest.size(); ++I) {
          TPangoPassiveStyleData& Data = Fonts.For(I);
          TTextParagraphs Paragraphs;
          SplitParagraphs(Longest[I], Paragraphs);
          for (auto& P : Paragraphs) {
            P->OnMeasure = [&Data](std::string_view Text) { return Data.MeasureText(Text).X; };
            P->OnShape = [&Data](std::string_view Text) { return Data.ShapeText(Text); };
            P->UpdateWidth();
          }
          for (int Width = 120; Width < 400; Width += 8)
            for (auto& P : Paragraphs) Length += P->Wrap(Width).size();
        }
        benchmark::DoNotOptimize(Length);
      },
      100);
}

// The topics' own word-wrap state on a map of 10 000 topics measured through the style manager:
// each pass moves every topic's wrap width to the other of two widths, so the texts are re-broken
// and written back.
void BM_WrapTopics(benchmark::State& State) {
  static const bool Installed = [] {
    SetStyleDataFactory(CreatePangoStyleData);
    return true;
  }();
  benchmark::DoNotOptimize(Installed);
  TStyleManager& Manager = StyleManager();
  if (Manager.GetStyleSheetCount() == 0) {
    Manager.AddColorScheme(std::make_unique<TSimpleColorScheme>("bench.scheme", 0xE0E0E0, 0x404040));
    Manager.AddStyleSheet(std::make_unique<TStyleSheet>("bench.sheet", "bench.scheme", sbsRoundRect, penCable));
  }
  const std::vector<std::string>& Texts = TopicTexts();
  TMindMap Map;
  std::vector<TMindMapNode*> Nodes;
  {
    TMapUpdate Update(Map);
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    TMindMapNode* Root = Map.GetCentralTheme(0);
    for (int I = 0; I < TextCount; ++I) {
      TMindMapNode* Parent = I < 100 ? Root : Nodes[static_cast<size_t>(I % 100)];
      TMindMapNode* N = Map.NewNode(Parent, {double(I % 100) * 150, double(I / 100) * 40});
      N->SetText(Texts[static_cast<size_t>(I)], tfPlain);
      Nodes.push_back(N);
    }
  }
  Map.UpdateLayout();
  int Turn = 0;
  RunPasses(State, State.range(0), [&] {
    const int Width = Turn++ % 2 == 0 ? 160 : 260;
    for (TMindMapNode* N : Nodes) {
      N->CreateWordWrapState().SetWrapWidth(Width);
      N->FreeWordWrapState();
    }
  });
}

}  // namespace

BENCHMARK(BM_MeasureTexts)->ArgName("cache")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WrapTexts)
    ->ArgNames({"width", "cache"})
    ->ArgsProduct({{160, 400}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragWrapWidth)->ArgName("cache")->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WrapTopics)->ArgName("cache")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
