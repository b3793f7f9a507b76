#include "platform/FreedHeap.h"

// Any C library header says which library it is.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void releaseFreedHeap() {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}
