// Shared by the fuzz targets that work on maps: one simple style sheet with the native format
// installed, a reader of the fuzzer's bytes, and the check that the topics form a forest.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/filers/IWFilers.h"
#include "model/styles/IWStyleManager.h"

namespace fuzzkit {

inline void Check(bool Ok) {
  if (!Ok) std::abort();
}

// The fuzzer's bytes as a stream of choices; past the end every byte reads as 0.
class TReader {
 public:
  TReader(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}
  bool More() const { return FPos < FSize; }
  uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
  // A short text of up to 23 bytes, any bytes.
  std::string Text() {
    const size_t Length = Byte() % 24;
    std::string S;
    for (size_t I = 0; I < Length && More(); ++I) S += static_cast<char>(Byte());
    return S;
  }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};

// One of the map's topics, or nullptr in an empty map.
inline iw::TMindMapNode* Pick(iw::TMindMap& Map, TReader& R) {
  return Map.GetNodeCount() ? Map.GetNode(R.Byte() % Map.GetNodeCount()) : nullptr;
}

inline void EnsureStyles() {
  iw::TStyleManager& M = iw::StyleManager();
  if (M.IndexOfStyleSheet("fuzz.simple") >= 0) return;
  M.AddColorScheme(std::make_unique<iw::TSimpleColorScheme>("fuzz.scheme", 0xE0E0E0, 0x404040));
  M.AddStyleSheet(std::make_unique<iw::TStyleSheet>("fuzz.simple", "fuzz.scheme", iw::sbsRoundRect, iw::penCable));
  M.SetDefaultStyleSheetKey("fuzz.simple");
  iw::InstallNativeFormat();
}

// Every topic is reached exactly once from the central themes.
inline void CheckForest(iw::TMindMap& Map) {
  std::vector<iw::TMindMapNode*> All;
  for (iw::TMindMapNode* T : Map.CentralThemes()) {
    Check(T->GetParent() == nullptr);
    T->AddSubtreeToList(All);
  }
  Check(static_cast<int>(All.size()) == Map.GetNodeCount());
}

}  // namespace fuzzkit
