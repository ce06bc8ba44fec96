// TCollection: a keyed object list that can keep its items sorted by key, decides what happens to
// an item whose key is already present, can own its items, and reports changes through one
// callback that an update bracket holds back.
#pragma once

#include <cassert>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/ClassEx.h"
#include "foundation/SortedFind.h"

namespace iw {

// A rejected duplicate: "Container error: 0".
class EContainerError : public Exception {
 public:
  explicit EContainerError(int Code) : Exception(Format("Container error: %s", IntToStr(Code))) {}
};

enum class TCollectionDuplicates : uint8_t {
  cdIgnore = 0,        // Add returns -1; the caller keeps the item
  cdAccept = 1,        // added even when the key is present
  cdFreeAndRaise = 2,  // the item is freed and EContainerError raised
  cdRaise = 3,         // EContainerError raised; the item stays the caller's
};

// T is the item type; K the key type. Subclasses override GetKey and Compare; the base keys an
// item by its identity, so a plain collection is an identity list.
template <class T, class K = const T*>
class TCollection {
 public:
  using TChangeEvent = std::function<void(TCollection& Sender)>;

  TCollection() = default;
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;
  virtual ~TCollection() {
    OnChange = nullptr;
    OnSettingsChange = nullptr;
    // One at a time, as Clear does: freeing an item may remove others from the collection.
    if (FOwnsObjects) Clear();
  }

  TChangeEvent OnChange;
  // Sent after Sorted or Duplicates changed (held back inside an update bracket).
  TChangeEvent OnSettingsChange;

  int Add(T* Item) {
    if (!CheckDuplicate(Item)) return -1;
    int Index = Count();
    if (FSorted) Find(GetKey(Item), Index);
    FItems.insert(FItems.begin() + Index, TSlot(Item, TItemDeleter{FOwnsObjects}));
    Changed();
    return Index;
  }
  // For a collection that owns its items: a rejected duplicate is freed, whatever Duplicates says.
  int Add(std::unique_ptr<T> Item) {
    assert(FOwnsObjects && "only a collection that owns its items takes them over");
    if (FDuplicates == TCollectionDuplicates::cdFreeAndRaise) return Add(Item.release());
    const int Index = Add(Item.get());
    if (Index >= 0) Item.release();
    return Index;
  }

  void Delete(int Index) {
    Get(Index);
    {
      // Out of the list before it is freed, so that its destructor sees the collection without it.
      TSlot Item = std::move(FItems[static_cast<size_t>(Index)]);
      FItems.erase(FItems.begin() + Index);
    }
    Changed();
  }

  // Deletes the item with the same key as Item; nothing when there is none.
  void Remove(T* Item) {
    int Index = 0;
    if (FindItem(Item, Index)) Delete(Index);
  }

  T* ExtractAt(int Index) {
    T* Item = Get(Index);
    FItems[static_cast<size_t>(Index)].release();
    FItems.erase(FItems.begin() + Index);
    Changed();
    return Item;
  }

  void ExtractAll() {
    BeginUpdate();
    for (TSlot& Item : FItems) Item.release();
    FItems.clear();
    EndUpdate();
  }

  void Clear() {
    if (!FOwnsObjects) {
      ExtractAll();
      return;
    }
    BeginUpdate();
    // Freeing one item may remove others from this collection: re-limit the index each time.
    int I = Count() - 1;
    while (I >= 0) {
      Delete(I);
      I = std::min(I - 1, Count() - 1);
    }
    EndUpdate();
  }

  void Exchange(int Index1, int Index2) {
    Get(Index1);
    Get(Index2);
    std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
    Changed();
  }

  // Sorted: binary search (to the first equal key when duplicates are accepted); Index is the match
  // or the insertion point. Unsorted: the first match, or Count.
  bool Find(const K& Key, int& Index) const {
    if (FSorted) {
      const TSortedMatch Match =
          FDuplicates == TCollectionDuplicates::cdAccept ? TSortedMatch::smFirst : TSortedMatch::smAny;
      const TSortedPosition At = FindSorted(Count(), Match, [&](int I) { return Compare(GetKey(ItemAt(I)), Key); });
      Index = At.Index;
      return At.Found;
    }
    for (int I = 0; I < Count(); ++I)
      if (Compare(GetKey(ItemAt(I)), Key) == 0) {
        Index = I;
        return true;
      }
    Index = Count();
    return false;
  }

  bool FindItem(T* Item, int& Index) const { return Find(GetKey(Item), Index); }

  // The index of the item with the same key (not necessarily the same object); -1 when none.
  int IndexOf(T* Item) const {
    int Index = 0;
    return FindItem(Item, Index) ? Index : -1;
  }

  T* Get(int Index) const {
    if (Index < 0 || Index >= Count()) RaiseListIndexError(Index);
    return ItemAt(Index);
  }
  T* operator[](int Index) const { return Get(Index); }
  int Count() const { return static_cast<int>(FItems.size()); }
  int Capacity() const { return static_cast<int>(FItems.capacity()); }

  void Sort() {
    if (!FSortable || Count() < 2) return;
    BeginUpdate();
    QuickSort(0, Count() - 1);
    EndUpdate();
  }

  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate() {
    // Closing the last bracket always notifies, whether or not anything changed inside it.
    if (FUpdateCount > 0 && --FUpdateCount == 0) {
      if (OnChange) OnChange(*this);
      if (FSettingsChangedInBracket) {
        FSettingsChangedInBracket = false;
        if (OnSettingsChange) OnSettingsChange(*this);
      }
    }
  }

  bool Sortable() const { return FSortable; }
  void SetSortable(bool Value) {
    FSortable = Value;
    if (!Value) FSorted = false;
  }
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value) {
    if (Value == FSorted) return;
    if (Value && FSortable) Resort();
    FSorted = Value && FSortable;
    SettingsChanged();
  }
  TCollectionDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TCollectionDuplicates Mode) {
    if (Mode == FDuplicates) return;
    if (FDuplicates == TCollectionDuplicates::cdAccept) RemoveDuplicates();
    FDuplicates = Mode;
    SettingsChanged();
  }
  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool Value) {
    FOwnsObjects = Value;
    for (TSlot& Item : FItems) Item.get_deleter().Owns = Value;
  }

  void RemoveDuplicates() {
    if (Count() < 2) return;
    BeginUpdate();
    if (FSorted) {
      for (int I = Count() - 1; I > 0; --I)
        if (Compare(GetKey(Get(I)), GetKey(Get(I - 1))) == 0) Delete(I);
    } else {
      for (int I = 0; I < Count(); ++I)
        for (int J = Count() - 1; J > I; --J)
          if (Compare(GetKey(Get(J)), GetKey(Get(I))) == 0) Delete(J);
    }
    EndUpdate();
  }

  // Items are shared, never copied: at most one of the two collections may own them.
  void Assign(const TCollection& Source) {
    if (&Source == this) return;
    BeginUpdate();
    Clear();
    if (FSorted ||
        (Source.FDuplicates == TCollectionDuplicates::cdAccept && FDuplicates != TCollectionDuplicates::cdAccept)) {
      for (T* Item : Source) Add(Item);
    } else {
      FItems.reserve(Source.FItems.size());
      for (T* Item : Source) FItems.emplace_back(Item, TItemDeleter{FOwnsObjects});
    }
    EndUpdate();
  }

 private:
  // Frees an item only while its collection owns its items; the flag follows SetOwnsObjects.
  struct TItemDeleter {
    bool Owns = false;
    void operator()(T* Item) const noexcept {
      if (Owns) std::default_delete<T>()(Item);
    }
  };
  using TSlot = std::unique_ptr<T, TItemDeleter>;

 public:
  // Walks the items as plain pointers.
  class TIterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T*;
    using difference_type = std::ptrdiff_t;
    using pointer = T* const*;
    using reference = T*;

    TIterator() = default;
    explicit TIterator(typename std::vector<TSlot>::const_iterator At) : FAt(At) {}
    T* operator*() const { return FAt->get(); }
    TIterator& operator++() {
      ++FAt;
      return *this;
    }
    TIterator operator++(int) { return TIterator(FAt++); }
    bool operator==(const TIterator&) const = default;

   private:
    typename std::vector<TSlot>::const_iterator FAt;
  };
  TIterator begin() const { return TIterator(FItems.begin()); }
  TIterator end() const { return TIterator(FItems.end()); }

 protected:
  virtual int Compare(const K& Key1, const K& Key2) const {
    if constexpr (std::is_same_v<K, const T*>) return Key1 == Key2 ? 0 : -1;
    return 0;
  }
  virtual K GetKey(T* Item) const {
    if constexpr (std::is_convertible_v<T*, K>) return Item;
    return K{};
  }
  // Sorts the items unless Sorted is already on.
  virtual void Resort() {
    if (!FSorted) Sort();
  }

  void Changed() {
    if (FUpdateCount == 0 && OnChange) OnChange(*this);
  }

 private:
  void SettingsChanged() {
    if (FUpdateCount > 0)
      FSettingsChangedInBracket = true;
    else if (OnSettingsChange)
      OnSettingsChange(*this);
  }

  bool CheckDuplicate(T* Item) {
    int Index = 0;
    if (FDuplicates == TCollectionDuplicates::cdAccept || !FindItem(Item, Index)) return true;
    switch (FDuplicates) {
      case TCollectionDuplicates::cdFreeAndRaise:
        std::default_delete<T>()(Item);
        throw EContainerError(0);
      case TCollectionDuplicates::cdRaise:
        throw EContainerError(0);
      case TCollectionDuplicates::cdIgnore:
      case TCollectionDuplicates::cdAccept:
        break;
    }
    return false;
  }

  // Iterative over the larger part so that a sorted input cannot exhaust the stack.
  void QuickSort(int Low, int High) {
    while (Low < High) {
      int I = Low, J = High;
      const K PivotKey = GetKey(ItemAt((Low + High) / 2));
      do {
        while (Compare(GetKey(ItemAt(I)), PivotKey) < 0) ++I;
        while (Compare(GetKey(ItemAt(J)), PivotKey) > 0) --J;
        if (I <= J) {
          std::swap(FItems[static_cast<size_t>(I)], FItems[static_cast<size_t>(J)]);
          ++I;
          --J;
        }
      } while (I <= J);
      if (J - Low < High - I) {
        QuickSort(Low, J);
        Low = I;
      } else {
        QuickSort(I, High);
        High = J;
      }
    }
  }

  T* ItemAt(int Index) const { return FItems[static_cast<size_t>(Index)].get(); }

  std::vector<TSlot> FItems;
  bool FSortable = false;
  bool FSorted = false;
  bool FOwnsObjects = false;
  TCollectionDuplicates FDuplicates = TCollectionDuplicates::cdIgnore;
  int FUpdateCount = 0;
  bool FSettingsChangedInBracket = false;
};

}  // namespace iw
