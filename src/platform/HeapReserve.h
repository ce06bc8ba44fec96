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
// Faults in the first Bytes of the main heap's reserve on threads of their own, from its front,
// after the pages asked for before, and returns at once; a later call with more Bytes extends it.
// The first call also faults in the heap's small pages before the reserve, which the heap uses
// first.
// For a start-up that builds a large map on the main thread, which would otherwise stop at every
// new page of the heap (a first touch, which on a virtual machine is also the host's). Bytes should
// not pass what the heap will use, or the memory is taken early for nothing. Nothing when there is
// no reserve, for less than a few megabytes, or on a machine with few cores.
void PrefaultHeapReserve(size_t Bytes) noexcept;
// Faults in the whole huge pages between Begin and End on the threads of PrefaultHeapReserve,
// after the pages asked for before, and returns at once: the kernel faults them in for writing
// without changing a byte, whoever else writes to them, and refuses pages no longer mapped or
// writable. Nothing for less than a few megabytes or on a machine with few cores.
void PrefaultPages(char* Begin, char* End) noexcept;
// Waits for the threads of PrefaultHeapReserve and PrefaultPages: with Finish, until they have
// faulted in every page asked for; otherwise they end after the pages they are at. While no other
// thread asks for pages.
void JoinHeapPrefault(bool Finish = false) noexcept;

}  // namespace iw
