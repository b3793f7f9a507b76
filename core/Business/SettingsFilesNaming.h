#pragma once

#include <QString>

#include <optional>

// How the file of a new note is named, and whether a note's file follows its title.
// Stored by number under "naming".
enum class SettingsFilesNaming : int {
    uuid = 0,
    autoRename = 1,
    untitledNote = 2,
    date = 3,
    altDate = 4,
    autoRenameNew = 5,
};

constexpr int rawValue(SettingsFilesNaming naming) { return static_cast<int>(naming); }

// The case with that number; nullopt outside 0 to 5.
constexpr std::optional<SettingsFilesNaming> settingsFilesNamingFromRawValue(int rawValue) {
    if (rawValue < 0 || rawValue > 5)
        return std::nullopt;
    return static_cast<SettingsFilesNaming>(rawValue);
}

// A new base name (no extension) for a note file under this scheme; made anew on every call.
QString getName(SettingsFilesNaming naming);
