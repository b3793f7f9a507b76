// The writer queues' settling pause, and the notes whose text did not reach the disk.
#include "core/Business/Storage.h"

#include "core/Business/Note.h"

#include <chrono>
#include <thread>

// The function is copied under the lock and called outside it, so a long pause does not block
// setWriterPause.
void Storage::writerPause() const {
    std::function<void()> pause;
    {
        const std::lock_guard lock(writerPauseLock);
        pause = customWriterPause;
    }
    if (pause)
        pause();
    else
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

void Storage::setWriterPause(std::function<void()> pause) {
    const std::lock_guard lock(writerPauseLock);
    customWriterPause = std::move(pause);
}

// Call after a save attempt has set or cleared the note's error. Striking the note off first keeps
// it from being listed twice; one that fails again moves to the end.
void Storage::noteSaveOutcomeChanged(const std::shared_ptr<Note> &note) {
    std::function<void(const std::shared_ptr<Note> &)> observer;
    {
        const std::lock_guard lock(notSavedLock);
        strikeOffNotSaved(note);
        if (note->lastSaveError())
            notSaved.append(note);
        observer = saveOutcomeObserver;
    }
    // Called with the lock released, so the observer may call getNotesNotSaved, which takes the
    // same lock.
    if (observer)
        observer(note);
}

QList<std::shared_ptr<Note>> Storage::getNotesNotSaved() const {
    const std::lock_guard lock(notSavedLock);
    QList<std::shared_ptr<Note>> notes;
    for (const std::weak_ptr<Note> &weak : notSaved) {
        // The list holds weak references, so notes that are gone are passed over, as are those
        // whose error has since cleared.
        if (std::shared_ptr<Note> note = weak.lock(); note && note->lastSaveError())
            notes.append(std::move(note));
    }
    return notes;
}

void Storage::setSaveOutcomeObserver(std::function<void(const std::shared_ptr<Note> &)> observer) {
    const std::lock_guard lock(notSavedLock);
    saveOutcomeObserver = std::move(observer);
}

// Needs notSavedLock held by the caller. Expired entries are swept out along the way.
void Storage::strikeOffNotSaved(const std::shared_ptr<Note> &note) {
    notSaved.removeIf([&](const std::weak_ptr<Note> &weak) {
        const std::shared_ptr<Note> listed = weak.lock();
        return !listed || listed == note;
    });
}
