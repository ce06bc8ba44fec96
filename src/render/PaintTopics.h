// The order in which paints walk the topics of a branch, and the prefetching that lets such a walk
// overlap its loads of topics scattered over memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace iw {

class TMindMapNode;

// A topic in the order the painter walks a branch: each topic before the topics below it.
struct TPaintTopic {
  const TMindMapNode* Node;
  // The entries of the topic's branch, its own included: the walk skips a branch by this many.
  uint32_t BranchSize;
};

// Appends Root's branch in paint order.
void AppendPaintBranch(const TMindMapNode& Root, std::vector<TPaintTopic>& Topics);

// Starts loading the object at P into the processor's cache without waiting for it. The painter
// reads topics, relations and styles scattered over memory, one after the other; a walk that asks
// for what it will read a few topics ahead overlaps those loads instead of waiting for each.
// Always inlined, with one instruction per cache line: GCC takes a function that only prefetches
// for one without effects and drops the calls to it.
template <size_t... Line>
[[gnu::always_inline]] inline void PrefetchLines(const char* P, std::index_sequence<Line...>) noexcept {
  (__builtin_prefetch(P + Line * 64), ...);
}
template <class T>
[[gnu::always_inline]] inline void PrefetchObject(const T* P) noexcept {
  const char* C = reinterpret_cast<const char*>(P);
  PrefetchLines(C, std::make_index_sequence<(sizeof(T) + 63) / 64>{});
  // The last line, when the object does not start on a line.
  __builtin_prefetch(C + sizeof(T) - 1);
}
// The topics between the steps of a walk's prefetches: first a topic itself, then the objects its
// fields point to once they are loaded, then what those point to.
inline constexpr size_t PrefetchStep = 3;

}  // namespace iw
