// The two walks every outline format makes: through an XML element tree read from a file, and
// through a topic's branch. Both go depth first without recursion, as trees from files may nest
// deeper than the call stack allows.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "foundation/HVXMLDOM.h"
#include "model/document/IWMindMapsNodes.h"

namespace iw {

// Visits the nodes below Root in document order. Visit(Node, State) gets the state of the node's
// parent (RootState for Root's children) and answers the state for the node's own children, or
// nothing to leave them out.
template <class TState, class TVisit>
void WalkElementTree(const TXMLElement& Root, TState RootState, TVisit&& Visit) {
  struct TFrame {
    const TXMLElement* Element;
    TState State;
    size_t Next;
  };
  std::vector<TFrame> Stack;
  Stack.push_back({&Root, std::move(RootState), 0});
  while (!Stack.empty()) {
    TFrame& F = Stack.back();
    const auto& Children = F.Element->GetChildren();
    if (F.Next >= Children.size()) {
      Stack.pop_back();
      continue;
    }
    const TXMLElement& Child = *Children[F.Next++];
    if (std::optional<TState> Below = Visit(Child, F.State)) Stack.push_back({&Child, std::move(*Below), 0});
  }
}

// Calls Visit(Topic, Depth) for Top and each topic of its branch, parents before their children,
// children in order; Top is at depth 0.
template <class TVisit>
void ForEachInBranch(const TMindMapNode& Top, TVisit&& Visit) {
  struct TFrame {
    const TMindMapNode* Topic;
    int Next;
  };
  std::vector<TFrame> Stack{{&Top, 0}};
  Visit(Top, 0);
  while (!Stack.empty()) {
    TFrame& F = Stack.back();
    if (F.Next >= F.Topic->GetChildCount()) {
      Stack.pop_back();
      continue;
    }
    const TMindMapNode* Child = F.Topic->GetChild(F.Next++);
    Visit(*Child, static_cast<int>(Stack.size()));
    Stack.push_back({Child, 0});
  }
}

}  // namespace iw
