/*
 * Takes notes out of the library, with or without their files, and reports where the files went.
 * The completion, if given, runs once before removeNotes returns, and the returned list holds the
 * notes whose files could not be removed.
 */
#include "core/Business/Storage.h"

#include "core/Business/Note.h"
#include "core/Extensions/ExistsAt.h"
#include "platform/Log.h"

QList<std::shared_ptr<Note>> Storage::removeNotes(const QList<std::shared_ptr<Note>> &removed, bool fsRemove,
                                                  bool completely,
                                                  const std::function<void(const std::optional<RemovedUrls> &)> &completion) {
    const auto finish = [&](const std::optional<RemovedUrls> &urls) {
        if (completion)
            completion(urls);
    };
    QList<std::shared_ptr<Note>> failed;
    if (!fsRemove) {
        for (const auto &note : removed)
            removeBy(note);
        finish(std::nullopt);
        return failed;
    }
    RemovedUrls moves;
    for (const auto &note : removed) {
        const QUrl oldUrl = note->url();
        // The address is taken before this call, since the check below must look at the place the
        // file had.
        const auto moved = note->removeFile(completely);
        // A note whose file is still there stays in the library, so nothing it shows is lost.
        if (existsAt(oldUrl)) {
            Log::line(QStringLiteral("Note not removed: ") + oldUrl.toLocalFile());
            failed.append(note);
            continue;
        }
        removeBy(note);
        // The map runs from the second address to the first; a removal that yields no such pair
        // adds no entry.
        if (moved && moved->size() == 2)
            moves.insert(moved->at(1), moved->at(0));
    }
    finish(moves.isEmpty() ? std::nullopt : std::optional(moves));
    return failed;
}
