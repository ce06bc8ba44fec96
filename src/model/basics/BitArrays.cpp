// A growable set of bits in 32-bit words.
#include "model/basics/BitArrays.h"

#include "platform/SysUtils.h"

namespace iw {

TBitArray::TBitArray(int Count) {
  SetCount(Count);
}

void TBitArray::SetCount(int Count) {
  if (Count < 0) throw Exception("Illegal value for Count");
  if (Count == FCount) return;
  // Bits dropped by a shrink must not come back set when the array grows again.
  for (int I = Count; I < FCount && I < static_cast<int>(FWords.size()) * 32; ++I) SetBit(I, false);
  FWords.resize(static_cast<size_t>(Count / 32 + (Count % 32 != 0 ? 1 : 0)), 0u);
  FCount = Count;
}

void TBitArray::CheckIndex(int Index) const {
  if (Index < 0 || Index >= FCount) throw Exception(Format("BitArray Index Out of bounds (%d)", Index));
}

bool TBitArray::GetBit(int Index) const {
  CheckIndex(Index);
  return (FWords[static_cast<size_t>(Index / 32)] >> (Index % 32) & 1u) != 0;
}

void TBitArray::SetBit(int Index, bool Value) {
  CheckIndex(Index);
  uint32_t& Word = FWords[static_cast<size_t>(Index / 32)];
  const uint32_t Mask = 1u << (Index % 32);
  Word = Value ? Word | Mask : Word & ~Mask;
}

}  // namespace iw
