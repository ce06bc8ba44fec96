// The structure commands of the map: adding topics, labels, cross links and group borders,
// deleting, moving and ordering, flipping and rotating branches, collapsing and hiding. Each is
// one undoable step; the creation and deletion primitives they share record nothing themselves.
#include "model/document/IWMindMapsCommands.h"

#include <algorithm>
#include <cmath>

#include "foundation/FeedbackCenters.h"
#include "foundation/IWUndoManagers.h"
#include "foundation/Localization.h"
#include "model/basics/LayoutOpts.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsHitTests.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSearch.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/styles/IWStyleManager.h"
#include "platform/ProgramHooks.h"
#include "platform/Utf8.h"

namespace iw {

namespace {

// New topics in free-form branches are placed by the free placement of the layout code, which
// the start-up installs with the layout steps.
TNodePlacement GPlacement;
// Asked by DeleteSelection before it would empty the map. While no hook is set, such a deletion
// goes ahead without a question.
TConfirmHook GDeleteConfirmation;

// Runs one placement step, or leaves the topic where it is when that step was not installed, so
// the commands need no check of their own.
void Place(void (*Step)(TMindMapNode&), TMindMapNode& Node) {
  if (Step) Step(Node);
}

// The list counts on AddSubtreeToList putting Root first, since the first entry is dropped to
// leave only the descendants. It is a snapshot, so callers can change the topics while walking it.
std::vector<TMindMapNode*> BranchBelow(TMindMapNode& Root) {
  std::vector<TMindMapNode*> List;
  Root.AddSubtreeToList(List);
  List.erase(List.begin());
  return List;
}

// A selected parent relation stands for its child.
TMindMapNode* TopicOf(TMindMapElement& E) {
  // Any element that is neither a topic nor a parent relation gives null, and callers have to skip
  // it.
  if (TMindMapNode* N = AsMindMapNode(&E)) return N;
  if (E.GetElementType() == etParentRelation) return static_cast<TParentRelation&>(E).GetChild();
  return nullptr;
}

// A topic that becomes a central theme keeps no line to a parent: the line's labels, pictures,
// own style and dragged bend go with it, as when the line itself is deleted. The document keeps
// these only for a topic with a parent, so parts kept in memory would come back under a new parent
// in this session but not after a save or an undo. The commands call it inside their own step, so
// undo gives the parts back.
void MakeCentralTheme(TMindMap& Map, TMindMapNode& Node) {
  // This only detaches the topic. Entering it in the map's list of central themes is left to the
  // caller, by AppendCentralTheme or, after several topics, one RebuildCentralThemes.
  Node.ChangeParent(nullptr);
  TParentRelation& Line = Node.GetParentRelation();
  // A primary label or picture hands the selection to the line, and the line hands it to its topic.
  while (Line.HasElements()) Map.DeleteContainedElement(Line.GetElement(Line.GetElementCount() - 1));
  // The line can be selected as the primary element or as an added one. As the primary it hands
  // the selection to its topic; as an added one it is only toggled out, so the primary element
  // stays what it was.
  if (Map.Selection().GetSelectedElement() == &Line)
    Map.Selection().SelectElement(&Node);
  else if (Line.Selected)
    Map.Selection().ToggleSelected(&Line, TSelectionRole::srAdded);
  Line.ClearStyle();
  Line.SetCustomPath(false);
}

}  // namespace

void SetNodePlacement(const TNodePlacement& Placement) noexcept {
  // The whole set is replaced, so a step left null in Placement is switched off even if an earlier
  // call had installed it.
  GPlacement = Placement;
}

// Single steps in the returned set may be null, so callers test the one they need before calling
// it.
const TNodePlacement& NodePlacement() noexcept {
  return GPlacement;
}

void SetDeleteConfirmation(TConfirmHook Hook) {
  // The hook is tested before the next line moves it away; afterwards its state could no longer be
  // relied on.
  NoteHookInstalled("SetDeleteConfirmation", static_cast<bool>(Hook));
  GDeleteConfirmation = std::move(Hook);
}

// ---- Command shapes

void TMapCommandFamily::RunOnSelection(TMindMapElementTypes Types, std::string_view Caption, TCommandStart Start,
                                       const std::function<void(TMindMapElement&)>& Apply) {
  // A string_view does not own its characters, so the caption is copied before ending the
  // interaction runs other code.
  const std::string Text(Caption);
  // With csKeepInteraction only this early end is skipped; PushUndo below still ends the
  // interaction. The two checks that follow come before PushUndo, so a command with nothing to
  // work on records no step.
  if (Start != TCommandStart::csKeepInteraction) FMap.EndEditorInteraction();
  if (Start == TCommandStart::csNeedTopic && !FMap.Selection().GetSelectedNode()) return;
  if (FMap.Selection().GetSelection(Types).empty()) return;
  FMap.PushUndo(Text);
  // Recording ends the interaction, which may change the selection: it is read afterwards.
  const std::vector<TMindMapElement*> List = FMap.Selection().GetSelection(Types);
  TMapUpdate Update(FMap);
  for (TMindMapElement* E : List) Apply(*E);
}

// The variant for topics only. PushUndoForSelectedNode both records the step and tells whether a
// topic is selected, so without one nothing is applied. The list is read after it, when the
// selection has settled.
void TMapCommandFamily::RunOnSelectedNodes(std::string_view Caption, const std::function<void(TMindMapNode&)>& Apply) {
  if (!FMap.PushUndoForSelectedNode(Caption)) return;
  const std::vector<TMindMapElement*> List = FMap.Selection().GetSelection(etsNodes);
  TMapUpdate Update(FMap);
  for (TMindMapElement* E : List) Apply(static_cast<TMindMapNode&>(*E));
}

// Unlike RunOnSelectedNodes, this drops a pending step even when no topic is selected, and then
// records a fresh one with RecordUndo. The step is recorded before Apply runs, so it exists even
// if Apply skips each topic.
void TMapCommandFamily::RunOnSelectedNodesGated(std::string_view Caption,
                                                const std::function<void(TMindMapNode&)>& Apply) {
  const std::string Text(Caption);
  // Ended before the pending step goes, as PushUndo does: a cancelled drag puts back what it moved.
  const bool HasTopic = FMap.EndEditorInteraction() != nullptr;
  FMap.DiscardPendingUndo();
  if (!HasTopic) return;
  const std::vector<TMindMapElement*> List = FMap.Selection().GetSelection(etsNodes);
  if (List.empty()) return;
  FMap.RecordUndo(Text);
  TMapUpdate Update(FMap);
  for (TMindMapElement* E : List) Apply(static_cast<TMindMapNode&>(*E));
}

// Shared course of the commands that add a topic and then let its text be edited. The undo state
// is opened first, Create builds the topic, and SelectNewTopic takes over topic and state
// together; nothing is committed here. Create may return null to call the addition off, which
// gives an empty result.
TNewTextEdit TMapStructureCommands::TwoPhaseAdd(std::string_view Caption,
                                                const std::function<TMindMapNode*()>& Create) {
  const std::string Text(Caption);
  FMap.Selection().KeepPrimarySelection();
  std::shared_ptr<TIWUndoState> State = FMap.BeginUndoableOperation(Text);
  TMindMapNode* Node = nullptr;
  {
    // The inner block ends the update before the topic is selected, so SelectNewTopic works on a
    // map whose change is complete.
    TMapUpdate Update(FMap);
    Node = Create();
  }
  if (!Node) {
    // Create may have replaced or dropped the pending step, so it is discarded only while it is
    // still the one opened above.
    if (State.get() == FMap.GetPendingUndo()) FMap.DiscardPendingUndo();
    return {};
  }
  return FMap.SelectNewTopic(Node, std::move(State));
}

// ---- Adding

TNewTextEdit TMapStructureCommands::AddChild() {
  // EndEditorInteraction returns the topic to work on, which can differ from the one selected
  // before the call. A collapsed topic gets no child this way, because the new one would be out of
  // sight while its text is edited.
  TMindMapNode* Node = FMap.EndEditorInteraction();
  if (!Node || Node->IsCollapsed()) return {};
  return TwoPhaseAdd(Translate("action_add_topic", "Add Topic"), [&] { return FMap.CreateChildNode(Node); });
}

TNewTextEdit TMapStructureCommands::AddChildAt(const TFloatPoint& Position) {
  TMindMapNode* Node = FMap.EndEditorInteraction();
  if (!Node || Node->IsCollapsed()) return {};
  return TwoPhaseAdd(Translate("action_add_topic", "Add Topic"), [&] { return FMap.NewNode(Node, Position); });
}

TNewTextEdit TMapStructureCommands::AddSibling() {
  // A central theme has no parent and so gets no sibling here; AddCentralThemeAt creates further
  // themes.
  TMindMapNode* Node = FMap.EndEditorInteraction();
  if (!Node || !Node->GetParent() || Node->GetParent()->IsCollapsed()) return {};
  return TwoPhaseAdd(Translate("action_add_topic", "Add Topic"), [&] { return FMap.CreateSiblingNode(Node); });
}

TNewTextEdit TMapStructureCommands::AddSiblingAt(const TFloatPoint& Position) {
  TMindMapNode* Node = FMap.EndEditorInteraction();
  if (!Node || !Node->GetParent() || Node->GetParent()->IsCollapsed()) return {};
  return TwoPhaseAdd(Translate("action_add_topic", "Add Topic"), [&] {
    TMindMapNode* Parent = Node->GetParent();
    TMindMapNode* Sibling = FMap.NewNode(Parent, Position);
    // The new topic is moved from wherever NewNode put it to the place right after Node. With Node
    // at index 1 and the new topic at index 3, it moves to 2.
    Parent->MoveChild(Sibling->GetIndex(), Node->GetIndex() + 1);
    return Sibling;
  });
}

TNewTextEdit TMapStructureCommands::InsertSibling() {
  TMindMapNode* Node = FMap.EndEditorInteraction();
  if (!Node || !Node->GetParent() || Node->GetParent()->IsCollapsed()) return {};
  return TwoPhaseAdd(Translate("action_add_topic", "Add Topic"), [&] { return FMap.CreateSiblingNodeBefore(Node); });
}

TNewTextEdit TMapStructureCommands::InsertNode() {
  TMindMapNode* Node = FMap.EndEditorInteraction();
  // With no topic selected, a selected parent line stands for its child, so the new topic is
  // inserted into that line.
  if (!Node)
    if (TMindMapRelation* R = FMap.Selection().GetSelectedRelation(); R && R->GetElementType() == etParentRelation)
      Node = static_cast<TParentRelation*>(R)->GetChild();
  if (!Node || !Node->GetParent() || Node->GetParent()->IsCollapsed()) return {};
  return TwoPhaseAdd(Translate("action_add_topic", "Add Topic"), [&] {
    TMindMapNode* Parent = Node->GetParent();
    // The index is read while the child list is still unchanged; the inserted topic has to take
    // exactly this place.
    const int Index = Node->GetIndex();
    const TFloatPoint A = Node->Position(), B = Parent->Position();
    // The new topic starts halfway between the two: with Node at (100, 40) and the parent at (0,
    // 0) it lies at (50, 20).
    TMindMapNode* Inserted = FMap.NewNode(Parent, {(A.X + B.X) / 2, (A.Y + B.Y) / 2});
    Inserted->StorePaletteIndex(Node->GetPaletteIndex());
    // The order of these steps keeps the siblings in place. If Node is at 1 and the new topic
    // arrives at 3, the move puts the new one at 1 and pushes Node to 2; then Node leaves for its
    // new parent and the other siblings are back in their old order. The style sheet comes last,
    // when the branch already includes Node.
    Parent->MoveChild(Inserted->GetIndex(), Index);
    Node->SetParent(Inserted);
    Inserted->ApplyStyleSheetToBranch();
    return Inserted;
  });
}

TNewTextEdit TMapStructureCommands::AddCentralThemeAt(const TFloatPoint& Position) {
  // No selected topic is needed, so this opens its own undo state instead of going through
  // TwoPhaseAdd, which would narrow the selection to the primary element.
  FMap.EndEditorInteraction();
  std::shared_ptr<TIWUndoState> State =
      FMap.BeginUndoableOperation(Translate("action_add_central_theme", "Add Central Theme"));
  TMindMapNode* Node = nullptr;
  {
    TMapUpdate Update(FMap);
    Node = FMap.CreateCentralTheme("");
    Node->SetPosition(Position);
  }
  return FMap.SelectNewTopic(Node, std::move(State));
}

TMindMapNode* TMapStructureCommands::AddCentralThemeWithText(std::string_view Text) {
  // Copied because PushUndo ends the interaction, and the text may be a view into something that
  // changes with it.
  const std::string Copy(Text);
  FMap.PushUndo(Translate("action_add_topic", "Add Topic"));
  TMapUpdate Update(FMap);
  TMindMapNode* Node = FMap.CreateCentralTheme(Copy);
  Node->ApplyDefaultWrap(TDefaultWrap::dwWhenWide);
  // A theme that became the main one, as in an empty map, has no other to be placed near and keeps
  // its position.
  if (Node != FMap.GetMainCentralTheme()) Place(GPlacement.PlaceNearMainTheme, *Node);
  return Node;
}

TMindMapNode* TMapStructureCommands::AddTopicAt(std::string_view Text, const TFloatPoint& Position) {
  const std::string Copy(Text);
  FMap.EndEditorInteraction();
  FMap.RecordUndo(Translate("action_add_topic", "Add Topic"));
  TMapUpdate Update(FMap);
  // The parent is looked for in three steps: the topic at Position, then the primary selected
  // topic, then the topic that holds the selected label or picture. If none is found, the text
  // becomes a central theme. The selection is narrowed only when there is no topic at Position.
  TMindMapNode* Parent = FMap.HitTests().FindTopicAt(Position, nullptr);
  const bool Under = Parent != nullptr;
  if (!Parent) {
    FMap.Selection().KeepPrimarySelection();
    Parent = FMap.Selection().GetSelectedNode();
    if (!Parent)
      if (TContainedElement* E = FMap.Selection().GetSelectedContainedElement())
        Parent = AsMindMapNode(E->GetContainer());
  }
  TMindMapNode* Node;
  if (Parent) {
    Node = FMap.NewNode(Parent, Position);
    Node->SetText(Copy, tfPlain);
    Node->ApplyDefaultWrap(TDefaultWrap::dwWhenWide);
    // Dropped on a topic, the new one would lie on top of its parent, so in a free-form branch it
    // is placed anew. When the parent came from the selection, the given position is kept.
    if (Under && !Node->IsAutoLayout()) Place(GPlacement.PlaceNewTopic, *Node);
  } else {
    Node = FMap.CreateCentralTheme(Copy);
    Node->EditState = TEditState::esNotEdited;
    Node->SetPosition(Position);
    Node->ApplyDefaultWrap(TDefaultWrap::dwWhenWide);
  }
  FMap.Selection().SelectElement(Node);
  FMap.RequestChanges(mcShowSelection);
  return Node;
}

TNewTextEdit TMapStructureCommands::AddText(TLabelKind Kind) {
  FMap.Selection().KeepPrimarySelection();
  TMindMapElement* Primary = FMap.Selection().GetSelectedElement();
  FMap.EndEditorInteraction();
  // Ending the interaction can remove or change the primary element, so the old pointer is only
  // compared here and not followed until it proves to be the current selection.
  if (!Primary || Primary != FMap.Selection().GetSelectedElement()) return {};
  TCompositeElement* Container = nullptr;
  // A label can belong to a topic, a cross link or a parent line. For a selected label or picture
  // the new one joins the same container, beside it. Group borders hold no labels.
  switch (Primary->GetElementType()) {
    case etNode:
    case etCrossLink:
    case etParentRelation:
      Container = static_cast<TCompositeElement*>(Primary);
      break;
    case etText:
    case etImage:
      Container = static_cast<TContainedElement*>(Primary)->GetContainer();
      break;
    case etNone:
    case etNodeGroup:
      break;
  }
  if (!Container) return {};
  std::shared_ptr<TIWUndoState> State = FMap.BeginUndoableOperation(Translate("topic_menu_add_label", "Add Label"));
  TMindMapText* Text = nullptr;
  {
    TMapUpdate Update(FMap);
    Text = Container->AddText();
    Text->SetNested(Kind == TLabelKind::lkNested);
    // Only a free label needs a place of its own. The nested flag is set before this, so placement
    // sees the label's final kind.
    if (Kind == TLabelKind::lkFree) Container->PlaceElement(*Text);
  }
  return FMap.SelectNewText(Text, std::move(State), true);
}

TCrossLink* TMapStructureCommands::AddCrossLink(TMindMapNode* Source, TMindMapNode* Target) {
  if (!FMap.CanCreateCrossLink(Source, Target)) return nullptr;
  // Always a step of its own: a link made without one could be neither undone nor saved.
  FMap.PushUndo(Translate("action_add_cross_link", "Add Cross Link"));
  TMapUpdate Update(FMap);
  const bool Related = Source->GetParent() == Target || Target->GetParent() == Source;
  // Read before NewCrossLink, because afterwards the new link itself would count and each link
  // would look like a second one.
  const bool Linked = FMap.HasCrossLinkBetween(Source, Target);
  TCrossLink* Link = FMap.NewCrossLink(Source, Target);
  const TMindMapNode* SP = Source->GetParent();
  // Besides parent and child, this covers a Target whose grandparent is the parent of Source, that
  // is, a child of a sibling. The test of SP keeps two missing parents from matching, as with a
  // central theme and the child of another central theme.
  if (Related || (SP && Target->GetParent() && Target->GetParent()->GetParent() == SP)) Link->SetAsHierarchy(true);
  if (Related || Linked) {
    const double Dx = Target->Position().X - Source->Position().X;
    const double Dy = Target->Position().Y - Source->Position().Y;
    // A second line between the same topics would cover the first, so it is bent by 16 across its
    // main direction. With Dx 100 and Dy 20 the offset is (0, 16); with Dx 20 and Dy 100 it is
    // (16, 0). Equal distances count as horizontal.
    Link->GetPath().CustomOffset = std::abs(Dy) > std::abs(Dx) ? TFloatPoint{16, 0} : TFloatPoint{0, 16};
    Link->SetCustomPath(true);
  }
  FMap.InvalidateLayout();
  FMap.ElementChanged(Link);
  return Link;
}

TNodeGroup* TMapStructureCommands::AddNodeGroup(const TNodeGroupStyle& Style) {
  FMap.EndEditorInteraction();
  if (!FMap.Selection().GetSelectedNode()) return nullptr;
  // The members are collected and checked before PushUndo, so a selection without topics leaves no
  // step.
  std::vector<TMindMapNode*> Nodes;
  for (TMindMapElement* E : FMap.Selection().GetSelection(etsNodes)) Nodes.push_back(static_cast<TMindMapNode*>(E));
  if (Nodes.empty()) return nullptr;
  FMap.PushUndo(Translate("action_add_group_border", "Add Group Border"));
  TMapUpdate Update(FMap);
  TNodeGroup* Group = FMap.NewNodeGroup(Nodes);
  Group->GetStyle().Assign(Style);
  Group->EnsureGuid();
  FMap.Selection().SelectElement(Group);
  FMap.ElementSizeChanged(Group);
  return Group;
}

// This and the next two methods end the interaction and create the topic, but they neither record
// a step nor select the result. A caller that wants the addition to be undoable opens the step
// itself.
TMindMapNode* TMapStructureCommands::AddChildNode(TMindMapNode* Parent) {
  FMap.EndEditorInteraction();
  return FMap.CreateChildNode(Parent);
}

TMindMapNode* TMapStructureCommands::AddSiblingNode(TMindMapNode* Node) {
  FMap.EndEditorInteraction();
  return FMap.CreateSiblingNode(Node);
}

TMindMapNode* TMapStructureCommands::InsertSiblingNode(TMindMapNode* Node) {
  FMap.EndEditorInteraction();
  return FMap.CreateSiblingNodeBefore(Node);
}

void TMapStructureCommands::ToggleNodeGroupMember(TNodeGroup* Group, TMindMapNode* Node) {
  if (!Group || !Node) return;
  // A pending step goes even when the toggle is refused below. The new step is recorded only after
  // the refusal, so the error message leaves nothing to undo.
  FMap.DiscardPendingUndo();
  const std::string Title = Translate("action_edit_group_border", "Edit Group Border");
  // A group border keeps at least one topic. Removing the only member is refused, while adding one
  // is always possible.
  if (Group->Contains(Node) && Group->GetNodeCount() == 1) {
    FeedbackCenter().ShowFeedback(
        Title,
        Translate("message_cannot_remove_last_topic_from_group_border", "Cannot remove last topic from group border"),
        TFeedbackKind::fkError);
    return;
  }
  FMap.RecordUndo(Title);
  TMapUpdate Update(FMap);
  if (Group->Contains(Node))
    Group->Remove(Node);
  else
    Group->Add(Node);
  FMap.ElementSizeChanged(Group);
}

// ---- Deleting

void TMapStructureCommands::DeleteSelection() {
  FMap.EndEditorInteraction();
  // The question comes before anything is recorded or changed, so answering no leaves the map and
  // its undo steps as they were, apart from the ended interaction.
  if (FMap.Selection().SelectionHoldsAllCentralThemes() && GDeleteConfirmation &&
      !GDeleteConfirmation(Translate("editor_delete_all_topics_warning",
                                     "Deleting these topics would result in an empty Mind Map.\\n\\nContinue?")))
    return;
  std::vector<TMindMapElement*> Victims;
  // When topics are selected, only they are deleted; labels, lines and borders selected along with
  // them are left out of the list. The root topics are enough, since a topic below another
  // selected one goes with that branch and must not be deleted a second time.
  if (FMap.Selection().GetSelectedNode()) {
    for (TMindMapNode* N : FMap.Selection().GetSelectedRootNodes()) Victims.push_back(N);
  } else {
    Victims = FMap.Selection().GetSelection(etsImages | etsTexts | etsCrossLinks | etsParentRelations | etsNodeGroups);
  }
  if (Victims.empty()) return;
  FMap.PushUndo(Translate("action_delete", "Delete"));
  TMapUpdate Update(FMap);
  // Search results may refer to elements about to go, so they are cleared before the first
  // deletion.
  FMap.Search().ClearResults();
  FMap.RequestChanges(mcSearch);
  for (TMindMapElement* E : Victims) switch (E->GetElementType()) {
      case etNode:
        FMap.DeleteNode(static_cast<TMindMapNode*>(E));
        break;
      case etImage:
      case etText:
        FMap.DeleteContainedElement(static_cast<TContainedElement*>(E));
        break;
      case etCrossLink:
        FMap.DeleteCrossLink(static_cast<TCrossLink*>(E));
        break;
      case etParentRelation:
        FMap.DeleteParentRelation(static_cast<TParentRelation*>(E));
        break;
      case etNodeGroup:
        FMap.DeleteNodeGroup(static_cast<TNodeGroup*>(E));
        break;
      case etNone:
        break;
    }
}

void TMapStructureCommands::DeleteKeepChildren() {
  FMap.Selection().KeepPrimarySelection();
  TMindMapNode* Node = FMap.PushUndoForSelectedNode(Translate("action_delete", "Delete"));
  if (!Node) return;
  TMapUpdate Update(FMap);
  // The topic is opened first, so that its children are not taken over from a collapsed branch.
  Node->SetCollapsed(false);
  TMindMapNode* Parent = Node->GetParent();
  if (Parent) {
    while (Node->GetChildCount() > 0) Node->GetChild(0)->ChangeParent(Parent);
  } else {
    while (Node->GetChildCount() > 0) MakeCentralTheme(FMap, *Node->GetChild(0));
    // MakeCentralTheme does not list the new themes, so the list is rebuilt once after the last
    // child has moved.
    FMap.RebuildCentralThemes();
  }
  FMap.Search().ClearResults();
  FMap.RequestChanges(mcSearch);
  // Deleted last, when no child is left; any earlier and the children would go with it.
  FMap.DeleteNode(Node);
}

// ---- Moving and ordering

void TMapStructureCommands::MoveNode(TMindMapNode* Node, TMindMapNode* NewParent, int NewIndex) {
  // All checks stand before PushUndo, so a refused move records nothing. A null NewParent is valid
  // and asks for a central theme.
  if (!FMap.HoldsNode(Node) || !Node->CanMoveTo(NewParent)) return;
  if (NewParent && !FMap.HoldsNode(NewParent)) return;
  FMap.PushUndo(Translate("undoable_op_change_parent", "Change Parent"));
  TMapUpdate Update(FMap);
  // Remembered now, because after ChangeParent the topic no longer shows that it was a central
  // theme.
  const bool WasTheme = !Node->GetParent();
  if (NewParent != Node->GetParent()) {
    if (NewParent) {
      Node->ChangeParent(NewParent);
    } else {
      MakeCentralTheme(FMap, *Node);
      FMap.AppendCentralTheme(Node);
      FMap.CentralThemesChanged();
    }
  }
  // A cross link beside the new parent line would join the same two topics twice, so it is
  // removed.
  if (NewParent) FMap.DeleteCrossLinksBetween(Node, NewParent);
  FMap.RevealNode(Node);
  if (WasTheme && NewParent) FMap.LeaveCentralThemes(Node, TTitleNotice::tnRequest);
  const int Cur = Node->GetIndex();
  const int Count = NewParent ? NewParent->GetChildCount() : FMap.GetCentralThemeCount();
  // NewIndex is a gap in the list that still holds the topic, and taking the topic out shifts the
  // later places down. Moving from 1 to gap 3 in a list of four ends at 2. A topic that just
  // arrived at index 4 and is meant for 2 needs no correction.
  if (Cur < NewIndex) --NewIndex;
  // An index beyond the list puts the topic last, one below it first.
  NewIndex = std::clamp(NewIndex, 0, Count - 1);
  if (Cur < 0 || NewIndex == Cur) return;
  if (NewParent) {
    NewParent->MoveChild(Cur, NewIndex);
  } else {
    FMap.MoveCentralTheme(Cur, NewIndex);
    FMap.CentralThemesChanged();
  }
}

void TMapStructureCommands::OrderUp() {
  FMap.Selection().KeepPrimarySelection();
  TMindMapNode* Node = FMap.PushUndoForSelectedNode(Translate("undoable_op_reorder_element", "Reorder"));
  if (!Node || !Node->GetParent()) return;
  TMapUpdate Update(FMap);
  TMindMapNode* Parent = Node->GetParent();
  // The topic leaves its parent and becomes the sibling right after it: with the parent at index 1
  // it goes to 2. If the parent is a central theme there is no grandparent, and the topic becomes
  // a central theme at the end of the list.
  if (TMindMapNode* Grand = Parent->GetParent()) {
    FMap.DeleteCrossLinksBetween(Node, Grand);
    Node->ChangeParent(Grand);
    Grand->MoveChild(Node->GetIndex(), Parent->GetIndex() + 1);
  } else {
    MakeCentralTheme(FMap, *Node);
    FMap.AppendCentralTheme(Node);
    FMap.CentralThemesChanged();
  }
}

void TMapStructureCommands::OrderDown() {
  FMap.Selection().KeepPrimarySelection();
  TMindMapNode* Node = FMap.PushUndoForSelectedNode(Translate("undoable_op_reorder_element", "Reorder"));
  if (!Node) return;
  // The topic becomes a child of the sibling before it; the first one has none and stays. Central
  // themes count as siblings too, so a theme can move under the previous theme, and then it has to
  // leave the list of themes.
  TMindMapNode* Prev = Node->GetPrevSibling();
  if (!Prev) return;
  TMapUpdate Update(FMap);
  const bool WasTheme = !Node->GetParent();
  FMap.DeleteCrossLinksBetween(Node, Prev);
  Node->ChangeParent(Prev);
  if (WasTheme) FMap.LeaveCentralThemes(Node, TTitleNotice::tnNotify);
}

void TMapStructureCommands::Reorder(TDirection Direction) {
  FMap.Selection().KeepPrimarySelection();
  // With nothing selected, or with a line selected, the call still goes to ReorderNode, which does
  // nothing when no topic is selected.
  switch (FMap.Selection().GetSelectedElementType()) {
    case etText:
    case etImage:
      ReorderText(Direction);
      return;
    case etNodeGroup:
      ReorderNodeGroup(Direction);
      return;
    case etNone:
    case etNode:
    case etCrossLink:
    case etParentRelation:
      ReorderNode(Direction);
      return;
  }
}

void TMapStructureCommands::ReorderNode(TDirection Direction) {
  TMindMapNode* Node = FMap.PushUndoForSelectedNode(Translate("undoable_op_reorder_element", "Reorder"));
  if (!Node || !Node->GetParent()) return;
  TMindMapNode* Parent = Node->GetParent();
  const int Count = Parent->GetChildCount();
  const int Cur = Node->GetIndex();
  // The order wraps around. Of four children, index 3 moves forward to 0 and index 0 moves back to
  // (0 + 3) % 4 = 3; adding Count - 1 keeps the remainder from turning negative. An only child
  // stays at 0 and the method returns.
  const int New = Direction == TDirection::dForward ? (Cur + 1) % Count : (Cur + Count - 1) % Count;
  if (New == Cur) return;
  TMapUpdate Update(FMap);
  Parent->MoveChild(Cur, New);
  FMap.HierarchyChanged();
}

void TMapStructureCommands::ReorderText(TDirection Direction) {
  TContainedElement* E = FMap.PushUndoForSelectedContained(Translate("undoable_op_reorder_element", "Reorder"));
  if (!E) return;
  TMapUpdate Update(FMap);
  if (Direction == TDirection::dForward)
    E->MoveForward();
  else
    E->MoveBack();
}

void TMapStructureCommands::ReorderNodeGroup(TDirection Direction) {
  // Recorded before the group is read, because ending the interaction may change the selection.
  FMap.PushUndo(Translate("undoable_op_reorder_element", "Reorder"));
  TNodeGroup* Group = FMap.Selection().GetSelectedNodeGroup();
  if (!Group) return;
  TMapUpdate Update(FMap);
  if (Direction == TDirection::dForward)
    FMap.MoveNodeGroupFront(Group);
  else
    FMap.MoveNodeGroupBack(Group);
}

void TMapStructureCommands::SortChildren() {
  RunOnSelectedNodesGated(Translate("action_sort_children", "Sort Children"), [this](TMindMapNode& N) {
    // Fewer than two children have no order to change, so the topic is not revealed either.
    if (N.GetChildCount() < 2) return;
    FMap.RevealNode(&N);
    N.SortChildren();
  });
}

namespace {

// Shared by Flip and Rotate. Each selected root stays fixed as the centre, and Move maps the
// position of every topic below it. Using root topics keeps a nested selection from being moved
// twice in one step.
template <class TMove>
void MoveBranches(TMindMap& Map, std::string_view CaptionText, TMove Move) {
  Map.EndEditorInteraction();
  const std::vector<TMindMapNode*> Roots = Map.Selection().GetSelectedRootNodes();
  if (Roots.empty()) return;
  Map.PushUndo(CaptionText);
  TMapUpdate Update(Map);
  for (TMindMapNode* Root : Roots) {
    if (Root->GetChildCount() == 0) continue;
    const TFloatPoint Center = Root->Position();
    for (TMindMapNode* N : BranchBelow(*Root)) N->SetPosition(Move(Center, N->Position()));
  }
  Map.ElementSizeChanged(nullptr);
}

}  // namespace

void TMapStructureCommands::Flip(TFlipAxis Axis) {
  MoveBranches(FMap, Translate("undoable_op_flip", "Flip"), [Axis](const TFloatPoint& C, const TFloatPoint& P) {
    // Mirrors one coordinate at the centre: with the centre at X = 100 a topic at 130 goes to 70,
    // and Y is unchanged.
    return Axis == TFlipAxis::faHorizontal ? TFloatPoint{2 * C.X - P.X, P.Y} : TFloatPoint{P.X, 2 * C.Y - P.Y};
  });
}

void TMapStructureCommands::Rotate(double Angle) {
  MoveBranches(FMap, Translate("undoable_op_rotate", "Rotate"), [Angle](const TFloatPoint& C, const TFloatPoint& P) {
    const double D = std::hypot(P.X - C.X, P.Y - C.Y);
    // A topic lying exactly on the centre has no direction to turn from, so it stays.
    if (D <= 0) return P;
    return PointAtAngle(C, VectorAngle(C, P) + Angle, D);
  });
}

void TMapStructureCommands::SetCrossLinkEnds(TCrossLink* Link, TMindMapNode* Source, TMindMapNode* Target) {
  // The new ends must pass the same test as those of a new link; otherwise the link keeps its ends
  // and no step is recorded.
  if (!Link || !FMap.CanCreateCrossLink(Source, Target)) return;
  FMap.PushUndo(Translate("undoable_op_change_relation", "Change Relation"));
  TMapUpdate Update(FMap);
  Link->Source = Source;
  Link->Target = Target;
  FMap.ElementSizeChanged(nullptr);
}

// ---- Drag results

void TMapStructureCommands::ReparentNodes(TMindMapNode* NewParent, const std::vector<TMindMapNode*>& Nodes,
                                          const std::shared_ptr<TIWUndoState>& State, TBranchPlacement Placement) {
  // Without a new parent the drop is not a reparenting: the user may be told why the topics cannot
  // move freely, and the drag's step is committed as it is. Both paths end in
  // CommitUndoableOperation, so State is not left open.
  if (!NewParent) {
    ShowRestrictedMoveMessage(Nodes);
    FMap.CommitUndoableOperation(State);
    return;
  }
  {
    TMapUpdate Update(FMap);
    // A collapsed parent is opened while the topics are added and placed, and closed again below.
    const bool WasCollapsed = NewParent->IsCollapsed();
    NewParent->SetCollapsed(false);
    for (TMindMapNode* N : Nodes) {
      if (N->GetParent() == NewParent || !N->CanMoveTo(NewParent)) continue;
      const bool WasTheme = !N->GetParent();
      N->ChangeParent(NewParent);
      if (WasTheme) FMap.LeaveCentralThemes(N, TTitleNotice::tnNotify);
      FMap.DeleteCrossLinksBetween(N, NewParent);
      // Only topics in free-form branches need a position; the layout sets the others. The branch
      // is expanded first so that the placement covers all of it.
      if (N->IsAutoLayout()) continue;
      N->ExpandBranch();
      if (Placement == TBranchPlacement::bpKeepRelative)
        Place(GPlacement.PlaceTopicWithSubtree, *N);
      else
        Place(GPlacement.PlaceSubtreeTopics, *N);
    }
    if (WasCollapsed) {
      // The parent is selected before it collapses, because the dropped topics disappear with it
      // and would otherwise stay selected out of sight.
      FMap.Selection().SelectElement(NewParent);
      NewParent->SetCollapsed(true);
    }
    if (State) State->Caption = Translate("undoable_op_change_parent", "Change Parent");
  }
  FMap.CommitUndoableOperation(State);
}

void TMapStructureCommands::DropNodesAtMarker(const std::vector<TMindMapNode*>& Nodes,
                                              const std::shared_ptr<TIWUndoState>& State, const TFloatPoint& Point) {
  // The marker is copied, so changes made to the map in the loop cannot alter it halfway.
  const TRearrangeMarker Marker = FMap.GetRearrangeMarker();
  TMindMapNode* M = Marker.Parent;
  TMindMapNode* Anchor = nullptr;
  if (M && FMap.ContainsNode(M)) {
    // This range check depends on the order in which the marker kinds are declared: a kind added
    // between these two would be treated as one that needs no child. The kinds in the range use
    // the parent itself as anchor; the rest need Index to name an existing child.
    if (Marker.Kind >= TRearrangeMarkerKind::rmkFirstChildOfLeaf &&
        Marker.Kind <= TRearrangeMarkerKind::rmkChildGrowingLeft)
      Anchor = M;
    else if (Marker.Index >= 0 && Marker.Index < M->GetChildCount())
      Anchor = M->GetChild(Marker.Index);
  }
  if (Anchor) {
    TMapUpdate Update(FMap);
    for (TMindMapNode* T : Nodes) {
      if (!FMap.ContainsNode(T) || !T->CanMoveTo(M)) continue;
      const bool WasTheme = !T->GetParent();
      // The parent changes before the index is read, so Cur is a place in the list of M for topics
      // from elsewhere as well.
      if (T->GetParent() != M) T->ChangeParent(M);
      const int Cur = T->GetIndex();
      // Where the topic itself would lie, not the pointer: dropped at (200, 100) with a drag
      // offset of (10, 5) it lies at (190, 95).
      const TFloatPoint Drop{Point.X - T->DragOffset.X, Point.Y - T->DragOffset.Y};
      const TFloatPoint Pos = M->Position();
      // A comparison with an undefined coordinate leaves the topic where it is.
      auto Before = [](double A, double B) { return !std::isnan(A) && !std::isnan(B) && A < B; };
      // Not simply the opposite of Before: with an undefined coordinate both give false.
      auto AtOrAfter = [](double A, double B) { return !std::isnan(A) && !std::isnan(B) && A >= B; };
      int Target = Cur;
      switch (Marker.Kind) {
        case TRearrangeMarkerKind::rmkInsert:
          // The anchor's index is read anew for each topic, which keeps the dropped topics in
          // order. With the anchor at 2, the first topic lands at 2 and pushes the anchor to 3, so
          // the second lands at 3, just after the first.
          Target = Anchor->GetParent() == M ? Anchor->GetIndex() : Cur;
          break;
        case TRearrangeMarkerKind::rmkBefore:
        case TRearrangeMarkerKind::rmkBeforeFirst:
          Target = 0;
          break;
        case TRearrangeMarkerKind::rmkAfter:
        case TRearrangeMarkerKind::rmkAfterLast:
          Target = M->GetChildCount();
          break;
        case TRearrangeMarkerKind::rmkSecondGroup:
          // The topic goes to the end only if it was dropped on the second group's side of the
          // parent: at a smaller X when the marker is stacked vertically, otherwise at a larger Y.
          // Dropped on the other side it keeps its place.
          if (Marker.StackedVertically ? Before(Drop.X, Pos.X) : Before(Pos.Y, Drop.Y)) Target = M->GetChildCount();
          break;
        case TRearrangeMarkerKind::rmkFirstGroup:
          // The mirror case of rmkSecondGroup, sending the topic to the front. A drop exactly
          // level with the parent belongs to this group.
          if (Marker.StackedVertically ? AtOrAfter(Drop.X, Pos.X) : AtOrAfter(Pos.Y, Drop.Y)) Target = 0;
          break;
        default:
          break;
      }
      if (Target != Cur) {
        // Target is a gap in the list that still holds the topic. With Cur at 1 of four children,
        // the end is gap 4 and becomes index 3.
        if (Target > Cur) --Target;
        if (Target >= 0 && Target < M->GetChildCount()) M->MoveChild(Cur, Target);
      }
      if (WasTheme) FMap.LeaveCentralThemes(T, TTitleNotice::tnNotify);
      FMap.DeleteCrossLinksBetween(T, M);
      FMap.RevealNode(T);
    }
    M->InvalidateNumbering();
    FMap.HierarchyChanged();
    if (State) State->Caption = Translate("undoable_op_change_parent", "Change Parent");
  }
  // Reached without a usable anchor too; the drag's step is then committed under the caption it
  // already had.
  FMap.CommitUndoableOperation(State);
}

void TMapStructureCommands::ReattachElements(TCompositeElement* Target, const std::vector<TContainedElement*>& Elements,
                                             const std::shared_ptr<TIWUndoState>& State, TDropKeys Keys) {
  if (!Elements.empty()) {
    TMapUpdate Update(FMap);
    for (TContainedElement* E : Elements) {
      TCompositeElement* Container = E->GetContainer();
      if (!Container) continue;
      if (E->GetElementType() == etImage) {
        // A picture dropped on empty space stays in its container, whereas a label dropped there
        // becomes free, as handled below.
        if (!Target) continue;
        if (Target != Container) {
          Container->MoveElementTo(E, Target);
          continue;
        }
        // Dropped on its own topic the picture becomes the topic's picture, and is gone.
        if (TMindMapNode* N = AsMindMapNode(Container)) {
          N->EmbedImage(static_cast<TMindMapImage*>(E));
          break;
        }
        continue;
      }
      auto* Text = static_cast<TMindMapText*>(E);
      if (!Target) {
        Text->SetNested(false);
      } else if (Target != Container) {
        Container->MoveElementTo(E, Target);
      } else if (Text->IsNested()) {
        // A nested label dropped within its own topic changes its order: it takes the index of the
        // element beneath it. The label itself is passed along so that the search does not find
        // it.
        if (TContainedElement* Under = Container->FindElementAt(E->Position(), E))
          Container->MoveElementToIndex(E, Under->GetIndex());
      } else if (Keys != TDropKeys::dkCtrl) {
        // A free label dropped on its own container becomes nested and goes last, unless Ctrl is
        // held, which keeps it free. It already counts among the elements, so the last index is
        // the count less one.
        Text->SetNested(true);
        Container->MoveElementToIndex(E, Container->GetElementCount() - 1);
      }
    }
    if (State) State->Caption = Translate("undoable_op_relink_element", "Reattach element");
  }
  FMap.CommitUndoableOperation(State);
}

void TMapStructureCommands::ShowRestrictedMoveMessage(const std::vector<TMindMapNode*>& Nodes) {
  std::vector<TMindMapNode*> Restricting;
  for (TMindMapNode* N : Nodes) {
    // A topic set to lmParent takes its layout from above, so the climb goes on to the first
    // ancestor with a mode of its own. That one restricts the move unless it is free-form, and it
    // is listed once however many topics lead to it.
    TMindMapNode* A = N->GetParent();
    while (A && A->GetLayoutMode() == TLayoutMode::lmParent) A = A->GetParent();
    if (!A || A->GetLayoutMode() == TLayoutMode::lmFree) continue;
    if (std::find(Restricting.begin(), Restricting.end(), A) == Restricting.end()) Restricting.push_back(A);
  }
  if (Restricting.empty()) return;
  std::string Message = Translate("editor_auto_layout_restricted_move_message",
                                  "To freely move topics change parent to free form layout");
  if (Restricting.size() == 1) {
    // The topic is named only when a single one restricts the move. A name of up to 50 UTF-16
    // units is shown whole; a longer one is cut to 50 and gets an ellipsis.
    std::string Name = Restricting.front()->GetPlainText();
    if (Utf16Length(Name) > 50) Name = Utf16Left(Name, 50) + "\u2026";
    Message += "\r\r" + Name;
  }
  FeedbackCenter().ShowFeedback(Translate("editor_auto_layout_restricted_move_title", "Auto layout restricted move"),
                                Message, TFeedbackKind::fkInformation, 3000);
}

// ---- Collapsing, expanding, hiding, showing

void TMapStructureCommands::Collapse() {
  RunOnSelectedNodesGated(Translate("undoable_op_collapse", "Collapse"), [this](TMindMapNode& N) {
    if (N.IsCollapsed() || N.GetChildCount() == 0) return;
    FMap.RevealNode(&N);
    N.SetCollapsed(true);
  });
}

void TMapStructureCommands::CollapseChildren() {
  RunOnSelectedNodesGated(Translate("undoable_op_collapse", "Collapse"), [this](TMindMapNode& N) {
    if (N.GetChildCount() == 0) return;
    FMap.RevealNode(&N);
    // Only the direct children are collapsed; the topic keeps its own state.
    for (TMindMapNode* C : N.Children()) C->SetCollapsed(true);
  });
}

void TMapStructureCommands::Expand() {
  RunOnSelectedNodesGated(Translate("undoable_op_expand", "Expand"), [this](TMindMapNode& N) {
    if (!N.IsCollapsed()) return;
    FMap.RevealNode(&N);
    N.SetCollapsed(false);
  });
}

void TMapStructureCommands::ExpandChildren() {
  RunOnSelectedNodesGated(Translate("undoable_op_expand", "Expand"), [this](TMindMapNode& N) {
    if (N.GetChildCount() == 0) return;
    FMap.RevealNode(&N);
    // The topic is opened as well, since its expanded children would stay out of sight below a
    // collapsed one.
    N.SetCollapsed(false);
    for (TMindMapNode* C : N.Children()) C->SetCollapsed(false);
  });
}

void TMapStructureCommands::FullCollapse() {
  RunOnSelectedNodesGated(Translate("undoable_op_full_collapse", "Full Collapse"),
                          [](TMindMapNode& N) { N.CollapseBranch(); });
}

void TMapStructureCommands::FullExpand() {
  RunOnSelectedNodesGated(Translate("undoable_op_full_expand", "Full Expand"),
                          [](TMindMapNode& N) { N.ExpandBranch(); });
}

void TMapStructureCommands::ToggleCollapsed() {
  // The selection is reduced to the primary topic, so Expand or Collapse changes that one alone
  // and its state decides the direction.
  FMap.Selection().KeepPrimarySelection();
  TMindMapNode* Node = FMap.Selection().GetSelectedNode();
  if (!Node) return;
  if (Node->IsCollapsed())
    Expand();
  else
    Collapse();
}

void TMapStructureCommands::Hide() {
  // One notification for the change and the new selection.
  TMapUpdate Update(FMap);
  TMindMapElement* Last = nullptr;
  RunOnSelection(etsNodes | etsParentRelations, Translate("action_hide", "Hide"), TCommandStart::csEndInteraction,
                 [&](TMindMapElement& E) {
                   TMindMapNode* N = TopicOf(E);
                   // A central theme cannot be hidden, so it is skipped here.
                   if (!N || !N->GetParent()) return;
                   N->SetHidden(true);
                   // A hidden topic cannot stay selected, so its parent takes over; if its line
                   // was selected, the line stays selected. With several elements the last one
                   // hidden decides.
                   Last = AsMindMapNode(&E) ? static_cast<TMindMapElement*>(N->GetParent()) : &E;
                 });
  if (Last) FMap.Selection().SelectElement(Last);
}

void TMapStructureCommands::HideChildren() {
  TMapUpdate Update(FMap);
  RunOnSelection(etsNodes | etsParentRelations, Translate("action_hide", "Hide"), TCommandStart::csEndInteraction,
                 [](TMindMapElement& E) {
                   if (TMindMapNode* N = TopicOf(E))
                     for (TMindMapNode* C : N->Children()) C->SetHidden(true);
                 });
  // The hidden children may have been selected themselves, so whatever is no longer visible leaves
  // the selection.
  FMap.Selection().DeselectInvisible(TSingleSelection::ssDeselect);
}

void TMapStructureCommands::FullHide() {
  TMapUpdate Update(FMap);
  RunOnSelection(etsNodes | etsParentRelations, Translate("action_hide", "Hide"), TCommandStart::csEndInteraction,
                 [](TMindMapElement& E) {
                   TMindMapNode* N = TopicOf(E);
                   if (!N) return;
                   for (TMindMapNode* D : BranchBelow(*N)) D->SetHidden(true);
                   // A central theme stays visible even though its whole branch is hidden.
                   if (N->GetParent()) N->SetHidden(true);
                 });
  FMap.Selection().DeselectInvisible(TSingleSelection::ssDeselect);
}

void TMapStructureCommands::HideNode(TMindMapNode* Node) {
  FMap.EndEditorInteraction();
  FMap.Selection().KeepPrimarySelection();
  // A null topic, one from another map or one not visible now is turned away before RecordUndo, so
  // no empty step appears.
  if (!Node || !FMap.ContainsNode(Node) || !Node->IsVisible()) return;
  FMap.RecordUndo(Translate("action_hide", "Hide"));
  TMapUpdate Update(FMap);
  Node->SetHidden(true);
  FMap.Selection().SelectElement(Node->GetParent());
}

void TMapStructureCommands::Show() {
  // One notification for the change and the new selection.
  TMapUpdate Update(FMap);
  TMindMapElement* Last = nullptr;
  RunOnSelection(etsNodes | etsParentRelations, Translate("action_show", "Show"), TCommandStart::csEndInteraction,
                 [&](TMindMapElement& E) {
                   if (TMindMapNode* N = TopicOf(E)) {
                     N->SetHidden(false);
                     // The topic is selected even when the command was given on its line. With
                     // several elements the last one wins.
                     Last = N;
                   }
                 });
  if (Last) FMap.Selection().SelectElement(Last);
}

void TMapStructureCommands::ShowChildren() {
  // Only direct children are shown; topics further down that were hidden themselves stay hidden.
  // The selection is not changed.
  RunOnSelection(etsNodes | etsParentRelations, Translate("action_show", "Show"), TCommandStart::csEndInteraction,
                 [](TMindMapElement& E) {
                   if (TMindMapNode* N = TopicOf(E))
                     for (TMindMapNode* C : N->Children()) C->SetHidden(false);
                 });
}

void TMapStructureCommands::FullShow() {
  RunOnSelection(etsNodes | etsParentRelations, Translate("action_show", "Show"), TCommandStart::csEndInteraction,
                 [](TMindMapElement& E) {
                   TMindMapNode* N = TopicOf(E);
                   if (!N) return;
                   std::vector<TMindMapNode*> Branch;
                   // The list includes the topic itself, unlike BranchBelow, so a hidden topic
                   // chosen through its line appears together with its branch.
                   N->AddSubtreeToList(Branch);
                   for (TMindMapNode* D : Branch) D->SetHidden(false);
                 });
}

void TMapStructureCommands::ShowNode(TMindMapNode* Node) {
  FMap.EndEditorInteraction();
  FMap.Selection().KeepPrimarySelection();
  // Only a topic hidden itself qualifies, so a call for one already shown records no step.
  if (!Node || !FMap.ContainsNode(Node) || !Node->IsHidden()) return;
  FMap.RecordUndo(Translate("action_show", "Show"));
  TMapUpdate Update(FMap);
  Node->SetHidden(false);
}

}  // namespace iw
