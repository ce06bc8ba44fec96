// The outline panel over a map of 20 000 topics, on a real display (run it under xvfb-run):
// from showing the panel to its first rows drawn, and from a topic's text changed in the map to
// the outline drawn with it.
#include <benchmark/benchmark.h>
#include <glib.h>
#include <gtkmm/main.h>
#include <gtkmm/window.h>

#include <chrono>
#include <memory>

#include "BenchMaps.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "editor/gui/OutlinerPanels.h"
#include "platform/gui/GtkPlatform.h"

namespace {

constexpr int TopicCount = 20000;

// One window with the panel over one map, made once for all runs.
struct TOutlineRig {
  TOutlineRig() {
    iwbench::EnsureSheet();
    iw::InstallNativeFormat();
    iwbench::BuildTopicTree(Editor.MindMap(), TopicCount);
    Editor.MindMap().MarkLoaded();
    Panel = std::make_unique<iw::TOutlinerPanel>(Editor.MindMap(), Editor.Editor());
    Panel->SetSuspended(true);
    Window.set_default_size(320, 700);
    Window.add(*Panel);
    Panel->Treeview().signal_draw().connect(
        [this](const Cairo::RefPtr<Cairo::Context>&) {
          Drawn = true;
          return false;
        },
        true);
    Window.show_all();
    Settle();
  }
  // Runs the main loop until the tree was drawn (or a few seconds passed).
  bool WaitForDraw() {
    const gint64 End = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (!Drawn && g_get_monotonic_time() < End) g_main_context_iteration(nullptr, TRUE);
    return Drawn;
  }
  void PumpFor(int Ms) {
    const gint64 End = g_get_monotonic_time() + Ms * 1000;
    while (g_get_monotonic_time() < End) g_main_context_iteration(nullptr, FALSE);
  }
  void Settle() {
    for (int I = 0; I < 50 && g_main_context_pending(nullptr); ++I) g_main_context_iteration(nullptr, FALSE);
  }

  Gtk::Window Window;
  iw::TMindMapEditorWidget Editor;
  std::unique_ptr<iw::TOutlinerPanel> Panel;
  bool Drawn = false;
};

TOutlineRig& Rig() {
  static TOutlineRig* R = new TOutlineRig;
  return *R;
}

using TClock = std::chrono::steady_clock;

void BM_ShowToFirstRows(benchmark::State& State) {
  TOutlineRig& R = Rig();
  for (auto _ : State) {
    R.Panel->SetSuspended(true);
    R.Panel->hide();
    R.Settle();
    R.Drawn = false;
    const auto Start = TClock::now();
    R.Panel->SetSuspended(false);
    R.Panel->show();
    if (!R.WaitForDraw()) State.SkipWithError("the outline was not drawn");
    State.SetIterationTime(std::chrono::duration<double>(TClock::now() - Start).count());
  }
}
BENCHMARK(BM_ShowToFirstRows)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_TextEditToOutline(benchmark::State& State) {
  TOutlineRig& R = Rig();
  R.Panel->SetSuspended(false);
  R.Panel->show();
  R.WaitForDraw();
  R.Settle();
  // A topic whose row is on screen.
  iw::TMindMapNode* Topic = R.Editor.MindMap().GetCentralTheme(0)->GetChild(1);
  int N = 0;
  for (auto _ : State) {
    // An edit comes long after the last frame, as a user's does: the frame clock, which paints at
    // most once per refresh interval, is free again.
    R.PumpFor(40);
    R.Drawn = false;
    const auto Start = TClock::now();
    Topic->SetText("Edited " + std::to_string(++N), iw::tfPlain);
    if (!R.WaitForDraw()) State.SkipWithError("the outline was not drawn");
    State.SetIterationTime(std::chrono::duration<double>(TClock::now() - Start).count());
    R.Settle();
  }
}
BENCHMARK(BM_TextEditToOutline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
  Gtk::Main Kit(argc, argv);
  iw::InstallGtkPlatform();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
