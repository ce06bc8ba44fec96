// The map view at the sizes users reach: a full repaint of a 10 000-topic map at 100 % and at fit
// zoom, and one drag step of a topic (the move, the layout's post step and the repaint), each on an
// image surface of a large window. The budget of each is one frame (16 ms).
#include <benchmark/benchmark.h>

#include "BenchMaps.h"
#include "editor/IWMindMapViewer.h"
#include "foundation/CairoContext.h"
#include "foundation/CairoSurfaces.h"
#include "foundation/Timers.h"
#include "model/IWFilers.h"

namespace {

constexpr int Width = 1600, Height = 1000;

struct TView {
  TView() {
    iw::RestartTimerPool(iw::TTimerPoolClock::tpcManual);
    iw::InstallNativeFormat();
    iwbench::EnsureSheet();
    Viewer.Resize(Width, Height);
    iwbench::BuildTopicTree(Viewer.MindMap(), 10000);
    Viewer.MindMap().GetCentralTheme(0)->SetLayoutMode(iw::TLayoutMode::lmFree);
    Viewer.MindMap().UpdateLayout();
    Viewer.MindMap().ResetHistory("");
    Viewer.CenterOnMapPoint({3000, 600}, iw::TScrollMotion::smJump);
  }
  void Repaint() {
    Viewer.Invalidate();
    Viewer.RefreshBuffer(Context);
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
  State.counters["zoom"] = V.Viewer.Zoom();
}
BENCHMARK(BM_RepaintAtFitZoom)->Unit(benchmark::kMillisecond);

void BM_DragStepOfATopic(benchmark::State& State) {
  TView V;
  iw::TMindMap& Map = V.Viewer.MindMap();
  iw::TMindMapNode* Topic = Map.GetNode(5000);
  V.Viewer.CenterOnMapPoint(Topic->Position(), iw::TScrollMotion::smJump);
  const iw::TFloatPoint Start = V.Viewer.MapToClient(Topic->Position());
  const int X = static_cast<int>(Start.X), Y = static_cast<int>(Start.Y);
  V.Viewer.MouseDown(iw::TMouseButton::mbLeft, {}, X, Y);
  const iw::TShiftState Held{iw::TShiftStateItem::ssLeft};
  V.Viewer.MouseMove(Held, X + 40, Y + 40);
  int Step = 0;
  for (auto _ : State) {
    ++Step;
    V.Viewer.MouseMove(Held, X + 40 + Step % 50, Y + 40 + Step % 30);
    V.Viewer.RefreshBuffer(V.Context);
  }
  V.Viewer.CancelInteraction();
}
BENCHMARK(BM_DragStepOfATopic)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
