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
    // Each item's URL is the standardized folder's path and the item's name: what
    // appendingPathComponent makes, without taking the folder's path apart for each.
    const QString folder = standardized(at).toLocalFile();
    const QString base = folder.endsWith(u'/') ? folder : folder + u'/';
    // What Storage::isValidNote asks of every item's parent, here the folder itself.
    const QStringList components = folder.split(u'/', Qt::SkipEmptyParts);
    const bool insideDotFolder = !components.isEmpty() && components.last().startsWith(u'.');
    QList<DocumentEntry> entries;
    forEachDirectoryEntry(folder, [&](int descriptor, const QString &name) {
        if (insideDotFolder)
            return;
        // One read of the attributes, relative to the open folder, serves the type and the dates.
        const auto found = attributesAt(descriptor, name);
        const QString path = base + name;
        const QUrl item = QUrl::fromLocalFile(path);
        if (!Storage::hasNoteExtension(name) && !Storage::isValidUTI(item, found))
            return;
        DocumentEntry entry{item, distantPast(), distantPast()};
        if (found && found->modificationDate.isValid())
            entry.modificationDate = found->modificationDate;
        // A date the user set lives in the attribute; the birth time is only the latest write.
        if (const std::optional<QDateTime> stored = storedCreationDate(path))
            entry.creationDate = *stored;
        else if (found && found->creationDate)
            entry.creationDate = *found->creationDate;
        entries.append(entry);
    });
    return entries;
}

QList<std::shared_ptr<Note>> Project::fetchNotes() {
    const auto self = shared_from_this();
    QList<std::shared_ptr<Note>> notes;
    // The listing's URLs are standardized already.
    for (const DocumentEntry &entry : fetchAllDocuments(url)) {
        auto note = std::make_shared<Note>(entry.url, self, entry.modificationDate, entry.creationDate);
        // A bundle whose text has not arrived yet (still being synchronized) is no note yet.
        if (note->isTextBundle() && !note->isFullLoadedTextBundle())
            continue;
        notes.append(std::move(note));
    }
    return notes;
}
