#pragma once

// Hands the pages of freed heap memory back to the system. The loading threads' heaps keep what
// a bulk load freed (a note read twice leaves its first text behind) until asked.
void releaseFreedHeap();

// Sorts a share of the chunks freed into the calling thread's heap since its last allocation
// that looked at them. The C library sorts them at the next allocations of a size no sorted
// chunk has: those a worker freed by the ten thousand would be sorted by the first key drawn
// after. Returns whether the share was a full one, so that more may be waiting.
bool sortFreedChunks();
