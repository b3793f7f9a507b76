#pragma once

#include <QString>

#include <optional>

// How a note is stored; the numbers are what the settings and the caches keep.
enum class NoteContainer : int {
    none = 1,              // a flat text file
    textBundle = 2,        // a TextBundle whose "info.json" is missing, unreadable or not version 2
    textBundleV2 = 3,      // a TextBundle whose "info.json" has version 2
    encryptedTextPack = 4, // an encrypted pack "<name>.etp"
};

constexpr int rawValue(NoteContainer container) { return static_cast<int>(container); }

// Exactly 1 to 4; anything else gives nullopt.
constexpr std::optional<NoteContainer> noteContainerFromRawValue(int rawValue) {
    if (rawValue < 1 || rawValue > 4)
        return std::nullopt;
    return static_cast<NoteContainer>(rawValue);
}

// "textbundle" gives textBundleV2, "etp" encryptedTextPack, anything else none (exact, case-sensitive).
NoteContainer noteContainerWithExt(const QString &rawValue);

// The type identifier of the container.
QString uti(NoteContainer container);
