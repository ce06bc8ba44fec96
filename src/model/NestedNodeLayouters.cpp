// The layout driver: layout-kind propagation; the per-kind placement joins here.
#include "model/NestedNodeLayouters.h"

#include <utility>
#include <vector>

#include "model/IWMindMaps.h"
#include "model/IWMindMapsNodes.h"
#include "model/LayoutOpts.h"

namespace iw {

void TNestedNodeLayouter::PropagateLayoutKinds(TMindMap& Map) {
  // (topic, kind its children inherit); iterative so that deep branches cannot exhaust the stack.
  using enum TLayoutMode;
  std::vector<std::pair<TMindMapNode*, TLayoutMode>> Stack;
  for (TMindMapNode* Theme : Map.CentralThemes()) {
    const TLayoutMode Kind = Theme->GetLayoutMode();
    Stack.emplace_back(Theme, Kind == lmParent ? lmFree : Kind);
    while (!Stack.empty()) {
      auto [Node, Inherited] = Stack.back();
      Stack.pop_back();
      const auto& Children = Node->Children();
      for (auto It = Children.rbegin(); It != Children.rend(); ++It) {
        TMindMapNode* Child = *It;
        const TLayoutMode A = Child->GetLayoutMode();
        TLayoutMode B = A == Inherited ? lmParent : A;
        if (A != lmParent && (Inherited == lmRadial || Inherited == lmMatrix)) B = lmParent;
        if (A == lmRadial && Inherited != lmFree) B = lmParent;
        if (B != A) Child->SetLayoutMode(B);
        Stack.emplace_back(Child, B != lmParent ? B : Inherited);
      }
    }
  }
}

void TNestedNodeLayouter::LayoutMap(const TMindMap&) {
  // Until the sub-layouters exist topics keep the positions they were given.
}

void TNestedNodeLayouter::FreeFormPostStep(const TMindMap&) {}

}  // namespace iw
