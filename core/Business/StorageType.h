#pragma once

#include <optional>

// Kind of the storage root, stored by number under "storageType".
enum class StorageType : int {
    none = 0,        // no kind recorded yet
    local = 1,       // the user's Documents folder
    iCloudDrive = 2, // the cloud container's Documents folder (never present here)
    custom = 3,      // a folder the user chose
};

constexpr int rawValue(StorageType type) { return static_cast<int>(type); }

// The case with that number; nullopt for any other value, negative ones included.
constexpr std::optional<StorageType> storageTypeFromRawValue(int rawValue) {
    if (rawValue < 0 || rawValue > 3)
        return std::nullopt;
    return static_cast<StorageType>(rawValue);
}
