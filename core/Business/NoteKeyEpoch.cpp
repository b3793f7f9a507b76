/*
 * Keeps one process-wide atomic counter that several threads may read and bump.
 */
#include "core/Business/NoteKeyEpoch.h"

#include <atomic>

namespace {
std::atomic<std::uint64_t> epoch{0};
}

std::uint64_t noteKeyEpoch() {
    return epoch.load(std::memory_order_acquire);
}

void bumpNoteKeyEpoch() {
    epoch.fetch_add(1, std::memory_order_acq_rel);
}
