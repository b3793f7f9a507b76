#pragma once

#include <cstdint>
#include <optional>

// libgit2's delta kinds, plus unknown for anything else.
enum class DeltaType : uint32_t {
    unmodified = 0,
    added = 1,
    deleted = 2,
    modified = 3,
    renamed = 4,
    copied = 5,
    ignored = 6,
    untracked = 7,
    typechange = 8,
    unreadable = 9,
    conflicted = 10,
    unknown = 11,
};

// None for 12 or more.
std::optional<DeltaType> deltaTypeFromRaw(uint32_t raw);
