#pragma once

#include <QList>
#include <QStringList>

#include <memory>

class Note;

// What a note leaves readable outside its pack once it is locked: its tags in the sidebar, its
// row thumbnails and the preview pages that show it; and when it was plain, the thumbnails made
// of its images, which its encryption moves into the pack. Taken before notes lock or are
// encrypted (a lock empties a note's tags, an encryption takes its images away), and swept once
// they have. Every road that locks notes goes through here: one note, a folder's encryption and
// lock, Lock All and the system events that call it, a move.
class NoteLockTraces {
public:
    // Any thread, before the notes lock or are encrypted. Notes locked already are left out.
    explicit NoteLockTraces(const QList<std::shared_ptr<Note>> &notes);

    // Main thread, once they have: what the notes that locked or were encrypted left goes; a
    // note that did neither keeps everything.
    void sweep() const;

private:
    struct Taken {
        std::shared_ptr<Note> note;
        QStringList tags;
        bool wasPlain = false;
        // The thumbnails of a plain note's images: the list's keys and the editor's files.
        QStringList rowThumbnailKeys;
        QStringList imageThumbnailFiles;
    };
    QList<Taken> m_taken;
};
