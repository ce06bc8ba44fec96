// The keyed collection: duplicates modes, ownership, sorting and the change callback.
#include "foundation/Containr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace iw;

namespace {
// Exercises the keyed collection with items that count themselves, so a leak or a wrong delete
// shows up as a wrong total. TItem raises a counter owned by the test when built and lowers it
// when destroyed; the counter therefore has to be declared before any list that owns items.
// TNamedList supplies the name as key and the order of keys, on which duplicate detection, sorting
// and lookup rest.
struct TItem {
  TItem(std::string AName, int* ALive) : Name(std::move(AName)), Live(ALive) { ++*Live; }
  ~TItem() { --*Live; }
  std::string Name;
  int* Live;
};

class TNamedList : public TCollection<TItem, std::string> {
 public:
  TNamedList(TCollectionDuplicates Mode, bool Sorted, bool Owns) {
    // Sortable has to be set before sorted, because a list that is not sortable ignores
    // SetSorted(true).
    SetSortable(true);
    SetSorted(Sorted);
    SetDuplicates(Mode);
    SetOwnsObjects(Owns);
  }

 protected:
  // Two different objects with the same name count as duplicates, since the collection sees them
  // through this key.
  std::string GetKey(TItem* Item) const override { return Item->Name; }
  int Compare(const std::string& A, const std::string& B) const override { return A.compare(B); }
};
}  // namespace

TEST(Collection, DuplicateModes) {
  int Live = 0;
  {
    TNamedList L(TCollectionDuplicates::cdIgnore, true, true);
    int Changes = 0;
    L.OnChange = [&](auto&) { ++Changes; };
    L.Add(new TItem("a", &Live));
    auto* Dup = new TItem("a", &Live);
    // With cdIgnore a rejected raw pointer is reported only by -1. The list does not take it over
    // although it owns its items, and OnChange stays at the one call from the first Add.
    EXPECT_EQ(L.Add(Dup), -1);
    EXPECT_EQ(L.Count(), 1);
    EXPECT_EQ(Changes, 1);
    delete Dup;  // still the caller's
  }
  EXPECT_EQ(Live, 0);
  {
    TNamedList L(TCollectionDuplicates::cdFreeAndRaise, true, true);
    L.Add(new TItem("a", &Live));
    EXPECT_THROW(L.Add(new TItem("a", &Live)), EContainerError);
    EXPECT_EQ(Live, 1);  // the rejected item was freed
  }
  {
    TNamedList L(TCollectionDuplicates::cdRaise, true, true);
    L.Add(new TItem("a", &Live));
    // This item lives on the stack, so the test also relies on cdRaise leaving the rejected object
    // alone, unlike cdFreeAndRaise.
    TItem Keep("a", &Live);
    try {
      L.Add(&Keep);
      FAIL();
    } catch (const EContainerError& E) {
      EXPECT_EQ(E.Message, "Container error: 0");
    }
  }
  EXPECT_EQ(Live, 0);
}

TEST(Collection, AcceptedDuplicatesNewestFirstAndRemovedWhenModeChanges) {
  int Live = 0;
  TNamedList L(TCollectionDuplicates::cdAccept, true, true);
  TItem* A1 = new TItem("a", &Live);
  TItem* A2 = new TItem("a", &Live);
  L.Add(new TItem("b", &Live));
  L.Add(A1);
  L.Add(A2);
  // An equal key goes in front of those already there, so the order is now this item, A2, A1, "b".
  L.Add(new TItem("a", &Live));
  EXPECT_EQ(L.Count(), 4);
  EXPECT_EQ(L[1], A2);
  EXPECT_EQ(L[2], A1);
  // Leaving cdAccept drops the surplus equal keys at once and frees them, as the list owns them:
  // four items become one "a" and "b".
  L.SetDuplicates(TCollectionDuplicates::cdIgnore);
  EXPECT_EQ(L.Count(), 2);
  EXPECT_EQ(Live, 2);
  EXPECT_EQ(L[1]->Name, "b");
}

TEST(Collection, SortingFlagsAndIndexByKey) {
  int Live = 0;
  TNamedList L(TCollectionDuplicates::cdIgnore, false, true);
  for (const char* N : {"d", "b", "c", "a"}) L.Add(new TItem(N, &Live));
  EXPECT_EQ(L[0]->Name, "d");
  L.SetSorted(true);
  EXPECT_EQ(L[0]->Name, "a");
  EXPECT_EQ(L[3]->Name, "d");
  TItem Probe("c", &Live);
  EXPECT_EQ(L.IndexOf(&Probe), 2);  // by key, a different object
  // Giving up sortable also clears sorted, and the next SetSorted(true) has no effect.
  L.SetSortable(false);
  EXPECT_FALSE(L.Sorted());
  L.SetSorted(true);
  EXPECT_FALSE(L.Sorted());
  EXPECT_THROW(L.Get(4), EListError);
}

TEST(Collection, UpdateBracketSendsOneChange) {
  int Live = 0;
  TNamedList L(TCollectionDuplicates::cdAccept, false, true);
  int Changes = 0;
  L.OnChange = [&](auto&) { ++Changes; };
  L.BeginUpdate();
  for (int I = 0; I < 20; ++I) L.Add(new TItem(std::to_string(I), &Live));
  EXPECT_EQ(Changes, 0);
  L.EndUpdate();
  EXPECT_EQ(Changes, 1);
  L.Clear();
  EXPECT_EQ(Live, 0);
  // The last bracket to close notifies even when nothing changed inside.
  Changes = 0;
  L.BeginUpdate();
  // Brackets nest: the first EndUpdate only closes the inner one and stays silent.
  L.BeginUpdate();
  L.EndUpdate();
  EXPECT_EQ(Changes, 0);
  L.EndUpdate();
  EXPECT_EQ(Changes, 1);
}

TEST(Collection, PlainCollectionIsAnIdentityList) {
  TCollection<int> L;
  int A = 1, B = 1;
  L.Add(&A);
  EXPECT_EQ(L.IndexOf(&A), 0);
  // Both variables hold 1, but without a key of its own the collection compares addresses, so B is
  // not found.
  EXPECT_EQ(L.IndexOf(&B), -1);
}

TEST(Collection, OwnershipDecidesWhatRemovalFrees) {
  int Live = 0;
  TNamedList L(TCollectionDuplicates::cdIgnore, true, true);
  for (const char* N : {"a", "b", "c", "d"}) L.Add(std::make_unique<TItem>(N, &Live));
  std::unique_ptr<TItem> Extracted(L.ExtractAt(0));  // an extracted item is the caller's
  EXPECT_EQ(Extracted->Name, "a");
  L.Delete(0);  // "b", owned
  // Four were made and "b" was freed; "a" lives on in Extracted, "c" and "d" in the list.
  EXPECT_EQ(Live, 3);
  L.SetOwnsObjects(false);
  // The pointer has to be taken before the removal, as Delete returns nothing to free it by.
  TItem* C = L[0];
  L.Delete(0);  // no longer owned: left alive
  EXPECT_EQ(Live, 3);
  delete C;
  L.SetOwnsObjects(true);
  // A duplicate handed over is freed whichever way it is rejected.
  EXPECT_EQ(L.Add(std::make_unique<TItem>("d", &Live)), -1);
  L.SetDuplicates(TCollectionDuplicates::cdRaise);
  EXPECT_THROW(L.Add(std::make_unique<TItem>("d", &Live)), EContainerError);
  L.SetDuplicates(TCollectionDuplicates::cdFreeAndRaise);
  EXPECT_THROW(L.Add(std::make_unique<TItem>("d", &Live)), EContainerError);
  // The three rejected duplicates are gone; what lives is "a" in Extracted and "d" in the list.
  EXPECT_EQ(Live, 2);
  EXPECT_EQ(L.Count(), 1);
}

TEST(Collection, AssignFreesTheItemsItOwnedAndSharesTheSourceItems) {
  int Live = 0;
  TItem X("x", &Live), Y("y", &Live);
  TNamedList Source(TCollectionDuplicates::cdIgnore, false, false);
  // Y goes in before X so that the two runs differ: an unsorted target keeps X at index 1, a
  // sorted one moves it to 0.
  Source.Add(&Y);
  Source.Add(&X);
  for (bool Sorted : {false, true}) {
    SCOPED_TRACE(Sorted ? "sorted" : "unsorted");
    TNamedList Target(TCollectionDuplicates::cdIgnore, Sorted, true);
    Target.Add(new TItem("old", &Live));
    Target.Assign(Source);
    EXPECT_EQ(Live, 2);  // "old" freed, X and Y untouched
    ASSERT_EQ(Target.Count(), 2);
    EXPECT_EQ(Target[Sorted ? 0 : 1], &X);
    Target.Assign(Target);  // onto itself: nothing changes
    EXPECT_EQ(Target.Count(), 2);
    // Without this the target's destructor would delete two stack objects.
    Target.SetOwnsObjects(false);  // X and Y stay the test's
  }
  EXPECT_EQ(Live, 2);
}
