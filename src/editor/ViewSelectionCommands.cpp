// Selection commands of the map view.
#include "editor/ViewSelectionCommands.h"

#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"

namespace iw {

// Rebuilds or narrows the map's selection. The bulk commands clear it first and then toggle
// matching elements in, so a toggle adds rather than removes. The other two shrink what is
// selected, step by step, down to nothing.
void TViewSelectionCommands::SelectAllOfKind(TSelectAllKind Kind) {
  TMapUpdate Update(FMap);
  FMap.Selection().SelectElement(nullptr);
  auto Add = [&](TMindMapElement* E) { FMap.Selection().ToggleSelected(E, TSelectionRole::srPrimary); };
  auto AddContained = [&](const TCompositeElement& C, TMindMapElementType Type) {
    for (int I = 0; I < C.GetElementCount(); ++I)
      if (C.GetElement(I)->GetElementType() == Type) Add(C.GetElement(I));
  };
  using enum TSelectAllKind;
  for (int I = 0; I < FMap.GetNodeCount(); ++I) {
    TMindMapNode* N = FMap.GetNode(I);
    switch (Kind) {
      case sakTopics:
        Add(N);
        break;
      case sakImages:
        AddContained(*N, etImage);
        break;
      case sakTexts:
        AddContained(*N, etText);
        AddContained(N->GetParentRelation(), etText);
        break;
      case sakRelations:
        // A topic without a parent has no relation worth selecting.
        if (N->GetParent()) Add(&N->GetParentRelation());
        break;
      case sakCrossLinks:
        break;
    }
  }
  // Cross links belong to the map, not to a topic, so they need their own pass; asking for
  // relations includes them.
  for (int I = 0; I < FMap.GetCrossLinkCount(); ++I) {
    TCrossLink* L = FMap.GetCrossLink(I);
    if (Kind == sakTexts) AddContained(*L, etText);
    if (Kind == sakCrossLinks || Kind == sakRelations) Add(L);
  }
}

void TViewSelectionCommands::SelectSearchMatches() {
  TMapUpdate Update(FMap);
  // Without this, toggling a match that was already selected would drop it.
  FMap.Selection().SelectElement(nullptr);
  for (int I = 0; I < FMap.GetNodeCount(); ++I)
    if (FMap.GetNode(I)->SearchHit) FMap.Selection().ToggleSelected(FMap.GetNode(I), TSelectionRole::srPrimary);
}

// Goes from several elements to the primary one, then from a topic to its group, then to nothing.
// False means nothing was selected, so the caller can tell that no step was taken.
bool TViewSelectionCommands::StepOut() {
  if (FMap.Selection().HasMultiSelection()) {
    FMap.Selection().KeepPrimarySelection();
  } else if (TMindMapElement* E = FMap.Selection().GetSelectedElement()) {
    // Stays null for a non-topic or an ungrouped topic, which clears the selection. With several
    // groups holding the topic, the lowest index wins.
    TNodeGroup* Group = nullptr;
    if (TMindMapNode* N = AsMindMapNode(E))
      for (int I = 0; I < FMap.GetNodeGroupCount() && !Group; ++I)
        if (FMap.GetNodeGroup(I)->Contains(N)) Group = FMap.GetNodeGroup(I);
    FMap.Selection().SelectElement(Group);
  } else {
    return false;
  }
  return true;
}

// Skips the group step of StepOut: with three elements selected, the first call leaves one and the
// second leaves none.
void TViewSelectionCommands::Deselect() {
  if (FMap.Selection().HasMultiSelection())
    FMap.Selection().KeepPrimarySelection();
  else
    FMap.Selection().SelectElement(nullptr);
}

}  // namespace iw
