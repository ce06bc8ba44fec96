// Random topic trees with random stored palette indexes under random sheets (the built-in ones in
// every option variant, and palettes of 0 to 6 entries, by branch or by level); checks that every
// topic takes a colour of its sheet's palette and that nothing raises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/IWStyles.h"

using namespace iw;

namespace {

void Check(bool Ok) {
  if (!Ok) std::abort();
}

class TFuzzPalette : public TPalettizedColorScheme {
 public:
  TFuzzPalette(int Count, bool ByLevel) : FCount(Count) {
    LevelBased = ByLevel;
    Init();
  }
  std::string GetKey() const override { return "fuzz." + std::to_string(FCount) + (LevelBased ? ".levels" : ""); }

 protected:
  void InitPalette() override {
    for (int I = 0; I < FCount; ++I) AddColors(0x100000u + static_cast<TColor>(I), 0x200000u + static_cast<TColor>(I));
  }

 private:
  int FCount;
};

bool InFillPalette(const TColorScheme& Scheme, TColor Color) {
  for (int I = 0; I < Scheme.GetPaletteCount(); ++I)
    if (Scheme.GetFillColor(I) == Color) return true;
  return false;
}

// Topics take their sheet's colours at the latest when the layout is brought up to date; right
// after a palette sheet was applied every central theme and main branch has its index stored.
void CheckMap(TMindMap& Map, bool JustApplied) {
  Map.UpdateLayout();
  const TStyleSheet* Sheet = Map.GetStyleSheet();
  const TColorScheme* Scheme = Sheet ? Sheet->GetColorScheme() : nullptr;
  if (!Scheme || Scheme->GetPaletteCount() == 0) return;
  for (int I = 0; I < Map.GetNodeCount(); ++I) {
    const TMindMapNode* N = Map.GetNode(I);
    Check(InFillPalette(*Scheme, N->GetPaletteFillColor()));
    if (JustApplied && dynamic_cast<const TPalettizedColorScheme*>(Scheme) && !Scheme->LevelBased && N->GetLevel() <= 1)
      Check(N->GetPaletteIndex() >= 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const bool Styles = [] {
    TStyleManager& M = StyleManager();
    RegisterBuiltInStyles(M);
    for (int Count = 0; Count <= 6; ++Count)
      for (bool ByLevel : {false, true}) {
        auto Scheme = std::make_unique<TFuzzPalette>(Count, ByLevel);
        const std::string Key = Scheme->GetKey();
        M.AddColorScheme(std::move(Scheme));
        M.AddStyleSheet(std::make_unique<TStyleSheet>("sheet." + Key, Key, sbsRoundRect, penCable));
      }
    return true;
  }();
  (void)Styles;
  TStyleManager& M = StyleManager();
  size_t Pos = 0;
  const auto Byte = [&]() -> uint8_t { return Pos < Size ? Data[Pos++] : 0; };

  TMindMap Map;
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  int Steps = 0;
  while (Pos < Size && Steps++ < 150) {
    const uint8_t Op = Byte() % 6;
    TMindMapNode* Node = Map.GetNode(Byte() % Map.GetNodeCount());
    switch (Op) {
      case 0:
      case 1:
        Map.NewNode(Node, {});
        break;
      case 2:
        Node->StorePaletteIndex(static_cast<int8_t>(Byte()));
        break;
      case 3:
        Map.ApplyStyleSheet(M.GetStyleSheet(Byte() % M.GetStyleSheetCount()));
        break;
      case 4:
        M.GetOptions().SetStyleColorMode(static_cast<TStyleColorMode>(Byte() % 3));
        break;
      case 5:
        M.GetOptions().SetUseClassicStyles(Byte() % 2 != 0);
        break;
    }
    CheckMap(Map, Op == 3);
  }
  Map.ApplyStyleSheet(Map.GetStyleSheet());
  CheckMap(Map, true);
  return 0;
}
