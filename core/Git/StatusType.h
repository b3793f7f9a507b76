#pragma once

#include <cstdint>
#include <optional>

// The single libgit2 status values; a combination of flags is none of these.
enum class StatusType : uint32_t {
    current = 0,
    indexNew = 1,
    indexModified = 2,
    indexDeleted = 4,
    indexRenamed = 8,
    indexTypeChange = 16,
    wtNew = 128,
    wtModified = 256,
    wtDeleted = 512,
    wtDeletedU = 513,
    wtTypeChange = 1024,
    wtRenamed = 2048,
    wtUnreadable = 4096,
    ignored = 16384,
    conflicted = 32768,
};

// Only the exact values above make a case.
std::optional<StatusType> statusTypeFromRaw(uint32_t raw);
