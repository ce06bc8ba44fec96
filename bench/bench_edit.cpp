// The editing commands on a large map: adding, deleting and moving a topic, each with its undo
// snapshot and the re-layout it brings about, and a map search by text.
#include <benchmark/benchmark.h>

#include "BenchMaps.h"

#include <string>
#include <vector>

#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSearch.h"
#include "model/filers/IWFilers.h"

namespace {

using namespace iw;

using iwbench::EnsureSheetAndFormat;

// A laid-out tree of Count topics, loaded like a document.
void BuildMap(TMindMap& Map, int Count) {
  iwbench::BuildTopicTree(Map, Count);
  Map.UpdateLayout();
}

// A topic in the middle of the tree with children of its own.
TMindMapNode* Inner(TMindMap& Map) {
  return Map.GetNode(Map.GetNodeCount() / 16);
}

void BM_AddChild(benchmark::State& State) {
  EnsureSheetAndFormat();
  TMindMap Map;
  BuildMap(Map, static_cast<int>(State.range(0)));
  TMindMapNode* Parent = Inner(Map);
  for (auto _ : State) {
    Map.Selection().SelectElement(Parent);
    Map.StructureCommands().AddChild();
    Map.UpdateLayout();
    // Every add starts from the same map.
    State.PauseTiming();
    Map.Undo();
    Map.UpdateLayout();
    Parent = Inner(Map);
    State.ResumeTiming();
  }
}

void BM_DeleteTopic(benchmark::State& State) {
  EnsureSheetAndFormat();
  TMindMap Map;
  BuildMap(Map, static_cast<int>(State.range(0)));
  TMindMapNode* Parent = Inner(Map);
  for (auto _ : State) {
    State.PauseTiming();
    Map.Selection().SelectElement(Map.NewNode(Parent, Parent->Position()));
    Map.UpdateLayout();
    State.ResumeTiming();
    Map.StructureCommands().DeleteSelection();
    Map.UpdateLayout();
  }
}

void BM_MoveTopic(benchmark::State& State) {
  EnsureSheetAndFormat();
  TMindMap Map;
  BuildMap(Map, static_cast<int>(State.range(0)));
  TMindMapNode* Parents[2] = {Inner(Map), Map.GetNode(Map.GetNodeCount() / 8)};
  TMindMapNode* Moved = Map.GetNode(Map.GetNodeCount() - 1);
  int Turn = 0;
  for (auto _ : State) {
    Map.StructureCommands().MoveNode(Moved, Parents[Turn++ % 2], 0);
    Map.UpdateLayout();
  }
}

void BM_SearchText(benchmark::State& State) {
  EnsureSheetAndFormat();
  TMindMap Map;
  BuildMap(Map, static_cast<int>(State.range(0)));
  TMindMapSearchData Data;
  Data.SetText("NUMBER 17");
  Data.Criteria = scText;
  Map.Search().SetSearchData(Data);
  for (auto _ : State) Map.Search().RunSearch();
  State.counters["hits"] = Map.Search().GetSearchResultCount();
}

BENCHMARK(BM_AddChild)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteTopic)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveTopic)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchText)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
