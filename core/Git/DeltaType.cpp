/*
 * Turns a raw number into the enum; 11 passes, 12 gives none.
 */
#include "core/Git/DeltaType.h"

std::optional<DeltaType> deltaTypeFromRaw(uint32_t raw) {
    if (raw > static_cast<uint32_t>(DeltaType::unknown))
        return std::nullopt;
    return static_cast<DeltaType>(raw);
}
