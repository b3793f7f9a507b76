#pragma once

#include <cstddef>

// Asks the system to back the whole huge pages inside a buffer not yet written with huge pages:
// moving tens of megabytes through it (a key typed in the middle of a very long text) then
// misses the address cache far less often. Only a hint; where not supported it does nothing.
void preferHugePages(const void *data, std::size_t bytes);
