#pragma once

// Hands the pages of freed heap memory back to the system. The loading threads' heaps keep what
// a bulk load freed (a note read twice leaves its first text behind) until asked.
void releaseFreedHeap();

// Every thread allocates from the one heap the process has. By default each thread may get a
// heap of its own (up to eight a processor): the loading threads then leave the notes'
// long-lived pieces spread over several heaps, each with gaps that only its own threads'
// allocations can fill, and a large library keeps more memory resident. First thing in main():
// heaps made before stay, and later threads are spread over them.
void shareOneHeap();
