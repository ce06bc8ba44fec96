// TIntList: a growable list of 32-bit integers with an optional sorted mode and a duplicates rule.
#pragma once

#include <cstdint>
#include <vector>

namespace iw {

class TIntList {
 public:
  enum class TDuplicates : uint8_t { dupIgnore = 0, dupAccept = 1, dupError = 2 };
  static constexpr int MaxListSize = 0x7FFFFFF;

  int Add(int Value);
  void Insert(int Index, int Value);
  void Delete(int Index);
  void Move(int CurIndex, int NewIndex);
  int GetItem(int Index) const;
  int operator[](int Index) const { return GetItem(Index); }
  void SetItem(int Index, int Value);
  int IndexOf(int Value) const;
  bool Contains(int Value) const { return IndexOf(Value) >= 0; }
  // Binary search of a sorted list; Index is the match (the first equal one when duplicates are
  // accepted) or the insertion point.
  bool Find(int Value, int& Index) const;
  int Count() const { return static_cast<int>(FItems.size()); }
  int Capacity() const { return FCapacity; }
  void SetCapacity(int N);
  void SetCount(int N);
  void Clear();
  // Dest is cleared and every value added through Dest.Add, so its own rules apply.
  void AssignTo(TIntList& Dest) const;
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  const std::vector<int>& Values() const { return FItems; }

 private:
  void Grow();
  void CheckIndex(int Index) const;
  void CheckUnsorted() const;
  std::vector<int> FItems;
  int FCapacity = 0;
  TDuplicates FDuplicates = TDuplicates::dupIgnore;
  bool FSorted = false;
};

}  // namespace iw
