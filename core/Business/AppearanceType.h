#pragma once

#include <optional>

// Appearance of the application, stored by number under "appearanceType2025".
enum class AppearanceType : int {
    System = 0, // follow the system's light or dark appearance
    Light = 1,
    Dark = 2,
};

constexpr int rawValue(AppearanceType type) { return static_cast<int>(type); }

// The case with that number; nullopt outside 0 to 2.
constexpr std::optional<AppearanceType> appearanceTypeFromRawValue(int rawValue) {
    if (rawValue < 0 || rawValue > 2)
        return std::nullopt;
    return static_cast<AppearanceType>(rawValue);
}
