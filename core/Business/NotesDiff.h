#pragma once

#include <QList>

#include <memory>

class Note;

// How a folder's registered notes differ from its note files.
struct NotesDiff {
    QList<std::shared_ptr<Note>> removed;
    QList<std::shared_ptr<Note>> added;
    QList<std::shared_ptr<Note>> modified;
};
