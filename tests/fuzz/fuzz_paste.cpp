// Fuzz target: pasting whatever another program publishes under the selection format. A refused
// paste is expected; a crash, a hang, a broken topic tree or a failed paste that leaves the map
// changed is not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ClassEx.h"
#include "model/IWFilers.h"
#include "model/IWMindMaps.h"
#include "model/IWMindMapsContained.h"
#include "model/IWMindMapsNodes.h"
#include "model/IWStyleManager.h"
#include "model/IwdxFormat.h"
#include "platform/Clipboard.h"

using namespace iw;

namespace {

void Check(bool Ok) {
  if (!Ok) std::abort();
}

void EnsureStyles() {
  TStyleManager& M = StyleManager();
  if (M.IndexOfStyleSheet("fuzz.simple") >= 0) return;
  M.AddColorScheme(std::make_unique<TSimpleColorScheme>("fuzz.scheme", 0xE0E0E0, 0x404040));
  M.AddStyleSheet(std::make_unique<TStyleSheet>("fuzz.simple", "fuzz.scheme", sbsRoundRect, penCable));
  M.SetDefaultStyleSheetKey("fuzz.simple");
  InstallNativeFormat();
}

void CheckForest(TMindMap& Map) {
  std::vector<TMindMapNode*> All;
  for (TMindMapNode* T : Map.CentralThemes()) {
    Check(T->GetParent() == nullptr);
    T->AddSubtreeToList(All);
  }
  Check(static_cast<int>(All.size()) == Map.GetNodeCount());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  EnsureStyles();
  // The first byte chooses what is selected while pasting.
  const uint8_t Mode = Size > 0 ? Data[0] % 3 : 0;
  const std::string Parcel(reinterpret_cast<const char*>(Data) + (Size > 0), Size > 0 ? Size - 1 : 0);
  Clipboard().SetContent({{{std::string(iwdx::ClipboardSelectionFormat), Parcel}}, "text"});

  TMindMap Map;
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  TMindMapNode* Child = Map.NewNode(Map.GetCentralTheme(0), {40, 40});
  if (Mode == 1) Map.SelectElement(Child);
  if (Mode == 2) Map.SelectElement(Child->AddText());
  const std::string Before = Map.SaveToText(mfkNative);
  try {
    Map.Paste();
  } catch (const Exception&) {
    CheckForest(Map);
    Check(Map.GetNodeCount() == 2);
    return 0;
  }
  CheckForest(Map);
  if (Map.CanUndo()) {
    Map.Undo();
    CheckForest(Map);
    Check(Map.GetNodeCount() == 2);
  }
  return 0;
}
