// Fuzz target: pasting whatever another program publishes under the selection format. A refused
// paste is expected; a crash, a hang, a broken topic tree or a failed paste that leaves the map
// changed is not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzKit.h"
#include "foundation/ClassEx.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsClipboard.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/filers/IWFilers.h"
#include "model/format/IwdxFormat.h"
#include "model/styles/IWStyleManager.h"
#include "platform/Clipboard.h"

using namespace iw;

using fuzzkit::Check;
using fuzzkit::CheckForest;
using fuzzkit::EnsureStyles;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  EnsureStyles();
  // The first byte chooses what is selected while pasting.
  const uint8_t Mode = Size > 0 ? Data[0] % 3 : 0;
  const std::string Parcel(reinterpret_cast<const char*>(Data) + (Size > 0), Size > 0 ? Size - 1 : 0);
  Clipboard().SetContent({{{std::string(iwdx::ClipboardSelectionFormat), Parcel}}, "text"});

  TMindMap Map;
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  TMindMapNode* Child = Map.NewNode(Map.GetCentralTheme(0), {40, 40});
  if (Mode == 1) Map.Selection().SelectElement(Child);
  if (Mode == 2) Map.Selection().SelectElement(Child->AddText());
  try {
    Map.Clipboard().Paste();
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
