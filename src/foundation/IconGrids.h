// The geometry of grids of equal cells: how many columns and rows hold a number of cells, and
// which cell a column and row name.
#pragma once

namespace iw {

struct TIconGridSize {
  int Cols = 1;
  int Rows = 0;
  int ColWidth = 0;
  friend bool operator==(const TIconGridSize&, const TIconGridSize&) = default;
};
// The rows that Count cells fill in Cols columns.
int GridRowCount(int Count, int Cols) noexcept;
// The cell index of a column and row, or -1 when either is negative, the column is outside the
// grid or the index is not below Count.
int GridCellIndex(int Col, int Row, int Cols, int Count) noexcept;

}  // namespace iw
