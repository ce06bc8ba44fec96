// The heap reserve in huge pages.
#include "platform/HeapReserve.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace iw {

namespace {

constexpr size_t HugePageSize = size_t(2) << 20;
constexpr size_t SmallPageSize = 4096;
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

// Whether the main heap got its reserve, and with it the thresholds that keep blocks in the heaps;
// where the reserve lies.
bool GReserved = false;
char* GReserveBegin = nullptr;
char* GReserveEnd = nullptr;
// The main heap's part in small pages before the reserve's first huge page, which the heap uses
// first.
char* GSmallPagesBegin = nullptr;
char* GSmallPagesEnd = nullptr;

// A prefault of less than this is not worth its threads.
constexpr size_t MinPrefault = size_t(8) << 20;
constexpr size_t MaxPrefaultThreads = 4;

// A run of pages to fault in, from its front: huge pages, or one page of any size in small ones.
// Each page is one call to the kernel, which holds the process's memory map while it faults the
// page in: the toolkit, which maps libraries and files as it starts, waits no longer than that.
struct TPrefaultRun {
  char* Begin = nullptr;
  size_t Pages = 0;
  size_t Next = 0;
  size_t PageBytes = HugePageSize;
};

// The threads that fault in runs of pages, in the order the runs were given. A thread that
// finds no page left ends; a new run starts it again.
struct THeapPrefault {
  std::mutex Lock;
  std::vector<TPrefaultRun> Runs;
  // The main heap's reserve is asked for in growing parts, each queued after the part before.
  size_t HeapPagesAsked = 0;
  bool Working[MaxPrefaultThreads] = {};
  std::jthread Threads[MaxPrefaultThreads];
};

THeapPrefault& Prefault() {
  static THeapPrefault State;
  return State;
}

// The next page to fault in, or nil; under the lock.
char* TakePage(THeapPrefault& P, size_t& Bytes) noexcept {
  for (TPrefaultRun& Run : P.Runs)
    if (Run.Next < Run.Pages) {
      Bytes = Run.PageBytes;
      return Run.Begin + Run.Next++ * Run.PageBytes;
    }
  return nullptr;
}

void FaultPages(THeapPrefault& P, size_t Thread) {
  for (;;) {
    char* Page = nullptr;
    size_t Bytes = 0;
    {
      std::lock_guard Guard(P.Lock);
      Page = TakePage(P, Bytes);
      if (!Page) {
        P.Working[Thread] = false;
        return;
      }
    }
    // Faulting in changes no byte: pages in use keep their contents, new ones are zero as they
    // would be at their first use. A kernel without MADV_POPULATE_WRITE (before 5.14) refuses it,
    // and so does one for pages no longer mapped or writable: they are faulted in as they are used.
    madvise(Page, Bytes, MADV_POPULATE_WRITE);
  }
}

// The pages no thread has taken yet; under the lock.
size_t PagesWaiting(const THeapPrefault& P) noexcept {
  size_t Pages = 0;
  for (const TPrefaultRun& Run : P.Runs) Pages += Run.Pages - Run.Next;
  return Pages;
}

// Starts the threads that are not at work, no more than there are pages waiting; under the lock.
void StartPrefaultThreads(THeapPrefault& P, unsigned Cores) noexcept {
  const size_t Count = std::min<size_t>(MaxPrefaultThreads, Cores - 2);
  // A thread at work takes one of the waiting pages next; a new thread is started for each of the
  // others.
  size_t ForNewThreads = PagesWaiting(P);
  for (size_t Thread = 0; Thread < Count; ++Thread)
    if (P.Working[Thread] && ForNewThreads > 0) --ForNewThreads;
  for (size_t Thread = 0; Thread < Count && ForNewThreads > 0; ++Thread) {
    if (P.Working[Thread]) continue;
    --ForNewThreads;
    // An idle thread has left its loop, or is about to without taking the lock again.
    if (P.Threads[Thread].joinable()) P.Threads[Thread].join();
    try {
      P.Threads[Thread] = std::jthread([&P, Thread] { FaultPages(P, Thread); });
      P.Working[Thread] = true;
    } catch (const std::system_error&) {
      return;
    }
  }
}

// Queues Run and starts the threads that are not at work; under the lock. False when there was no
// memory for it.
bool QueueRun(THeapPrefault& P, const TPrefaultRun& Run, unsigned Cores) noexcept {
  try {
    P.Runs.push_back(Run);
  } catch (const std::bad_alloc&) {
    return false;
  }
  StartPrefaultThreads(P, Cores);
  return true;
}

// The threads take cores the start-up's own threads (the main thread, the reader, the measuring
// threads) would otherwise leave idle; a machine with few cores has none to spare.
unsigned PrefaultCores() noexcept {
  const unsigned Cores = std::thread::hardware_concurrency();
  return Cores >= 4 ? Cores : 0;
}

// Where the main heap begins (the process's first break, which the kernel places at random), or nil
// when it cannot be read.
char* HeapStart() noexcept {
  FILE* F = std::fopen("/proc/self/stat", "re");
  if (!F) return nullptr;
  char Line[1024] = {};
  const size_t Read = std::fread(Line, 1, sizeof Line - 1, F);
  std::fclose(F);
  // The command name may hold blanks and parentheses: the fields count from its closing one, which
  // ends field 2; the first break is field 47.
  const char* Field = std::strrchr(Line, ')');
  if (!Read || !Field) return nullptr;
  for (int Number = 2; Number < 47; ++Number) {
    Field = std::strchr(Field, ' ');
    if (!Field) return nullptr;
    ++Field;
  }
  return reinterpret_cast<char*>(std::strtoull(Field, nullptr, 10));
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
  // The heap so far, made by the libraries' start: some of it is free again, and used before the
  // reserve.
  GSmallPagesEnd = Before;
  GSmallPagesBegin = AlignDown(HeapStart(), SmallPageSize);
  if (!GSmallPagesBegin || GSmallPagesBegin > Before) GSmallPagesEnd = GSmallPagesBegin = nullptr;
  GReserved = true;
  GReserveBegin = Before;
  GReserveEnd = After;
  AdviseHugePages(Before, After);
#endif
}

void PrefaultPages(char* Begin, char* End) noexcept {
  const unsigned Cores = PrefaultCores();
  char* const Start = AlignUp(Begin, HugePageSize);
  char* const Stop = AlignDown(End, HugePageSize);
  if (!Cores || Stop <= Start || static_cast<size_t>(Stop - Start) < MinPrefault) return;
  THeapPrefault& P = Prefault();
  std::lock_guard Guard(P.Lock);
  QueueRun(P, {Start, static_cast<size_t>(Stop - Start) / HugePageSize, 0}, Cores);
}

void PrefaultHeapReserve(size_t Bytes) noexcept {
  const unsigned Cores = PrefaultCores();
  if (!GReserved || Bytes < MinPrefault || !Cores) return;
  char* const Begin = AlignUp(GReserveBegin, HugePageSize);
  if (Begin >= GReserveEnd) return;
  const size_t Pages = std::min(Bytes, static_cast<size_t>(GReserveEnd - Begin)) / HugePageSize;
  THeapPrefault& P = Prefault();
  std::lock_guard Guard(P.Lock);
  if (Pages <= P.HeapPagesAsked) return;
  if (P.HeapPagesAsked == 0 && GSmallPagesEnd > GSmallPagesBegin)
    QueueRun(P, {GSmallPagesBegin, 1, 0, static_cast<size_t>(GSmallPagesEnd - GSmallPagesBegin)}, Cores);
  if (QueueRun(P, {Begin + P.HeapPagesAsked * HugePageSize, Pages - P.HeapPagesAsked, 0}, Cores))
    P.HeapPagesAsked = Pages;
}

void JoinHeapPrefault(bool Finish) noexcept {
  THeapPrefault& P = Prefault();
  if (!Finish) {
    std::lock_guard Guard(P.Lock);
    for (TPrefaultRun& Run : P.Runs) Run.Pages = Run.Next;
  }
  for (std::jthread& Thread : P.Threads)
    if (Thread.joinable()) Thread.join();
}

}  // namespace iw
