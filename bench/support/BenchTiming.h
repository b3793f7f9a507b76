#pragma once

#include <chrono>

// Wall-clock seconds of one run of `work`, averaged over `runs` runs.
template <typename Work>
double secondsPerRun(Work work, int runs) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}
