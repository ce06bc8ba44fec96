// Binary search of a sorted sequence, shared by the sorted lists of the foundation.
#pragma once

namespace iw {

// Which of several equal items a search ends at.
enum class TSortedMatch {
  smFirst,  // the first of them (lists that accept duplicates)
  smAny,    // whichever it meets first (lists that keep each key once)
};

struct TSortedPosition {
  bool Found = false;
  int Index = 0;  // the match, or where the key belongs when there is none
};

// Searches the Count items for a key; CompareAt(I) compares item I with it (negative when the item
// sorts before the key, 0 when equal, positive after).
template <class TCompareAt>
TSortedPosition FindSorted(int Count, TSortedMatch Match, TCompareAt&& CompareAt) {
  int L = 0, H = Count - 1;
  bool Found = false;
  while (L <= H) {
    const int M = L + (H - L) / 2;
    const int C = CompareAt(M);
    if (C < 0) {
      L = M + 1;
    } else {
      H = M - 1;
      if (C == 0) {
        Found = true;
        if (Match == TSortedMatch::smAny) L = M;
      }
    }
  }
  return {Found, L};
}

}  // namespace iw
