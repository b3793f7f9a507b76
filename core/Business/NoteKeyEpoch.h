#pragma once

#include <cstdint>

// Counts changes of a note's URL, name or folder after it was made, so that the registry's
// indexes know when they may be out of date.
std::uint64_t noteKeyEpoch();
void bumpNoteKeyEpoch();
