// The map painter: a 10 000-topic map painted at 100 % into a 1920 x 1080 view (culled), and all of
// a 20 000-topic map at fit zoom against a plain cairo and pango loop that draws the same
// rectangles, lines and texts with layouts made beforehand; each with and without branch borders.
// Repeated fit paints of the unchanged map replay its drawing list, as the loop replays its items;
// the same paint after a change of the map shows what drawing from the map itself costs, and so
// does every paint of the editor's view, which draws from the map always; a topic that moved also
// has its branch border made again. The ratio benchmark alternates painter and loop in one run, so
// that a change of the machine's load meets both alike.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "BenchMaps.h"
#include "foundation/CairoContext.h"
#include "foundation/CairoSurfaces.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/NodeDecorations.h"
#include "model/styles/MindNodeStyleData.h"
#include "model/styles/PangoStyleData.h"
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

// Whether the map changes before each paint, so that nothing of the paint before can be reused:
// only its layout generation, or also one topic, which moves to and fro.
enum class TRepeat { rpUnchanged, rpChangedEachTime, rpTopicMovedEachTime };

// The painter drawing the whole map (or what Clip lets through) into a view of its own: as a picture
// of the map, or, with pfEditing, as the editor's view paints, through its own context.
class TPainterView {
 public:
  TPainterView(TMindMap& Map, const TCairoMatrix& Matrix, TPaintFlags Flags, const TFloatRect& Clip)
      : FMap(Map), FSelection(Map), FMatrix(Matrix), FFlags(Flags | pfNoLayoutUpdate), FClip(Clip) {
    FSelection.SelectAll();
  }
  void Paint(TRepeat Repeat) {
    if (Repeat == TRepeat::rpChangedEachTime) FMap.LayoutGenerationChanged();
    if (Repeat == TRepeat::rpTopicMovedEachTime) {
      TMindMapNode& Leaf = *FMap.GetNode(FMap.GetNodeCount() - 1);
      FMoved = !FMoved;
      Leaf.Offset({FMoved ? 20.0 : -20.0, 0});
    }
    TCairoContext Cr(FSurface);
    Cr.SetSourceRGB(1, 1, 1);
    Cr.Paint();
    if (FFlags & pfEditing) {
      Cr.Transform(FMatrix);
      TMindMapPainter::PaintOnContext(Cr, FSelection, FFlags, FClip);
      FSurface.Flush();
    } else {
      TMindMapPainter::PaintMap(FSurface, FMatrix, FSelection, FFlags, FClip);
    }
  }

 private:
  TMindMap& FMap;
  TMindMapPaintSelection FSelection;
  TCairoMatrix FMatrix;
  TPaintFlags FFlags;
  TFloatRect FClip;
  bool FMoved = false;
  TImageSurface FSurface{CAIRO_FORMAT_ARGB32, ViewWidth, ViewHeight};
};

// The same shapes drawn with cairo and pango directly: a filled and outlined rectangle per topic,
// a line per relation, a text per topic with its layout made beforehand.
class TPlainLoop {
 public:
  TPlainLoop(const TMindMap& Map, const TCairoMatrix& Matrix)
      : FCr(cairo_create(FSurface.Handle())), FFont(pango_font_description_from_string("Arial 10")) {
    cairo_transform(FCr, &Matrix);
    for (int I = 0; I < Map.GetNodeCount(); ++I) {
      const TMindMapNode* N = Map.GetNode(I);
      PangoLayout* L = pango_cairo_create_layout(FCr);
      pango_layout_set_font_description(L, FFont);
      pango_layout_set_text(L, N->GetPlainText().c_str(), -1);
      const TRelationPath& P = N->GetParentRelation().GetPath();
      FItems.push_back({N->Bounds(), TNodeDecorations(*N).GetTextRect(), P.P0, P.P3, L});
    }
    FTextSize = 10 * Matrix.xx;
  }
  ~TPlainLoop() {
    for (TItem& It : FItems) g_object_unref(It.Layout);
    pango_font_description_free(FFont);
    cairo_destroy(FCr);
  }
  TPlainLoop(const TPlainLoop&) = delete;
  TPlainLoop& operator=(const TPlainLoop&) = delete;

  // Out of line, so that a profile shows the loop apart from its set-up.
  [[gnu::noinline]] void Draw() {
    cairo_save(FCr);
    cairo_identity_matrix(FCr);
    cairo_set_source_rgb(FCr, 1, 1, 1);
    cairo_paint(FCr);
    cairo_restore(FCr);
    cairo_set_line_width(FCr, 1.5);
    cairo_set_source_rgb(FCr, 0.25, 0.25, 0.25);
    for (const TItem& It : FItems) {
      cairo_move_to(FCr, It.From.X, It.From.Y);
      cairo_line_to(FCr, It.To.X, It.To.Y);
      cairo_stroke(FCr);
    }
    for (const TItem& It : FItems) {
      cairo_rectangle(FCr, It.Box.Left + 4.5, It.Box.Top + 4.5, It.Box.Width - 9, It.Box.Height - 9);
      cairo_set_source_rgb(FCr, 0.88, 0.88, 0.88);
      cairo_fill_preserve(FCr);
      cairo_set_source_rgb(FCr, 0.25, 0.25, 0.25);
      cairo_stroke(FCr);
      // Texts below 0.7 device units are bars, as the painter draws them.
      if (FTextSize < 0.7) {
        cairo_rectangle(FCr, It.Text.Left + 0.15 * It.Text.Width, It.Text.Top + 0.15 * It.Text.Height,
                        0.7 * It.Text.Width, 0.7 * It.Text.Height);
        cairo_set_source_rgba(FCr, 0, 0, 0, 0.25);
        cairo_fill(FCr);
        continue;
      }
      cairo_move_to(FCr, It.Text.Left, It.Text.Top);
      cairo_set_source_rgb(FCr, 0, 0, 0);
      pango_cairo_show_layout(FCr, It.Layout);
    }
    cairo_surface_flush(FSurface.Handle());
  }

 private:
  struct TItem {
    TFloatRect Box, Text;
    TFloatPoint From, To;
    PangoLayout* Layout;
  };
  TImageSurface FSurface{CAIRO_FORMAT_ARGB32, ViewWidth, ViewHeight};
  cairo_t* FCr;
  PangoFontDescription* FFont;
  std::vector<TItem> FItems;
  double FTextSize = 0;
};

// 100 % zoom, scrolled into the middle of the map, as the view paints: culled to the view with a
// margin of 10 units.
void BM_PaintView10k(benchmark::State& State) {
  const auto Map = MakeMap(10000, State.range(0) != 0);
  const TFloatRect Bounds = Map->Bounds(THiddenElements::heSkip);
  const TFloatRect Visible{Bounds.Left + Bounds.Width / 2, Bounds.Top + Bounds.Height / 2, ViewWidth, ViewHeight};
  TCairoMatrix Matrix;
  CairoMatrixInitTranslate(Matrix, -Visible.Left, -Visible.Top);
  TPainterView View(*Map, Matrix, pfEditing | pfClipCulling,
                    {Visible.Left - 10, Visible.Top - 10, Visible.Width + 20, Visible.Height + 20});
  for (auto _ : State) View.Paint(TRepeat::rpUnchanged);
}

// The whole map scaled to fit the view.
TCairoMatrix FitMatrix(const TMindMap& Map) {
  const TFloatRect Bounds = TMindMap::AddMargin30(Map.Bounds(THiddenElements::heSkip));
  const double S = std::min(ViewWidth / Bounds.Width, ViewHeight / Bounds.Height);
  TCairoMatrix Matrix;
  CairoMatrixInitScale(Matrix, S, S);
  CairoMatrixTranslate(Matrix, -Bounds.Left, -Bounds.Top);
  return Matrix;
}

// The kinds of fit paint measured against the loop.
enum TFitPaint : int64_t {
  // A picture of the unchanged map: the drawing list replays.
  fpRepeat,
  // A picture right after the map changed: drawn from the map.
  fpAfterChange,
  // The editor's view (culled to itself, and below 55 % zoom), of the unchanged map and after a
  // change: drawn from the map always.
  fpEditor,
  fpEditorAfterChange,
  // A picture right after a topic moved: with branch borders, its branch's border is made again.
  fpAfterMove
};

// The fit paint of the given kind, with the view's flags and clip for the editor's.
TPainterView FitView(TMindMap& Map, TFitPaint Kind) {
  const TCairoMatrix Matrix = FitMatrix(Map);
  if (Kind == fpRepeat || Kind == fpAfterChange || Kind == fpAfterMove)
    return TPainterView(Map, Matrix, 0, EmptyFloatRect);
  const double S = Matrix.xx;
  const TFloatRect Visible{-Matrix.x0 / S, -Matrix.y0 / S, ViewWidth / S, ViewHeight / S};
  return TPainterView(Map, Matrix, pfEditing | pfClipCulling | pfZoomedOut,
                      {Visible.Left - 10, Visible.Top - 10, Visible.Width + 20, Visible.Height + 20});
}

TRepeat RepeatOf(TFitPaint Kind) {
  if (Kind == fpAfterMove) return TRepeat::rpTopicMovedEachTime;
  return Kind == fpAfterChange || Kind == fpEditorAfterChange ? TRepeat::rpChangedEachTime : TRepeat::rpUnchanged;
}

// Two paints before the measured ones, as the loop makes its items before: the first draws from
// the map, the second also records the drawing list the others replay.
void PrepareRepeats(TPainterView& View) {
  for (int I = 0; I < 2; ++I) View.Paint(TRepeat::rpUnchanged);
}

void BM_PaintFit20k(benchmark::State& State) {
  const auto Map = MakeMap(20000, State.range(0) != 0);
  TPainterView View(*Map, FitMatrix(*Map), 0, EmptyFloatRect);
  PrepareRepeats(View);
  for (auto _ : State) View.Paint(TRepeat::rpUnchanged);
}

void BM_PaintFit20kAfterChange(benchmark::State& State) {
  const auto Map = MakeMap(20000, State.range(0) != 0);
  TPainterView View(*Map, FitMatrix(*Map), 0, EmptyFloatRect);
  for (auto _ : State) View.Paint(TRepeat::rpChangedEachTime);
}

void BM_PaintEditorFit20k(benchmark::State& State) {
  const auto Map = MakeMap(20000, State.range(0) != 0);
  TPainterView View = FitView(*Map, fpEditor);
  PrepareRepeats(View);
  for (auto _ : State) View.Paint(TRepeat::rpUnchanged);
}

void BM_PlainLoopFit20k(benchmark::State& State) {
  const auto Map = MakeMap(20000, false);
  TPlainLoop Loop(*Map, FitMatrix(*Map));
  for (auto _ : State) Loop.Draw();
}

// Painter and loop by turns; the counters give each one's time per picture and the ratio.
void BM_FitPainterAgainstLoop20k(benchmark::State& State) {
  const auto Map = MakeMap(20000, State.range(0) != 0);
  const auto Kind = static_cast<TFitPaint>(State.range(1));
  TPainterView View = FitView(*Map, Kind);
  TPlainLoop Loop(*Map, FitMatrix(*Map));
  PrepareRepeats(View);
  using TClock = std::chrono::steady_clock;
  TClock::duration Painter{}, Plain{};
  for (auto _ : State) {
    const TClock::time_point T0 = TClock::now();
    View.Paint(RepeatOf(Kind));
    const TClock::time_point T1 = TClock::now();
    Loop.Draw();
    Plain += TClock::now() - T1;
    Painter += T1 - T0;
  }
  const double N = static_cast<double>(State.iterations());
  State.counters["painter_ms"] = std::chrono::duration<double, std::milli>(Painter).count() / N;
  State.counters["loop_ms"] = std::chrono::duration<double, std::milli>(Plain).count() / N;
  State.counters["ratio"] = std::chrono::duration<double>(Painter) / std::chrono::duration<double>(Plain);
}

// The first paint of one topic text of Lines short lines into a 1920 x 1080 view that shows some
// of its lines: nothing of it shaped before (each iteration's text differs in its first line).
void BM_FirstPaintOfLongText(benchmark::State& State) {
  iwbench::EnsureSheet();
  std::string Body;
  for (int64_t I = 0; I < State.range(0); ++I) Body += "line " + std::to_string(I) + "\n";
  TMindMap Map;
  TMindMapPaintSelection Selection(Map);
  TPangoMindNodeStyleData Data;
  TStyleFontInfo Info;
  Info.Align = staLeft;
  TImageSurface Surface(CAIRO_FORMAT_RGB24, ViewWidth, ViewHeight);
  TCairoMatrix Matrix;
  CairoMatrixInitIdentity(Matrix);
  int Iteration = 0;
  for (auto _ : State) {
    const std::string Text = "iteration " + std::to_string(++Iteration) + "\n" + Body;
    TMindMapPainter Painter(Surface, Matrix, Selection, pfEditing, EmptyFloatRect);
    Painter.PaintText(Text, {0, 0, 400, 20.0 * static_cast<double>(State.range(0))}, false, Info, 0, Data);
  }
}

BENCHMARK(BM_FirstPaintOfLongText)->Arg(5'000)->Arg(10'000)->Arg(20'000)->Arg(40'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintView10k)->Arg(0)->Arg(1)->ArgName("hulls")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintFit20k)->Arg(0)->Arg(1)->ArgName("hulls")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintFit20kAfterChange)->Arg(0)->Arg(1)->ArgName("hulls")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintEditorFit20k)->Arg(0)->Arg(1)->ArgName("hulls")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLoopFit20k)->Unit(benchmark::kMillisecond);
// paint: 0 repeated picture, 1 picture after a change, 2 editor's view, 3 editor's view after a
// change, 4 picture after a topic moved.
BENCHMARK(BM_FitPainterAgainstLoop20k)
    ->ArgsProduct({{0, 1}, {fpRepeat, fpAfterChange, fpEditor, fpEditorAfterChange, fpAfterMove}})
    ->ArgNames({"hulls", "paint"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
