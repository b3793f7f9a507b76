#include "platform/FreedHeap.h"

// Any C library header says which library it is.
#include <cstdlib>

#include <chrono>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void releaseFreedHeap() {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

bool sortFreedChunks() {
#if defined(__GLIBC__)
    // Above the small sizes, whose own lists answer first, and below the size given its own
    // mapping: such an allocation goes through the unsorted chunks, ten thousand at most.
    constexpr std::size_t probeSize = 96 * 1024 + 16;
    // Sorting a full share takes a millisecond or more; nothing to sort, a few microseconds.
    constexpr std::chrono::microseconds fullShare(100);
    const auto start = std::chrono::steady_clock::now();
    // Kept, or the compiler takes the pair away.
    void *volatile probe = std::malloc(probeSize);
    std::free(probe);
    return std::chrono::steady_clock::now() - start >= fullShare;
#else
    return false;
#endif
}
