// The undo cycle on large maps: taking a whole-document snapshot, restoring one (read into a fresh
// document and swapped in), and the memory a full undo stack holds. Snapshots are native map XML.
#include <benchmark/benchmark.h>

#include "BenchMaps.h"

#include <memory>
#include <string>
#include <vector>

#include "foundation/IWUndoManagers.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/filers/IWFilers.h"
#include "model/styles/IWStyleManager.h"

namespace {

using namespace iw;

using iwbench::EnsureSheetAndFormat;

// A laid-out tree of Count topics.
void BuildMap(TMindMap& Map, int Count) {
  iwbench::BuildTopicTree(Map, Count);
  Map.UpdateLayout();
}

void SetCounters(benchmark::State& State, int Count) {
  State.counters["topics"] = Count;
  State.counters["ns/topic"] = benchmark::Counter(
      static_cast<double>(Count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TakeSnapshot(benchmark::State& State) {
  EnsureSheetAndFormat();
  const int Count = static_cast<int>(State.range(0));
  TMindMap Map;
  BuildMap(Map, Count);
  size_t Bytes = 0;
  for (auto _ : State) {
    std::shared_ptr<TIWUndoState> Pending = Map.BeginUndoableOperation("Move");
    Bytes = Pending->Snapshot.size();
    benchmark::DoNotOptimize(Pending.get());
  }
  SetCounters(State, Count);
  State.counters["snapshot bytes"] = static_cast<double>(Bytes);
}

void BM_RestoreSnapshot(benchmark::State& State) {
  EnsureSheetAndFormat();
  const int Count = static_cast<int>(State.range(0));
  TMindMap Map;
  BuildMap(Map, Count);
  for (auto _ : State) {
    State.PauseTiming();
    std::shared_ptr<TIWUndoState> Pending = Map.BeginUndoableOperation("Move");
    State.ResumeTiming();
    Map.CancelUndoableOperation(Pending);
  }
  if (Map.GetNodeCount() != Count) State.SkipWithError("the restored map lost topics");
  SetCounters(State, Count);
}

// One step of the cycle as the user sees it: an undo and a redo, each writing the current document
// and restoring the other one.
void BM_UndoRedo(benchmark::State& State) {
  EnsureSheetAndFormat();
  const int Count = static_cast<int>(State.range(0));
  TMindMap Map;
  BuildMap(Map, Count);
  Map.PushUndo("Change Title");
  Map.SetTitle("Changed");
  for (auto _ : State) {
    Map.Undo();
    Map.Redo();
  }
  SetCounters(State, Count);
}

// The heap a full stack of 100 states holds, measured once.
void BM_FullUndoStackMemory(benchmark::State& State) {
  EnsureSheetAndFormat();
  const int Count = static_cast<int>(State.range(0));
  TMindMap Map;
  BuildMap(Map, Count);
  const int Limit = Map.GetUndoManager().Limit();
  size_t Held = 0;
  for (auto _ : State) {
    Map.ResetHistory("");
    malloc_trim(0);
    const size_t Before = mallinfo2().uordblks;
    for (int I = 0; I <= Limit; ++I) Map.PushUndo("Step");
    Held = mallinfo2().uordblks - Before;
  }
  State.counters["states"] = Map.GetUndoCount();
  State.counters["MiB"] = static_cast<double>(Held) / (1024.0 * 1024.0);
  State.counters["bytes/state"] = static_cast<double>(Held) / Map.GetUndoCount();
  State.counters["topics"] = Count;
}

BENCHMARK(BM_TakeSnapshot)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreSnapshot)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRedo)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullUndoStackMemory)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
