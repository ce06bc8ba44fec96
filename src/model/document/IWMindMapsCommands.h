// The command families of a map and the structure commands: adding topics, labels, cross links
// and group borders, deleting, moving and ordering, flipping and rotating branches, collapsing and
// hiding. Each command is one undoable step under its caption. The families reach the document
// through the map's public interface only.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "model/document/IWMindMaps.h"

namespace iw {

// What the command families share: the map they work on and the shapes most commands take.
class TMapCommandFamily {
 public:
  TMapCommandFamily(const TMapCommandFamily&) = delete;
  TMapCommandFamily& operator=(const TMapCommandFamily&) = delete;

 protected:
  explicit TMapCommandFamily(TMindMap& Map) noexcept : FMap(Map) {}
  ~TMapCommandFamily() = default;
  // Runs a command on the typed selection: nothing when it is empty or of another kind.
  void RunOnSelection(TMindMapElementTypes Types, std::string_view Caption, TCommandStart Start,
                      const std::function<void(TMindMapElement&)>& Apply);
  // The node-recorded shape: records when a topic is primary, then runs on the selected topics.
  void RunOnSelectedNodes(std::string_view Caption, const std::function<void(TMindMapNode&)>& Apply);
  // The topic-gated shape.
  void RunOnSelectedNodesGated(std::string_view Caption, const std::function<void(TMindMapNode&)>& Apply);

  TMindMap& FMap;
};

class TMapStructureCommands : public TMapCommandFamily {
 public:
  explicit TMapStructureCommands(TMindMap& Map) noexcept : TMapCommandFamily(Map) {}

  // The commands that make a topic or a label for the user to type its text give it with their
  // step still pending, for the editor to open its text editor on (TNewTextEdit); a handle left
  // untaken commits the step at once. An empty handle: the command did nothing.
  TNewTextEdit AddChild();
  TNewTextEdit AddChildAt(const TFloatPoint& Position);
  TNewTextEdit AddSibling();
  TNewTextEdit AddSiblingAt(const TFloatPoint& Position);
  TNewTextEdit InsertSibling();
  TNewTextEdit InsertNode();
  TNewTextEdit AddCentralThemeAt(const TFloatPoint& Position);
  TMindMapNode* AddCentralThemeWithText(std::string_view Text);
  TMindMapNode* AddTopicAt(std::string_view Text, const TFloatPoint& Position);
  TNewTextEdit AddText(TLabelKind Kind);
  TNewTextEdit AddLabel() { return AddText(TLabelKind::lkFree); }
  TNewTextEdit AddNestedLabel() { return AddText(TLabelKind::lkNested); }
  // Always one step of its own, whatever is selected; nil when refused.
  TCrossLink* AddCrossLink(TMindMapNode* Source, TMindMapNode* Target);
  // A group border with a copy of Style around the selected topics; nil unless only topics are
  // selected. The editor asks the user for the style first.
  TNodeGroup* AddNodeGroup(const TNodeGroupStyle& Style);
  // The outline panel records its own steps.
  TMindMapNode* AddChildNode(TMindMapNode* Parent);
  TMindMapNode* AddSiblingNode(TMindMapNode* Node);
  TMindMapNode* InsertSiblingNode(TMindMapNode* Node);
  void ToggleNodeGroupMember(TNodeGroup* Group, TMindMapNode* Node);
  // Asks first when the selection holds every central theme (see SetDeleteConfirmation).
  void DeleteSelection();
  void DeleteKeepChildren();
  // NewIndex counts Node as still present among the new siblings; it is kept within the list.
  void MoveNode(TMindMapNode* Node, TMindMapNode* NewParent, int NewIndex);
  void OrderUp();
  void OrderDown();
  void Reorder(TDirection Direction);
  void ReorderNode(TDirection Direction);
  void ReorderText(TDirection Direction);
  void ReorderNodeGroup(TDirection Direction);
  void SortChildren();
  void Flip(TFlipAxis Axis);
  void Rotate(double Angle);
  void SetCrossLinkEnds(TCrossLink* Link, TMindMapNode* Source, TMindMapNode* Target);
  // The end of a drag of topics onto NewParent (nil: dropped on no topic); commits State.
  void ReparentNodes(TMindMapNode* NewParent, const std::vector<TMindMapNode*>& Nodes,
                     const std::shared_ptr<TIWUndoState>& State, TBranchPlacement Placement);
  // The end of a drag onto the rearrange marker found during it; commits State.
  void DropNodesAtMarker(const std::vector<TMindMapNode*>& Nodes, const std::shared_ptr<TIWUndoState>& State,
                         const TFloatPoint& Point);
  // The end of a drag of free texts and pictures onto Target (nil: onto no element); commits State.
  void ReattachElements(TCompositeElement* Target, const std::vector<TContainedElement*>& Elements,
                        const std::shared_ptr<TIWUndoState>& State, TDropKeys Keys);
  void ShowRestrictedMoveMessage(const std::vector<TMindMapNode*>& Nodes);
  void Collapse();
  void CollapseChildren();
  void Expand();
  void ExpandChildren();
  void FullCollapse();
  void FullExpand();
  void ToggleCollapsed();
  void Hide();
  void HideChildren();
  void FullHide();
  void HideNode(TMindMapNode* Node);
  void Show();
  void ShowChildren();
  void FullShow();
  void ShowNode(TMindMapNode* Node);

 private:
  TNewTextEdit TwoPhaseAdd(std::string_view Caption, const std::function<TMindMapNode*()>& Create);
};

}  // namespace iw

// The other families build on the shared part above.
#include "model/document/IWMindMapsContentCommands.h"
#include "model/document/IWMindMapsStyleCommands.h"
