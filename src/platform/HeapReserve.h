// The process heap's first growth, prepared so that a start-up which reads a large document faults
// its memory in large pages.
#pragma once

#include <cstddef>

namespace iw {

// Grows the main heap once by a large reserve of address space that the kernel may back with
// transparent huge pages, and keeps that reserve: it is never trimmed, and blocks up to 32 MB come
// from it rather than from mappings of their own. Loading a map of many topics touches tens of
// megabytes of fresh heap; in huge pages that costs one page fault per 2 MB instead of one per
// 4 kB. Does nothing where the C library is not glibc, where the system never offers huge pages
// and after the first call. Where the heap cannot grow, glibc's default
// trim and mapping thresholds are set again (glibc then keeps the mapping threshold at its default
// instead of raising it as large blocks are freed, as after any change of these settings). Call at
// the start of main, before the toolkit allocates.
void ReserveHugePageHeap() noexcept;

}  // namespace iw
