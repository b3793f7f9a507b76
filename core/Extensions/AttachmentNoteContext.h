#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The few facts about a note that resolving its attachment links needs.
struct AttachmentNoteContext {
    QUrl folderUrl; // the folder that holds the note
    QUrl noteUrl;   // the note's file or TextBundle folder
    bool isTextBundle = false;
    bool isEncrypted = false;

    // A link target as written (percent-decoded) made into a URL: web targets as they are;
    // "../" and "i/" of an encrypted note against the folder; a TextBundle's targets against
    // the bundle; the rest against the folder. Nothing for the empty text.
    std::optional<QUrl> getAttachmentFileUrl(const QString &name) const;

    // Whether the file URL stays inside the note's folder (or a TextBundle's own folder) once
    // "." and ".." are resolved.
    // Links in note text are outside input; nothing outside the folder is looked at.
    bool isConfined(const QUrl &url) const;
};
