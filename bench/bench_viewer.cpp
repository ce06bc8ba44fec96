// The map view at the sizes users reach: a full repaint of a 10 000-topic map at 100 % and at fit
// zoom, and one drag step of a topic (the move, the layout's post step and the repaint), each on an
// image surface of a large window. The budget of each is one frame (16 ms).
#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "BenchMaps.h"
#include "editor/IWMindMapViewer.h"
#include "foundation/CairoContext.h"
#include "foundation/CairoSurfaces.h"
#include "foundation/Timers.h"
#include "model/filers/IWFilers.h"

namespace {

constexpr int Width = 1600, Height = 1000;

// Places the topics in outline order down columns of 250 rows, indented by depth, so that most
// connectors are short as a layout would make them and the whole map has a screen-like shape.
void PlaceInColumns(iw::TMindMap& Map) {
  std::vector<std::pair<iw::TMindMapNode*, int>> Stack{{Map.GetCentralTheme(0), 0}};
  int Index = 0;
  while (!Stack.empty()) {
    auto [N, Depth] = Stack.back();
    Stack.pop_back();
    N->SetPosition({(Index / 250) * 1200.0 + Depth * 200.0, (Index % 250) * 36.0});
    ++Index;
    for (auto It = N->Children().rbegin(); It != N->Children().rend(); ++It) Stack.push_back({*It, Depth + 1});
  }
}

struct TView {
  TView() {
    iw::RestartTimerPool(iw::TTimerPoolClock::tpcManual);
    iw::InstallNativeFormat();
    iwbench::EnsureSheet();
    Viewer.ScrollWindow().Resize(Width, Height);
    iwbench::BuildTopicTree(Viewer.MindMap(), 10000);
    Viewer.MindMap().GetCentralTheme(0)->SetLayoutMode(iw::TLayoutMode::lmFree);
    PlaceInColumns(Viewer.MindMap());
    Viewer.MindMap().UpdateLayout();
    Viewer.MindMap().ResetHistory("");
    Viewer.CenterOnMapPoint({20000, 4500}, iw::TScrollMotion::smJump);
  }
  void Repaint() {
    Viewer.Invalidate();
    Viewer.Buffer().Refresh(Context);
  }
  iw::TMindMapViewer Viewer;
  iw::TImageSurface Surface = iw::TImageSurface::Create(CAIRO_FORMAT_RGB24, Width, Height);
  iw::TCairoContext Context{Surface};
};

void BM_RepaintAt100Percent(benchmark::State& State) {
  TView V;
  V.Repaint();
  for (auto _ : State) V.Repaint();
}
BENCHMARK(BM_RepaintAt100Percent)->Unit(benchmark::kMillisecond);

void BM_RepaintAtFitZoom(benchmark::State& State) {
  TView V;
  V.Viewer.ZoomToFit();
  V.Repaint();
  for (auto _ : State) V.Repaint();
  State.counters["zoom"] = V.Viewer.Transform().Zoom();
}
BENCHMARK(BM_RepaintAtFitZoom)->Unit(benchmark::kMillisecond);

void BM_DragStepOfATopic(benchmark::State& State) {
  TView V;
  iw::TMindMap& Map = V.Viewer.MindMap();
  iw::TMindMapNode* Topic = Map.GetNode(5000);
  V.Viewer.CenterOnMapPoint(Topic->Position(), iw::TScrollMotion::smJump);
  const iw::TFloatPoint Start = V.Viewer.Transform().MapToClient(Topic->Position());
  const int X = static_cast<int>(Start.X), Y = static_cast<int>(Start.Y);
  V.Viewer.MouseDown(iw::TMouseButton::mbLeft, {}, X, Y);
  const iw::TShiftState Held{iw::TShiftStateItem::ssLeft};
  V.Viewer.MouseMove(Held, X + 40, Y + 40);
  int Step = 0;
  for (auto _ : State) {
    ++Step;
    V.Viewer.MouseMove(Held, X + 40 + Step % 50, Y + 40 + Step % 30);
    V.Viewer.Buffer().Refresh(V.Context);
  }
  V.Viewer.CancelInteraction();
}
BENCHMARK(BM_DragStepOfATopic)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
