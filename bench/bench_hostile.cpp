// Inputs that once took time or memory growing faster than their size: a document of many
// attributes, OPML of a deep chain, a topic of many lines, a text outline of blank lines. Each runs
// at two sizes, so that linear growth shows as a doubled time.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchMaps.h"
#include "exchange/NonNativeFilers.h"
#include "foundation/XMLFilers.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/styles/PangoStyleData.h"

namespace {

using namespace iw;

const bool PangoMeasuring = [] {
  SetStyleDataFactory(CreatePangoStyleData);
  return true;
}();

// The foreign formats with the style sheet their maps take.
void InstallFormats() {
  iwbench::EnsureSheet();
  InstallNativeFormat();
  InstallForeignFilers();
}

// Count attributes in elements as full as the reader takes them.
void BM_ReadManyAttributes(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  std::string Text = "<r>";
  for (int I = 0; I < Count; ++I) {
    if (I % MaxXMLAttributes == 0) Text += I == 0 ? "<e" : "/><e";
    Text += " a" + std::to_string(I) + "=\"v\"";
  }
  Text += "/></r>";
  for (auto _ : State) {
    TXMLDocument Doc;
    TXMLFiler::LoadFromString(Text, Doc);
    benchmark::DoNotOptimize(Doc.GetChildCount());
  }
  State.SetBytesProcessed(static_cast<int64_t>(State.iterations()) * static_cast<int64_t>(Text.size()));
}

// A chain of topics Depth deep written as OPML.
void BM_WriteDeepChainOpml(benchmark::State& State) {
  benchmark::DoNotOptimize(PangoMeasuring);
  InstallFormats();
  TMindMap Map;
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  TMindMapNode* Topic = Map.GetCentralTheme(0);
  for (int64_t I = 1; I < State.range(0); ++I) {
    Topic = Map.NewNode(Topic, {});
    Topic->SetText("t", tfPlain);
  }
  size_t Bytes = 0;
  for (auto _ : State) Bytes = Map.SaveToText(TMindMapFormatKind::mfkOpml).size();
  State.counters["bytes"] = static_cast<double>(Bytes);
}

// One topic text of Lines short lines, measured afresh each time.
void BM_MeasureManyLines(benchmark::State& State) {
  std::string Text;
  for (int64_t I = 0; I < State.range(0); ++I) Text += "line " + std::to_string(I) + "\r";
  TPangoMindNodeStyleData Data;
  for (auto _ : State) {
    ClearTextMeasureCache();
    benchmark::DoNotOptimize(Data.MeasureText(Text));
  }
}

// A text outline of nothing but line breaks.
void BM_ImportBlankLines(benchmark::State& State) {
  InstallFormats();
  const std::string Text(static_cast<size_t>(State.range(0)), '\n');
  for (auto _ : State) {
    TMindMap Map;
    Map.LoadFromText(Text, "", TFailureMode::fmRaise, TMindMapFormatKind::mfkText);
    benchmark::DoNotOptimize(Map.GetNodeCount());
  }
}

}  // namespace

BENCHMARK(BM_ReadManyAttributes)->Arg(250'000)->Arg(500'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDeepChainOpml)->Arg(10'000)->Arg(20'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasureManyLines)->Arg(20'000)->Arg(40'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportBlankLines)->Arg(500'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
