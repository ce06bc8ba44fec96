// Building, re-levelling and measuring maps of many topics; the cost per topic must not grow with
// the size of the map.
#include <benchmark/benchmark.h>

#include "BenchMaps.h"

#include <memory>
#include <string>
#include <vector>

#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/styles/IWStyleManager.h"

namespace {

using namespace iw;

// Each iteration frees a whole map; glibc would hand that memory back to the system every time and
// the next build would pay for faulting it in again, which swamps what is measured here.
using iwbench::EnsureSheet;

void BuildMap(TMindMap& Map, int Count) {
  iwbench::BuildTopicTree(Map, Count);
}

void BM_Build(benchmark::State& State) {
  EnsureSheet();
  const int Count = static_cast<int>(State.range(0));
  for (auto _ : State) {
    TMindMap Map;
    BuildMap(Map, Count);
    benchmark::DoNotOptimize(Map.GetNodeCount());
  }
  State.SetComplexityN(Count);
  State.counters["ns/topic"] = benchmark::Counter(
      static_cast<double>(Count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_RelevelAndMeasure(benchmark::State& State) {
  EnsureSheet();
  const int Count = static_cast<int>(State.range(0));
  TMindMap Map;
  BuildMap(Map, Count);
  Map.UpdateLayout();
  for (auto _ : State) {
    // Re-level: the sheet is applied to every branch again; measure: every topic is re-measured.
    Map.ApplyStyleSheet(Map.GetStyleSheet());
    Map.InvalidateAll();
    Map.UpdateLevels();
    Map.UpdateLayout();
    benchmark::DoNotOptimize(Map.GetNode(Count - 1)->GetSize());
  }
  State.SetComplexityN(Count);
  State.counters["ns/topic"] = benchmark::Counter(
      static_cast<double>(Count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_NumberedMeasure(benchmark::State& State) {
  EnsureSheet();
  const int Count = static_cast<int>(State.range(0));
  TMindMap Map;
  BuildMap(Map, Count);
  Map.SetAutoNumberingStyle(TAutoNumberingStyle::ansInside);
  for (auto _ : State) {
    Map.CentralThemesChanged();
    Map.UpdateLayout();
    benchmark::DoNotOptimize(Map.GetNode(Count - 1)->GetNumberingWidth());
  }
  State.SetComplexityN(Count);
}

}  // namespace

BENCHMARK(BM_Build)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RelevelAndMeasure)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumberedMeasure)->Arg(1000)->Arg(10000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
