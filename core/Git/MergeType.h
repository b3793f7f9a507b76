#pragma once

// What merging a branch into HEAD takes; the analysis answers one of the last three.
enum class MergeType {
    none,
    upToDate,
    fastForward,
    normal,
};
