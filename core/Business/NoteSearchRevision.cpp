#include "core/Business/NoteSearchRevision.h"

#include <atomic>

namespace {
std::atomic<std::uint64_t> revisions{0};
std::atomic<std::uint64_t> changes{0};
}

std::uint64_t nextNoteSearchRevision() {
    return revisions.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::uint64_t noteSearchChanges() {
    return changes.load(std::memory_order_acquire);
}

void countNoteSearchChange() {
    changes.fetch_add(1, std::memory_order_acq_rel);
}
