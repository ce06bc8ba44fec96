// The map painter: a 10 000-topic map painted at 100 % into a 1920 x 1080 view (culled), and all of
// a 20 000-topic map at fit zoom against a plain cairo and pango loop that draws the same
// rectangles, lines and texts with layouts made beforehand; each with and without branch borders.
// Repeated fit paints of the unchanged map replay its drawing list, as the loop replays its items;
// the same paint after a change of the map shows what drawing from the map itself costs.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "BenchMaps.h"
#include "foundation/CairoContext.h"
#include "foundation/CairoSurfaces.h"
#include "model/IWMindMapsRelations.h"
#include "model/MindNodeStyleData.h"
#include "render/IwMindMapPainter.h"
#include "render/MapPaintSelections.h"

namespace {

using namespace iw;

constexpr int ViewWidth = 1920, ViewHeight = 1080;

// A laid-out map of Count topics; with hulls every main branch gets a branch border.
std::unique_ptr<TMindMap> MakeMap(int Count, bool Hulls) {
  iwbench::EnsureSheet();
  auto Map = std::make_unique<TMindMap>();
  iwbench::BuildTopicTree(*Map, Count);
  iwbench::LayOutTree(*Map);
  if (Hulls)
    for (TMindMapNode* Main : Map->GetCentralTheme(0)->Children()) Main->EnsureHullStyle();
  Map->UpdateLayout();
  return Map;
}

struct TView {
  TImageSurface Surface{CAIRO_FORMAT_ARGB32, ViewWidth, ViewHeight};
  TCairoMatrix Matrix;
};

// Whether the map changes before each paint, so that nothing of the paint before can be reused.
enum class TRepeat { rpUnchanged, rpChangedEachTime };

void PaintView(benchmark::State& State, TMindMap& Map, const TCairoMatrix& Matrix, TPaintFlags Flags,
               const TFloatRect& Clip, TRepeat Repeat = TRepeat::rpUnchanged) {
  TView View;
  View.Matrix = Matrix;
  TMindMapPaintSelection Selection(Map);
  Selection.SelectAll();
  for (auto _ : State) {
    if (Repeat == TRepeat::rpChangedEachTime) Map.LayoutGenerationChanged();
    TCairoContext Clear(View.Surface);
    Clear.SetSourceRGB(1, 1, 1);
    Clear.Paint();
    TMindMapPainter::PaintMap(View.Surface, View.Matrix, Selection, Flags | pfNoLayoutUpdate, Clip);
  }
}

// 100 % zoom, scrolled into the middle of the map, as the view paints: culled to the view with a
// margin of 10 units.
void BM_PaintView10k(benchmark::State& State) {
  const auto Map = MakeMap(10000, State.range(0) != 0);
  const TFloatRect Bounds = Map->Bounds(THiddenElements::heSkip);
  const TFloatRect Visible{Bounds.Left + Bounds.Width / 2, Bounds.Top + Bounds.Height / 2, ViewWidth, ViewHeight};
  TCairoMatrix Matrix;
  CairoMatrixInitTranslate(Matrix, -Visible.Left, -Visible.Top);
  PaintView(State, *Map, Matrix, pfEditing | pfClipCulling,
            {Visible.Left - 10, Visible.Top - 10, Visible.Width + 20, Visible.Height + 20});
}

// The whole map scaled to fit the view.
TCairoMatrix FitMatrix(const TFloatRect& Bounds) {
  const double S = std::min(ViewWidth / Bounds.Width, ViewHeight / Bounds.Height);
  TCairoMatrix Matrix;
  CairoMatrixInitScale(Matrix, S, S);
  CairoMatrixTranslate(Matrix, -Bounds.Left, -Bounds.Top);
  return Matrix;
}

void BM_PaintFit20k(benchmark::State& State) {
  const auto Map = MakeMap(20000, State.range(0) != 0);
  const TFloatRect Bounds = TMindMap::AddMargin30(Map->Bounds(THiddenElements::heSkip));
  PaintView(State, *Map, FitMatrix(Bounds), 0, EmptyFloatRect);
}

void BM_PaintFit20kAfterChange(benchmark::State& State) {
  const auto Map = MakeMap(20000, State.range(0) != 0);
  const TFloatRect Bounds = TMindMap::AddMargin30(Map->Bounds(THiddenElements::heSkip));
  PaintView(State, *Map, FitMatrix(Bounds), 0, EmptyFloatRect, TRepeat::rpChangedEachTime);
}

// The same shapes drawn with cairo and pango directly: a filled and outlined rectangle per topic,
// a line per relation, a text per topic with its layout made before the loop.
void BM_PlainLoopFit20k(benchmark::State& State) {
  const auto Map = MakeMap(20000, false);
  const TFloatRect Bounds = TMindMap::AddMargin30(Map->Bounds(THiddenElements::heSkip));
  const TCairoMatrix Matrix = FitMatrix(Bounds);
  TView View;
  cairo_t* Cr = cairo_create(View.Surface.Handle());
  cairo_transform(Cr, &Matrix);
  struct TItem {
    TFloatRect Box, Text;
    TFloatPoint From, To;
    PangoLayout* Layout;
  };
  std::vector<TItem> Items;
  PangoFontDescription* Font = pango_font_description_from_string("Arial 10");
  for (int I = 0; I < Map->GetNodeCount(); ++I) {
    const TMindMapNode* N = Map->GetNode(I);
    PangoLayout* L = pango_cairo_create_layout(Cr);
    pango_layout_set_font_description(L, Font);
    pango_layout_set_text(L, N->GetPlainText().c_str(), -1);
    const TRelationPath& P = N->GetParentRelation().GetPath();
    Items.push_back({N->Bounds(), N->GetTextRect(), P.P0, P.P3, L});
  }
  const double TextSize = 10 * Matrix.xx;
  for (auto _ : State) {
    cairo_save(Cr);
    cairo_identity_matrix(Cr);
    cairo_set_source_rgb(Cr, 1, 1, 1);
    cairo_paint(Cr);
    cairo_restore(Cr);
    cairo_set_line_width(Cr, 1.5);
    cairo_set_source_rgb(Cr, 0.25, 0.25, 0.25);
    for (const TItem& It : Items) {
      cairo_move_to(Cr, It.From.X, It.From.Y);
      cairo_line_to(Cr, It.To.X, It.To.Y);
      cairo_stroke(Cr);
    }
    for (const TItem& It : Items) {
      cairo_rectangle(Cr, It.Box.Left + 4.5, It.Box.Top + 4.5, It.Box.Width - 9, It.Box.Height - 9);
      cairo_set_source_rgb(Cr, 0.88, 0.88, 0.88);
      cairo_fill_preserve(Cr);
      cairo_set_source_rgb(Cr, 0.25, 0.25, 0.25);
      cairo_stroke(Cr);
      // Texts below 0.7 device units are bars, as the painter draws them.
      if (TextSize < 0.7) {
        cairo_rectangle(Cr, It.Text.Left + 0.15 * It.Text.Width, It.Text.Top + 0.15 * It.Text.Height,
                        0.7 * It.Text.Width, 0.7 * It.Text.Height);
        cairo_set_source_rgba(Cr, 0, 0, 0, 0.25);
        cairo_fill(Cr);
        continue;
      }
      cairo_move_to(Cr, It.Text.Left, It.Text.Top);
      cairo_set_source_rgb(Cr, 0, 0, 0);
      pango_cairo_show_layout(Cr, It.Layout);
    }
    cairo_surface_flush(View.Surface.Handle());
  }
  for (TItem& It : Items) g_object_unref(It.Layout);
  pango_font_description_free(Font);
  cairo_destroy(Cr);
}

BENCHMARK(BM_PaintView10k)->Arg(0)->Arg(1)->ArgName("hulls")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintFit20k)->Arg(0)->Arg(1)->ArgName("hulls")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintFit20kAfterChange)->Arg(0)->Arg(1)->ArgName("hulls")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoopFit20k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
