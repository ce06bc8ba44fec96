// The viewer's direct commands.
#include "editor/MapCommandFallbacks.h"

#include <utility>

#include "foundation/Localization.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"

namespace iw {

// PushUndo comes before the first change so that undo returns to the state before it. Update lives
// until the end of the function and so spans all the changes.
void ExpandNode(TMindMap& Map, TMindMapNode& Node) {
  Map.PushUndo(Translate("undoable_op_expand", "Expand"));
  TMapUpdate Update(Map);
  Map.RevealNode(&Node);
  Node.SetCollapsed(false);
  Map.InvalidateLayout();
}

void ToggleNodeCollapsed(TMindMap& Map, TMindMapNode& Node) {
  if (!Node.IsCollapsed()) {
    Map.PushUndo(Translate("undoable_op_collapse", "Collapse"));
    TMapUpdate Update(Map);
    Map.RevealNode(&Node);
    Node.SetCollapsed(true);
    Map.InvalidateLayout();
    return;
  }
  // ExpandNode pushes its own undo entry; pushing one here as well would make a single toggle take
  // two undos.
  ExpandNode(Map, Node);
}

void ShowHiddenNode(TMindMap& Map, TMindMapNode& Node) {
  // Leaving before PushUndo keeps a node that is already shown from adding an undo step that
  // changes nothing.
  if (!Node.IsHidden()) return;
  Map.PushUndo(Translate("action_show", "Show"));
  TMapUpdate Update(Map);
  Node.SetHidden(false);
  Map.InvalidateLayout();
}

TNewTextEdit AddChildAt(TMindMap& Map, const TFloatPoint& Position) {
  TMindMapNode* Parent = Map.EndEditorInteraction();
  // Without a parent, or below a collapsed one, nothing is added and an empty result returns; the
  // editor interaction has been ended all the same.
  if (!Parent || Parent->IsCollapsed()) return {};
  std::shared_ptr<TIWUndoState> State = Map.BeginUndoableOperation(Translate("action_add_topic", "Add Topic"));
  TMindMapNode* Node = nullptr;
  {
    TMapUpdate Update(Map);
    Node = Map.NewNode(Parent, Position);
    Node->SetPosition(Position);
  }
  // The inner block has ended the update by now, so the topic is selected outside it, and the undo
  // state is handed on with it.
  return Map.SelectNewTopic(Node, std::move(State));
}

TNewTextEdit AddCentralThemeAt(TMindMap& Map, const TFloatPoint& Position) {
  // The node returned here is ignored, since a central theme needs no parent.
  Map.EndEditorInteraction();
  std::shared_ptr<TIWUndoState> State =
      Map.BeginUndoableOperation(Translate("action_add_central_theme", "Add Central Theme"));
  TMindMapNode* Node = nullptr;
  {
    TMapUpdate Update(Map);
    Node = Map.CreateCentralTheme("");
    Node->SetPosition(Position);
  }
  return Map.SelectNewTopic(Node, std::move(State));
}

}  // namespace iw
