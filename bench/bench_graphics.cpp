// The graphics binding's overhead against calling cairo and pango directly: 10^6 path operations
// and 10 000 text layouts per iteration, each measured both ways in the same run.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <string>
#include <vector>

#include "foundation/CairoContext.h"
#include "foundation/PangoCairo.h"

namespace {

using namespace iw;

// Times the same work twice, once through the plain C calls and once through the wrapper classes,
// so the gap between a pair of results is the cost of the wrappers. The path pair sends a fixed
// run of calls to one context kept for the whole benchmark; the text pair makes a fresh layout for
// each text. Both variants of a pair must keep the same calls and arguments, or their times can no
// longer be compared.
constexpr int PathOperations = 1000000;
constexpr int Layouts = 10000;

// One round of 10 path operations; the path is dropped every 100 rounds so that it stays small
// and the measure is the calls, not cairo's growing path.
void RawPath(cairo_t* Cr) {
  // 100 000 rounds of ten calls make up PathOperations; the tenth is the new path or new sub-path
  // that ends the round. A call added here would falsify the reported item rate.
  for (int I = 0; I < PathOperations / 10; ++I) {
    double D = I % 100;
    // Sets the current point that the relative calls below need. After a dropped path there is
    // none, and cairo would put the context into an error state.
    cairo_move_to(Cr, D, 1);
    cairo_line_to(Cr, D + 10, 2);
    cairo_rel_line_to(Cr, 3, 4);
    cairo_curve_to(Cr, D, 5, D + 1, 6, D + 2, 7);
    cairo_rel_move_to(Cr, 1, 1);
    cairo_rel_curve_to(Cr, 1, 2, 3, 4, 5, 6);
    cairo_line_to(Cr, D, 9);
    cairo_close_path(Cr);
    cairo_rectangle(Cr, D, D, 5, 5);
    if (I % 100 == 99)
      cairo_new_path(Cr);
    else
      cairo_new_sub_path(Cr);
  }
  // Lets each benchmark iteration start from an empty path, even if the number of rounds stops
  // being a multiple of 100.
  cairo_new_path(Cr);
}

void BindingPath(TCairoContext& Cr) {
  for (int I = 0; I < PathOperations / 10; ++I) {
    double D = I % 100;
    Cr.MoveTo(D, 1);
    Cr.LineTo(D + 10, 2);
    Cr.RelLineTo(3, 4);
    Cr.CurveTo(D, 5, D + 1, 6, D + 2, 7);
    Cr.RelMoveTo(1, 1);
    Cr.RelCurveTo(1, 2, 3, 4, 5, 6);
    Cr.LineTo(D, 9);
    Cr.ClosePath();
    Cr.Rectangle(D, D, 5, 5);
    if (I % 100 == 99)
      Cr.NewPath();
    else
      Cr.NewSubPath();
  }
  Cr.NewPath();
}

void BM_PathOperations_Raw(benchmark::State& State) {
  // The path is neither stroked nor filled, so the surface size has no part in the time.
  cairo_surface_t* Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 200);
  cairo_t* Cr = cairo_create(Surface);
  for (auto _ : State) RawPath(Cr);
  State.SetItemsProcessed(State.iterations() * PathOperations);
  cairo_destroy(Cr);
  cairo_surface_destroy(Surface);
}

void BM_PathOperations_Binding(benchmark::State& State) {
  TImageSurface Surface(CAIRO_FORMAT_ARGB32, 200, 200);
  TCairoContext Cr(Surface);
  for (auto _ : State) BindingPath(Cr);
  State.SetItemsProcessed(State.iterations() * PathOperations);
}

std::vector<std::string> Texts() {
  std::vector<std::string> Result;
  for (int I = 0; I < 16; ++I) Result.push_back("Topic " + std::to_string(I) + ": a few words of a mind map");
  return Result;
}

// Each layout is made, given a font and a text, measured and dropped: what measuring a topic costs.
void BM_TextLayouts_Raw(benchmark::State& State) {
  cairo_surface_t* Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* Cr = cairo_create(Surface);
  // Made once outside the timed loop; pango copies the description into each layout.
  PangoFontDescription* Font = pango_font_description_from_string("DejaVu Sans 10");
  std::vector<std::string> T = Texts();
  for (auto _ : State) {
    for (int I = 0; I < Layouts; ++I) {
      PangoLayout* Layout = pango_cairo_create_layout(Cr);
      pango_layout_set_font_description(Layout, Font);
      // The texts repeat in turn: layout 17 gets text 1 again.
      const std::string& Text = T[I % T.size()];
      pango_layout_set_text(Layout, Text.data(), int(Text.size()));
      int Width, Height;
      // Pango lays text out lazily, so asking for the size is what makes it do the work being
      // timed.
      pango_layout_get_pixel_size(Layout, &Width, &Height);
      benchmark::DoNotOptimize(Width);
      g_object_unref(Layout);
    }
  }
  State.SetItemsProcessed(State.iterations() * Layouts);
  pango_font_description_free(Font);
  cairo_destroy(Cr);
  cairo_surface_destroy(Surface);
}

void BM_TextLayouts_Binding(benchmark::State& State) {
  TImageSurface Surface(CAIRO_FORMAT_ARGB32, 1, 1);
  TPangoCairoContext Cr(Surface);
  TPangoFontDescription Font = TPangoFontDescription::CreateFromString("DejaVu Sans 10");
  std::vector<std::string> T = Texts();
  for (auto _ : State) {
    for (int I = 0; I < Layouts; ++I) {
      // Lives for one pass only, matching the unref in the raw variant.
      TPangoLayout Layout = Cr.CreateLayout();
      Layout.SetFontDescription(&Font);
      Layout.SetText(T[I % T.size()]);
      int Width, Height;
      Layout.GetPixelSize(Width, Height);
      benchmark::DoNotOptimize(Width);
    }
  }
  State.SetItemsProcessed(State.iterations() * Layouts);
}

BENCHMARK(BM_PathOperations_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PathOperations_Binding)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextLayouts_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextLayouts_Binding)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
