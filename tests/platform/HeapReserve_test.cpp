// The heap's reserve, and faulting in a heap's pages on threads of their own.
#include "platform/HeapReserve.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace iw {
namespace {

constexpr size_t HugePage = size_t(2) << 20;
constexpr size_t Pages = 8;
constexpr size_t Size = Pages * HugePage;

// Size bytes from a huge page's start, given back at the end of the test.
class TAlignedRange {
 public:
  TAlignedRange() {
    FRaw = mmap(nullptr, Size + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (FRaw == MAP_FAILED) return;
    const auto At = (reinterpret_cast<uintptr_t>(FRaw) + HugePage - 1) & ~(uintptr_t(HugePage) - 1);
    Begin = reinterpret_cast<char*>(At);
  }
  ~TAlignedRange() {
    if (FRaw != MAP_FAILED) munmap(FRaw, Size + HugePage);
  }
  TAlignedRange(const TAlignedRange&) = delete;
  TAlignedRange& operator=(const TAlignedRange&) = delete;
  char* Begin = nullptr;

 private:
  void* FRaw = MAP_FAILED;
};

size_t ResidentPages(char* Begin, size_t Bytes) {
  const size_t Small = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> Resident(Bytes / Small);
  if (mincore(Begin, Bytes, Resident.data()) != 0) return 0;
  size_t Count = 0;
  for (unsigned char R : Resident) Count += R & 1;
  return Count * Small;
}

TEST(HeapPrefault, TouchedPagesKeepWhatOtherThreadsWriteMeanwhile) {
  TAlignedRange Range;
  char* const Begin = Range.Begin;
  ASSERT_NE(Begin, nullptr);
  const size_t Small = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // The first half is written while the threads fault the whole range in: the bytes share their
  // words with the ones the threads touch.
  PrefaultPages(Begin, Begin + Size);
  for (size_t Offset = 0; Offset < Size / 2; Offset += Small) {
    Begin[Offset] = 'a';
    Begin[Offset + 1] = 'b';
  }
  JoinHeapPrefault(true);
  size_t Lost = 0;
  for (size_t Offset = 0; Offset < Size / 2; Offset += Small) Lost += Begin[Offset] != 'a' || Begin[Offset + 1] != 'b';
  EXPECT_EQ(Lost, 0u);
  // The second half, which nothing but the threads wrote to, is in memory (where the machine has
  // cores to spare for them), and as it was.
  if (std::thread::hardware_concurrency() >= 4) EXPECT_EQ(ResidentPages(Begin + Size / 2, Size / 2), Size / 2);
  for (size_t Offset = Size / 2; Offset < Size; Offset += Small) ASSERT_EQ(Begin[Offset], 0);
}

TEST(HeapPrefault, PagesGivenBackBeforeTheirTurnAreSkipped) {
  // As a worker's heap gives pages back in a process that may not overcommit: still mapped, but
  // neither readable nor writable. A write would end the process.
  TAlignedRange Range;
  char* const Begin = Range.Begin;
  ASSERT_NE(Begin, nullptr);
  ASSERT_EQ(mprotect(Begin, Size, PROT_NONE), 0);
  PrefaultPages(Begin, Begin + Size);
  JoinHeapPrefault(true);
  EXPECT_EQ(ResidentPages(Begin, Size), 0u);
}

// The start of main: whatever the heap made of the reserve (none under the sanitizer's allocator
// or another C library), blocks of every size keep what is written to them while the reserve's
// pages are faulted in.
TEST(HeapReserve, BlocksOfEverySizeKeepTheirBytesWhileTheReserveIsFaultedIn) {
  ReserveHugePageHeap();
  ReserveHugePageHeap();
  PrefaultHeapReserve(size_t(16) << 20);
  std::vector<std::pair<unsigned char*, size_t>> Blocks;
  for (size_t Bytes : {size_t(24), size_t(4096), size_t(200) << 10, size_t(3) << 20, size_t(40) << 20}) {
    auto* Block = static_cast<unsigned char*>(std::malloc(Bytes));
    ASSERT_NE(Block, nullptr);
    std::memset(Block, static_cast<int>(Bytes % 251), Bytes);
    Blocks.emplace_back(Block, Bytes);
  }
  JoinHeapPrefault(true);
  for (auto [Block, Bytes] : Blocks) {
    size_t Changed = 0;
    for (size_t I = 0; I < Bytes; ++I) Changed += Block[I] != static_cast<unsigned char>(Bytes % 251);
    EXPECT_EQ(Changed, 0u) << Bytes;
    std::free(Block);
  }
}

}  // namespace
}  // namespace iw
