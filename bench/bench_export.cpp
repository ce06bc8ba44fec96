// Exports of a laid-out map to PDF, SVG and PNG files, from 2 500 to 10 000 topics: the time should
// grow linearly with the topics. The file size of each run is reported as a counter.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchMaps.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "render/IwMindMapPainter.h"

namespace {

using namespace iw;

std::unique_ptr<TMindMap> MakeMap(int Count) {
  iwbench::EnsureSheet();
  auto Map = std::make_unique<TMindMap>();
  iwbench::BuildTopicTree(*Map, Count);
  iwbench::LayOutTree(*Map);
  Map->UpdateLayout();
  return Map;
}

// Ext names the format; PNG pictures are made at a tenth of the map's size, which keeps the
// tallest map (about 240 000 units) within the picture limit.
void Export(benchmark::State& State, const char* Ext) {
  const int Count = static_cast<int>(State.range(0));
  const std::unique_ptr<TMindMap> Map = MakeMap(Count);
  const std::string File = (std::filesystem::temp_directory_path() / ("bench-export." + std::string(Ext))).string();
  for (auto _ : State) TMindMapPainter::ExportToFile(*Map, TMindMapPaintSelection::TScope::psAll, 0.1, File);
  State.counters["bytes"] = static_cast<double>(std::filesystem::file_size(File));
  State.SetComplexityN(Count);
  std::filesystem::remove(File);
}

void BM_ExportPdf(benchmark::State& State) {
  Export(State, "pdf");
}
void BM_ExportSvg(benchmark::State& State) {
  Export(State, "svg");
}
void BM_ExportPng(benchmark::State& State) {
  Export(State, "png");
}

BENCHMARK(BM_ExportPdf)
    ->RangeMultiplier(2)
    ->Range(2500, 10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportSvg)
    ->RangeMultiplier(2)
    ->Range(2500, 10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportPng)
    ->RangeMultiplier(2)
    ->Range(2500, 10000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
