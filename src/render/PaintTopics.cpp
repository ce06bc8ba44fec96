#include "render/PaintTopics.h"

#include "model/IWMindMapsNodes.h"

namespace iw {

void AppendPaintBranch(const TMindMapNode& Root, std::vector<TPaintTopic>& Topics) {
  // An explicit stack, so that deep branches from files cannot exhaust the call stack.
  struct TFrame {
    size_t Entry;
    size_t Next;
  };
  std::vector<TFrame> Stack;
  auto Enter = [&](const TMindMapNode& Node) {
    const size_t Entry = Topics.size();
    Topics.push_back({&Node, 1, NoBranchBox});
    Stack.push_back({Entry, 0});
    // The children's lists are read next: their loads overlap.
    for (const TMindMapNode* C : Node.Children()) PrefetchObject(&C->Children());
  };
  Enter(Root);
  while (!Stack.empty()) {
    TFrame& F = Stack.back();
    const auto& Children = Topics[F.Entry].Node->Children();
    if (F.Next < Children.size()) {
      Enter(*Children[F.Next++]);
      continue;
    }
    Topics[F.Entry].BranchSize = static_cast<uint32_t>(Topics.size() - F.Entry);
    Stack.pop_back();
  }
}

}  // namespace iw
