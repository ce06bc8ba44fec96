// The brainstorm bar's decisions: what a key in its input does, and how a confirmed line becomes a
// new central theme of the map.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace iw {

class TMindMap;
class TMindMapNode;

enum class TBrainstormKey : uint8_t {
  bkNone,        // the input handles the key
  bkAddIdea,     // Enter: the line becomes a topic
  bkClearInput,  // Esc on a text: the text goes
  bkHideBar,     // Esc on an empty input: the bar hides and the map takes the focus
};

// Enter (with or without modifiers) adds the idea; Esc without Shift, Ctrl or Alt clears a text or
// hides the bar. Both are consumed whatever they do.
TBrainstormKey BrainstormKeyAction(bool Enter, bool Escape, bool Modified, bool InputEmpty) noexcept;

// The idea in a typed line: leading and trailing blanks and control characters dropped.
std::string BrainstormIdeaText(std::string_view Input);

// Adds the idea as a new central theme, placed by the layouter, one undo step, revealed and made
// the single selection. Nothing, and nil, for a read-only view or a blank line.
TMindMapNode* AddBrainstormIdea(TMindMap& Map, std::string_view Input, bool ReadOnly);

}  // namespace iw
