#include "core/Business/NoteSearchRevision.h"

#include <atomic>

namespace {
std::atomic<std::uint64_t> revisions{0};
std::atomic<std::uint64_t> changes{0};
std::atomic<std::uint64_t> orderChanges{0};
}

std::uint64_t nextNoteSearchRevision() {
    // Each thread takes its numbers in blocks: notes made side by side at start-up would
    // otherwise all wait for the one counter.
    constexpr std::uint64_t block = 4096;
    thread_local std::uint64_t next = 0;
    thread_local std::uint64_t end = 0;
    if (next == end) {
        next = revisions.fetch_add(block, std::memory_order_relaxed);
        end = next + block;
    }
    return ++next;
}

std::uint64_t noteSearchChanges() {
    return changes.load(std::memory_order_acquire);
}

void countNoteSearchChange() {
    changes.fetch_add(1, std::memory_order_acq_rel);
}

std::uint64_t noteOrderChanges() {
    return orderChanges.load(std::memory_order_acquire);
}

void countNoteOrderChange() {
    orderChanges.fetch_add(1, std::memory_order_acq_rel);
}
