// The recovery file of a large map: what one write costs the main thread (the map serialised in the
// native format and handed to the store's thread), what the store's thread then spends (encoding,
// writing, flushing to disk), and what a keystroke edit costs with the recovery delay restarted by
// it against the same edit without.
#include <benchmark/benchmark.h>

#include "BenchMaps.h"

#include <unistd.h>
#include <filesystem>
#include <string>

#include "foundation/Timers.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/filers/IWFilers.h"
#include "storage/RecoveryFiles.h"

namespace {

using namespace iw;

// A folder of the benchmark's own, removed at the end.
struct TBenchFolder {
  TBenchFolder() : Path(std::filesystem::temp_directory_path() / ("bench-recovery-" + std::to_string(getpid()))) {}
  ~TBenchFolder() {
    std::error_code Error;
    std::filesystem::remove_all(Path, Error);
  }
  std::filesystem::path Path;
};

// The main thread's part of one write: serialising the map and queueing the text. The store's
// thread runs meanwhile, as in the program; its work is waited for outside the timing.
void BM_RecoveryWriteMainThread(benchmark::State& State) {
  iwbench::EnsureSheetAndFormat();
  TMindMap Map;
  iwbench::BuildTopicTree(Map, static_cast<int>(State.range(0)));
  TBenchFolder Folder;
  TRecoveryStore Store(Folder.Path.string());
  size_t Bytes = 0;
  for (auto _ : State) {
    std::string Text = Map.SaveToText(TMindMapFormatKind::mfkNative);
    Bytes = Text.size();
    Store.Write("/maps/Large.iwdx", std::move(Text));
    State.PauseTiming();
    Store.Flush();
    State.ResumeTiming();
  }
  State.counters["map_bytes"] = static_cast<double>(Bytes);
}

// The store's thread's part: encoding, the atomic write and its flush to disk.
void BM_RecoveryWriteOnWorker(benchmark::State& State) {
  iwbench::EnsureSheetAndFormat();
  TMindMap Map;
  iwbench::BuildTopicTree(Map, static_cast<int>(State.range(0)));
  const std::string Text = Map.SaveToText(TMindMapFormatKind::mfkNative);
  TBenchFolder Folder;
  TRecoveryStore Store(Folder.Path.string());
  for (auto _ : State) {
    Store.Write("/maps/Large.iwdx", Text);
    Store.Flush();
  }
}

// A keystroke's edit of a topic's text in the large map, laid out again; with range(1) set, each
// edit also restarts the recovery delay as the keeper does at every change (a look at the content
// revision and a retriggered pooled timer that never fires within the run).
void BM_KeystrokeEdit(benchmark::State& State) {
  iwbench::EnsureSheetAndFormat();
  TMindMap Map;
  iwbench::BuildTopicTree(Map, static_cast<int>(State.range(0)));
  Map.UpdateLayout();
  const bool Armed = State.range(1) != 0;
  TOneShotTimer Delay;
  Delay.SetInterval(3600 * 1000);
  uint64_t Revision = 0;
  TMindMapNode* Topic = Map.GetNode(Map.GetNodeCount() / 2);
  std::string Text = Topic->GetText();
  for (auto _ : State) {
    Text.push_back(static_cast<char>('a' + Text.size() % 26));
    Topic->SetText(Text, tfPlain);
    Map.SetModified(true);
    Map.UpdateLayout();
    if (Armed && Map.ContentRevision() != Revision) {
      Revision = Map.ContentRevision();
      Delay.SetEnabled(true);
    }
    if (Text.size() > 200) Text.resize(20);
  }
  State.SetLabel(Armed ? "recovery delay restarted" : "baseline");
}

BENCHMARK(BM_RecoveryWriteMainThread)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecoveryWriteOnWorker)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeEdit)->Args({20000, 0})->Args({20000, 1})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
