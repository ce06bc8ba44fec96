// What the map benchmarks share: a steady allocator, a style sheet, and a tree of generated topics.
#pragma once

#include <malloc.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/filers/IWFilers.h"
#include "model/styles/IWStyleManager.h"

namespace iwbench {

// Each iteration frees a whole map; keep glibc from returning that memory to the system every
// time, or later iterations measure page faults instead of our code.
inline void KeepFreedMemory() {
  static const bool Done = [] {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest value glibc accepts
    return true;
  }();
  (void)Done;
}

// One simple style sheet, registered once.
inline void EnsureSheet() {
  KeepFreedMemory();
  iw::TStyleManager& M = iw::StyleManager();
  if (M.GetStyleSheetCount() > 0) return;
  M.AddColorScheme(std::make_unique<iw::TSimpleColorScheme>("bench.scheme", 0xE0E0E0, 0x404040));
  M.AddStyleSheet(std::make_unique<iw::TStyleSheet>("bench.sheet", "bench.scheme", iw::sbsRoundRect, iw::penCable));
}

// A tree of Count topics, eight children per topic, each with the text "Topic number N"; Decorate
// may add more to each new topic (its number and the topics made so far).
inline void BuildTopicTree(
    iw::TMindMap& Map, int Count,
    const std::function<void(iw::TMindMapNode&, int, const std::vector<iw::TMindMapNode*>&)>& Decorate = {}) {
  iw::TMapUpdate Update(Map);
  Map.InitNew("Root", "", iw::TNewMapContent::nmCentralTheme);
  std::vector<iw::TMindMapNode*> Nodes{Map.GetCentralTheme(0)};
  Nodes.reserve(static_cast<size_t>(Count));
  for (int I = 1; I < Count; ++I) {
    iw::TMindMapNode* N =
        Map.NewNode(Nodes[static_cast<size_t>((I - 1) / 8)], {double(I % 100) * 150, double(I / 100) * 40});
    N->SetText("Topic number " + std::to_string(I), iw::tfPlain);
    if (Decorate) Decorate(*N, I, Nodes);
    Nodes.push_back(N);
  }
}

// Places the tree as a horizontal layout does, without measuring: each level in its own column, the
// leaves one below the other, each parent at the middle of its children.
inline void LayOutTree(iw::TMindMap& Map) {
  double NextLeafY = 0;
  struct TFrame {
    iw::TMindMapNode* Node;
    int Level;
    size_t Next;
  };
  std::vector<TFrame> Stack{{Map.GetCentralTheme(0), 0, 0}};
  while (!Stack.empty()) {
    TFrame& F = Stack.back();
    const auto& Children = F.Node->Children();
    if (F.Next < Children.size()) {
      Stack.push_back({Children[F.Next++], F.Level + 1, 0});
      continue;
    }
    double Y = NextLeafY;
    if (Children.empty())
      NextLeafY += 30;
    else
      Y = (Children.front()->Position().Y + Children.back()->Position().Y) / 2;
    F.Node->SetPosition({F.Level * 180.0, Y});
    Stack.pop_back();
  }
}

// The style sheet with the native format installed, for benchmarks that snapshot or save maps.
inline void EnsureSheetAndFormat() {
  static const bool Installed = (iw::InstallNativeFormat(), true);
  (void)Installed;
  EnsureSheet();
}

}  // namespace iwbench
