// Undoable map commands that the viewer triggers directly (expanding a branch from the keyboard,
// clicking a collapse indicator or a hidden-topic marker), in the form the map offers today. The
// editing commands of the model take their place once they exist.
#pragma once

namespace iw {

class TMindMap;
class TMindMapNode;

// Records "Expand", reveals and expands Node.
void ExpandNode(TMindMap& Map, TMindMapNode& Node);
// Records "Collapse" or "Expand" and toggles Node.
void ToggleNodeCollapsed(TMindMap& Map, TMindMapNode& Node);
// Records "Show" and shows a hidden Node.
void ShowHiddenNode(TMindMap& Map, TMindMapNode& Node);

}  // namespace iw
