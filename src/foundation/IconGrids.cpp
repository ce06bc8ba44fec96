/*
 * Computes the row count of a grid filled row by row, and the item index at a cell.
 */
#include "foundation/IconGrids.h"

#include <cstdint>

namespace iw {

int GridRowCount(int Count, int Cols) noexcept {
  if (Count <= 0 || Cols <= 0) return 0;
  return Count / Cols + (Count % Cols > 0 ? 1 : 0);
}

int GridCellIndex(int Col, int Row, int Cols, int Count) noexcept {
  if (Col < 0 || Row < 0 || Cols <= 0 || Col >= Cols) return -1;
  // Multiplied in 64 bits, so a large Row cannot overflow.
  const int64_t Index = int64_t(Row) * Cols + Col;
  return Index < Count ? static_cast<int>(Index) : -1;
}

}  // namespace iw
