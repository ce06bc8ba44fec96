// A fixed-size set of bits, grown or shrunk on request; the palette assignment marks the palette
// entries already taken by the main branches in one.
#pragma once

#include <cstdint>
#include <vector>

namespace iw {

class TBitArray {
 public:
  // Count bits, all clear.
  explicit TBitArray(int Count = 0);

  int GetCount() const noexcept { return FCount; }
  // Keeps the existing bits; new bits are clear. A negative count raises "Illegal value for Count".
  void SetCount(int Count);
  // An index outside 0..Count-1 raises "BitArray Index Out of bounds (%d)".
  bool GetBit(int Index) const;
  void SetBit(int Index, bool Value);

 private:
  void CheckIndex(int Index) const;

  int FCount = 0;
  std::vector<uint32_t> FWords;
};

}  // namespace iw
