#include "core/Business/Project.h"

#include "core/Business/Note.h"
#include "core/Business/Storage.h"
#include "core/Extensions/FileCreationDate.h"
#include "core/Extensions/UrlExtensions.h"
#include "core/Extensions/UrlPaths.h"
#include "platform/DirectoryEntries.h"

#include <QTimeZone>

// Reading a folder's notes from the disk.

namespace {
const QDateTime &distantPast() {
    static const QDateTime date(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
    return date;
}
}

QList<DocumentEntry> Project::fetchAllDocuments(const QUrl &at) const {
    const QUrl folder = standardized(at);
    QList<DocumentEntry> entries;
    for (const QString &name : directoryEntries(folder.toLocalFile())) {
        const QUrl item = appendingPathComponent(folder, name);
        if (!Storage::isValidNote(item))
            continue;
        const auto found = attributes(item);
        DocumentEntry entry{item, distantPast(), distantPast()};
        if (found && found->modificationDate.isValid())
            entry.modificationDate = found->modificationDate;
        // A date the user set lives in the attribute; the birth time is only the latest write.
        if (const std::optional<QDateTime> stored = storedCreationDate(item))
            entry.creationDate = *stored;
        else if (found && found->creationDate)
            entry.creationDate = *found->creationDate;
        entries.append(entry);
    }
    return entries;
}

QList<std::shared_ptr<Note>> Project::fetchNotes() {
    const auto self = shared_from_this();
    QList<std::shared_ptr<Note>> notes;
    for (const DocumentEntry &entry : fetchAllDocuments(url)) {
        const QUrl noteUrl = standardized(entry.url);
        if (noteUrl.toString(QUrl::FullyEncoded).isEmpty())
            continue;
        auto note = std::make_shared<Note>(noteUrl, self, entry.modificationDate, entry.creationDate);
        // A bundle whose text has not arrived yet (still being synchronized) is no note yet.
        if (note->isTextBundle() && !note->isFullLoadedTextBundle())
            continue;
        notes.append(std::move(note));
    }
    return notes;
}
