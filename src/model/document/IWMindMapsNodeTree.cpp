// Topic hierarchy: children and parent, sibling order, levels, collapse, hide and visibility, and
// outline numbers. Every walk over a branch is iterative: branches read from files may be deep.
#include "model/document/IWMindMapsNodes.h"

#include <algorithm>

#include "foundation/ClassEx.h"
#include "foundation/HVStrUtils.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/styles/IWStyleManager.h"
#include "model/styles/MindNodeStyleData.h"
#include "platform/SysUtils.h"

namespace iw {

// ---- Children and parent

TMindMapNode* TMindMapNode::GetChild(int Index) const {
  if (Index < 0 || Index >= GetChildCount()) RaiseListIndexError(Index);
  return FChildren[static_cast<size_t>(Index)];
}

// A change of the child list renumbers only the children from the first changed position on
// (with their branches); the topic's own number and those of earlier siblings stay, so building a
// wide branch stays linear.
void TMindMapNode::ChildrenRenumbered(int From, int To) {
  if (FLoading) return;
  // The topic's branch box changes with its children, even when no topic changes size (the last
  // child deleted).
  BranchChanged();
  if (FMap) FMap->InvalidateLayout();
  From = std::max(From, 0);
  To = std::min(To, GetChildCount() - 1);
  for (int I = From; I <= To; ++I) FChildren[static_cast<size_t>(I)]->InvalidateNumbering();
  if (FMap) FMap->ChildListChanged(this);
}

void TMindMapNode::AddChild(TMindMapNode* Child) {
  if (!Child || Child->FParent == this) return;
  FChildren.push_back(Child);
  Child->FParent = this;
  // A branch that comes from elsewhere may have been laid out by another kind at another level.
  if (!Child->FLoading) {
    std::vector<TMindMapNode*> Branch;
    Child->AddSubtreeToList(Branch);
    for (TMindMapNode* N : Branch) N->BranchMeasure.Stale = true;
  }
  if (FMap) FMap->HierarchyEdited();
  ChildrenRenumbered(GetChildCount() - 1, GetChildCount() - 1);
}

void TMindMapNode::RemoveChild(TMindMapNode* Child) {
  if (!Child) return;
  Child->FParent = nullptr;
  if (FMap) FMap->HierarchyEdited();
  int Index = GetChildCount();
  for (int I = GetChildCount() - 1; I >= 0; --I)
    if (FChildren[static_cast<size_t>(I)] == Child) {
      FChildren.erase(FChildren.begin() + I);
      Index = I;
      break;
    }
  if (FChildren.empty()) {
    FCollapsed = false;
    OutlineCollapsed = false;
  }
  ChildrenRenumbered(Index, GetChildCount() - 1);
}

void TMindMapNode::SetParent(TMindMapNode* NewParent) {
  if (NewParent == FParent) return;
  if (FParent) FParent->RemoveChild(this);
  if (NewParent)
    NewParent->AddChild(this);
  else
    NotifyHierarchyChanged();
}

void TMindMapNode::ChangeParent(TMindMapNode* NewParent) {
  if (NewParent == FParent) return;
  if (!FLoading) {
    if (NewParent) {
      const int Level = GetLevel();
      if (Level == 0) {
        FPaletteIndex = 0;
        for (TMindMapNode* Child : FChildren) Child->FPaletteIndex = 0;
      } else if (Level == 1) {
        FPaletteIndex = 0;
      }
    } else {
      SetHidden(false);
    }
  }
  SetParent(NewParent);
  if (!FLoading) ApplyStyleSheetToBranch();
}

void TMindMapNode::MoveChild(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  if (CurIndex < 0 || CurIndex >= GetChildCount()) RaiseListIndexError(CurIndex);
  if (NewIndex < 0 || NewIndex >= GetChildCount()) RaiseListIndexError(NewIndex);
  TMindMapNode* Child = FChildren[static_cast<size_t>(CurIndex)];
  FChildren.erase(FChildren.begin() + CurIndex);
  FChildren.insert(FChildren.begin() + NewIndex, Child);
  ChildrenRenumbered(std::min(CurIndex, NewIndex), std::max(CurIndex, NewIndex));
}

int TMindMapNode::CompareByText(const TMindMapNode* A, const TMindMapNode* B) {
  return NaturalCompareText(A->GetPlainText(), B->GetPlainText());
}

void TMindMapNode::SortChildren() {
  std::stable_sort(FChildren.begin(), FChildren.end(),
                   [](const TMindMapNode* A, const TMindMapNode* B) { return CompareByText(A, B) < 0; });
  ChildrenRenumbered(0, GetChildCount() - 1);
}

void TMindMapNode::NotifyHierarchyChanged() {
  if (FLoading) return;
  InvalidateNumbering();
  if (FMap) FMap->HierarchyChanged();
}

void TMindMapNode::InvalidateNumbering() {
  if (FLoading) return;
  if (FChildren.empty()) {
    Invalidate(nfNumbering);
    return;
  }
  std::vector<TMindMapNode*> Branch;
  AddSubtreeToList(Branch);
  for (TMindMapNode* N : Branch) N->Invalidate(nfNumbering);
}

namespace {

// The list the topic is a sibling in: its parent's children, or the map's central themes.
const std::vector<TMindMapNode*>* SiblingList(const TMindMapNode& Node, const TMindMap* Map) {
  if (Node.GetParent()) return &Node.GetParent()->Children();
  return Map ? &Map->CentralThemes() : nullptr;
}

}  // namespace

int TMindMapNode::GetIndex() const {
  const std::vector<TMindMapNode*>* List = SiblingList(*this, FMap);
  if (!List) return 0;
  const auto Size = static_cast<int>(List->size());
  if (FIndexHint >= 0 && FIndexHint < Size && (*List)[static_cast<size_t>(FIndexHint)] == this) return FIndexHint;
  // One pass refreshes the hint of every sibling, so numbering a wide branch stays linear.
  int Result = 0;
  for (int I = 0; I < Size; ++I) {
    TMindMapNode* S = (*List)[static_cast<size_t>(I)];
    S->FIndexHint = I;
    if (S == this) Result = I;
  }
  return Result;
}

bool TMindMapNode::IsFirstChild() const {
  return GetIndex() == 0;
}

bool TMindMapNode::IsLastChild() const {
  const std::vector<TMindMapNode*>* List = SiblingList(*this, FMap);
  return !List || List->empty() || List->back() == this;
}

TMindMapNode* TMindMapNode::GetPrevSibling() const {
  const std::vector<TMindMapNode*>* List = SiblingList(*this, FMap);
  if (!List) return nullptr;
  const int I = GetIndex();
  return I > 0 && I < static_cast<int>(List->size()) && (*List)[static_cast<size_t>(I)] == this
             ? (*List)[static_cast<size_t>(I - 1)]
             : nullptr;
}

TMindMapNode* TMindMapNode::GetNextSibling() const {
  const std::vector<TMindMapNode*>* List = SiblingList(*this, FMap);
  if (!List) return nullptr;
  const int I = GetIndex();
  return I + 1 < static_cast<int>(List->size()) && (*List)[static_cast<size_t>(I)] == this
             ? (*List)[static_cast<size_t>(I + 1)]
             : nullptr;
}

TMindMapNode* TMindMapNode::GetNextInOutline() const {
  if (!FChildren.empty()) return FChildren.front();
  for (const TMindMapNode* N = this; N; N = N->FParent)
    if (TMindMapNode* Next = N->GetNextSibling()) return Next;
  return nullptr;
}

void TMindMapNode::AddSubtreeToList(std::vector<TMindMapNode*>& List) {
  std::vector<TMindMapNode*> Stack{this};
  while (!Stack.empty()) {
    TMindMapNode* N = Stack.back();
    Stack.pop_back();
    List.push_back(N);
    for (auto It = N->FChildren.rbegin(); It != N->FChildren.rend(); ++It) Stack.push_back(*It);
  }
}

bool TMindMapNode::CanMoveTo(const TMindMapNode* NewParent) const {
  for (const TMindMapNode* P = NewParent; P; P = P->FParent)
    if (P == this) return false;
  return true;
}

int TMindMapNode::GetLevel() const {
  if (!FMap) {
    int Level = 0;
    for (const TMindMapNode* P = FParent; P; P = P->FParent) ++Level;
    return Level;
  }
  // Levels are remembered until the hierarchy changes, so that levelling a deep branch costs one
  // walk up, not one per topic.
  const uint64_t Epoch = FMap->GetHierarchyEpoch();
  if (FLevelEpoch == Epoch) return FLevelCache;
  int Up = 0;
  const TMindMapNode* Known = this;
  while (Known && Known->FLevelEpoch != Epoch) {
    ++Up;
    Known = Known->FParent;
  }
  int Level = (Known ? Known->FLevelCache : -1) + Up;
  for (const TMindMapNode* N = this; N != Known; N = N->FParent) {
    N->FLevelCache = Level--;
    N->FLevelEpoch = Epoch;
  }
  return FLevelCache;
}

int TMindMapNode::GetHullDepth() const noexcept {
  if (!HasHull()) return 0;
  int Depth = 1;
  for (const TMindMapNode* P = FParent; P; P = P->FParent)
    if (P->HasHull()) ++Depth;
  return Depth;
}

// ---- Collapse, hide and visibility

void TMindMapNode::SetCollapsed(bool Value) {
  if (Value && FChildren.empty() && !FLoading) Value = false;
  if (Value == FCollapsed) return;
  FCollapsed = Value;
  if (FLoading) return;
  UpdateChildrenVisibility();
  if (FMap) FMap->ElementLayoutChanged(this);
  Invalidate(nfSize);
}

// Every topic of the branch reports its own change, but the visibility below is brought up to
// date once: one pass per topic would make folding a deep branch quadratic.
void TMindMapNode::SetBranchCollapsed(bool Value) {
  std::vector<TMindMapNode*> Branch;
  AddSubtreeToList(Branch);
  for (TMindMapNode* N : Branch) {
    const bool V = Value && (!N->FChildren.empty() || N->FLoading);
    if (V == N->FCollapsed) continue;
    N->FCollapsed = V;
    if (N->FLoading) continue;
    if (FMap) FMap->ElementLayoutChanged(N);
    N->Invalidate(nfSize);
  }
  UpdateChildrenVisibility();
}

void TMindMapNode::CollapseBranch() {
  SetBranchCollapsed(true);
}

void TMindMapNode::ExpandBranch() {
  SetBranchCollapsed(false);
}

void TMindMapNode::SetHidden(bool Value) {
  if (Value == FHidden) return;
  FHidden = Value;
  if (FLoading) return;
  if (FParent)
    SetVisible(!FHidden && FParent->FVisible && !FParent->FCollapsed);
  else
    SetVisible(!FHidden);
}

void TMindMapNode::SetVisible(bool Value) {
  if (Value != FVisible) {
    FVisible = Value;
    Invalidate(nfSize);
  }
  UpdateChildrenVisibility();
}

void TMindMapNode::UpdateChildrenVisibility() {
  std::vector<TMindMapNode*> Stack{this};
  while (!Stack.empty()) {
    TMindMapNode* N = Stack.back();
    Stack.pop_back();
    const bool Show = N->FVisible && !N->FCollapsed;
    for (TMindMapNode* Child : N->FChildren) {
      const bool Visible = Show && !Child->FHidden;
      if (Visible != Child->FVisible) {
        Child->FVisible = Visible;
        Child->Invalidate(nfSize);
      }
      Stack.push_back(Child);
    }
  }
}

// ---- Outline numbers

bool TMindMapNode::HasNumbering() const {
  return FParent || (FMap && FMap->GetCentralThemeCount() > 1);
}

std::string TMindMapNode::GetNumbering() const {
  if (!HasNumbering()) return "";
  std::vector<const TMindMapNode*> Chain;
  for (const TMindMapNode* N = this; N; N = N->FParent) Chain.push_back(N);
  const bool SeveralThemes = FMap && FMap->GetCentralThemeCount() > 1;
  std::string Result;
  for (auto It = Chain.rbegin(); It != Chain.rend(); ++It) {
    const TMindMapNode* N = *It;
    if (!N->FParent && !SeveralThemes) continue;
    if (!Result.empty()) Result += '.';
    Result += IntToStr(N->GetIndex() + 1);
  }
  return Result;
}

void TMindMapNode::UpdateNumbering() {
  // Numbers are measured only while the map shows them: on a very deep branch every number is as
  // long as the branch is deep, and nothing needs their sizes otherwise.
  if (HasNumbering() && FMap && FMap->GetAutoNumberingStyle() != TAutoNumberingStyle::ansDisabled) {
    SetRareText(&TRareTexts::NumberingText, GetNumbering());
    const TFloatPoint Size = StyleManager().GetNumberingData().MeasureText(RareText(&TRareTexts::NumberingText));
    FNumberingHeight = Size.Y;
    FNumberingWidth = std::max(Size.X + 2, 16.0);
  } else {
    SetRareText(&TRareTexts::NumberingText, {});
    FNumberingWidth = 0;
  }
  FInvalidFlags = (FInvalidFlags - nfNumbering) | nfSize;
}

std::string TMindMapNode::GetNumberingText() const {
  if (!FMap || FMap->GetAutoNumberingStyle() == TAutoNumberingStyle::ansDisabled) return GetNumbering();
  // Between layouts the number is worked out afresh: storing and measuring it is the layout's work.
  if (FInvalidFlags.Overlaps(nfNumbering)) return HasNumbering() ? GetNumbering() : std::string();
  return RareText(&TRareTexts::NumberingText);
}

}  // namespace iw
