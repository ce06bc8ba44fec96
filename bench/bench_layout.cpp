// A full re-layout of maps of 1 000 to 20 000 topics, split into measuring the topics (pango's
// work on a first open) and placing them (the layouters); placing must stay linear in the number
// of topics. A plain pango loop over the same texts is the yardstick of measuring.
#include <benchmark/benchmark.h>

#include <pango/pangocairo.h>

#include <string>
#include <vector>

#include "BenchMaps.h"
#include "model/basics/LayoutOpts.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/layout/IWNodeLayouters.h"
#include "model/layout/NestedNodeLayouters.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/PangoStyleData.h"

namespace {

using namespace iw;

// Topics are measured by pango through the style manager, as in the program; the factory must be
// in place before the first map makes the style manager.
const bool PangoMeasuring = [] {
  SetStyleDataFactory(CreatePangoStyleData);
  return true;
}();

// A tree of Count topics (eight children each) whose central theme lays it out with Kind.
void BuildMap(TMindMap& Map, int Count, TLayoutMode Kind) {
  benchmark::DoNotOptimize(PangoMeasuring);
  iwbench::EnsureSheet();
  iwbench::BuildTopicTree(Map, Count);
  const TLayoutOptions Options(Kind);
  Map.GetCentralTheme(0)->SetLayout(Kind, &Options);
  Map.UpdateLayout();
}

void SetPerTopic(benchmark::State& State, int Count) {
  State.SetComplexityN(Count);
  State.counters["ns/topic"] = benchmark::Counter(
      static_cast<double>(Count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Placing: the driver over measured topics (kind: 1 free, 2 strict horizontal, 3 strict vertical,
// 4 list, 5 top-down, 6 linear, 7 radial, 8 matrix).
void BM_Place(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  TMindMap Map;
  BuildMap(Map, Count, static_cast<TLayoutMode>(State.range(1)));
  for (auto _ : State) {
    TNestedNodeLayouter::LayoutMap(Map);
    benchmark::DoNotOptimize(Map.GetNode(Count - 1)->Position());
  }
  SetPerTopic(State, Count);
}

// Measuring: every topic's text measured anew and its size computed, as on a first open (the
// measure cache emptied).
void BM_Measure(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  TMindMap Map;
  BuildMap(Map, Count, TLayoutMode::lmStrictHorizontal);
  for (auto _ : State) {
    State.PauseTiming();
    ClearTextMeasureCache();
    State.ResumeTiming();
    for (int I = 0; I < Count; ++I) {
      TMindMapNode* N = Map.GetNode(I);
      N->Invalidate(nfText);
      N->Validate();
      N->UpdateSize();
    }
    benchmark::DoNotOptimize(Map.GetNode(Count - 1)->GetSize());
  }
  SetPerTopic(State, Count);
  State.counters["measured"] = static_cast<double>(TextMeasureCacheStats().Misses);
}

// The whole re-layout as the map runs it: measuring, then placing.
void BM_Relayout(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  TMindMap Map;
  BuildMap(Map, Count, TLayoutMode::lmStrictHorizontal);
  for (auto _ : State) {
    State.PauseTiming();
    ClearTextMeasureCache();
    State.ResumeTiming();
    for (int I = 0; I < Count; ++I) Map.GetNode(I)->Invalidate(nfText);
    Map.InvalidateLayout();
    Map.UpdateLayout();
    benchmark::DoNotOptimize(Map.GetNode(Count - 1)->Position());
  }
  SetPerTopic(State, Count);
}

// Free placement of a pasted branch of 200 topics into a laid-out map of 2 000: each pasted topic
// searches its candidates against the topics near it.
void BM_PlacePasted(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0)), Pasted = 200;
  TMindMap Map;
  BuildMap(Map, Count, TLayoutMode::lmStrictHorizontal);
  const TLayoutOptions Free(TLayoutMode::lmFree);
  Map.GetCentralTheme(0)->SetLayout(TLayoutMode::lmFree, &Free);
  TMindMapNode* Target = Map.GetNode(Count / 2);
  std::vector<TMindMapNode*> Branch{Map.NewNode(Target, Target->Position())};
  for (int I = 1; I < Pasted; ++I) {
    TMindMapNode* N = Map.NewNode(Branch[static_cast<size_t>((I - 1) / 6)], Target->Position());
    N->SetText("Pasted topic " + std::to_string(I), tfPlain);
    Branch.push_back(N);
  }
  Map.UpdateLayout();
  for (auto _ : State) {
    State.PauseTiming();
    for (TMindMapNode* N : Branch) N->SetPosition(Target->Position());
    State.ResumeTiming();
    TIWNodeLayouter::PlaceSubtreeTopics(*Branch[0], TSubtreeRoot::srInclude);
    benchmark::DoNotOptimize(Branch.back()->Position());
  }
}

// The yardstick: the same texts, one PangoLayout each, in plain C.
void BM_PangoLoop(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  std::vector<std::string> Texts{"Root"};
  for (int I = 1; I < Count; ++I) Texts.push_back("Topic number " + std::to_string(I));
  PangoFontMap* FontMap = pango_cairo_font_map_new();
  PangoContext* Context = pango_font_map_create_context(FontMap);
  PangoFontDescription* Font = pango_font_description_from_string("Sans 10");
  for (auto _ : State) {
    int Width = 0, Height = 0;
    for (const std::string& Text : Texts) {
      PangoLayout* Layout = pango_layout_new(Context);
      pango_layout_set_font_description(Layout, Font);
      pango_layout_set_text(Layout, Text.data(), static_cast<int>(Text.size()));
      pango_layout_get_pixel_size(Layout, &Width, &Height);
      g_object_unref(Layout);
    }
    benchmark::DoNotOptimize(Width + Height);
  }
  pango_font_description_free(Font);
  g_object_unref(Context);
  g_object_unref(FontMap);
  SetPerTopic(State, Count);
}

}  // namespace

BENCHMARK(BM_Place)
    ->ArgsProduct({{1000, 5000, 20000}, {2, 3, 1, 4, 5, 6, 7, 8}})
    ->ArgNames({"topics", "kind"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlacePasted)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Measure)->Arg(1000)->Arg(10000)->Arg(20000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PangoLoop)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Relayout)->Arg(1000)->Arg(10000)->Arg(20000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
