// A check of a map's consistency for the command tests: the tree, the central themes, the cross
// links and group borders name only live topics, and nothing outside the elements (selection,
// search results, hot topic) points at an element that is gone. Every pointer held outside is
// dereferenced, so a freed one stops the sanitizers here.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <unordered_set>

#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSearch.h"
#include "model/document/IWMindMapsSelection.h"

namespace iwtest {

inline void ExpectMapInvariants(const iw::TMindMap& Map) {
  using namespace iw;
  std::unordered_set<const TMindMapElement*> Live;
  auto AddComposite = [&](const TCompositeElement& C) {
    Live.insert(&C);
    for (int I = 0; I < C.GetElementCount(); ++I) {
      Live.insert(C.GetElement(I));
      EXPECT_EQ(C.GetElement(I)->GetContainer(), &C);
    }
  };
  std::unordered_set<const TMindMapNode*> Nodes;
  for (int I = 0; I < Map.GetNodeCount(); ++I) {
    const TMindMapNode* N = Map.GetNode(I);
    Nodes.insert(N);
    EXPECT_EQ(N->GetMap(), &Map);
    AddComposite(*N);
    AddComposite(N->GetParentRelation());
  }
  for (int I = 0; I < Map.GetCrossLinkCount(); ++I) {
    const TCrossLink* L = Map.GetCrossLink(I);
    AddComposite(*L);
    EXPECT_TRUE(Nodes.count(L->Source) && Nodes.count(L->Target)) << "a cross link to a topic that is gone";
    EXPECT_NE(L->Source, L->Target);
  }
  for (int I = 0; I < Map.GetNodeGroupCount(); ++I) {
    const TNodeGroup* G = Map.GetNodeGroup(I);
    Live.insert(G);
    EXPECT_GT(G->GetNodeCount(), 0);
    for (const TMindMapNode* N : G->Nodes()) EXPECT_TRUE(Nodes.count(N)) << "a group member that is gone";
  }
  size_t Roots = 0;
  for (const TMindMapNode* N : Nodes) {
    if (const TMindMapNode* P = N->GetParent()) {
      EXPECT_TRUE(Nodes.count(P)) << "a parent that is gone";
      EXPECT_EQ(std::count(P->Children().begin(), P->Children().end(), N), 1);
    } else {
      ++Roots;
      EXPECT_EQ(std::count(Map.CentralThemes().begin(), Map.CentralThemes().end(), N), 1)
          << "a topic without parent that is not a central theme";
    }
    for (const TMindMapNode* C : N->Children()) EXPECT_EQ(C->GetParent(), N);
  }
  EXPECT_EQ(Map.CentralThemes().size(), Roots);
  if (Roots > 0)
    EXPECT_TRUE(Map.GetMainCentralTheme() && !Map.GetMainCentralTheme()->GetParent());
  else
    EXPECT_EQ(Map.GetMainCentralTheme(), nullptr);
  const std::vector<TMindMapElement*>& Selection = Map.Selection().GetSelection(etsAll);
  for (const TMindMapElement* E : Selection) {
    EXPECT_TRUE(Live.count(E)) << "a selected element that is gone";
    EXPECT_TRUE(E->Selected);
  }
  for (const TMindMapElement* E : Map.Search().SearchResults()) {
    EXPECT_TRUE(Live.count(E)) << "a search result that is gone";
    EXPECT_NE(E->GetElementType(), etNone);
  }
  if (const TMindMapNode* Hot = Map.GetHotNode()) EXPECT_TRUE(Nodes.count(Hot));
}

}  // namespace iwtest
