#include "render/PaintTopics.h"

#include "model/document/IWMindMapsNodes.h"

namespace iw {

void AppendPaintBranch(const TMindMapNode& Root, std::vector<TPaintTopic>& Topics) {
  // The tree is read level by level first, so that the child lists of many topics load at once;
  // a walk depth first would wait for each list before it could ask for the next. Every step is
  // iterative, for deep branches from files.
  struct TLink {
    const TMindMapNode* Node;
    size_t FirstChild = 0, ChildCount = 0, BranchSize = 1;
  };
  std::vector<TLink> Links{{&Root}};
  for (size_t I = 0; I < Links.size(); ++I) {
    if (I + 2 * PrefetchStep < Links.size()) PrefetchObject(&Links[I + 2 * PrefetchStep].Node->Children());
    if (I + PrefetchStep < Links.size()) __builtin_prefetch(Links[I + PrefetchStep].Node->Children().data());
    const auto& Children = Links[I].Node->Children();
    Links[I].FirstChild = Links.size();
    Links[I].ChildCount = Children.size();
    for (const TMindMapNode* C : Children) Links.push_back({C});
  }
  // Children come after their parents: from the end, every child's size is known when its
  // parent's is summed.
  for (size_t I = Links.size(); I-- > 0;)
    for (size_t C = 0; C < Links[I].ChildCount; ++C) Links[I].BranchSize += Links[Links[I].FirstChild + C].BranchSize;
  std::vector<size_t> Stack{0};
  while (!Stack.empty()) {
    const TLink& L = Links[Stack.back()];
    Stack.pop_back();
    Topics.push_back({L.Node, static_cast<uint32_t>(L.BranchSize)});
    for (size_t C = L.ChildCount; C-- > 0;) Stack.push_back(L.FirstChild + C);
  }
}

}  // namespace iw
