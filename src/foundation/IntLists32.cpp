// TIntList.
#include "foundation/IntLists32.h"

#include <algorithm>

#include "foundation/ClassEx.h"
#include "foundation/SortedFind.h"

namespace iw {

// Holds the integers in a vector and keeps its own capacity count, which drives growth and is what
// Capacity reports. Add serves both modes: a sorted list gets its position from Find, an unsorted
// one appends. Insert, Move and SetItem refuse a sorted list, because a value at a chosen place
// could break the order that the binary search depends on.
void TIntList::CheckIndex(int Index) const {
  if (Index < 0 || Index >= Count()) RaiseListIndexError(Index);
}

void TIntList::CheckUnsorted() const {
  if (FSorted) throw EListError("Operation not allowed on sorted list");
}

void TIntList::Grow() {
  // From empty the capacity runs 4, 8, 12, 28, 44, 60, 76, then grows by a quarter: 76 + 19 = 95.
  int Delta = FCapacity > 64 ? FCapacity / 4 : (FCapacity > 8 ? 16 : 4);
  SetCapacity(std::min(FCapacity + Delta, MaxListSize));
}

int TIntList::Add(int Value) {
  int Index = Count();
  // Find overwrites Index even without a match. In sorted {2, 5, 9}, 7 goes to index 2, while 5
  // returns 1 under dupIgnore or is inserted at 1 under dupAccept. An unsorted list never applies
  // the duplicates rule.
  if (FSorted && Find(Value, Index)) {
    if (FDuplicates == TDuplicates::dupIgnore) return Index;
    if (FDuplicates == TDuplicates::dupError) throw EListError("Duplicate value");
  }
  if (Count() >= MaxListSize) throw EListError(Format("List capacity out of bounds (%d)", Count() + 1));
  if (Count() == FCapacity) Grow();
  FItems.insert(FItems.begin() + Index, Value);
  return Index;
}

void TIntList::Insert(int Index, int Value) {
  CheckUnsorted();
  if (Index < 0 || Index > Count()) RaiseListIndexError(Index);
  if (Count() == FCapacity) Grow();
  FItems.insert(FItems.begin() + Index, Value);
}

void TIntList::Delete(int Index) {
  CheckIndex(Index);
  FItems.erase(FItems.begin() + Index);
}

void TIntList::Move(int CurIndex, int NewIndex) {
  CheckUnsorted();
  if (CurIndex == NewIndex) return;
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  int V = FItems[static_cast<size_t>(CurIndex)];
  FItems.erase(FItems.begin() + CurIndex);
  // NewIndex is the final position, so it needs no adjustment after the erase: Move(0, 2) turns
  // {10, 20, 30, 40} into {20, 30, 10, 40}.
  FItems.insert(FItems.begin() + NewIndex, V);
}

int TIntList::GetItem(int Index) const {
  CheckIndex(Index);
  return FItems[static_cast<size_t>(Index)];
}

void TIntList::SetItem(int Index, int Value) {
  CheckUnsorted();
  CheckIndex(Index);
  FItems[static_cast<size_t>(Index)] = Value;
}

int TIntList::IndexOf(int Value) const {
  if (FSorted) {
    int I = 0;
    return Find(Value, I) ? I : -1;
  }
  auto It = std::find(FItems.begin(), FItems.end(), Value);
  return It == FItems.end() ? -1 : static_cast<int>(It - FItems.begin());
}

bool TIntList::Find(int Value, int& Index) const {
  const TSortedMatch Match = FDuplicates == TDuplicates::dupAccept ? TSortedMatch::smFirst : TSortedMatch::smAny;
  const TSortedPosition At = FindSorted(Count(), Match, [&](int I) {
    const int Item = FItems[static_cast<size_t>(I)];
    return Item < Value ? -1 : Item > Value ? 1 : 0;
  });
  Index = At.Index;
  return At.Found;
}

void TIntList::SetCapacity(int N) {
  if (N < Count() || N > MaxListSize) throw EListError(Format("List capacity out of bounds (%d)", N));
  FCapacity = N;
  // Reserving less than the vector already has does not shrink it, so a lower N changes only the
  // counter.
  FItems.reserve(static_cast<size_t>(N));
}

void TIntList::SetCount(int N) {
  if (N < 0 || N > MaxListSize) throw EListError(Format("List count out of bounds (%d)", N));
  if (N > FCapacity) SetCapacity(N);
  FItems.resize(static_cast<size_t>(N), 0);
}

void TIntList::Clear() {
  FItems.clear();
  FItems.shrink_to_fit();
  FCapacity = 0;
}

void TIntList::AssignTo(TIntList& Dest) const {
  // Without this check, Clear would empty the source before it is copied.
  if (&Dest == this) return;
  Dest.Clear();
  Dest.SetCapacity(Count());
  for (int V : FItems) Dest.Add(V);
}

void TIntList::SetSorted(bool Value) {
  // Existing duplicates stay whatever the rule, and switching sorting off leaves the order as it
  // is.
  if (Value && !FSorted) std::stable_sort(FItems.begin(), FItems.end());
  FSorted = Value;
}

}  // namespace iw
