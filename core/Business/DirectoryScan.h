#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

#include <optional>

// The directories below a folder that may be note folders, in walk order (each directory before
// what is inside it). Attachment, bundle, hidden and trash folders are left out with everything
// below them; a folder marked hidden is left out but what is inside it is still walked. At most
// `limit` + 1 directories are accepted.
struct DirectoryScan {
    QList<QUrl> accepted;
    // Directories whose contents could not be listed: what is below them is unknown, not gone.
    QStringList unreadable;

    // Absent when the folder itself cannot be listed.
    static std::optional<DirectoryScan> run(const QUrl &folder, int limit, const std::optional<QUrl> &trash);
};
