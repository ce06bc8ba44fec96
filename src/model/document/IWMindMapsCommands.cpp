// The structure commands of the map: adding topics, labels, cross links and group borders,
// deleting, moving and ordering, flipping and rotating branches, collapsing and hiding. Each is
// one undoable step; the creation and deletion primitives they share record nothing themselves.
#include "model/document/IWMindMaps.h"

#include <algorithm>
#include <cmath>

#include "foundation/FeedbackCenters.h"
#include "foundation/IWUndoManagers.h"
#include "foundation/Localization.h"
#include "model/basics/LayoutOpts.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/MapLayoutSteps.h"
#include "model/styles/IWStyleManager.h"
#include "platform/ProgramHooks.h"
#include "platform/Utf8.h"

namespace iw {

namespace {

// New topics in free-form branches are placed by the free placement of the layout code.
TNodePlacement GPlacement = DefaultNodePlacement();
TConfirmHook GDeleteConfirmation;

void Place(void (*Step)(TMindMapNode&), TMindMapNode& Node) {
  if (Step) Step(Node);
}

std::vector<TMindMapNode*> BranchBelow(TMindMapNode& Root) {
  std::vector<TMindMapNode*> List;
  Root.AddSubtreeToList(List);
  List.erase(List.begin());
  return List;
}

// A selected parent relation stands for its child.
TMindMapNode* TopicOf(TMindMapElement& E) {
  if (TMindMapNode* N = AsMindMapNode(&E)) return N;
  if (E.GetElementType() == etParentRelation) return static_cast<TParentRelation&>(E).GetChild();
  return nullptr;
}

}  // namespace

void SetNodePlacement(const TNodePlacement& Placement) noexcept {
  GPlacement = Placement;
}

const TNodePlacement& NodePlacement() noexcept {
  return GPlacement;
}

void SetDeleteConfirmation(TConfirmHook Hook) {
  NoteHookInstalled("SetDeleteConfirmation", static_cast<bool>(Hook));
  GDeleteConfirmation = std::move(Hook);
}

// ---- Command shapes

void TMindMap::RunOnSelection(TMindMapElementTypes Types, std::string_view Caption, TCommandStart Start,
                              const std::function<void(TMindMapElement&)>& Apply) {
  const std::string Text(Caption);
  if (Start != TCommandStart::csKeepInteraction) EndEditorInteraction();
  if (Start == TCommandStart::csNeedTopic && !GetSelectedNode()) return;
  if (GetSelection(Types).empty()) return;
  PushUndo(Text);
  // Recording ends the interaction, which may change the selection: it is read afterwards.
  const std::vector<TMindMapElement*> List = GetSelection(Types);
  TMapUpdate Update(*this);
  for (TMindMapElement* E : List) Apply(*E);
}

void TMindMap::RunOnSelectedNodes(std::string_view Caption, const std::function<void(TMindMapNode&)>& Apply) {
  if (!PushUndoForSelectedNode(Caption)) return;
  const std::vector<TMindMapElement*> List = GetSelection(etsNodes);
  TMapUpdate Update(*this);
  for (TMindMapElement* E : List) Apply(static_cast<TMindMapNode&>(*E));
}

void TMindMap::RunOnSelectedNodesGated(std::string_view Caption, const std::function<void(TMindMapNode&)>& Apply) {
  const std::string Text(Caption);
  DiscardPendingUndo();
  if (!EndEditorInteraction()) return;
  const std::vector<TMindMapElement*> List = GetSelection(etsNodes);
  if (List.empty()) return;
  RecordUndo(Text);
  TMapUpdate Update(*this);
  for (TMindMapElement* E : List) Apply(static_cast<TMindMapNode&>(*E));
}

void TMindMap::TwoPhaseAdd(std::string_view Caption, const std::function<TMindMapNode*()>& Create) {
  const std::string Text(Caption);
  KeepPrimarySelection();
  std::shared_ptr<TIWUndoState> State = BeginUndoableOperation(Text);
  TMindMapNode* Node = nullptr;
  {
    TMapUpdate Update(*this);
    Node = Create();
  }
  if (!Node) {
    if (State.get() == FPendingUndo.get()) DiscardPendingUndo();
    return;
  }
  SelectAndEditNewTopic(Node, State);
}

void TMindMap::LeaveCentralThemes(TMindMapNode* Node, TTitleNotice Notice) {
  auto It = std::find(FDoc.CentralThemes.begin(), FDoc.CentralThemes.end(), Node);
  if (It == FDoc.CentralThemes.end()) return;
  FDoc.CentralThemes.erase(It);
  if (FDoc.MainCentralTheme == Node) {
    FDoc.MainCentralTheme = nullptr;
    SettleMainCentralTheme();
    if (Notice == TTitleNotice::tnNotify)
      TitleChanged();
    else
      FChangeFlags |= mcTitle;
  }
  CentralThemesChanged();
}

// ---- Creation primitives

TMindMapNode* TMindMap::CreateChildNode(TMindMapNode* Parent) {
  if (!Parent || Parent->IsCollapsed()) return nullptr;
  TMindMapNode* Node = NewNode(Parent, Parent->Position());
  if (Node->IsAutoLayout()) return Node;
  if (Parent->GetParent() && Parent->GetChildCount() > 1) {
    TMindMapNode* Lowest = nullptr;
    double Bottom = 0;
    for (TMindMapNode* C : Parent->Children()) {
      if (C == Node) continue;
      const double B = C->Bounds().Bottom();
      if (!Lowest || B > Bottom) {
        Lowest = C;
        Bottom = B;
      }
    }
    Node->SetPosition({Lowest->Position().X, Bottom + 12 + Node->GetSize().Y / 2});
    Place(GPlacement.MoveTopicOutOfOverlap, *Node);
  } else {
    Place(GPlacement.PlaceNewTopic, *Node);
  }
  return Node;
}

TMindMapNode* TMindMap::CreateSiblingNode(TMindMapNode* Node) {
  if (!Node || !Node->GetParent() || Node->GetParent()->IsCollapsed()) return nullptr;
  TMindMapNode* Parent = Node->GetParent();
  TMindMapNode* Sibling = NewNode(Parent, Parent->Position());
  Parent->MoveChild(Sibling->GetIndex(), Node->GetIndex() + 1);
  if (Sibling->IsAutoLayout()) return Sibling;
  if (Node->GetLevel() < 2) {
    Place(GPlacement.PlaceNewSiblingTopic, *Sibling);
  } else {
    Sibling->SetPosition(
        {Node->Position().X, Node->Position().Y + (Node->GetSize().Y + Sibling->GetSize().Y) / 2 + 12});
    Place(GPlacement.MoveTopicOutOfOverlap, *Sibling);
  }
  return Sibling;
}

TMindMapNode* TMindMap::CreateSiblingNodeBefore(TMindMapNode* Node) {
  if (!Node || !Node->GetParent() || Node->GetParent()->IsCollapsed()) return nullptr;
  TMindMapNode* Parent = Node->GetParent();
  TMindMapNode* Sibling = NewNode(Parent, Parent->Position());
  Parent->MoveChild(Sibling->GetIndex(), Node->GetIndex());
  if (!Sibling->IsAutoLayout()) Place(GPlacement.PlaceNewSiblingTopic, *Sibling);
  return Sibling;
}

// ---- Adding

void TMindMap::AddChild() {
  TMindMapNode* Node = EndEditorInteraction();
  if (!Node || Node->IsCollapsed()) return;
  TwoPhaseAdd(Translate("action_add_topic", "Add Topic"), [&] { return CreateChildNode(Node); });
}

void TMindMap::AddChildAt(const TFloatPoint& Position) {
  TMindMapNode* Node = EndEditorInteraction();
  if (!Node || Node->IsCollapsed()) return;
  TwoPhaseAdd(Translate("action_add_topic", "Add Topic"), [&] { return NewNode(Node, Position); });
}

void TMindMap::AddSibling() {
  TMindMapNode* Node = EndEditorInteraction();
  if (!Node || !Node->GetParent() || Node->GetParent()->IsCollapsed()) return;
  TwoPhaseAdd(Translate("action_add_topic", "Add Topic"), [&] { return CreateSiblingNode(Node); });
}

void TMindMap::AddSiblingAt(const TFloatPoint& Position) {
  TMindMapNode* Node = EndEditorInteraction();
  if (!Node || !Node->GetParent() || Node->GetParent()->IsCollapsed()) return;
  TwoPhaseAdd(Translate("action_add_topic", "Add Topic"), [&] {
    TMindMapNode* Parent = Node->GetParent();
    TMindMapNode* Sibling = NewNode(Parent, Position);
    Parent->MoveChild(Sibling->GetIndex(), Node->GetIndex() + 1);
    return Sibling;
  });
}

void TMindMap::InsertSibling() {
  TMindMapNode* Node = EndEditorInteraction();
  if (!Node || !Node->GetParent() || Node->GetParent()->IsCollapsed()) return;
  TwoPhaseAdd(Translate("action_add_topic", "Add Topic"), [&] { return CreateSiblingNodeBefore(Node); });
}

void TMindMap::InsertNode() {
  TMindMapNode* Node = EndEditorInteraction();
  if (!Node)
    if (TMindMapRelation* R = GetSelectedRelation(); R && R->GetElementType() == etParentRelation)
      Node = static_cast<TParentRelation*>(R)->GetChild();
  if (!Node || !Node->GetParent() || Node->GetParent()->IsCollapsed()) return;
  TwoPhaseAdd(Translate("action_add_topic", "Add Topic"), [&] {
    TMindMapNode* Parent = Node->GetParent();
    const int Index = Node->GetIndex();
    const TFloatPoint A = Node->Position(), B = Parent->Position();
    TMindMapNode* Inserted = NewNode(Parent, {(A.X + B.X) / 2, (A.Y + B.Y) / 2});
    Inserted->StorePaletteIndex(Node->GetPaletteIndex());
    Parent->MoveChild(Inserted->GetIndex(), Index);
    Node->SetParent(Inserted);
    Inserted->ApplyStyleSheetToBranch();
    return Inserted;
  });
}

void TMindMap::AddCentralThemeAt(const TFloatPoint& Position) {
  EndEditorInteraction();
  std::shared_ptr<TIWUndoState> State =
      BeginUndoableOperation(Translate("action_add_central_theme", "Add Central Theme"));
  TMindMapNode* Node = nullptr;
  {
    TMapUpdate Update(*this);
    Node = CreateCentralTheme("");
    Node->SetPosition(Position);
  }
  SelectAndEditNewTopic(Node, State);
}

TMindMapNode* TMindMap::AddCentralThemeWithText(std::string_view Text) {
  const std::string Copy(Text);
  PushUndo(Translate("action_add_topic", "Add Topic"));
  TMapUpdate Update(*this);
  TMindMapNode* Node = CreateCentralTheme(Copy);
  Node->ApplyDefaultWrap(false);
  if (Node != GetMainCentralTheme()) Place(GPlacement.PlaceNearMainTheme, *Node);
  return Node;
}

TMindMapNode* TMindMap::AddTopicAt(std::string_view Text, const TFloatPoint& Position) {
  const std::string Copy(Text);
  EndEditorInteraction();
  RecordUndo(Translate("action_add_topic", "Add Topic"));
  TMapUpdate Update(*this);
  TMindMapNode* Parent = FindTopicAt(Position, nullptr);
  const bool Under = Parent != nullptr;
  if (!Parent) {
    KeepPrimarySelection();
    Parent = GetSelectedNode();
    if (!Parent)
      if (TContainedElement* E = GetSelectedContainedElement()) Parent = AsMindMapNode(E->GetContainer());
  }
  TMindMapNode* Node;
  if (Parent) {
    Node = NewNode(Parent, Position);
    Node->SetText(Copy, tfPlain);
    Node->ApplyDefaultWrap(false);
    if (Under && !Node->IsAutoLayout()) Place(GPlacement.PlaceNewTopic, *Node);
  } else {
    Node = CreateCentralTheme(Copy);
    Node->EditState = TEditState::esNotEdited;
    Node->SetPosition(Position);
    Node->ApplyDefaultWrap(false);
  }
  SelectElement(Node);
  FChangeFlags |= mcShowSelection;
  return Node;
}

void TMindMap::AddText(TLabelKind Kind) {
  KeepPrimarySelection();
  TMindMapElement* Primary = GetSelectedElement();
  EndEditorInteraction();
  if (!Primary || Primary != GetSelectedElement()) return;
  TCompositeElement* Container = nullptr;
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
  if (!Container) return;
  std::shared_ptr<TIWUndoState> State = BeginUndoableOperation(Translate("topic_menu_add_label", "Add Label"));
  TMindMapText* Text = nullptr;
  {
    TMapUpdate Update(*this);
    Text = Container->AddText();
    Text->SetNested(Kind == TLabelKind::lkNested);
    if (Kind == TLabelKind::lkFree) Container->PlaceElement(*Text);
  }
  SelectAndEditNewText(Text, State, true);
}

TCrossLink* TMindMap::AddCrossLink(TMindMapNode* Source, TMindMapNode* Target) {
  if (!CanCreateCrossLink(Source, Target)) return nullptr;
  // Always a step of its own: a link made without one could be neither undone nor saved.
  PushUndo(Translate("action_add_cross_link", "Add Cross Link"));
  TMapUpdate Update(*this);
  const bool Related = Source->GetParent() == Target || Target->GetParent() == Source;
  const bool Linked = HasCrossLinkBetween(Source, Target);
  TCrossLink* Link = NewCrossLink(Source, Target);
  const TMindMapNode* SP = Source->GetParent();
  if (Related || (SP && Target->GetParent() && Target->GetParent()->GetParent() == SP)) Link->SetAsHierarchy(true);
  if (Related || Linked) {
    const double Dx = Target->Position().X - Source->Position().X;
    const double Dy = Target->Position().Y - Source->Position().Y;
    Link->GetPath().CustomOffset = std::abs(Dy) > std::abs(Dx) ? TFloatPoint{16, 0} : TFloatPoint{0, 16};
    Link->SetCustomPath(true);
  }
  FDoc.LayoutDirty = true;
  ElementChanged(Link);
  return Link;
}

TNodeGroup* TMindMap::AddNodeGroup(const TNodeGroupStyle& Style) {
  EndEditorInteraction();
  if (!GetSelectedNode()) return nullptr;
  std::vector<TMindMapNode*> Nodes;
  for (TMindMapElement* E : GetSelection(etsNodes)) Nodes.push_back(static_cast<TMindMapNode*>(E));
  if (Nodes.empty()) return nullptr;
  PushUndo(Translate("action_add_group_border", "Add Group Border"));
  TMapUpdate Update(*this);
  TNodeGroup* Group = NewNodeGroup(Nodes);
  Group->GetStyle().Assign(Style);
  Group->EnsureGuid();
  SelectElement(Group);
  ElementSizeChanged(Group);
  return Group;
}

TMindMapNode* TMindMap::AddChildNode(TMindMapNode* Parent) {
  EndEditorInteraction();
  return CreateChildNode(Parent);
}

TMindMapNode* TMindMap::AddSiblingNode(TMindMapNode* Node) {
  EndEditorInteraction();
  return CreateSiblingNode(Node);
}

TMindMapNode* TMindMap::InsertSiblingNode(TMindMapNode* Node) {
  EndEditorInteraction();
  return CreateSiblingNodeBefore(Node);
}

void TMindMap::ToggleNodeGroupMember(TNodeGroup* Group, TMindMapNode* Node) {
  if (!Group || !Node) return;
  DiscardPendingUndo();
  const std::string Title = Translate("action_edit_group_border", "Edit Group Border");
  if (Group->Contains(Node) && Group->GetNodeCount() == 1) {
    FeedbackCenter().ShowFeedback(
        Title,
        Translate("message_cannot_remove_last_topic_from_group_border", "Cannot remove last topic from group border"),
        2);
    return;
  }
  RecordUndo(Title);
  TMapUpdate Update(*this);
  if (Group->Contains(Node))
    Group->Remove(Node);
  else
    Group->Add(Node);
  ElementSizeChanged(Group);
}

// ---- Deletion primitives

void TMindMap::DeleteNodeTree(TMindMapNode* Node) {
  if (!Node || IndexOfNode(Node) < 0) return;
  TMapUpdate Update(*this);
  while (Node->GetChildCount() > 0) DeleteNode(Node->GetChild(0));
  FChangeFlags |= mcContent | mcLayout | mcHierarchy;
  FDoc.LevelsDirty = true;
  RevealNode(Node);
}

void TMindMap::DeleteCrossLinksBetween(TMindMapNode* A, TMindMapNode* B) {
  TMapUpdate Update(*this);
  for (int I = GetCrossLinkCount() - 1; I >= 0; --I)
    if (GetCrossLink(I)->Connects(A, B)) DeleteCrossLink(GetCrossLink(I));
}

void TMindMap::DeleteNodeGroup(TNodeGroup* Group) {
  auto It =
      std::find_if(FDoc.NodeGroups.begin(), FDoc.NodeGroups.end(), [Group](const auto& G) { return G.get() == Group; });
  if (!Group || It == FDoc.NodeGroups.end()) return;
  TMapUpdate Update(*this);
  if (Group == GetSelectedElement()) SelectElement(nullptr);
  ForgetElement(Group);
  FDoc.NodeGroups.erase(It);
  FChangeFlags |= mcContent;
}

void TMindMap::DeleteParentRelation(TParentRelation* Relation) {
  if (!Relation) return;
  TMindMapNode* Child = Relation->GetChild();
  if (!Child || !Child->GetParent() || IndexOfNode(Child) < 0) return;
  TMapUpdate Update(*this);
  if (Relation == GetSelectedElement()) SelectElement(Child);
  ForgetElement(Relation);
  ForgetContainedElements(*Relation);
  Child->ChangeParent(nullptr);
  Relation->ClearStyle();
  Relation->RemoveAllElements();
  RebuildCentralThemes();
  ReleaseUnusedSurfaces();
}

void TMindMap::MoveNodeGroupFront(TNodeGroup* Group) {
  for (size_t I = 0; I + 1 < FDoc.NodeGroups.size(); ++I)
    if (FDoc.NodeGroups[I].get() == Group) {
      std::swap(FDoc.NodeGroups[I], FDoc.NodeGroups[I + 1]);
      ElementChanged(Group);
      return;
    }
}

void TMindMap::MoveNodeGroupBack(TNodeGroup* Group) {
  for (size_t I = 1; I < FDoc.NodeGroups.size(); ++I)
    if (FDoc.NodeGroups[I].get() == Group) {
      std::swap(FDoc.NodeGroups[I], FDoc.NodeGroups[I - 1]);
      ElementChanged(Group);
      return;
    }
}

// ---- Deleting

void TMindMap::DeleteSelection() {
  EndEditorInteraction();
  if (SelectionHoldsAllCentralThemes() && GDeleteConfirmation &&
      !GDeleteConfirmation(Translate("editor_delete_all_topics_warning",
                                     "Deleting these topics would result in an empty Mind Map.\\n\\nContinue?")))
    return;
  std::vector<TMindMapElement*> Victims;
  if (GetSelectedNode()) {
    for (TMindMapNode* N : GetSelectedRootNodes()) Victims.push_back(N);
  } else {
    Victims = GetSelection(etsImages | etsTexts | etsCrossLinks | etsParentRelations | etsNodeGroups);
  }
  if (Victims.empty()) return;
  PushUndo(Translate("action_delete", "Delete"));
  TMapUpdate Update(*this);
  FDoc.SearchResults.clear();
  FChangeFlags |= mcSearch;
  for (TMindMapElement* E : Victims) switch (E->GetElementType()) {
      case etNode:
        DeleteNode(static_cast<TMindMapNode*>(E));
        break;
      case etImage:
      case etText:
        DeleteContainedElement(static_cast<TContainedElement*>(E));
        break;
      case etCrossLink:
        DeleteCrossLink(static_cast<TCrossLink*>(E));
        break;
      case etParentRelation:
        DeleteParentRelation(static_cast<TParentRelation*>(E));
        break;
      case etNodeGroup:
        DeleteNodeGroup(static_cast<TNodeGroup*>(E));
        break;
      case etNone:
        break;
    }
}

void TMindMap::DeleteKeepChildren() {
  KeepPrimarySelection();
  TMindMapNode* Node = PushUndoForSelectedNode(Translate("action_delete", "Delete"));
  if (!Node) return;
  TMapUpdate Update(*this);
  Node->SetCollapsed(false);
  TMindMapNode* Parent = Node->GetParent();
  while (Node->GetChildCount() > 0) Node->GetChild(0)->ChangeParent(Parent);
  if (!Parent) RebuildCentralThemes();
  FDoc.SearchResults.clear();
  FChangeFlags |= mcSearch;
  DeleteNode(Node);
}

// ---- Moving and ordering

void TMindMap::MoveNode(TMindMapNode* Node, TMindMapNode* NewParent, int NewIndex) {
  if (!Node || IndexOfNode(Node) < 0 || !Node->CanMoveTo(NewParent)) return;
  if (NewParent && IndexOfNode(NewParent) < 0) return;
  PushUndo(Translate("undoable_op_change_parent", "Change Parent"));
  TMapUpdate Update(*this);
  const bool WasTheme = !Node->GetParent();
  if (NewParent != Node->GetParent()) {
    Node->ChangeParent(NewParent);
    if (!NewParent) {
      FDoc.CentralThemes.push_back(Node);
      CentralThemesChanged();
    }
  }
  if (NewParent) DeleteCrossLinksBetween(Node, NewParent);
  RevealNode(Node);
  if (WasTheme && NewParent) LeaveCentralThemes(Node, TTitleNotice::tnRequest);
  const int Cur = Node->GetIndex();
  const int Count = NewParent ? NewParent->GetChildCount() : GetCentralThemeCount();
  if (Cur < NewIndex) --NewIndex;
  // An index beyond the list puts the topic last, one below it first.
  NewIndex = std::clamp(NewIndex, 0, Count - 1);
  if (Cur < 0 || NewIndex == Cur) return;
  if (NewParent) {
    NewParent->MoveChild(Cur, NewIndex);
  } else {
    FDoc.CentralThemes.erase(FDoc.CentralThemes.begin() + Cur);
    FDoc.CentralThemes.insert(FDoc.CentralThemes.begin() + NewIndex, Node);
    CentralThemesChanged();
  }
}

void TMindMap::OrderUp() {
  KeepPrimarySelection();
  TMindMapNode* Node = PushUndoForSelectedNode(Translate("undoable_op_reorder_element", "Reorder"));
  if (!Node || !Node->GetParent()) return;
  TMapUpdate Update(*this);
  TMindMapNode* Parent = Node->GetParent();
  if (TMindMapNode* Grand = Parent->GetParent()) {
    DeleteCrossLinksBetween(Node, Grand);
    Node->ChangeParent(Grand);
    Grand->MoveChild(Node->GetIndex(), Parent->GetIndex() + 1);
  } else {
    Node->ChangeParent(nullptr);
    FDoc.CentralThemes.push_back(Node);
    CentralThemesChanged();
  }
}

void TMindMap::OrderDown() {
  KeepPrimarySelection();
  TMindMapNode* Node = PushUndoForSelectedNode(Translate("undoable_op_reorder_element", "Reorder"));
  if (!Node) return;
  TMindMapNode* Prev = Node->GetPrevSibling();
  if (!Prev) return;
  TMapUpdate Update(*this);
  const bool WasTheme = !Node->GetParent();
  DeleteCrossLinksBetween(Node, Prev);
  Node->ChangeParent(Prev);
  if (WasTheme) LeaveCentralThemes(Node, TTitleNotice::tnNotify);
}

void TMindMap::Reorder(TDirection Direction) {
  KeepPrimarySelection();
  switch (GetSelectedElementType()) {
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

void TMindMap::ReorderNode(TDirection Direction) {
  TMindMapNode* Node = PushUndoForSelectedNode(Translate("undoable_op_reorder_element", "Reorder"));
  if (!Node || !Node->GetParent()) return;
  TMindMapNode* Parent = Node->GetParent();
  const int Count = Parent->GetChildCount();
  const int Cur = Node->GetIndex();
  const int New = Direction == TDirection::dForward ? (Cur + 1) % Count : (Cur + Count - 1) % Count;
  if (New == Cur) return;
  TMapUpdate Update(*this);
  Parent->MoveChild(Cur, New);
  HierarchyChanged();
}

void TMindMap::ReorderText(TDirection Direction) {
  TContainedElement* E = PushUndoForSelectedContained(Translate("undoable_op_reorder_element", "Reorder"));
  if (!E) return;
  TMapUpdate Update(*this);
  if (Direction == TDirection::dForward)
    E->MoveForward();
  else
    E->MoveBack();
}

void TMindMap::ReorderNodeGroup(TDirection Direction) {
  PushUndo(Translate("undoable_op_reorder_element", "Reorder"));
  TNodeGroup* Group = GetSelectedNodeGroup();
  if (!Group) return;
  TMapUpdate Update(*this);
  if (Direction == TDirection::dForward)
    MoveNodeGroupFront(Group);
  else
    MoveNodeGroupBack(Group);
}

void TMindMap::SortChildren() {
  RunOnSelectedNodesGated(Translate("action_sort_children", "Sort Children"), [this](TMindMapNode& N) {
    if (N.GetChildCount() < 2) return;
    RevealNode(&N);
    N.SortChildren();
  });
}

namespace {

template <class TMove>
void MoveBranches(TMindMap& Map, std::string_view CaptionText, TMove Move) {
  Map.EndEditorInteraction();
  const std::vector<TMindMapNode*> Roots = Map.GetSelectedRootNodes();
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

void TMindMap::Flip(TFlipAxis Axis) {
  MoveBranches(*this, Translate("undoable_op_flip", "Flip"), [Axis](const TFloatPoint& C, const TFloatPoint& P) {
    return Axis == TFlipAxis::faHorizontal ? TFloatPoint{2 * C.X - P.X, P.Y} : TFloatPoint{P.X, 2 * C.Y - P.Y};
  });
}

void TMindMap::Rotate(double Angle) {
  MoveBranches(*this, Translate("undoable_op_rotate", "Rotate"), [Angle](const TFloatPoint& C, const TFloatPoint& P) {
    const double D = std::hypot(P.X - C.X, P.Y - C.Y);
    if (D <= 0) return P;
    return PointAtAngle(C, VectorAngle(C, P) + Angle, D);
  });
}

void TMindMap::SetCrossLinkEnds(TCrossLink* Link, TMindMapNode* Source, TMindMapNode* Target) {
  if (!Link || !CanCreateCrossLink(Source, Target)) return;
  PushUndo(Translate("undoable_op_change_relation", "Change Relation"));
  TMapUpdate Update(*this);
  Link->Source = Source;
  Link->Target = Target;
  ElementSizeChanged(nullptr);
}

// ---- Drag results

void TMindMap::ReparentNodes(TMindMapNode* NewParent, const std::vector<TMindMapNode*>& Nodes,
                             const std::shared_ptr<TIWUndoState>& State, TBranchPlacement Placement) {
  if (!NewParent) {
    ShowRestrictedMoveMessage(Nodes);
    CommitUndoableOperation(State);
    return;
  }
  {
    TMapUpdate Update(*this);
    const bool WasCollapsed = NewParent->IsCollapsed();
    NewParent->SetCollapsed(false);
    for (TMindMapNode* N : Nodes) {
      if (N->GetParent() == NewParent || !N->CanMoveTo(NewParent)) continue;
      const bool WasTheme = !N->GetParent();
      N->ChangeParent(NewParent);
      if (WasTheme) LeaveCentralThemes(N, TTitleNotice::tnNotify);
      DeleteCrossLinksBetween(N, NewParent);
      if (N->IsAutoLayout()) continue;
      N->ExpandBranch();
      if (Placement == TBranchPlacement::bpKeepRelative)
        Place(GPlacement.PlaceTopicWithSubtree, *N);
      else
        Place(GPlacement.PlaceSubtreeTopics, *N);
    }
    if (WasCollapsed) {
      SelectElement(NewParent);
      NewParent->SetCollapsed(true);
    }
    if (State) State->Caption = Translate("undoable_op_change_parent", "Change Parent");
  }
  CommitUndoableOperation(State);
}

void TMindMap::DropNodesAtMarker(const std::vector<TMindMapNode*>& Nodes, const std::shared_ptr<TIWUndoState>& State,
                                 const TFloatPoint& Point) {
  const TRearrangeMarker Marker = FDoc.RearrangeMarker;
  TMindMapNode* M = Marker.Parent;
  TMindMapNode* Anchor = nullptr;
  if (M && ContainsNode(M)) {
    if (Marker.Kind >= 7 && Marker.Kind <= 9)
      Anchor = M;
    else if (Marker.Index >= 0 && Marker.Index < M->GetChildCount())
      Anchor = M->GetChild(Marker.Index);
  }
  if (Anchor) {
    TMapUpdate Update(*this);
    for (TMindMapNode* T : Nodes) {
      if (!ContainsNode(T) || !T->CanMoveTo(M)) continue;
      const bool WasTheme = !T->GetParent();
      if (T->GetParent() != M) T->ChangeParent(M);
      const int Cur = T->GetIndex();
      const TFloatPoint Drop{Point.X - T->DragOffset.X, Point.Y - T->DragOffset.Y};
      const TFloatPoint Pos = M->Position();
      // A comparison with an undefined coordinate leaves the topic where it is.
      auto Before = [](double A, double B) { return !std::isnan(A) && !std::isnan(B) && A < B; };
      auto AtOrAfter = [](double A, double B) { return !std::isnan(A) && !std::isnan(B) && A >= B; };
      int Target = Cur;
      switch (Marker.Kind) {
        case 0:
          Target = Anchor->GetParent() == M ? Anchor->GetIndex() : Cur;
          break;
        case 1:
        case 4:
          Target = 0;
          break;
        case 2:
        case 3:
          Target = M->GetChildCount();
          break;
        case 5:
          if (Marker.StackedVertically ? Before(Drop.X, Pos.X) : Before(Pos.Y, Drop.Y)) Target = M->GetChildCount();
          break;
        case 6:
          if (Marker.StackedVertically ? AtOrAfter(Drop.X, Pos.X) : AtOrAfter(Pos.Y, Drop.Y)) Target = 0;
          break;
        default:
          break;
      }
      if (Target != Cur) {
        if (Target > Cur) --Target;
        if (Target >= 0 && Target < M->GetChildCount()) M->MoveChild(Cur, Target);
      }
      if (WasTheme) LeaveCentralThemes(T, TTitleNotice::tnNotify);
      DeleteCrossLinksBetween(T, M);
      RevealNode(T);
    }
    M->InvalidateNumbering();
    HierarchyChanged();
    if (State) State->Caption = Translate("undoable_op_change_parent", "Change Parent");
  }
  CommitUndoableOperation(State);
}

void TMindMap::ReattachElements(TCompositeElement* Target, const std::vector<TContainedElement*>& Elements,
                                const std::shared_ptr<TIWUndoState>& State, TDropKeys Keys) {
  if (!Elements.empty()) {
    TMapUpdate Update(*this);
    for (TContainedElement* E : Elements) {
      TCompositeElement* Container = E->GetContainer();
      if (!Container) continue;
      if (E->GetElementType() == etImage) {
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
        if (TContainedElement* Under = Container->FindElementAt(E->Position(), E))
          Container->MoveElementToIndex(E, Under->GetIndex());
      } else if (Keys != TDropKeys::dkCtrl) {
        Text->SetNested(true);
        Container->MoveElementToIndex(E, Container->GetElementCount() - 1);
      }
    }
    if (State) State->Caption = Translate("undoable_op_relink_element", "Reattach element");
  }
  CommitUndoableOperation(State);
}

void TMindMap::ShowRestrictedMoveMessage(const std::vector<TMindMapNode*>& Nodes) {
  std::vector<TMindMapNode*> Restricting;
  for (TMindMapNode* N : Nodes) {
    TMindMapNode* A = N->GetParent();
    while (A && A->GetLayoutMode() == TLayoutMode::lmParent) A = A->GetParent();
    if (!A || A->GetLayoutMode() == TLayoutMode::lmFree) continue;
    if (std::find(Restricting.begin(), Restricting.end(), A) == Restricting.end()) Restricting.push_back(A);
  }
  if (Restricting.empty()) return;
  std::string Message = Translate("editor_auto_layout_restricted_move_message",
                                  "To freely move topics change parent to free form layout");
  if (Restricting.size() == 1) {
    std::string Name = Restricting.front()->GetPlainText();
    if (Utf16Length(Name) > 50) Name = Utf16Left(Name, 50) + "\u2026";
    Message += "\r\r" + Name;
  }
  FeedbackCenter().ShowFeedback(Translate("editor_auto_layout_restricted_move_title", "Auto layout restricted move"),
                                Message, 0, 3000);
}

// ---- Collapsing, expanding, hiding, showing

void TMindMap::Collapse() {
  RunOnSelectedNodesGated(Translate("undoable_op_collapse", "Collapse"), [this](TMindMapNode& N) {
    if (N.IsCollapsed() || N.GetChildCount() == 0) return;
    RevealNode(&N);
    N.SetCollapsed(true);
  });
}

void TMindMap::CollapseChildren() {
  RunOnSelectedNodesGated(Translate("undoable_op_collapse", "Collapse"), [this](TMindMapNode& N) {
    if (N.GetChildCount() == 0) return;
    RevealNode(&N);
    for (TMindMapNode* C : N.Children()) C->SetCollapsed(true);
  });
}

void TMindMap::Expand() {
  RunOnSelectedNodesGated(Translate("undoable_op_expand", "Expand"), [this](TMindMapNode& N) {
    if (!N.IsCollapsed()) return;
    RevealNode(&N);
    N.SetCollapsed(false);
  });
}

void TMindMap::ExpandChildren() {
  RunOnSelectedNodesGated(Translate("undoable_op_expand", "Expand"), [this](TMindMapNode& N) {
    if (N.GetChildCount() == 0) return;
    RevealNode(&N);
    N.SetCollapsed(false);
    for (TMindMapNode* C : N.Children()) C->SetCollapsed(false);
  });
}

void TMindMap::FullCollapse() {
  RunOnSelectedNodesGated(Translate("undoable_op_full_collapse", "Full Collapse"),
                          [](TMindMapNode& N) { N.CollapseBranch(); });
}

void TMindMap::FullExpand() {
  RunOnSelectedNodesGated(Translate("undoable_op_full_expand", "Full Expand"),
                          [](TMindMapNode& N) { N.ExpandBranch(); });
}

void TMindMap::ToggleCollapsed() {
  KeepPrimarySelection();
  TMindMapNode* Node = GetSelectedNode();
  if (!Node) return;
  if (Node->IsCollapsed())
    Expand();
  else
    Collapse();
}

void TMindMap::Hide() {
  // One notification for the change and the new selection.
  TMapUpdate Update(*this);
  TMindMapElement* Last = nullptr;
  RunOnSelection(etsNodes | etsParentRelations, Translate("action_hide", "Hide"), TCommandStart::csEndInteraction,
                 [&](TMindMapElement& E) {
                   TMindMapNode* N = TopicOf(E);
                   if (!N || !N->GetParent()) return;
                   N->SetHidden(true);
                   Last = AsMindMapNode(&E) ? static_cast<TMindMapElement*>(N->GetParent()) : &E;
                 });
  if (Last) SelectElement(Last);
}

void TMindMap::HideChildren() {
  TMapUpdate Update(*this);
  RunOnSelection(etsNodes | etsParentRelations, Translate("action_hide", "Hide"), TCommandStart::csEndInteraction,
                 [](TMindMapElement& E) {
                   if (TMindMapNode* N = TopicOf(E))
                     for (TMindMapNode* C : N->Children()) C->SetHidden(true);
                 });
  DeselectInvisible(TSingleSelection::ssDeselect);
}

void TMindMap::FullHide() {
  TMapUpdate Update(*this);
  RunOnSelection(etsNodes | etsParentRelations, Translate("action_hide", "Hide"), TCommandStart::csEndInteraction,
                 [](TMindMapElement& E) {
                   TMindMapNode* N = TopicOf(E);
                   if (!N) return;
                   for (TMindMapNode* D : BranchBelow(*N)) D->SetHidden(true);
                   if (N->GetParent()) N->SetHidden(true);
                 });
  DeselectInvisible(TSingleSelection::ssDeselect);
}

void TMindMap::HideNode(TMindMapNode* Node) {
  EndEditorInteraction();
  KeepPrimarySelection();
  if (!Node || !ContainsNode(Node) || !Node->IsVisible()) return;
  RecordUndo(Translate("action_hide", "Hide"));
  TMapUpdate Update(*this);
  Node->SetHidden(true);
  SelectElement(Node->GetParent());
}

void TMindMap::Show() {
  // One notification for the change and the new selection.
  TMapUpdate Update(*this);
  TMindMapElement* Last = nullptr;
  RunOnSelection(etsNodes | etsParentRelations, Translate("action_show", "Show"), TCommandStart::csEndInteraction,
                 [&](TMindMapElement& E) {
                   if (TMindMapNode* N = TopicOf(E)) {
                     N->SetHidden(false);
                     Last = N;
                   }
                 });
  if (Last) SelectElement(Last);
}

void TMindMap::ShowChildren() {
  RunOnSelection(etsNodes | etsParentRelations, Translate("action_show", "Show"), TCommandStart::csEndInteraction,
                 [](TMindMapElement& E) {
                   if (TMindMapNode* N = TopicOf(E))
                     for (TMindMapNode* C : N->Children()) C->SetHidden(false);
                 });
}

void TMindMap::FullShow() {
  RunOnSelection(etsNodes | etsParentRelations, Translate("action_show", "Show"), TCommandStart::csEndInteraction,
                 [](TMindMapElement& E) {
                   TMindMapNode* N = TopicOf(E);
                   if (!N) return;
                   std::vector<TMindMapNode*> Branch;
                   N->AddSubtreeToList(Branch);
                   for (TMindMapNode* D : Branch) D->SetHidden(false);
                 });
}

void TMindMap::ShowNode(TMindMapNode* Node) {
  EndEditorInteraction();
  KeepPrimarySelection();
  if (!Node || !ContainsNode(Node) || !Node->IsHidden()) return;
  RecordUndo(Translate("action_show", "Show"));
  TMapUpdate Update(*this);
  Node->SetHidden(false);
}

}  // namespace iw
