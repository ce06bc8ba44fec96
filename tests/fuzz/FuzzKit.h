// Shared by the fuzz targets that work on maps: one simple style sheet with the native format
// installed, and the check that the topics form a forest.
#pragma once

#include <cstdlib>
#include <memory>
#include <vector>

#include "model/IWFilers.h"
#include "model/IWMindMaps.h"
#include "model/IWMindMapsNodes.h"
#include "model/IWStyleManager.h"

namespace fuzzkit {

inline void Check(bool Ok) {
  if (!Ok) std::abort();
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
