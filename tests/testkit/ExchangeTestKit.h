// What the exchange tests share: the native format with the foreign filers registered and the
// test style sheet, maps built from an outline in code, and a readable dump of a map's topic trees.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ModelTestKit.h"
#include "NativeFormatKit.h"
#include "exchange/NonNativeFilers.h"
#include "foundation/ClassEx.h"
#include "foundation/HVStrUtils.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsClipboard.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "platform/Clipboard.h"

namespace iwtest {

// The native format and the foreign filers for the lifetime of the guard.
class TScopedForeignFormats {
 public:
  TScopedForeignFormats() { iw::InstallForeignFilers(); }

 private:
  TTestStyles FStyles;
  TScopedNativeFormat FNative;
};

// A fresh clipboard in memory for the guard's lifetime, the previous one back afterwards.
class TScopedMemoryClipboard {
 public:
  TScopedMemoryClipboard() : FPrevious(iw::SetClipboard(std::make_unique<iw::TMemoryClipboard>())) {}
  ~TScopedMemoryClipboard() { iw::SetClipboard(std::move(FPrevious)); }
  TScopedMemoryClipboard(const TScopedMemoryClipboard&) = delete;
  TScopedMemoryClipboard& operator=(const TScopedMemoryClipboard&) = delete;
  void SetText(std::string Text) { iw::Clipboard().SetContent({{}, std::move(Text)}); }

 private:
  std::unique_ptr<iw::TClipboard> FPrevious;
};

// A new map whose topics follow an outline, one topic per line, nested by TABs:
// "Root\n\tA\n\t\tB\nSecond" makes two central themes, A below Root and B below A.
inline void BuildOutline(iw::TMindMap& Map, std::string_view Outline) {
  Map.InitNew("", "", iw::TNewMapContent::nmEmpty);
  std::vector<iw::TMindMapNode*> Path;
  for (const std::string& Line : iw::SplitLines(Outline)) {
    const size_t Depth = static_cast<size_t>(iw::CountLeadingTabs(Line));
    Path.resize(std::min(Depth, Path.size()));
    iw::TMindMapNode* Topic = Path.empty() ? Map.CreateCentralTheme("") : Map.NewNode(Path.back(), {});
    Topic->SetText(Line.substr(Depth), iw::tfPlain);
    Topic->EditState = iw::TEditState::esNotEdited;
    Path.push_back(Topic);
  }
  Map.Selection().ResetSelection();
}

inline iw::TMindMapNode* FindTopic(const iw::TMindMap& Map, std::string_view Text) {
  for (int I = 0; I < Map.GetNodeCount(); ++I)
    if (Map.GetNode(I)->GetText() == Text) return Map.GetNode(I);
  return nullptr;
}

// The topic trees, one topic per line indented by TABs, its note after " | " (line breaks as "/").
inline std::string Dump(const iw::TMindMap& Map) {
  std::string Out;
  std::vector<std::pair<const iw::TMindMapNode*, int>> Stack;
  for (auto It = Map.CentralThemes().rbegin(); It != Map.CentralThemes().rend(); ++It) Stack.push_back({*It, 0});
  while (!Stack.empty()) {
    auto [Topic, Depth] = Stack.back();
    Stack.pop_back();
    Out += std::string(static_cast<size_t>(Depth), '\t') + iw::ReplaceLineBreaks(Topic->GetText(), "/");
    if (Topic->HasNote()) Out += " | " + iw::ReplaceLineBreaks(Topic->GetNote(), "/");
    Out += "\n";
    for (int I = Topic->GetChildCount(); I-- > 0;) Stack.push_back({Topic->GetChild(I), Depth + 1});
  }
  return Out;
}

}  // namespace iwtest
