#pragma once

#include <QString>

#include <optional>

// A per-user temporary folder that nobody else can read: unlocked notes, previews and
// thumbnails go here. It lives under $XDG_RUNTIME_DIR when set, else the system temp folder.
namespace PrivateTempFolder {
// The folder, created with mode 0700 when missing. Empty when it exists but is not ours
// (another owner, a symbolic link, not a folder) or cannot be made private.
std::optional<QString> path();
// A named subfolder ("wkPreview", "Print", "Encryption", "ThumbnailsBig"), created 0700.
std::optional<QString> subfolder(const QString &name);
// Removes a named subfolder and everything in it.
void removeSubfolder(const QString &name);
// Start-up: a previous run may have died and left unlocked copies behind.
void removeStaleContents();
}
