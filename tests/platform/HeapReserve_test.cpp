// The heap's reserve.
#include "platform/HeapReserve.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace iw {
namespace {

// The start of main: whatever the heap made of the reserve (none under the sanitizer's allocator
// or another C library), blocks of every size keep what is written to them.
TEST(HeapReserve, BlocksOfEverySizeKeepTheirBytes) {
  ReserveHugePageHeap();
  ReserveHugePageHeap();
  std::vector<std::pair<unsigned char*, size_t>> Blocks;
  for (size_t Bytes : {size_t(24), size_t(4096), size_t(200) << 10, size_t(3) << 20, size_t(40) << 20}) {
    auto* Block = static_cast<unsigned char*>(std::malloc(Bytes));
    ASSERT_NE(Block, nullptr);
    std::memset(Block, static_cast<int>(Bytes % 251), Bytes);
    Blocks.emplace_back(Block, Bytes);
  }
  for (auto [Block, Bytes] : Blocks) {
    size_t Changed = 0;
    for (size_t I = 0; I < Bytes; ++I) Changed += Block[I] != static_cast<unsigned char>(Bytes % 251);
    EXPECT_EQ(Changed, 0u) << Bytes;
    std::free(Block);
  }
}

}  // namespace
}  // namespace iw
