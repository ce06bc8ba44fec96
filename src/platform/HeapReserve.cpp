// The heap reserve in huge pages.
#include "platform/HeapReserve.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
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
// The main heap's reserve stays mapped and writable for the process's life (it is never trimmed:
// the threshold is twice its size), so its pages are touched. A worker's heap may give blocks back
// to the system before their turn comes: those are left to the kernel, which refuses pages no
// longer mapped. The kernel holds the process's memory map while it faults them in, though, and the
// toolkit, which maps libraries and files as it starts, waits for it.
struct TPrefaultRun {
  char* Begin = nullptr;
  size_t Pages = 0;
  size_t Next = 0;
  bool Touch = false;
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
char* TakePage(THeapPrefault& P, bool& Touch, size_t& Bytes) noexcept {
  for (TPrefaultRun& Run : P.Runs)
    if (Run.Next < Run.Pages) {
      Touch = Run.Touch;
      Bytes = Run.PageBytes;
      return Run.Begin + Run.Next++ * Run.PageBytes;
    }
  return nullptr;
}

// Faults in the Bytes at Page without changing a byte of them, while other threads may write to
// them: every small page (the kernel may not have a huge one) gets an atomic or of zero, which
// writes back what it read. A compiler may turn such an operation in C++ into a plain load, which
// would not fault the page in for writing.
void TouchPage(char* Page, size_t Bytes) noexcept {
#if defined(__x86_64__)
  for (size_t Offset = 0; Offset < Bytes; Offset += SmallPageSize)
    asm volatile("lock orl $0, (%0)" : : "r"(Page + Offset) : "memory");
#else
  madvise(Page, Bytes, MADV_POPULATE_WRITE);
#endif
}

void FaultPages(THeapPrefault& P, size_t Thread) {
  for (;;) {
    char* Page = nullptr;
    bool Touch = false;
    size_t Bytes = 0;
    {
      std::lock_guard Guard(P.Lock);
      Page = TakePage(P, Touch, Bytes);
      if (!Page) {
        P.Working[Thread] = false;
        return;
      }
    }
    // Faulting in changes no byte: pages in use keep their contents, new ones are zero as they
    // would be at their first use. A kernel without MADV_POPULATE_WRITE (before 5.14) refuses it,
    // and the pages are faulted in as they are used.
    if (Touch)
      TouchPage(Page, Bytes);
    else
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

// The start of the main heap's top chunk, from which its next blocks are cut; glibc gives its size.
char* MainHeapTop() noexcept {
  return static_cast<char*>(sbrk(0)) - mallinfo2().keepcost;
}

// A block that takes the main heap's space up to the next huge page and is never used: the heap
// would otherwise fill those few hundred kilobytes first, in small pages, each faulted in on the
// thread that first writes to it as the toolkit starts. Its pages are never touched, and so take no
// memory.
void* GHeadBlock = nullptr;

// Makes that block where the heap's top is far enough from a huge page. Returns where the heap's
// small pages end: at the block, or at the huge page.
char* SkipToHugePage() noexcept {
  char* const Top = MainHeapTop();
  char* const HugePage = AlignUp(Top, HugePageSize);
  // A block's size is what it holds and a word before it.
  constexpr size_t Header = sizeof(size_t);
  if (HugePage - Top < static_cast<ptrdiff_t>(4 * SmallPageSize)) return HugePage;
  void* Block = std::malloc(static_cast<size_t>(HugePage - Top) - Header);
  // Cut from elsewhere (a free block of that size), it would only waste the space.
  if (MainHeapTop() != HugePage) {
    std::free(Block);
    return HugePage;
  }
  GHeadBlock = Block;
  return Top;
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
  GSmallPagesEnd = SkipToHugePage();
  // The heap so far, made by the libraries' start: some of it is free again, and used before the
  // reserve.
  GSmallPagesBegin = AlignDown(HeapStart(), SmallPageSize);
  if (!GSmallPagesBegin || GSmallPagesBegin > Before) GSmallPagesEnd = GSmallPagesBegin = nullptr;
  GReserved = true;
  GReserveBegin = Before;
  GReserveEnd = After;
  AdviseHugePages(Before, After);
}

void ReserveHugePagesForThread(size_t Bytes, bool FaultIn) noexcept {
  if (!GReserved) return;
  // Blocks come from the top of the calling thread's heap, which grows to hold them; freed, they
  // stay there (nothing is trimmed), and the thread's next blocks are cut from the same pages. A
  // thread's heap beyond its first part (glibc's 64 MB) lies in parts of its own, and a part left
  // wholly free goes back to the system at once: each block is cut to a few bytes, kept for the
  // run, which hold its part.
  constexpr size_t Step = static_cast<size_t>(MaxHeapBlock) - HugePageSize;
  void* Blocks[4] = {};
  size_t Sizes[4] = {};
  for (size_t I = 0; I < std::size(Blocks) && Bytes > 0; ++I) {
    Sizes[I] = std::min(Bytes, Step);
    Blocks[I] = std::malloc(Sizes[I]);
    if (!Blocks[I]) break;
    // Made for its side effect, like the reserve's block: the compiler must not drop it.
    asm volatile("" : : "r"(Blocks[I]) : "memory");
    Bytes -= Sizes[I];
    AdviseHugePages(static_cast<char*>(Blocks[I]), static_cast<char*>(Blocks[I]) + Sizes[I]);
  }
  static std::mutex Lock;
  static std::vector<void*> Kept;
  {
    std::lock_guard Guard(Lock);
    for (void* Block : Blocks) {
      if (!Block) continue;
      // Cut in place: the rest of the block returns to the top of its part of the heap.
      void* Head = std::realloc(Block, 1);
      try {
        Kept.push_back(Head ? Head : Block);
      } catch (...) {
        // Without room for the list the block goes as it came.
        std::free(Head ? Head : Block);
      }
    }
  }
  if (FaultIn)
    for (size_t I = 0; I < std::size(Blocks) && Blocks[I]; ++I)
      PrefaultPages(static_cast<char*>(Blocks[I]), static_cast<char*>(Blocks[I]) + Sizes[I], false);
}

void PrefaultPages(char* Begin, char* End, bool Touch) noexcept {
  const unsigned Cores = PrefaultCores();
  char* const Start = AlignUp(Begin, HugePageSize);
  char* const Stop = AlignDown(End, HugePageSize);
  if (!Cores || Stop <= Start || static_cast<size_t>(Stop - Start) < MinPrefault) return;
  THeapPrefault& P = Prefault();
  std::lock_guard Guard(P.Lock);
  QueueRun(P, {Start, static_cast<size_t>(Stop - Start) / HugePageSize, 0, Touch}, Cores);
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
    QueueRun(P, {GSmallPagesBegin, 1, 0, true, static_cast<size_t>(GSmallPagesEnd - GSmallPagesBegin)}, Cores);
  if (QueueRun(P, {Begin + P.HeapPagesAsked * HugePageSize, Pages - P.HeapPagesAsked, 0, true}, Cores))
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
