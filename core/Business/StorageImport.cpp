// Notes that other programs put into the library's folders while it runs.
#include "core/Business/Storage.h"

#include "core/Business/Note.h"
#include "core/Business/Project.h"
#include "platform/Log.h"

#include <QFile>

#include <sys/stat.h>

std::shared_ptr<Note> Storage::importNote(const QUrl &url) {
    struct stat status {};
    if (::stat(QFile::encodeName(url.toLocalFile()).constData(), &status) != 0)
        return nullptr;
    if (getBy(url, false))
        return nullptr;
    const auto folder = getProjectByNote(url);
    if (!folder)
        return nullptr;
    auto note = std::make_shared<Note>(url, folder);
    // The event that brings the bundle's text file imports it.
    if (note->isTextBundle() && !note->isFullLoadedTextBundle())
        return nullptr;
    note->load(true);
    note->loadModifiedLocalAt();
    note->loadCreationDate();
    add(note);
    Log::line(QStringLiteral("QRWatcher import note: \"") + note->name() + u'"');
    return note;
}
