#include "platform/FreedHeap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// The sanitizers bring allocators of their own.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define GLIBC_HEAP 1
#endif

namespace {

#if defined(GLIBC_HEAP)
// The freed chunks of the calling thread's heap not sorted yet. Read into a buffer of its own,
// so that the reading allocates next to nothing, and so sorts next to nothing.
std::size_t unsortedChunks() {
    static char report[1 << 20];
    std::memset(report, 0, sizeof report);
    FILE *stream = fmemopen(report, sizeof report - 1, "w");
    if (!stream)
        return 0;
    malloc_info(0, stream);
    std::fclose(stream);
    // The main thread's heap comes first.
    const std::string_view all(report);
    const std::string_view first = all.substr(0, all.find("<heap nr=\"1\""));
    const std::size_t at = first.find("<unsorted ");
    if (at == std::string_view::npos)
        return 0;
    const std::size_t count = first.find("count=\"", at);
    return std::strtoull(first.data() + count + 7, nullptr, 10);
}
#endif

// Chunks of this thread's heap freed by a worker, with live ones between them so that none
// merge: as a long note's runs are when its old text goes.
TEST(FreedHeap, ChunksAWorkerFreedAreSortedInShares) {
#if !defined(GLIBC_HEAP)
    GTEST_SKIP() << "only the GNU C library's own allocator sorts freed chunks this way";
#else
    constexpr int chunks = 100000;
    std::vector<std::unique_ptr<char[]>> kept;
    std::vector<std::unique_ptr<char[]>> freed;
    kept.reserve(chunks);
    freed.reserve(chunks);
    for (int i = 0; i < chunks; ++i) {
        freed.emplace_back(new char[200 + std::size_t(i % 7) * 40]);
        kept.emplace_back(new char[200 + std::size_t(i % 5) * 40]);
    }
    std::thread([&] { freed.clear(); }).join();
    ASSERT_GT(unsortedChunks(), std::size_t(chunks / 2));

    int shares = 0;
    while (sortFreedChunks() && shares < 1000)
        ++shares;
    EXPECT_LT(unsortedChunks(), std::size_t(100));
    // Ten thousand a share at most: the work is spread over several.
    EXPECT_GE(shares, 4);
#endif
}

} // namespace
