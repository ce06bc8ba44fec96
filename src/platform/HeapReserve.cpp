// The heap reserve in huge pages.
#include "platform/HeapReserve.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace iw {

namespace {

constexpr size_t HugePageSize = size_t(2) << 20;
// Address space only: pages are touched, and counted, as the heap uses them. A map of 20 000 topics
// needs well under half of it.
constexpr size_t ReserveSize = size_t(256) << 20;
// glibc's own default of the pad, restored once the reserve is made, and of the trim and mapping
// thresholds, restored when no reserve could be made.
constexpr int DefaultTopPad = 128 * 1024;
constexpr int DefaultThreshold = 128 * 1024;
// The largest block glibc's own adaptive rule would keep in the heap.
constexpr int MaxHeapBlock = 32 << 20;

// "[always]" or "[madvise]"; "[never]" (or no such file) means small pages only.
bool HugePagesOffered() noexcept {
  FILE* F = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "re");
  if (!F) return false;
  char Line[128] = {};
  const bool Read = std::fgets(Line, sizeof Line, F) != nullptr;
  std::fclose(F);
  return Read && (std::strstr(Line, "[always]") || std::strstr(Line, "[madvise]"));
}

char* AlignUp(char* P, size_t Alignment) noexcept {
  return reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(P) + Alignment - 1) & ~(uintptr_t(Alignment) - 1));
}

char* AlignDown(char* P, size_t Alignment) noexcept {
  return reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(P) & ~(uintptr_t(Alignment) - 1));
}

// Marks the whole huge pages between Begin and End for transparent huge pages.
void AdviseHugePages(char* Begin, char* End) noexcept {
  char* const Start = AlignUp(Begin, HugePageSize);
  char* const Stop = AlignDown(End, HugePageSize);
  if (Stop > Start) madvise(Start, size_t(Stop - Start), MADV_HUGEPAGE);
}

}  // namespace

void ReserveHugePageHeap() noexcept {
  static bool Done = false;
  if (Done) return;
  Done = true;
#if !defined(__GLIBC__)
  // The settings below are glibc's; another C library's heap is left as it is.
  return;
#else
  if (!HugePagesOffered()) return;
  // Trimming would give the reserve back, and the heap would grow again in small pages; mapped
  // blocks would be faulted afresh every time a buffer of that size is made again. The block below
  // must come from the heap, not from a mapping of its own.
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * ReserveSize));
  mallopt(M_MMAP_THRESHOLD, MaxHeapBlock);
  char* const Before = static_cast<char*>(sbrk(0));
  mallopt(M_TOP_PAD, static_cast<int>(ReserveSize));
  // A block larger than the free top of the heap makes malloc grow it, by the pad.
  void* Block = std::malloc(HugePageSize);
  // The compiler may drop a block that is freed unused; this one is made for its side effect.
  asm volatile("" : : "r"(Block) : "memory");
  mallopt(M_TOP_PAD, DefaultTopPad);
  char* const After = static_cast<char*>(sbrk(0));
  // When the heap could not grow (another allocator, a commit limit) the block came from elsewhere
  // and the heap's end did not move: there is no reserve to keep, and glibc's thresholds come back.
  const bool Grew = Before != reinterpret_cast<char*>(-1) && After != reinterpret_cast<char*>(-1) && After > Before;
  if (!Grew) {
    mallopt(M_TRIM_THRESHOLD, DefaultThreshold);
    mallopt(M_MMAP_THRESHOLD, DefaultThreshold);
  }
  std::free(Block);
  if (!Grew) return;
  // Measured with bench/open-to-paint (one run, with and without, alternated): without this advice
  // (the thresholds above kept) 20 000 topics took 0.328 s instead of 0.244 s and 100 000 topics
  // 1.02 s instead of 0.84 s; without the thresholds as well, 0.345 s and 1.07 s.
  AdviseHugePages(Before, After);
#endif
}

}  // namespace iw
