#pragma once

namespace kesto {

// Large blocks (pictures, row images, page buffers) get pages of their own that go back to the
// system when freed. The allocator's default raises that size after each large block freed, so
// the window's images end up inside the heap, where their freed pages stay resident. The threads
// share two heaps instead of one each: the few workers' freed memory stays in fewer places.
// Called once at start-up, before the window is built.
void keepLargeBlocksApart();

// Gives the pages the allocator keeps from freed memory back to the system. After a burst of
// work that frees much at once (the sign-in sync, opening or closing a room) the allocator keeps
// its freed pages, and the resident set stays at the burst's peak. Where the allocator gives them
// back by itself (Windows), both do nothing.
void releaseFreedMemory();

}  // namespace kesto
