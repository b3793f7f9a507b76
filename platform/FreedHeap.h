#pragma once

// Hands the pages of freed heap memory back to the system. The loading threads' heaps keep what
// a bulk load freed (a note read twice leaves its first text behind) until asked.
void releaseFreedHeap();
