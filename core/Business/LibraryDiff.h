#pragma once

#include <QList>

#include <memory>

class Note;
class Project;

// What changed in the library's folders since the caches were written, with the notes the
// removed folders take away and the added ones bring.
struct LibraryDiff {
    QList<std::shared_ptr<Project>> removed;
    QList<std::shared_ptr<Project>> added;
    QList<std::shared_ptr<Note>> removedNotes;
    QList<std::shared_ptr<Note>> addedNotes;
};
