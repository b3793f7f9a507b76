#include "platform/HugePages.h"

#include <QFile>
#include <QList>

#include <gtest/gtest.h>

#include <cstdint>

#include <sys/mman.h>

namespace {

constexpr std::uintptr_t hugePage = 2 * 1024 * 1024;

struct Mapping {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    bool huge = false;
};

// This process's mappings inside [from, to), with whether each was asked to use huge pages.
QList<Mapping> mappingsIn(std::uintptr_t from, std::uintptr_t to) {
    QFile maps(QStringLiteral("/proc/self/smaps"));
    QList<Mapping> found;
    if (!maps.open(QIODevice::ReadOnly))
        return found;
    Mapping current;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype dash = line.indexOf('-');
        const qsizetype space = line.indexOf(' ');
        // A mapping's first line starts with its range; its other lines with a field's name.
        if (dash > 0 && space > dash && !line.left(space).contains(':')) {
            current = Mapping{line.left(dash).toULongLong(nullptr, 16),
                              line.mid(dash + 1, space - dash - 1).toULongLong(nullptr, 16), false};
        } else if (line.startsWith("VmFlags:") && current.start < to && current.end > from) {
            current.huge = line.split(' ').contains("hg");
            found.append(current);
        }
    }
    return found;
}

// A buffer's whole huge pages are asked for, and nothing around them: the pages at its ends
// belong to neighbours too.
TEST(HugePages, OnlyTheWholeHugePagesInsideTheBufferAreAsked) {
    const std::size_t mapped = 5 * hugePage;
    void *region = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(region, MAP_FAILED);
    const auto base = reinterpret_cast<std::uintptr_t>(region);
    const std::uintptr_t first = (base + hugePage - 1) & ~(hugePage - 1);
    // From inside the first whole huge page to inside the fourth: the second and third only.
    const std::uintptr_t from = first + 4096;
    const std::uintptr_t to = first + 3 * hugePage + 4096;
    preferHugePages(reinterpret_cast<const void *>(first), 64 * 1024);
    preferHugePages(reinterpret_cast<const void *>(from), to - from);

    std::uintptr_t askedFrom = 0;
    std::uintptr_t askedTo = 0;
    bool supported = false;
    for (const Mapping &mapping : mappingsIn(base, base + mapped)) {
        if (!mapping.huge)
            continue;
        supported = true;
        askedFrom = askedFrom == 0 ? mapping.start : std::min(askedFrom, mapping.start);
        askedTo = std::max(askedTo, mapping.end);
    }
    ::munmap(region, mapped);
    if (!supported)
        GTEST_SKIP() << "this system does not mark mappings for huge pages";
    EXPECT_EQ(askedFrom, first + hugePage);
    EXPECT_EQ(askedTo, first + 3 * hugePage);
}

} // namespace
