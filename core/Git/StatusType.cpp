#include "core/Git/StatusType.h"

std::optional<StatusType> statusTypeFromRaw(uint32_t raw) {
    switch (raw) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 128:
    case 256:
    case 512:
    case 513:
    case 1024:
    case 2048:
    case 4096:
    case 16384:
    case 32768:
        return static_cast<StatusType>(raw);
    default:
        return std::nullopt;
    }
}
