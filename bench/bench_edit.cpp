// The editing commands on a large map: adding, deleting and moving a topic, each with its undo
// snapshot and the re-layout it brings about, and a map search by text. The view benchmarks time
// what the user waits for: the command or the undo, the layout and the repaint of a large window,
// at sizes on both sides of the text measure cache's default size and up to 100 000 topics.
#include <benchmark/benchmark.h>

#include "BenchMaps.h"

#include <chrono>
#include <string>
#include <vector>

#include "editor/IWMindMapViewer.h"
#include "foundation/CairoContext.h"
#include "foundation/CairoSurfaces.h"
#include "foundation/Timers.h"
#include "model/basics/LayoutOpts.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsContentCommands.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSearch.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/filers/IWFilers.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/PangoStyleData.h"
#include "platform/MainLoop.h"

namespace {

using namespace iw;

using iwbench::EnsureSheetAndFormat;

// Topics are measured by pango, as in the program; the factory must be in place before the first
// map makes the style manager.
const bool PangoMeasuring = [] {
  SetStyleDataFactory(CreatePangoStyleData);
  return true;
}();

// A laid-out tree of Count topics, loaded like a document.
void BuildMap(TMindMap& Map, int Count) {
  benchmark::DoNotOptimize(PangoMeasuring);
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

// Where an edit's time goes: the command (with its undo step), the layout and the paint.
struct TPhases {
  using TClock = std::chrono::steady_clock;
  TClock::duration Command{}, Layout{}, Paint{};
  template <class F>
  void Time(TClock::duration& Into, F&& Work) {
    const TClock::time_point Start = TClock::now();
    Work();
    Into += TClock::now() - Start;
  }
  void SetCounters(benchmark::State& State) const {
    auto Ms = [&State](TClock::duration D) {
      return std::chrono::duration<double, std::milli>(D).count() / double(State.iterations());
    };
    State.counters["command ms"] = Ms(Command);
    State.counters["layout ms"] = Ms(Layout);
    State.counters["paint ms"] = Ms(Paint);
  }
};

// A map of Count topics laid out by the program as a tree, shown in a window of a large screen.
struct TEditView {
  explicit TEditView(int Count) {
    RestartTimerPool(TTimerPoolClock::tpcManual);
    InstallNativeFormat();
    EnsureSheetAndFormat();
    Viewer.ScrollWindow().Resize(1600, 1000);
    TMindMap& Map = Viewer.MindMap();
    benchmark::DoNotOptimize(PangoMeasuring);
    iwbench::BuildTopicTree(Map, Count);
    const TLayoutOptions Horizontal(TLayoutMode::lmStrictHorizontal);
    Map.GetCentralTheme(0)->SetLayout(TLayoutMode::lmStrictHorizontal, &Horizontal);
    Map.UpdateLayout();
    Viewer.MindMap().ResetHistory("");
    Viewer.CenterOnMapPoint(Inner(Viewer.MindMap())->Position(), TScrollMotion::smJump);
    Repaint();
    // The program has been idle once before the user's first action.
    ProcessPendingCalls();
  }
  void Repaint() {
    Viewer.MindMap().UpdateLayout();
    Viewer.Invalidate();
    Viewer.Buffer().Refresh(Context);
  }
  // Repaint, adding the time of the layout and of the paint to the phases.
  void Repaint(TPhases& Phases) {
    Phases.Time(Phases.Layout, [this] { Viewer.MindMap().UpdateLayout(); });
    Phases.Time(Phases.Paint, [this] {
      Viewer.Invalidate();
      Viewer.Buffer().Refresh(Context);
    });
  }
  TMindMapViewer Viewer;
  TImageSurface Surface = TImageSurface::Create(CAIRO_FORMAT_RGB24, 1600, 1000);
  TCairoContext Context{Surface};
};

void SetSizeCounters(benchmark::State& State, const TMindMap& Map) {
  State.counters["topics"] = Map.GetNodeCount();
  const TTextMeasureCacheStats Stats = TextMeasureCacheStats();
  State.counters["measure hits %"] =
      Stats.Hits + Stats.Misses ? 100.0 * double(Stats.Hits) / double(Stats.Hits + Stats.Misses) : 100.0;
}

// Add Topic under an inner topic until the window shows it; the add is undone between iterations,
// and the program is idle for a moment between the user's actions.
void BM_AddChildRepainted(benchmark::State& State) {
  TEditView V(static_cast<int>(State.range(0)));
  TMindMap& Map = V.Viewer.MindMap();
  TPhases Phases;
  for (auto _ : State) {
    Phases.Time(Phases.Command, [&Map] {
      Map.Selection().SelectElement(Inner(Map));
      Map.StructureCommands().AddChild();
    });
    V.Repaint(Phases);
    State.PauseTiming();
    ProcessPendingCalls();
    Map.Undo();
    V.Repaint();
    ProcessPendingCalls();
    State.ResumeTiming();
  }
  SetSizeCounters(State, Map);
  Phases.SetCounters(State);
}

// Undo of a new topic until the window shows the map as it was; each iteration adds its own.
void BM_UndoRepainted(benchmark::State& State) {
  TEditView V(static_cast<int>(State.range(0)));
  TMindMap& Map = V.Viewer.MindMap();
  ClearTextMeasureCache();
  TPhases Phases;
  for (auto _ : State) {
    State.PauseTiming();
    Map.Selection().SelectElement(Inner(Map));
    Map.StructureCommands().AddChild();
    V.Repaint();
    ProcessPendingCalls();
    State.ResumeTiming();
    Phases.Time(Phases.Command, [&Map] { Map.Undo(); });
    V.Repaint(Phases);
  }
  SetSizeCounters(State, Map);
  Phases.SetCounters(State);
}

// An edit run over and over on the same view, each run timed in its shares; Prepare (untimed) sets
// the map up for the next run. The program is idle for a moment between the user's actions.
template <class TPrepare, class TEdit>
void RunRepaintedEdit(benchmark::State& State, TEditView& V, TPrepare&& Prepare, TEdit&& Edit) {
  TMindMap& Map = V.Viewer.MindMap();
  TPhases Phases;
  int Turn = 0;
  for (auto _ : State) {
    State.PauseTiming();
    Prepare(Turn);
    V.Repaint();
    ProcessPendingCalls();
    State.ResumeTiming();
    Phases.Time(Phases.Command, [&] { Edit(Turn); });
    V.Repaint(Phases);
    ++Turn;
  }
  SetSizeCounters(State, Map);
  Phases.SetCounters(State);
}

// Delete a leaf under an inner topic; each iteration adds its own first.
void BM_DeleteRepainted(benchmark::State& State) {
  TEditView V(static_cast<int>(State.range(0)));
  TMindMap& Map = V.Viewer.MindMap();
  RunRepaintedEdit(
      State, V,
      [&Map](int) {
        TMindMapNode* Parent = Inner(Map);
        Map.Selection().SelectElement(Map.NewNode(Parent, Parent->Position()));
      },
      [&Map](int) { Map.StructureCommands().DeleteSelection(); });
}

// Move a leaf to the other of two inner topics, back and forth.
void BM_MoveRepainted(benchmark::State& State) {
  TEditView V(static_cast<int>(State.range(0)));
  TMindMap& Map = V.Viewer.MindMap();
  TMindMapNode* Parents[2] = {Inner(Map), Map.GetNode(Map.GetNodeCount() / 8)};
  TMindMapNode* Moved = Map.GetNode(Map.GetNodeCount() - 1);
  RunRepaintedEdit(
      State, V, [](int) {}, [&](int Turn) { Map.StructureCommands().MoveNode(Moved, Parents[Turn % 2], 0); });
}

// Rename an inner topic to a longer text and back to a shorter one.
void BM_RenameRepainted(benchmark::State& State) {
  TEditView V(static_cast<int>(State.range(0)));
  TMindMap& Map = V.Viewer.MindMap();
  TMindMapNode* Renamed = Inner(Map);
  RunRepaintedEdit(
      State, V, [](int) {},
      [&](int Turn) {
        Map.ContentCommands().SetNodeText(Renamed, Turn % 2 ? "Short" : "A much longer text for the renamed topic",
                                          tfPlain);
      });
}

// Rename the topic the user has just clicked, another one each time: the text written while the
// program was idle names the topic selected before, and the clicked topic has no GUID yet.
void BM_RenameClickedTopicRepainted(benchmark::State& State) {
  TEditView V(static_cast<int>(State.range(0)));
  TMindMap& Map = V.Viewer.MindMap();
  TPhases Phases;
  int Turn = 0;
  for (auto _ : State) {
    State.PauseTiming();
    V.Repaint();
    ProcessPendingCalls();
    TMindMapNode* Clicked = Map.GetNode((Map.GetNodeCount() / 16 + Turn) % Map.GetNodeCount());
    Map.Selection().SelectElement(Clicked);
    State.ResumeTiming();
    Phases.Time(Phases.Command,
                [&] { Map.ContentCommands().SetNodeText(Clicked, "Renamed " + std::to_string(Turn), tfPlain); });
    V.Repaint(Phases);
    ++Turn;
  }
  SetSizeCounters(State, Map);
  Phases.SetCounters(State);
}

// Collapse an inner topic and expand it again.
void BM_CollapseRepainted(benchmark::State& State) {
  TEditView V(static_cast<int>(State.range(0)));
  TMindMap& Map = V.Viewer.MindMap();
  RunRepaintedEdit(
      State, V, [&Map](int) { Map.Selection().SelectElement(Inner(Map)); },
      [&Map](int) { Map.StructureCommands().ToggleCollapsed(); });
}

BENCHMARK(BM_AddChild)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteTopic)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveTopic)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchText)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddChildRepainted)
    ->Arg(10000)
    ->Arg(16000)
    ->Arg(17000)
    ->Arg(20000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRepainted)->Arg(10000)->Arg(16000)->Arg(17000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteRepainted)->Arg(10000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MoveRepainted)->Arg(10000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenameRepainted)->Arg(10000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenameClickedTopicRepainted)->Arg(10000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollapseRepainted)->Arg(10000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// ---- With the outline panel open: the panel's rows follow each edit as the panel follows them,
// through the outline's display-free shape (the tree view only draws the rows in sight).
#include "editor/OutlinerRules.h"

namespace {

class TOutlineFollower : public iw::TCustomHierarchyListener {
 public:
  explicit TOutlineFollower(iw::TMindMap& Map) : FMap(Map) {
    Shape.Build(Map);
    Map.AddHierarchyListener(this);
  }
  ~TOutlineFollower() override { FMap.RemoveHierarchyListener(this); }
  void HierarchyChanged() override {
    const auto Start = std::chrono::steady_clock::now();
    Changes.clear();
    if (!Shape.Apply(FMap, FMap.DispatchedHierarchyChanges(), Changes)) Shape.Build(FMap);
    Spent += std::chrono::steady_clock::now() - Start;
  }

  iw::TOutlineShape Shape;
  std::vector<iw::TOutlineRowChange> Changes;
  std::chrono::steady_clock::duration Spent{};

 private:
  iw::TMindMap& FMap;
};

void BM_AddChildRepaintedWithOutline(benchmark::State& State) {
  TEditView V(static_cast<int>(State.range(0)));
  iw::TMindMap& Map = V.Viewer.MindMap();
  TOutlineFollower Outline(Map);
  TPhases Phases;
  std::chrono::steady_clock::duration Panels{};
  for (auto _ : State) {
    const auto Before = Outline.Spent;
    Phases.Time(Phases.Command, [&Map] {
      Map.Selection().SelectElement(Inner(Map));
      Map.StructureCommands().AddChild();
    });
    // The panel is told within the command; its share is counted on its own.
    Panels += Outline.Spent - Before;
    Phases.Command -= Outline.Spent - Before;
    V.Repaint(Phases);
    State.PauseTiming();
    iw::ProcessPendingCalls();
    Map.Undo();
    V.Repaint();
    iw::ProcessPendingCalls();
    State.ResumeTiming();
  }
  SetSizeCounters(State, Map);
  Phases.SetCounters(State);
  State.counters["panels ms"] = std::chrono::duration<double, std::milli>(Panels).count() / double(State.iterations());
}

BENCHMARK(BM_AddChildRepaintedWithOutline)->Arg(10000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond);

// What the program does while idle after an edit, on the main loop: the snapshot the next step
// takes and the document the undo swaps in are prepared. Each iteration adds a topic, which is
// untimed, and is then idle once.
void BM_IdleAfterAddChild(benchmark::State& State) {
  TEditView V(static_cast<int>(State.range(0)));
  TMindMap& Map = V.Viewer.MindMap();
  for (auto _ : State) {
    State.PauseTiming();
    Map.Selection().SelectElement(Inner(Map));
    Map.StructureCommands().AddChild();
    V.Repaint();
    State.ResumeTiming();
    ProcessPendingCalls();
  }
  SetSizeCounters(State, Map);
}
BENCHMARK(BM_IdleAfterAddChild)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
