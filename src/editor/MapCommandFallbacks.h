// Undoable map commands that the viewer triggers directly (expanding a branch from the keyboard,
// clicking a collapse indicator or a hidden-topic marker), in the form the map offers today. The
// editing commands of the model take their place once they exist.
#pragma once

#include "foundation/Float2D.h"

namespace iw {

class TMindMap;
class TMindMapNode;
class TNewTextEdit;

// Records "Expand", reveals and expands Node.
void ExpandNode(TMindMap& Map, TMindMapNode& Node);
// Records "Collapse" or "Expand" and toggles Node.
void ToggleNodeCollapsed(TMindMap& Map, TMindMapNode& Node);
// Records "Show" and shows a hidden Node.
void ShowHiddenNode(TMindMap& Map, TMindMapNode& Node);
// "Add Topic": a child of the primary topic (unless it is collapsed) at Position; "Add Central
// Theme": a central theme with empty text there. Both give the new topic with their step pending,
// for the view's text editing.
TNewTextEdit AddChildAt(TMindMap& Map, const TFloatPoint& Position);
TNewTextEdit AddCentralThemeAt(TMindMap& Map, const TFloatPoint& Position);

}  // namespace iw
