// Geometry of laid-out topics for the painter.
#include "render/PainterGeometry.h"

#include <vector>

namespace iw {

namespace {

// Walks with a stack of its own, so a deep branch costs no recursion. Root counts even when it is
// hidden itself; below it a hidden topic drops out with its whole branch, and a collapsed one adds
// its own bounds but nothing beneath.
TFloatRect BranchRect(const TMindMapNode& Root) {
  TFloatRect R = Root.Bounds();
  std::vector<const TMindMapNode*> Stack{&Root};
  while (!Stack.empty()) {
    const TMindMapNode* N = Stack.back();
    Stack.pop_back();
    if (N != &Root) R = UnionFloatRect(R, N->Bounds());
    if (N->IsCollapsed()) continue;
    for (const TMindMapNode* C : N->Children())
      if (C->IsVisible()) Stack.push_back(C);
  }
  return R;
}

}  // namespace

TFloatRect GetMatrixNodeRect(const TMindMapNode& Node) {
  const TFloatRect R = BranchRect(Node);
  return {R.Left - 4, R.Top - 4, R.Width + 8, R.Height + 8};
}

TFloatRect GetLayoutItemRect(const TMindMapNode& Node) {
  return BranchRect(Node);
}

}  // namespace iw
