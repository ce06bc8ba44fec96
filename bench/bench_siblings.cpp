// Reading a document whose topics carry no stored palette entry (other editions' and hand-made
// documents): every main branch is given its entry while the map is read, and the cost per topic
// must not grow with the number of siblings.
#include <benchmark/benchmark.h>

#include "BenchMaps.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/filers/IWFilers.h"
#include "model/styles/IWStyleManager.h"

namespace {

using namespace iw;

// Twelve entries, as the larger built-in palettes have.
class TSiblingPalette final : public TPalettizedColorScheme {
 public:
  TSiblingPalette() { Init(); }
  std::string GetKey() const override { return "bench.palette"; }

 protected:
  void InitPalette() override {
    for (int I = 0; I < 12; ++I) AddColors(0x102030u + static_cast<TColor>(I), 0x405060u + static_cast<TColor>(I));
  }
};

TStyleSheet& PaletteSheet() {
  iwbench::EnsureSheet();
  InstallNativeFormat();
  TStyleManager& M = StyleManager();
  if (M.IndexOfStyleSheet("bench.palette.sheet") < 0) {
    M.AddColorScheme(std::make_unique<TSiblingPalette>());
    M.AddStyleSheet(std::make_unique<TStyleSheet>("bench.palette.sheet", "bench.palette", sbsRoundRect, penCable));
  }
  return *M.GetStyleSheet(M.IndexOfStyleSheet("bench.palette.sheet"));
}

// Removes every Name="..." attribute from the document text.
std::string WithoutAttribute(std::string_view Text, std::string_view Name) {
  const std::string Key = " " + std::string(Name) + "=\"";
  std::string Out;
  Out.reserve(Text.size());
  size_t P = 0;
  for (size_t Q = Text.find(Key); Q != std::string_view::npos; Q = Text.find(Key, P)) {
    Out.append(Text.substr(P, Q - P));
    P = Text.find('"', Q + Key.size()) + 1;
  }
  Out.append(Text.substr(P));
  return Out;
}

// One central theme with Count - 1 main branches, the palette sheet, no stored palette entries.
std::string MakeSiblingDocument(int Count) {
  TStyleSheet& Sheet = PaletteSheet();
  TMindMap Map;
  {
    TMapUpdate Update(Map);
    Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
    TMindMapNode* Root = Map.GetCentralTheme(0);
    for (int I = 1; I < Count; ++I)
      Map.NewNode(Root, {double(I % 100) * 150, double(I / 100) * 40})->SetText("Branch " + std::to_string(I), tfPlain);
    Map.ApplyStyleSheet(&Sheet);
  }
  std::string Text =
      WithoutAttribute(WithoutAttribute(Map.SaveToText(TMindMapFormatKind::mfkNative), "palette"), "colorinfo");
  if (Text.find("bench.palette.sheet") == std::string::npos) throw std::runtime_error("the sheet is not stored");
  return Text;
}

void BM_ReadSiblingsWithoutPalette(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  const std::string Text = MakeSiblingDocument(Count);
  for (auto _ : State) {
    TMindMap Map;
    Map.LoadFromText(Text, "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
    benchmark::DoNotOptimize(Map.GetNodeCount());
  }
  State.SetComplexityN(Count);
  State.counters["us/topic"] = benchmark::Counter(
      static_cast<double>(Count) / 1e6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_ReadSiblingsWithoutPalette)
    ->Arg(10000)
    ->Arg(100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
