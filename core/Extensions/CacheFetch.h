#pragma once

// Asks the processor to bring `address` into its cache ahead of a read: a scan of many notes
// fetches the text it reads a few notes later, so that the wait for memory overlaps the tests of
// the notes before.
inline void fetchIntoCache(const void *address) {
#if defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}
