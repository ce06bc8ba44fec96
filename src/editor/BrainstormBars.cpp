// The brainstorm bar's keys and ideas.
#include "editor/BrainstormBars.h"

#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsCommands.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "platform/SysUtils.h"

namespace iw {

// Enter is tested first, so it wins if both flags are set. Two plain Esc presses on "abc" first
// clear the text and then, with InputEmpty now true, hide the bar.
TBrainstormKey BrainstormKeyAction(bool Enter, bool Escape, bool Modified, bool InputEmpty) noexcept {
  if (Enter) return TBrainstormKey::bkAddIdea;
  if (Escape && !Modified) return InputEmpty ? TBrainstormKey::bkHideBar : TBrainstormKey::bkClearInput;
  return TBrainstormKey::bkNone;
}

std::string BrainstormIdeaText(std::string_view Input) {
  return Trim(Input);
}

TMindMapNode* AddBrainstormIdea(TMindMap& Map, std::string_view Input, bool ReadOnly) {
  if (ReadOnly) return nullptr;
  const std::string Idea = BrainstormIdeaText(Input);
  if (Idea.empty()) return nullptr;
  // The checks above come before the map is touched, so a refused line leaves the map and its
  // selection as they were.
  TMindMapNode* Node = Map.StructureCommands().AddCentralThemeWithText(Idea);
  if (!Node) return nullptr;
  Map.RevealElement(Node);
  Map.Selection().SelectElement(Node);
  return Node;
}

}  // namespace iw
